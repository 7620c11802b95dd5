import QtQuick
import QtTest
import VDXCommon
import "../qml"

// The result popup in a real window with a real reply from halvex: the
// three waves are drawn in their pens inside the wave panel, and the
// picture is saved for a look (VDX_SCREENSHOT_OUT).
TestHost {
    id: host
    width: 1000
    height: 700

    property var currentDocument: QtObject {
        property int calls: 0
        function getGeneralDocumentData() { calls++; return "Doe;John" }
    }

    HalvexPopup { id: popup }

    TestCase {
        name: "HalvexPopupPicture"
        when: windowShown

        function initTestCase() {
            halvex.start()
            tryCompare(halvex, "state", 3, 20000)
        }

        function count(image, rect, test) {
            var n = 0
            for (var y = rect.y; y < rect.y + rect.height; y += 1)
                for (var x = rect.x; x < rect.x + rect.width; x += 1)
                    if (test(image.pixel(x, y)))
                        n++
            return n
        }

        function test_resultPopupWithRealReply() {
            host.resetHost()
            host.enableKeyboardNavigation = false
            var w = popupFixture.wave(72, 30)
            popup.sbp = 125
            popup.dbp = 78
            popup.age = 50
            popup.sex = 2
            popup.diameterWave = w.diameter
            popup.tDiameterWave = w.times
            popup.open()
            tryCompare(host.currentDocument, "calls", 1, 20000)
            verify(popup.result !== undefined)
            compare(popup.result.errorCode, 0)
            wait(400) // the fade-in and the frame with the drawn plot
            var plot = findChild(popup.contentItem, "plot")
            var image = grabImage(host)
            var out = popupFixture.screenshotPath()
            if (out !== "")
                image.save(out)
            var r = plot.mapToItem(host, 0, 0, plot.width, plot.height)
            var area = { x: Math.ceil(r.x), y: Math.ceil(r.y), width: Math.floor(r.width), height: Math.floor(r.height) }
            var red = count(image, area, function (c) { return c.r > 0.8 && c.g < 0.3 && c.b < 0.3 })
            var green = count(image, area, function (c) { return c.g > 0.8 && c.r < 0.3 && c.b < 0.3 })
            var blue = count(image, area, function (c) { return c.b > 0.8 && c.r < 0.3 && c.g < 0.3 })
            verify(red > 300, "red " + red)
            verify(green > 300, "green " + green)
            verify(blue > 300, "blue " + blue)
        }
    }
}
