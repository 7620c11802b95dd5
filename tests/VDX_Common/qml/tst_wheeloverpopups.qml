import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtTest
import Velan 1.0

// The wheel over stacked popups with the window's router: it reaches the
// popup under the pointer whatever modal popup lies beneath, never an item
// that a modal popup covers, and stops at a popup whose items leave it
// unused; the overlay's other work (its pressed signal, a popup closing on a
// release outside) goes on as before.
Item {
    id: root
    width: 800
    height: 600

    property Item popupLayer: T.Overlay.overlay
    // Who took the last wheel turns, in order.
    property var takers: []
    function took(name) { takers = takers.concat([name]) }

    WheelOverPopups { overlay: root.popupLayer }

    MouseArea {
        id: windowArea
        anchors.fill: parent
        onWheel: root.took("window")
    }
    // Stacked in this order when they open together: below, side, above, list.
    Popup {
        id: below
        x: 50; y: 50; width: 700; height: 500
        closePolicy: Popup.NoAutoClose
        MouseArea { id: belowArea; anchors.fill: parent; onWheel: root.took("below") }
    }
    Popup {
        id: side
        x: 0; y: 0; width: 40; height: 40
        padding: 0
        closePolicy: Popup.NoAutoClose
        MouseArea { id: sideArea; anchors.fill: parent; onWheel: root.took("side") }
    }
    // Only its left half takes the wheel.
    Popup {
        id: above
        x: 100; y: 100; width: 600; height: 400
        padding: 0
        closePolicy: Popup.NoAutoClose
        MouseArea { id: aboveArea; width: parent.width / 2; height: parent.height; onWheel: root.took("above") }
        Item { id: aboveUnused; x: parent.width / 2; width: parent.width / 2; height: parent.height }
    }
    // Like the list of a combo box: modeless, over the others.
    Popup {
        id: list
        x: 120; y: 120; width: 100; height: 100
        padding: 0
        closePolicy: Popup.NoAutoClose
        ListView {
            id: listView
            anchors.fill: parent
            model: 50
            delegate: Rectangle { width: 100; height: 20; color: index % 2 ? "#ddd" : "#bbb" }
        }
    }

    TestCase {
        name: "WheelOverPopups"
        when: windowShown

        readonly property var popups: ({ "below": below, "side": side, "above": above, "list": list })
        readonly property var places: ({ "window": windowArea, "below": belowArea, "side": sideArea,
                                         "above": aboveArea, "aboveUnused": aboveUnused, "list": listView })

        function cleanup() {
            for (const name in popups)
                popups[name].close()
            for (const name in popups)
                tryCompare(popups[name], "visible", false)
            listView.contentY = 0
            root.takers = []
        }

        function open(names, modal) {
            for (const name of names) {
                const popup = popups[name]
                popup.modal = modal.indexOf(name) >= 0
                popup.open()
                tryCompare(popup, "opened", true)
            }
        }

        // open: the popups opened, bottom first; modal: those of them that
        // are modal; at: the item turned over (its middle); taker: who gets
        // the turns, "" for no one.
        function test_wheel_data() {
            return [
                { tag: "a popup alone", open: ["above"], modal: ["above"], at: "above", taker: "above" },
                { tag: "a modal popup over a modal popup", open: ["below", "above"], modal: ["below", "above"],
                  at: "above", taker: "above" },
                { tag: "a modeless popup over a modal popup", open: ["below", "above"], modal: ["below"],
                  at: "above", taker: "above" },
                { tag: "a modal popup over a modeless popup", open: ["below", "above"], modal: ["above"],
                  at: "above", taker: "above" },
                { tag: "the top popup leaves it unused", open: ["below", "above"], modal: ["below", "above"],
                  at: "aboveUnused", taker: "" },
                { tag: "a popup under a modal popup's dimming", open: ["below", "side", "above"],
                  modal: ["above"], at: "side", taker: "" },
                { tag: "the window under a modal popup's dimming", open: ["below"], modal: ["below"],
                  at: "window", taker: "" },
                { tag: "the window beside modeless popups", open: ["side"], modal: [], at: "window", taker: "window" },
            ]
        }
        function test_wheel(data) {
            open(data.open, data.modal)
            const item = places[data.at]
            // The window's area is turned where no popup lies.
            const x = data.at === "window" ? 780 : item.width / 2
            const y = data.at === "window" ? 580 : item.height / 2
            mouseWheel(item, x, y, 0, -120)
            mouseWheel(item, x, y, 0, 120)
            compare(root.takers, data.taker === "" ? [] : [data.taker, data.taker])
        }

        // A list over two modal popups scrolls under the wheel.
        function test_listOverModalPopups() {
            open(["below", "above", "list"], ["below", "above"])
            mouseWheel(listView, 50, 50, 0, -360)
            tryVerify(function() { return listView.contentY > 0 && !listView.moving }, 5000,
                      "the list stays at " + listView.contentY)
            compare(root.takers, [])
        }

        // The overlay still sees the window's presses and releases.
        SignalSpy { id: pressedSpy; signalName: "pressed" }
        function test_overlayKeepsTheRest() {
            pressedSpy.target = root.popupLayer
            pressedSpy.clear()
            side.closePolicy = Popup.CloseOnReleaseOutside
            open(["side"], [])
            mouseClick(windowArea, 400, 300)
            compare(pressedSpy.count, 1)
            tryCompare(side, "visible", false)
            side.closePolicy = Popup.NoAutoClose
        }
    }
}
