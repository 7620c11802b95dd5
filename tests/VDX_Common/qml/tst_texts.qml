import QtQuick
import QtTest
import VDXCommon

// Text elements, text buttons, the icon button's metrics and the decorative pieces.
TestHost {
    id: host

    Component { id: normal; TextNormal { text: "x" } }
    Component { id: info; TextInfo { text: "x" } }
    Component { id: elided; TextNormalElided {} }
    Component { id: sheetLabel; SheetLabel { text: "Name" } }
    Component { id: iconButton; ButtonSet02 {} }
    Component { id: archiveButton; ButtonSet02_archive {} }
    Component { id: textButton; TextButton {} }
    Component { id: corners; Corners {} }
    Component { id: multiLabel; MultiLabel {} }
    Component { id: dots; RoundProgressBar {} }
    Component { id: copyText; TextEditCopy {} }
    Component { id: varControl; VarControl {} }
    Component { id: spyComponent; SignalSpy {} }

    TestCase {
        name: "Texts"
        when: windowShown

        function init() {
            host.resetHost()
        }

        function test_textColours() {
            var t = createTemporaryObject(normal, host, { valid: false })
            verify(Qt.colorEqual(t.color, "red"))
            t.enabled = false
            verify(Qt.colorEqual(t.color, "#FF888888"))
            var i = createTemporaryObject(info, host, { enabled: false })
            verify(Qt.colorEqual(i.color, "black"))
            compare(t.font.family, "Arial")
            compare(t.font.pixelSize, 15)
        }

        function test_elidingAtTheBoxWidth() {
            var e = createTemporaryObject(elided, host, { text: "WWWWWWWWWWWW" })
            var natural = findChild(e, "shownText").implicitWidth
            e.width = Math.ceil(natural) + 1
            verify(!e.eliding)
            e.width = Math.floor(natural) - 1
            verify(e.eliding)
            e.textPixelSize = 30
            compare(e.height, 22)
        }

        function test_requiredSheetLabel() {
            var l = createTemporaryObject(sheetLabel, host, { required: true })
            verify(Qt.colorEqual(l.textColor, "red"))
            l.valid = true
            verify(Qt.colorEqual(l.textColor, "black"))
            l.required = false
            verify(Qt.colorEqual(l.textColor, GlobalStyle.textLabelColor))
        }

        function test_iconMargins_data() {
            return [
                { tag: "18 bordered", size: 18, borderOn: true, margin: 2 },
                { tag: "18 borderless", size: 18, borderOn: false, margin: 0 },
                { tag: "28", size: 28, borderOn: true, margin: 3 },
                { tag: "30 not in table", size: 30, borderOn: true, margin: 3 },
                { tag: "40", size: 40, borderOn: true, margin: 5 },
                { tag: "50", size: 50, borderOn: true, margin: 8 },
                { tag: "55", size: 55, borderOn: true, margin: 12 }
            ]
        }

        function test_iconMargins(data) {
            var b = createTemporaryObject(iconButton, host, { width: data.size, height: data.size,
                                                               borderOn: data.borderOn, margin: 17 })
            compare(b.margin, data.margin)
        }

        function test_resizeResetsMargin() {
            var b = createTemporaryObject(iconButton, host, { width: 40, height: 40 })
            b.margin = 1
            b.width = 50
            b.height = 50
            compare(b.margin, 8)
        }

        function test_disarmedClick() {
            var b = createTemporaryObject(iconButton, host, { disarmed: true })
            var clicked = createTemporaryObject(spyComponent, host, { target: b, signalName: "clicked" })
            var disarmed = createTemporaryObject(spyComponent, host, { target: b, signalName: "disarmedClicked" })
            var end = createTemporaryObject(spyComponent, host, { target: b, signalName: "clickedEnd" })
            mouseMove(b, 25, 25)
            verify(b.disarmedHovered && !b.standardHovered)
            verify(Qt.colorEqual(b.backLight, b.colorDisarmed))
            mouseClick(b)
            compare(clicked.count, 0)
            compare(disarmed.count, 1)
            compare(end.count, 1)
        }

        function test_iconColours() {
            var b = createTemporaryObject(iconButton, host, { valid: false })
            verify(Qt.colorEqual(b.backLight, "red"))
            mouseMove(b, 25, 25)
            verify(Qt.colorEqual(b.backLight, "white"))
            b.enabled = false
            verify(Qt.colorEqual(b.backLight, "#262626"))
            var a = createTemporaryObject(archiveButton, host, { valid: false, x: 100 })
            verify(Qt.colorEqual(a.backLight, "#606060"))
            a.enabled = false
            verify(Qt.colorEqual(a.backLight, "#999999"))
            verify(Qt.colorEqual(a.border.color, "#999999"))
        }

        function test_badge() {
            var b = createTemporaryObject(iconButton, host, { viewBadge: true, badgeValue: "" })
            var badge = findChild(b, "badge")
            compare(badge.height, 13)
            compare(badge.width, 13)
            b.badgeValue = "12345"
            verify(badge.width > 13)
            compare(badge.x + badge.width, b.width + 5)
            compare(badge.y, -5)
        }

        function test_textButtonForms() {
            var t = createTemporaryObject(textButton, host, { width: 200, split: true, valueWidth: 70 })
            compare(findChild(t, "value").x, 200 - 70 + 4)
            verify(findChild(t, "colon").visible)
            t.splitH = true
            verify(!findChild(t, "value").visible)
            verify(findChild(t, "tileValue").visible)
            t.enabled = false
            verify(Qt.colorEqual(t.border.color, "transparent"))
            verify(Qt.colorEqual(t.textValueColor, "gray"))
        }

        function test_cornersGeometry() {
            var c = createTemporaryObject(corners, host)
            compare(c.width, 40)
            compare(c.height, 40)
            c.colorTrigger = true
            verify(Qt.colorEqual(c.lineColor, GlobalStyle.menuItemColorOn))
            c.editingTrigger = true
            verify(findChild(c, "editBorder").visible)
        }

        function test_multiLabel() {
            var m = createTemporaryObject(multiLabel, host, { index: 1, text: "" })
            compare(m.implicitWidth, 10)
            compare(m.implicitHeight, 20)
            // The column layout settles its size at the next polish.
            m.index = 8
            tryCompare(m, "implicitWidth", 0)
            tryCompare(m, "implicitHeight", 0)
            m.index = 3
            tryCompare(m, "implicitWidth", 50)
        }

        function test_pageDots() {
            var d = createTemporaryObject(dots, host, { pageNumber: 0 })
            compare(d.width, 90)
            d.pageNumber = 5
            compare(d.width, 90, "the size does not follow the dots")
        }

        function test_copyText() {
            var t = createTemporaryObject(copyText, host)
            compare(findChild(t, "tc").text, "NOT SET")
            t.text = "ID-42"
            mouseClick(t)
            compare(findChild(t, "tc").selectedText, "")
            compare(findChild(t, "copiedOverlay").opacity, 1)
            tryCompare(findChild(t, "copiedOverlay"), "opacity", 0, 3000)
        }

        function test_varControlEditsStyleByName() {
            var v = createTemporaryObject(varControl, host, { intVar: "textLabelSize", colorVar: "scLineColor" })
            var saved = GlobalStyle.textLabelSize
            v.increase()
            v.increase()
            compare(GlobalStyle.textLabelSize, saved + 2)
            v.decrease()
            compare(GlobalStyle.textLabelSize, saved + 1)
            v.setColor("#ffffff")
            verify(Qt.colorEqual(GlobalStyle.scLineColor, "white"))
            GlobalStyle.textLabelSize = saved
            GlobalStyle.scLineColor = "#d1d7dd"
        }
    }
}
