import QtQuick
import VDXCommon

// The tile showing an analysis plug-in's icon, with an optional busy dot.
Rectangle {
    id: control
    width: 50
    height: 50
    radius: 0
    color: "transparent"

    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                         && KeyboardNavigation.keyboardActive && activeFocus
    border.width: outlineShown ? 3 : 1
    border.color: outlineShown ? GlobalStyle.focusOutlineColor : "transparent"

    property var plugin
    property bool hovered: mouseArea.containsMouse
    property bool cto: false
    property bool enlarge: false
    property bool animation: false
    property int pointDimension: 7
    property int animationTime: 1000
    property int animationPause: 500
    property color pointColor: "white"

    signal clicked()

    function getPointColor() {
        if (!plugin) {
            console.warn("AppIcon: no plug-in set")
            return
        }
        var name = plugin.getPluginName()
        if (name === "Orlin")
            pointColor = "#2fa0f7"
        else if (name === "Tamsel")
            pointColor = "red"
    }

    Component.onCompleted: getPointColor()

    Keys.onTabPressed: (event) => {
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
            KeyboardNavigation.focusManager.focusNextGroup()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
        }
        event.accepted = true
    }
    Keys.onBacktabPressed: (event) => {
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
            KeyboardNavigation.focusManager.focusPreviousGroup()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
        }
        event.accepted = true
    }
    Keys.onPressed: (event) => {
        var activation = event.key === Qt.Key_Space || event.key === Qt.Key_Enter
                         || event.key === Qt.Key_Return
        if (!activation || !(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)
                || !control.enabled || !control.visible) {
            event.accepted = false
            return
        }
        control.clicked()
        if (!KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
            control.clicked()
            control.cto = true
        }
        onExited: control.cto = false

        Image {
            id: icon
            objectName: "pluginIcon"
            readonly property real factor: control.enlarge && mouseArea.containsMouse
                                           && !mouseArea.pressed ? 1.1 : 1.0
            anchors.centerIn: parent
            width: control.width * factor
            height: control.height * factor
            sourceSize.width: width
            sourceSize.height: height
            source: control.plugin ? "image://plugins/" + control.plugin.getPluginUUID() : ""
        }
    }

    Rectangle {
        id: dot
        objectName: "busyDot"
        visible: control.animation
        width: control.pointDimension
        height: width
        radius: width / 2
        color: control.pointColor
        border.width: 1
        border.color: "black"
        x: 0
        y: control.height - height / 2
        opacity: 0
    }

    SequentialAnimation {
        running: control.animation
        loops: Animation.Infinite
        NumberAnimation { target: dot; property: "opacity"; from: 0; to: 1; duration: 200 }
        NumberAnimation { target: dot; property: "x"; from: 0; to: control.width - control.pointDimension; duration: control.animationTime }
        NumberAnimation { target: dot; property: "x"; to: 0; duration: control.animationTime }
        NumberAnimation { target: dot; property: "opacity"; from: 1; to: 0; duration: 200 }
        PauseAnimation { duration: control.animationPause }
    }
}
