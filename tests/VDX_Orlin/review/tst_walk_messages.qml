import QtQuick
import QtTest
import "../../VDX_Common/qmlsupport/settle.js" as Settle

// The data panel's warnings of a short or gappy examination, opened from
// their buttons in the program's default window, 1366 x 768: each message
// reads as the operator should read it, whole inside the window, and is
// saved as a picture under the walk folder.
ReviewHost {
    id: host
    width: 1366
    height: 768

    ReviewCase {
        name: "WalkMessages"

        // The window's content, its popups included.
        function shot(name) {
            var dir = fixture.shotsDir()
            if (dir === "")
                return
            var done = false
            host.Window.window.contentItem.grabToImage(function (result) {
                result.saveToFile(dir + "/" + name + ".png")
                done = true
            })
            tryVerify(function () { return done }, 5000)
        }

        // A text item of the message lies inside the window and shows all
        // of its lines.
        function whole(popup, name) {
            var text = findChild(popup.contentItem, name)
            verify(text, name + " found")
            var at = text.mapToItem(host, 0, 0)
            verify(at.x >= 0 && at.y >= 0 && at.x + text.width <= host.width && at.y + text.height <= host.height,
                   name + " leaves the window at " + at.x + "," + at.y + " " + text.width + "x" + text.height)
            verify(text.contentHeight <= text.height + 0.5, name + " is cut: " + text.contentHeight + " of " + text.height)
            var box = popup.contentItem.mapToItem(host, 0, 0)
            verify(at.y + text.height <= box.y + popup.contentItem.height + 0.5, name + " runs past its message")
            return text.text
        }

        function test_messages_data() {
            return [
                { tag: "recovery fault", recipe: { v: 100, peakAt: 50 }, button: "recoveryFaultButton",
                  popup: "recoveryNotEnoughDataMessage", message: "WARNING: Recovery doesn't have enough data",
                  content: "A recovery measurement of at least 120 sec is required to compute a recovery diameter value."
                           + " The FMDr value will not be computed.", shot: "review_message_recovery" },
                { tag: "baseline fault", recipe: { validBaseline: 3 }, button: "baselineFaultButton",
                  popup: "baselineNotEnoughDataMessage", message: "WARNING: The baseline doesn't have enough data",
                  content: "A baseline measurement of at least 5 sec is required to compute a baseline diameter value."
                           + " The FMD value will not be computed.", shot: "review_message_baseline" }
            ]
        }
        function test_messages(data) {
            var s = open(data.recipe)
            var button = item(data.button)
            verify(button.visible, data.button + " not shown")
            mouseClick(button)
            var popup = item(data.popup)
            tryVerify(function () { return popup.opened })
            Settle.picture(this, host)
            compare(whole(popup, "messageText"), data.message)
            compare(whole(popup, "contentText"), data.content)
            shot(data.shot)
            popup.close()
            tryVerify(function () { return !popup.visible })
        }
    }
}
