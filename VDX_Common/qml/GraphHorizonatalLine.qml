import QtQuick
import VDXCommon

// A horizontal level line on the parent graph at the value `holder[index]`,
// drawn over the time span `visualizeIntervals`; dragging it or Up and Down
// store a new value there. It follows the graph's value range and time axis.
Item {
    id: root

    readonly property var graph: parent
    property string label: "SET GUIDE LABEL"
    property color color: enabled ? "white" : "gray"
    property color hoveredColor: "red"
    property var holder: [0]
    property var index: 0
    property real value: holder && index !== undefined ? holder[index] : 0
    property var visualizeIntervals: [0, 100]
    readonly property bool pressed: grab.pressed
    readonly property bool hovered: grab.containsMouse && !KeyboardNavigation.keyboardActive
    readonly property bool focused: (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) && KeyboardNavigation.keyboardActive && activeFocus
    readonly property bool active: hovered || pressed || focused
    property alias lineY: line.y

    function store(v) { holder[index] = v }

    Keys.onPressed: function (event) {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) || !activeFocus)
            return
        if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            if (event.key === Qt.Key_Tab) KeyboardNavigation.focusManager.focusNextGroup()
            else KeyboardNavigation.focusManager.focusPreviousGroup()
            if (!KeyboardNavigation.keyboardActive) KeyboardNavigation.keyboardActive = true
            event.accepted = true
        } else if ((event.key === Qt.Key_Up || event.key === Qt.Key_Down) && graph) {
            var step = graph.timeToPx(1) * (event.key === Qt.Key_Up ? -1 : 1)
            var row = Math.max(0, Math.min(graph.height, graph.valueToPx(value, height) + step))
            store(graph.pxToValue(row, height))
            event.accepted = true
        }
    }

    Rectangle {
        id: line
        objectName: "line"
        height: root.focused ? 2 : 1
        y: root.graph ? (root.graph.min, root.graph.max, root.graph.translation,
                         root.graph.valueToPx(root.value, root.height)) - height / 2 : -50
        x: root.graph ? (root.graph.interval, root.graph.timeToPx(root.visualizeIntervals[0], root.width)) : 0
        width: root.graph ? (root.graph.interval, root.graph.timeToPx(root.visualizeIntervals[1] - root.visualizeIntervals[0],
                                                                       root.width)) : 0
        color: root.active ? root.hoveredColor : root.color
    }

    MouseArea {
        id: grab
        objectName: "grab"
        anchors.fill: line
        anchors.margins: pressed ? -30 : -5
        hoverEnabled: true
        enabled: root.enabled
        cursorShape: Qt.SplitVCursor
        property real pressY: 0
        onPressed: function (mouse) {
            if (KeyboardNavigation.keyboardActive) KeyboardNavigation.keyboardActive = false
            pressY = mouse.y + 25
        }
        onPositionChanged: function (mouse) {
            if (!pressed)
                return
            var top = line.y + (mouse.y - pressY)
            if (!root.graph || top < 0 || top > root.graph.height)
                return
            root.store(root.graph.pxToValue(top, root.height))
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
        y: line.y < 5 + height + 5 ? 5 : line.y - 5 - height
        x: Math.max(line.x + 5, Math.min(line.x + line.width - 5 - width,
                                         root.focused ? line.x + (line.width - width) / 2 : grab.x + grab.mouseX + 5))
    }
}
