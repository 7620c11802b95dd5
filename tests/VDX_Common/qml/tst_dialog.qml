import QtQuick
import QtTest
import VDXCommon
import "../qmlsupport/settle.js" as Settle

// The message dialog: which buttons a set shows, what a press emits and in
// which order, that only its buttons close it, the quit guard and the
// keyboard focus it takes and gives back.
TestHost {
    id: host

    Rectangle {
        id: screenButton
        objectName: "screenButton"
        width: 40
        height: 40
        y: 700
        activeFocusOnTab: true
    }

    Component {
        id: dialogComponent
        VDXDialog {}
    }

    TestCase {
        name: "VDXDialog"
        when: windowShown

        function init() { host.resetHost() }

        function child(item, name) {
            return findChild(item.contentItem, name)
        }

        // Positioners lay out at the next polish; lay out every one at once,
        // inner ones first, so that sizes and positions are final.
        function settle() {
            function layout(item) {
                for (var i = 0; i < item.children.length; ++i)
                    layout(item.children[i])
                if (typeof item.forceLayout === "function")
                    item.forceLayout()
            }
            layout(host.Window.contentItem)
        }

        function makeDialog(props) {
            var d = createTemporaryObject(dialogComponent, host, props || {})
            verify(d)
            return d
        }

        function openDialog(d) {
            d.open()
            tryCompare(d, "opened", true)
            settle()
        }

        function shownButtons(d) {
            var names = ["discardButton", "foldButton", "addNewButton", "cancelButton", "okButton", "saveButton"]
            return names.filter(n => child(d, n).visible)
        }

        function test_buttonSets_data() {
            var g = GlobalStyle
            return [
                { tag: "none", buttons: 0, shown: ["okButton"] },
                { tag: "yes", buttons: g.buttonYes, shown: ["okButton"] },
                { tag: "yes|no", buttons: g.buttonYes | g.buttonNo, shown: ["cancelButton", "okButton"] },
                { tag: "yes|no|addnew", buttons: g.buttonYes | g.buttonNo | g.buttonAddNew,
                  shown: ["addNewButton", "cancelButton", "okButton"] },
                { tag: "discard|no|save", buttons: g.buttonDiscard | g.buttonNo | g.buttonSave,
                  shown: ["discardButton", "cancelButton", "saveButton"] },
                { tag: "unknown code", buttons: 0x000400, shown: [] }
            ]
        }

        function test_buttonSets(data) {
            var d = makeDialog({ standardButtons: data.buttons })
            openDialog(d)
            compare(shownButtons(d), data.shown)
            // Left to right in the set's order; the last stands at the right edge.
            var xs = data.shown.map(n => child(d, n).mapToItem(d.contentItem, 0, 0).x)
            for (var i = 1; i < xs.length; ++i)
                verify(xs[i] > xs[i - 1], data.shown[i] + " right of " + data.shown[i - 1])
            if (data.shown.length > 0) {
                var last = child(d, data.shown[data.shown.length - 1])
                compare(last.mapToItem(d.contentItem, 0, 0).x + last.width, d.availableWidth)
            }
            if (data.shown.indexOf("discardButton") >= 0) {
                // Discard stands under the start of the message text.
                compare(child(d, "discardButton").mapToItem(d.contentItem, 0, 0).x,
                        child(d, "messageText").mapToItem(d.contentItem, 0, 0).x)
            }
        }

        function test_pressOrder_data() {
            var g = GlobalStyle
            return [
                { tag: "OK of none", buttons: 0, button: "okButton",
                  order: ["buttonPressed", "ok", "yes", "accepted"] },
                { tag: "OK of yes|no", buttons: g.buttonYes | g.buttonNo, button: "okButton",
                  order: ["buttonPressed", "ok", "yes", "accepted"] },
                { tag: "Cancel", buttons: g.buttonYes | g.buttonNo, button: "cancelButton",
                  order: ["buttonPressed", "cancel", "no", "rejected"] },
                { tag: "Add new", buttons: g.buttonYes | g.buttonNo | g.buttonAddNew, button: "addNewButton",
                  order: ["buttonPressed", "addnew"] },
                { tag: "Discard", buttons: g.buttonDiscard | g.buttonNo | g.buttonSave, button: "discardButton",
                  order: ["buttonPressed", "discard"] },
                { tag: "Save", buttons: g.buttonDiscard | g.buttonNo | g.buttonSave, button: "saveButton",
                  order: ["buttonPressed", "save"] }
            ]
        }

        function test_pressOrder(data) {
            host.resetHost()
            var d = makeDialog({ standardButtons: data.buttons })
            var log = []
            var all = ["buttonPressed", "ok", "cancel", "addnew", "discard", "save", "no", "yes", "rejected", "accepted"]
            var shownDuring = []
            for (let s of all)
                d[s].connect(function() { log.push(s); if (d.visible) shownDuring.push(s) })
            openDialog(d)
            compare(host.enableClose, false)
            mouseClick(child(d, data.button))
            compare(log, data.order)
            // The button's own signals run with the dialog already hidden.
            compare(shownDuring.filter(s => s !== "buttonPressed"), [])
            compare(d.visible, false)
            compare(host.enableClose, true)
        }

        function test_handlerMayReopen() {
            var d = makeDialog({ standardButtons: GlobalStyle.buttonYes })
            var reopened = false
            d.yes.connect(function() { if (!reopened) { reopened = true; d.open() } })
            openDialog(d)
            mouseClick(child(d, "okButton"))
            tryCompare(d, "opened", true)
            compare(host.enableClose, false)
            d.close()
            d.close()   // a second close does nothing more
            compare(host.enableClose, true)
        }

        function test_defaultsAndGeometry() {
            var d = makeDialog()
            openDialog(d)
            compare(child(d, "messageText").text, "description/text not set")
            compare(shownButtons(d), ["okButton"])
            compare(d.width, 420)
            compare(d.x, Math.round((host.width - 420) / 2))
            compare(d.y, 0)
            compare(d.iconSource, "qrc:/VDX_Common/images/settings-64.png")
            d.icon = GlobalStyle.iconQuestion
            compare(d.iconSource, "qrc:/VDX_Common/images/question.png")
            d.setIcon(GlobalStyle.iconCritical)
            compare(d.iconSource, "qrc:/VDX_Common/images/cancel.png")
            d.setText("Done")
            compare(child(d, "messageText").text, "Done")
            d.description = "changed"
            compare(child(d, "messageText").text, "Done")   // assigning text replaced the binding
            // The height follows the content column, the width never changes.
            var shortHeight = d.height
            d.text = "word ".repeat(200)
            settle()
            compare(d.width, 420)
            var msg = child(d, "messageText")
            compare(msg.width, 290)
            verify(msg.lineCount > 5)
            verify(d.height > shortHeight)
            compare(d.height, 2 * d.padding + d.contentItem.children[0].implicitHeight)
        }

        function test_richTextBreaks() {
            var d = makeDialog({ text: "First line<br>second line" })
            openDialog(d)
            compare(child(d, "messageText").text, "First line<br>second line")
            compare(child(d, "messageText").lineCount, 2)
            d.text = "1 < 2\nplain"
            settle()
            compare(child(d, "messageText").lineCount, 2)
        }

        function test_onlyButtonsClose() {
            var d = makeDialog({ standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo })
            openDialog(d)
            keyClick(Qt.Key_Escape)
            mouseClick(host, 10, 790)   // on the dimmed area, below the dialog
            Settle.picture(this, host) // nothing more comes of it
            compare(d.visible, true)
            compare(host.enableClose, false)
            d.close()
        }

        function test_foldOut() {
            var d = makeDialog({ detailedText: "" })
            openDialog(d)
            verify(!child(d, "foldButton").visible)
            d.detailedText = "More about it"
            settle()
            var fold = child(d, "foldButton")
            verify(fold.visible)
            compare(fold.tooltipText, "More info")
            compare(fold.imageSource, "qrc:/VDX_Common/images/MD-Down.png")
            var closedHeight = d.height
            mouseClick(fold)
            settle()
            compare(d.visible, true)
            compare(d.detailedTextVisible, true)
            compare(fold.tooltipText, "Less info")
            var box = child(d, "detailsBox")
            compare(box.height, child(d, "detailsText").implicitHeight + 20)
            compare(d.height, closedHeight + 1 + 10 + box.height + 10)
            mouseClick(fold)
            settle()
            compare(d.height, closedHeight)
            mouseClick(fold)
            d.close()
            openDialog(d)
            compare(d.detailedTextVisible, true)   // nothing is reset on closing
            d.close()
        }

        function test_yesFromOutside() {
            var d = makeDialog()
            var spy = createTemporaryQmlObject("import QtTest; SignalSpy {}", host)
            spy.target = d
            spy.signalName = "yes"
            d.yes()
            compare(spy.count, 1)
            compare(d.visible, false)
            compare(host.enableClose, true)
        }

        function test_hostWithoutGuardLeftAlone() {
            // An item without enableClose as the main window: opening must not fail.
            var d = createTemporaryQmlObject(
                        "import QtQuick; import VDXCommon; Item { property var mainItem: Item {}; "
                        + "property alias dialog: dlg; VDXDialog { id: dlg } }", host)
            d.dialog.open()
            tryCompare(d.dialog, "opened", true)
            d.dialog.close()
            compare(d.dialog.visible, false)
        }

        function test_keyboardFocus() {
            host.resetHost()
            KeyboardNavigation.keyboardActive = true
            focusManager.groups = [screenButton]
            focusManager.focusGroupItem(screenButton)
            verify(screenButton.activeFocus)
            var d = makeDialog({ standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo })
            openDialog(d)
            var cancel = child(d, "cancelButton"), okb = child(d, "okButton")
            tryVerify(() => cancel.activeFocus, 1000, "Cancel takes the first focus")
            compare(cancel.border.width, 3)   // outline while the keyboard is in use
            keyClick(Qt.Key_Tab)
            verify(okb.activeFocus)
            keyClick(Qt.Key_Tab)
            verify(cancel.activeFocus, "Tab from OK wraps to Cancel")
            keyClick(Qt.Key_Backtab)
            verify(okb.activeFocus)
            var yes = 0
            d.yes.connect(() => yes++)
            keyClick(Qt.Key_Return)
            compare(yes, 1)
            compare(d.visible, false)
            tryVerify(() => screenButton.activeFocus, 1000, "focus returns to the screen")
            compare(focusManager.groups, [screenButton])
        }

        function test_keyboardFirstFocusOfUnsavedSet() {
            host.resetHost()
            var d = makeDialog({ standardButtons: GlobalStyle.buttonDiscard | GlobalStyle.buttonNo
                                                  | GlobalStyle.buttonSave })
            openDialog(d)
            tryVerify(() => child(d, "discardButton").activeFocus, 1000)
            d.close()
            compare(focusManager.groupStack.length, 0)
        }

        function test_noKeyboardNoGroups() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            focusManager.groups = [screenButton]
            var d = makeDialog()
            openDialog(d)
            compare(focusManager.groups, [screenButton])
            compare(focusManager.groupStack.length, 0)
            keyClick(Qt.Key_Space)
            compare(d.visible, true)
            d.close()
        }
    }
}
