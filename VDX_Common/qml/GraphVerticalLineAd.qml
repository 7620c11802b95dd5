import QtQuick
import VDXCommon

// A guide at the end of interval `index` of a chain of consecutive intervals
// kept by `holder` (`values`, `maxValues`, `updateValueFromGuide`). Dragging
// it asks the holder for a new duration, snapping to `snapX` within 5 px
// unless Alt is held; the holder clamps, rounds and publishes the result.
Item {
    id: root

    readonly property var graph: parent
    property string label: "SET GUIDE LABEL"
    property color color: "white"
    property color hoveredColor: "red"
    property var holder
    property var index: 0
    // Its own flag: the guide shows and can be grabbed only while it is true.
    property bool enabled: false
    property bool areaOn: false
    property real snapX: 0
    property bool snapEnabled: true
    property bool showSnappingFlag: false
    property bool dummyHovering: false
    readonly property bool pressed: grab.pressed
    readonly property bool hovered: grab.containsMouse && !KeyboardNavigation.keyboardActive
    readonly property bool focused: (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) && KeyboardNavigation.keyboardActive && activeFocus
    readonly property bool lineActive: hovered || pressed || focused
    readonly property bool spaceToRight: width - (line.x + 10) > labelBox.width
    property alias lineX: line.x

    signal released()

    function intervalEnd() {
        var sum = 0
        for (var i = 0; i <= index; ++i)
            sum += holder.values[i]
        return sum
    }

    function guideX() {
        if (!graph || !holder || !holder.values)
            return 10
        var end = intervalEnd()
        var lw = line.width
        var atEnd = end * width / graph.interval - lw / 2
        var atLimit = (holder.maxValues[index] + end - holder.values[index]) * width / graph.interval - lw / 2
        return Math.min(atEnd, atLimit)
    }

    function precedingOffset() {
        var v = holder.values
        if (index === 1)
            return graph.timeToPx(v[0])
        if (index === 2)
            return graph.timeToPx(v[1]) + graph.timeToPx(v[0])
        return 0
    }

    function snapped(duration, offset, flag) {
        if (snapEnabled && Math.abs(graph.timeToPx(duration) + offset - snapX) < 5) {
            if (flag) showSnappingFlag = true
            return graph.pxToTime(snapX - offset)
        }
        if (flag) showSnappingFlag = false
        return duration
    }

    Keys.onPressed: function (event) {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        event.accepted = true
        if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            if (event.key === Qt.Key_Tab) KeyboardNavigation.focusManager.focusNextGroup()
            else KeyboardNavigation.focusManager.focusPreviousGroup()
            if (!KeyboardNavigation.keyboardActive) KeyboardNavigation.keyboardActive = true
        } else if ((event.key === Qt.Key_Right || event.key === Qt.Key_Left) && graph && holder) {
            var step = graph.timeToPx(1) * (event.key === Qt.Key_Left ? -1 : 1)
            var offset = precedingOffset()
            holder.updateValueFromGuide(index, snapped(graph.pxToTime(line.x - offset + step), offset, false))
        }
    }

    Rectangle {
        id: line
        objectName: "line"
        visible: root.enabled
        width: 1
        height: root.height
        x: (root.graph ? root.graph.interval : 0, root.holder ? root.holder.values : null, root.width,
            root.guideX())
        color: root.lineActive || root.dummyHovering ? root.hoveredColor : root.color
    }

    Rectangle {
        objectName: "snapFlagLeft"
        visible: root.areaOn && root.snapEnabled && root.showSnappingFlag
        width: 4; height: 4
        color: "transparent"; border.color: "white"; border.width: 1
        x: line.x - 2 - width
        y: (root.height - height) / 2
    }
    Rectangle {
        objectName: "snapFlagRight"
        visible: root.areaOn && root.snapEnabled && root.showSnappingFlag
        width: 4; height: 4
        color: "transparent"; border.color: "white"; border.width: 1
        x: line.x + line.width + 2
        y: (root.height - height) / 2
    }

    MouseArea {
        id: grab
        objectName: "grab"
        anchors.fill: line
        anchors.margins: pressed ? -30 : -5
        hoverEnabled: true
        enabled: root.enabled
        visible: root.enabled
        cursorShape: Qt.SplitHCursor
        property real pressX: 0
        onPressed: function (mouse) {
            if (KeyboardNavigation.keyboardActive) KeyboardNavigation.keyboardActive = false
            forceActiveFocus()
            pressX = mouse.x + 25
        }
        onPositionChanged: function (mouse) {
            if (!pressed || !root.holder)
                return
            var offset = root.graph ? root.precedingOffset() : 0
            var duration = root.graph ? root.graph.pxToTime(line.x - offset + (mouse.x - pressX), root.width) : 15
            if (root.graph)
                duration = root.snapped(duration, offset, true)
            root.holder.updateValueFromGuide(root.index, duration)
        }
        onReleased: {
            root.snapEnabled = true
            root.showSnappingFlag = false
            root.released()
        }
        Keys.onPressed: function (event) { if (event.modifiers & Qt.AltModifier) root.snapEnabled = false }
        Keys.onReleased: function (event) { if (!(event.modifiers & Qt.AltModifier)) root.snapEnabled = true }
    }

    GraphLineLabel {
        id: labelBox
        objectName: "label"
        visible: root.enabled && root.lineActive
        text: root.label
        textColor: root.color
        borderColor: root.lineActive ? root.hoveredColor : root.color
        x: root.spaceToRight ? line.x + 5 : root.width - 5 - width
        y: Math.max(5, Math.min(root.height - 5 - height,
                                root.focused ? (root.height - height) / 2 : grab.y + grab.mouseY - 15 - height))
    }
}
