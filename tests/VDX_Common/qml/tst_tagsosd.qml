import QtQuick
import QtTest
import VDXCommon

// The document tag strip: heights, limited view, flag looks.
TestHost {
    id: host

    Component { id: stripComponent; TagsOSD {} }
    Item { id: area; width: 900; height: 400 }

    TestCase {
        name: "TagsOSD"
        when: windowShown

        function tags(n) {
            var list = []
            for (var i = 0; i < n; ++i)
                list.push({ name: "tag " + i, id: i + 1 })
            return list
        }
        function flags(strip) {
            var view = findChild(strip, "osdTags")
            view.forceLayout()
            var out = []
            for (var i = 0; i < view.count; ++i)
                out.push(view.itemAtIndex(i))
            return out
        }

        function test_strip_data() {
            return [
                { tag: "no tags", n: 0, limit: false, height: 40, shown: 0 },
                { tag: "three", n: 3, limit: false, height: 90, shown: 3 },
                { tag: "six limited", n: 6, limit: true, height: 165, shown: 5 },
                { tag: "six unlimited", n: 6, limit: false, height: 165, shown: 6 },
                { tag: "four limited", n: 4, limit: true, height: 115, shown: 4 }
            ]
        }

        function test_strip(data) {
            var s = createTemporaryObject(stripComponent, area, { tagLimit: data.limit })
            compare(s.height, 40)
            s.model = tags(data.n)
            compare(s.height, data.height)
            compare(s.width, 150)
            compare(s.y, 100)
            var shown = flags(s)
            compare(shown.length, data.shown)
            if (data.limit && data.n > 4) {
                compare(shown[4].text, "...")
                compare(shown[4].style, GlobalStyle.tagCustomFlagStyle)
            }
            // A column: each flag under the previous, at the left edge.
            for (var i = 1; i < shown.length; ++i)
                compare(shown[i].y, shown[i - 1].y + 25)
        }

        function test_looksAndRow() {
            var s = createTemporaryObject(stripComponent, area, { verticalMode: false })
            s.model = [{ name: "Anterior Left", id: -1 }, { name: "mine", id: 7 }]
            compare(s.width, 900)
            compare(s.height, 50)
            var shown = flags(s)
            compare(shown[0].style, 2)
            compare(shown[1].style, 3)
            compare(shown[1].y, shown[0].y)
            verify(shown[1].x > shown[0].x)
        }

        function test_limitOnlyOnAssignment() {
            var s = createTemporaryObject(stripComponent, area)
            s.model = tags(6)
            s.tagLimit = true
            compare(flags(s).length, 6)
            s.model = tags(6)
            compare(flags(s).length, 5)
        }
    }
}
