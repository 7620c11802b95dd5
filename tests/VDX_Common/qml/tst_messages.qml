import QtQuick
import QtTest
import VDXCommon
import "../qmlsupport/settle.js" as Settle

// The warning popup, the inline warning box and the help popup: their sizes,
// icons, styled texts, and how they close.
TestHost {
    id: host

    Component { id: popupComponent; WarningMessagePopup {} }
    Component { id: infoComponent; InfoMessage {} }
    Item {
        id: area
        width: 800
        height: 600
        WarningMessage { id: inline; message: "Calibrate first" }
    }

    TestCase {
        name: "Messages"
        when: windowShown

        function init() { host.resetHost() }
        function c(item, name) { return findChild(item.contentItem ? item.contentItem : item, name) }

        function test_popupDefaults() {
            var p = createTemporaryObject(popupComponent, host)
            p.open()
            tryCompare(p, "opened", true)
            compare(c(p, "messageText").text, "MESSAGE")
            compare(c(p, "contentText").text, "")
            compare(p.width, 500)
            compare(p.icon, "qrc:/VDX_Common/images/warning.png")
            var icon = c(p, "messageIcon")
            compare(icon.radius, 0)
            compare(icon.invertMask, false)
            compare(icon.margin, 0)
            compare(p.height, p.contentItem.implicitHeight + 2 * p.messageMargin)
            p.info = true
            compare(p.icon, "qrc:/VDX_Common/images/info.png")
            compare(icon.radius, 15)
            compare(icon.invertMask, true)
            verify(Qt.colorEqual(icon.backLight, "red"))
            p.close()
        }

        function test_popupGrowsWithText() {
            var p = createTemporaryObject(popupComponent, host, { message: "Short" })
            p.open()
            tryCompare(p, "opened", true)
            var shortHeight = p.height
            var contentY = c(p, "contentText").mapToItem(p.contentItem, 0, 0).y
            p.message = "A long warning that wraps. ".repeat(10)
            tryVerify(() => p.height > shortHeight)
            compare(p.width, 500)
            verify(c(p, "contentText").mapToItem(p.contentItem, 0, 0).y > contentY)
            p.close()
        }

        function test_popupCloses_data() {
            return [
                { tag: "click on the text", how: "text" },
                { tag: "press outside", how: "outside" },
                { tag: "Escape", how: "escape" }
            ]
        }

        function test_popupCloses(data) {
            var p = createTemporaryObject(popupComponent, host, { message: "m", content: "c" })
            p.open()
            tryCompare(p, "opened", true)
            KeyboardNavigation.keyboardActive = true
            if (data.how === "text")
                mouseClick(c(p, "contentText"))
            else if (data.how === "outside")
                mouseClick(host, 5, 5)
            else
                keyClick(Qt.Key_Escape)
            tryCompare(p, "visible", false)
            if (data.how === "text")
                compare(KeyboardNavigation.keyboardActive, false)
        }

        function test_iconClickKeepsPopup() {
            var p = createTemporaryObject(popupComponent, host)
            p.open()
            tryCompare(p, "opened", true)
            mouseClick(c(p, "messageIcon"))
            Settle.picture(this, host) // nothing more comes of it
            compare(p.visible, true)
            p.close()
        }

        function test_markupIsStyledEscapedDataIsText() {
            var p = createTemporaryObject(popupComponent, host,
                                          { message: "<b>Bold</b><br>line",
                                            content: "Patient " + TextUtils.escapeHtml("<i>Ann</i> & Co") })
            p.open()
            tryCompare(p, "opened", true)
            compare(c(p, "messageText").lineCount, 2)
            compare(TextUtils.escapeHtml("<i>Ann</i> & Co"), "&lt;i&gt;Ann&lt;/i&gt; &amp; Co")
            compare(TextUtils.escapeHtml("\"'"), "&quot;&#39;")
            compare(TextUtils.escapeHtml(null), "")
            verify(c(p, "contentText").contentWidth > 0)
            p.close()
        }

        function test_inlineBox() {
            var box = findChild(inline, "warningBox")
            compare(inline.width, 800)
            compare(inline.height, 300)
            compare(box.height, 80)
            compare(box.width, 500)
            fuzzyCompare(box.mapToItem(area, 0, 0).y + box.height / 2, 150, 1)
            compare(findChild(inline, "messageIcon").invertMask, false)
            inline.info = true
            compare(findChild(inline, "messageIcon").invertMask, true)
            compare(inline.icon, "qrc:/VDX_Common/images/info.png")
            inline.content = "A long explanation. ".repeat(30)
            tryVerify(() => box.height > 80)
            compare(box.width, 500)
            fuzzyCompare(box.mapToItem(area, 0, 0).y + box.height / 2, 150, 1)   // grows round its centre
            inline.content = ""
            inline.info = false
        }

        function test_infoMessage() {
            var m = createTemporaryObject(infoComponent, host)
            m.open()
            tryCompare(m, "opened", true)
            var sections = function() {
                var list = []
                for (var i = 0; i < m.contentItem.children.length; ++i)
                    if (m.contentItem.children[i].objectName === "infoSection")
                        list.push(m.contentItem.children[i])
                return list
            }
            compare(sections().length, 1)
            compare(findChild(m.contentItem, "titleText").text, "MESSAGE TITLE NOT SET")
            var oneHeight = m.height
            m.infoModel = [{ section: "CALIBRATION", content: "First line<br>second<sup>-1</sup>" },
                           { section: "ROI" },
                           { content: "no label" }]
            tryVerify(() => sections().length === 3)
            tryVerify(() => m.height > oneHeight)
            var first = sections()[0]
            // The markup is rendered: "<br>" breaks the line.
            verify(findChild(first, "contentText").implicitHeight
                   > 1.5 * findChild(sections()[2], "contentText").implicitHeight)
            compare(findChild(sections()[1], "contentText").text, "")
            compare(findChild(sections()[2], "sectionText").text, "")
            compare(m.width, 700)
            keyClick(Qt.Key_Escape)
            tryCompare(m, "visible", false)
            m.open()
            tryCompare(m, "opened", true)
            mouseClick(host, 3, 3)
            tryCompare(m, "visible", false)
        }
    }
}
