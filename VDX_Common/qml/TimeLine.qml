import QtQuick
import "TimeUtils.js" as TimeUtils
import VDXCommon

// The file player's seek bar: the played part, the time under the pointer,
// marker lines, a seek where the mouse is released and frame steps from the
// keyboard. Reads `realPosition`, `startAt`, `actualDuration` and
// `durationSeconds` of `targetPlayer`.
Rectangle {
    id: root
    height: 14
    color: displayedColor(fillColor)
    border.width: focusShown ? 2 : 1
    border.color: focusShown ? "#327fdf" : "transparent"

    property var targetPlayer
    property alias value: grip.value
    property color fillColor: "#08ffffff"
    property color lineColor: "#57A6DD"
    property color colorOn: GlobalStyle.menuItemColorOn
    property color colorOff: GlobalStyle.menuItemColorOff
    property bool hovered: timelineMouse.containsMouse
    property real positionOnTimeline: width > 0 ? trimX() / width : 0
    property bool showMilliseconds: true
    property var markers: []

    readonly property bool focusShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                       && KeyboardNavigation.keyboardActive && activeFocus

    signal hoverAt(real value)
    signal enter(point pos, point dpos)
    signal leave(point pos, point dpos)

    function playedFraction() {
        if (!targetPlayer || !(targetPlayer.durationSeconds > 0) || !(targetPlayer.actualDuration > 0))
            return 0
        var v = (targetPlayer.realPosition - targetPlayer.startAt) / targetPlayer.actualDuration
        return Math.max(0, Math.min(1, v))
    }

    function valueChangedByUi(v) {
        if (targetPlayer)
            targetPlayer.seekToPlayer(targetPlayer.startAt + v * targetPlayer.actualDuration)
    }

    function trimX() {
        return Math.max(0, Math.min(width, timelineMouse.mouseX))
    }

    function markerTime(maxIndex) {
        var sum = 0
        for (var i = 0; i <= maxIndex && i < markers.length; ++i)
            sum += markers[i]
        return sum
    }

    function displayedColor(c) {
        if (enabled)
            return c
        return Qt.tint(c, Qt.rgba(c.r, c.g, c.b, 0.25))
    }

    function readOutText() {
        var seconds = targetPlayer && width > 0 ? targetPlayer.actualDuration * trimX() / width : 0
        return showMilliseconds ? TimeUtils.secondsToTimeLongString(seconds)
                                : TimeUtils.secondsToTimeString(seconds)
    }

    function pointerSide(y) {
        return y > height / 2 ? Qt.point(0, 1) : Qt.point(0, -1)
    }

    QtObject {
        id: grip
        property real value: root.playedFraction()
    }

    Repeater {
        model: root.markers.length
        Rectangle {
            required property int index
            objectName: "marker" + index
            x: root.targetPlayer && root.targetPlayer.durationSeconds > 0 // qmllint disable unqualified
               ? root.markerTime(index) * root.width / root.targetPlayer.durationSeconds : 0
            width: 1
            height: root.height // qmllint disable unqualified
            color: "white"
        }
    }

    readonly property real playX: value * (width - 1)

    Rectangle {
        objectName: "playedBar"
        x: 0
        width: root.playX + 1
        height: 3
        anchors.verticalCenter: parent.verticalCenter
        color: root.colorOn
    }
    Rectangle {
        x: root.playX + 1
        width: Math.max(0, root.width - x)
        height: 3
        anchors.verticalCenter: parent.verticalCenter
        color: "#11FFFFFF"
    }
    Rectangle { x: 0; width: 1; height: root.height; color: root.colorOff }
    Rectangle { x: root.width - 1; width: 1; height: root.height; color: root.colorOff }

    Rectangle {
        objectName: "pointerLine"
        visible: root.hovered
        x: root.trimX() - root.trimX() * width / Math.max(1, root.width)
        width: 1
        height: root.height
        color: "white"
    }

    Rectangle {
        id: readOut
        objectName: "timeReadOut"
        width: 40
        height: 16
        y: -22
        x: root.trimX() - root.trimX() * width / Math.max(1, root.width)
        color: root.lineColor
        opacity: root.hovered || timelineMouse.pressed ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 100; easing.type: Easing.InOutQuad } }
        Text {
            objectName: "timeReadOutText"
            anchors.centerIn: parent
            text: root.readOutText()
            font.pixelSize: 9
            color: "black"
        }
    }

    MouseArea {
        id: timelineMouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.enabled
        onEntered: {
            root.hoverAt(mouseX / root.width)
            root.enter(Qt.point(mouseX, mouseY), root.pointerSide(mouseY))
        }
        onExited: root.leave(Qt.point(mouseX, mouseY), root.pointerSide(mouseY))
        onMouseXChanged: if (containsMouse) root.hoverAt(mouseX / root.width)
        onPositionChanged: if (pressed) KeyboardNavigation.keyboardActive = false
        // The release point is not clamped: beyond either end asks for a time
        // outside the range, which the player clamps or stops at.
        onReleased: function (mouse) {
            if (root.width > 0)
                root.valueChangedByUi(mouse.x / root.width)
        }
    }

    Keys.onPressed: function (event) {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        event.accepted = true
        if (event.key === Qt.Key_Tab) {
            KeyboardNavigation.keyboardActive = true
            KeyboardNavigation.focusManager.focusNextGroup()
        } else if (event.key === Qt.Key_Backtab) {
            KeyboardNavigation.keyboardActive = true
            KeyboardNavigation.focusManager.focusPreviousGroup()
        } else if (event.key === Qt.Key_Right) {
            if (targetPlayer) targetPlayer.stepForwardPlayer()
        } else if (event.key === Qt.Key_Left) {
            if (targetPlayer) targetPlayer.stepBackwardPlayer()
        }
    }
}
