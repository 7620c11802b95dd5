import QtQuick
import VDXCommon

// A vertical cursor line on the parent graph at the time `holder[index]`;
// dragging it stores the nearest sample time there, Left and Right step it.
// Every line bound to the same holder and key moves with it.
Item {
    id: root

    readonly property var graph: parent
    property string label: "SET GUIDE LABEL"
    property color color: enabled ? "white" : "gray"
    property color hoveredColor: "red"
    property var holder
    property var index
    property real value: holder && index !== undefined ? holder[index] : 0
    readonly property bool pressed: grab.pressed
    readonly property bool hovered: grab.containsMouse && !KeyboardNavigation.keyboardActive
    readonly property bool focused: (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) && KeyboardNavigation.keyboardActive && activeFocus
    readonly property bool active: hovered || pressed || focused
    property alias lineX: line.x
    property real keyboardStep: graph ? graph.pxToTime(1, width) : 0.1
    readonly property bool spaceToRight: width - (line.x + 10) > labelBox.width

    function store(seconds) { holder[index] = seconds }

    Keys.onPressed: function (event) {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) || !activeFocus)
            return
        if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            if (event.key === Qt.Key_Tab) KeyboardNavigation.focusManager.focusNextGroup()
            else KeyboardNavigation.focusManager.focusPreviousGroup()
            if (!KeyboardNavigation.keyboardActive) KeyboardNavigation.keyboardActive = true
            event.accepted = true
        } else if (event.key === Qt.Key_Right || event.key === Qt.Key_Left) {
            store(value + (event.key === Qt.Key_Right ? keyboardStep : -keyboardStep))
            event.accepted = true
        }
    }

    Rectangle {
        id: line
        objectName: "line"
        width: root.focused ? 2 : 1
        height: root.height
        // The time axis moves with the graph's interval and translation too.
        x: root.graph ? (root.graph.interval, root.graph.translation,
                         root.graph.timeToPx(root.value, root.width)) - width / 2 : 20
        color: root.active ? root.hoveredColor : root.color
    }

    MouseArea {
        id: grab
        objectName: "grab"
        anchors.fill: line
        anchors.margins: pressed ? -30 : -5
        hoverEnabled: true
        enabled: root.enabled
        cursorShape: Qt.SplitHCursor
        property real pressX: 0
        onPressed: function (mouse) {
            if (KeyboardNavigation.keyboardActive) KeyboardNavigation.keyboardActive = false
            pressX = mouse.x + 25
        }
        onPositionChanged: function (mouse) {
            if (!pressed || !root.graph)
                return
            var left = line.x + (mouse.x - pressX)
            if (left < 0 || left > root.graph.width)
                return
            var series = root.graph.values
            root.store(series.timeFromFrame(series.frameFromTime(root.graph.pxToTime(left, root.width))))
        }
    }

    GraphLineLabel {
        id: labelBox
        objectName: "label"
        visible: root.active
        text: root.label
        textColor: root.color
        borderColor: root.active ? root.hoveredColor : root.color
        borderWidth: root.focused ? 2 : 1
        x: root.spaceToRight ? line.x + 5 : root.width - 5 - width
        y: Math.max(5, Math.min(root.height - 5 - height,
                                root.focused ? (root.height - height) / 2 : grab.y + grab.mouseY - 15 - height))
    }
}
