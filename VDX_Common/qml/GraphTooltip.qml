import QtQuick
import VDXCommon
import "TimeUtils.js" as TimeUtils

// Links a graph (the parent) to the player: marks the player's position on the
// curve with its value and time, shows the sample nearest to the pointer or
// keyboard cursor, and seeks the player there on a click, Space or Enter.
MouseArea {
    id: tooltip
    anchors.fill: parent
    hoverEnabled: true
    focus: false

    readonly property var graph: parent
    property var targetPlayer
    property color playerPointColor: "#600000FF"
    property color playerLabelColor: "#A00000FF"
    property color verticalBarColor: "black"
    property int decimalDigits: 2
    readonly property var series: graph ? graph.values : null
    property real playerPosition: targetPlayer ? targetPlayer.realPosition : 0
    property var playerValue: series ? series.valueAt(playerPosition) : NaN
    property var playerTime: playerPosition
    property var playerValuePx: graph ? graph.valueToPx(playerValue) : 0
    property bool playerValueNull: !series || playerValue === series.nullValue()
    property real timeAtStart: 0
    property real timePlayer: playerPosition - timeAtStart
    property real xMinLimit: 0
    property real xMaxLimit: graph ? graph.width : 0
    property real keyboardX: 0
    property real tooltipX: KeyboardNavigation.keyboardActive ? keyboardX : mouseX
    property real mouseTime: graph ? graph.pxToTime(Math.max(xMinLimit, Math.min(tooltipX, xMaxLimit))) : 0
    property real numFrame: series ? series.frameFromTime(mouseTime) : 0
    property real timeAtFrame: series ? series.timeFromFrame(numFrame) : 0
    property real timeFormStart: timeAtFrame - timeAtStart
    property var verticalBarX: graph ? graph.timeToPx(timeAtFrame, graph.width) : 0
    property var verticalBarValue: series ? series.valueAt(timeAtFrame) : NaN
    property var verticalBarValueY: graph ? graph.valueToPx(verticalBarValue) : 0
    property bool verticalBarValueNull: !series || verticalBarValue === series.nullValue()
    readonly property bool readOutShown: (KeyboardNavigation.keyboardActive && activeFocus) || (!KeyboardNavigation.keyboardActive && containsMouse)

    // The graph notifies only its series, interval, min, max and translation:
    // the pixel positions follow those.
    property int geometryStamp: 0
    Connections {
        target: tooltip.graph
        function onValuesChanged() { tooltip.geometryStamp++ }
        function onIntervalChanged() { tooltip.geometryStamp++ }
        function onMinChanged() { tooltip.geometryStamp++ }
        function onMaxChanged() { tooltip.geometryStamp++ }
        function onTranslationChanged() { tooltip.geometryStamp++ }
    }

    function seek() {
        if (targetPlayer)
            targetPlayer.seekToPlayer(timeAtFrame)
    }

    Component.onCompleted: {
        if (targetPlayer)
            timeAtStart = Math.round(targetPlayer.startAt * 1000) / 1000
    }

    onClicked: {
        if (KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = false
        seek()
    }

    Keys.onPressed: function (event) {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) || !activeFocus)
            return
        if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            if (event.key === Qt.Key_Tab)
                KeyboardNavigation.focusManager.focusNextGroup()
            else
                KeyboardNavigation.focusManager.focusPreviousGroup()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
        } else if (event.key === Qt.Key_Right) {
            keyboardX += 1
        } else if (event.key === Qt.Key_Left) {
            keyboardX -= 1
        } else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            seek()
        } else if (event.key !== Qt.Key_Escape) {
            return
        }
        event.accepted = true
    }

    // The player's marker and label.
    Rectangle {
        objectName: "playerMarker"
        visible: tooltip.enabled
        width: 12
        height: 12
        radius: 6
        border.width: 1
        border.color: tooltip.playerPointColor
        color: tooltip.playerValueNull ? "transparent" : tooltip.playerPointColor
        x: (tooltip.geometryStamp, tooltip.graph ? tooltip.graph.timeToPx(tooltip.playerPosition, tooltip.graph.width) : 0) - 6
        y: (tooltip.geometryStamp, tooltip.playerValueNull ? tooltip.height / 2 : tooltip.playerValuePx) - 6
    }
    Text {
        objectName: "playerLabel"
        anchors.top: parent.top
        anchors.topMargin: 25
        anchors.right: parent.right
        anchors.rightMargin: 5
        font.pixelSize: 12
        color: tooltip.playerValueNull ? "transparent" : tooltip.playerLabelColor
        text: tooltip.timePlayer < 0 ? ""
              : Number(tooltip.playerValue).toFixed(tooltip.decimalDigits) + "  "
                + TimeUtils.secondsToTimeLongString(tooltip.timePlayer)
    }

    // The read-out at the cursor.
    Item {
        anchors.fill: parent
        visible: tooltip.readOutShown
        Rectangle {
            objectName: "verticalBar"
            x: (tooltip.geometryStamp, tooltip.verticalBarX) - 0.5
            width: 1
            height: parent.height
            color: tooltip.verticalBarColor
        }
        Rectangle {
            objectName: "verticalBarDot"
            visible: !tooltip.verticalBarValueNull
            width: 6
            height: 6
            radius: 3
            color: tooltip.verticalBarColor
            x: (tooltip.geometryStamp, tooltip.verticalBarX) - 3
            y: (tooltip.geometryStamp, tooltip.verticalBarValueY) - 3
        }
        Rectangle {
            objectName: "readOutBox"
            visible: !tooltip.verticalBarValueNull
            color: "gray"
            radius: 5
            y: 25
            width: readOutText.implicitWidth + 10
            height: readOutText.implicitHeight + 2
            x: tooltip.tooltipX - width * tooltip.tooltipX / Math.max(1, tooltip.width)
            Text {
                id: readOutText
                objectName: "readOutText"
                anchors.centerIn: parent
                horizontalAlignment: Text.AlignHCenter
                color: "white"
                font.pixelSize: 12
                text: Number(tooltip.verticalBarValue).toFixed(tooltip.decimalDigits) + "\n"
                      + TimeUtils.secondsToTimeLongString(tooltip.timeFormStart)
            }
        }
    }
}
