import QtQuick
import VDXCommon

// The dashboard tile of one analysis plug-in: its own icon, grown slightly on
// hover, and its name below on hover or keyboard focus.
Rectangle {
    id: control
    width: iconDimZoom
    height: iconDimZoom
    radius: 6
    color: "transparent"

    property int iconDim: 120
    property int iconDimZoom: 125
    property string app_name: "app name"
    property string img_source: "qrc:/VDX_Common/images/default_button.png"
    property var plugin: null
    property bool hovered: mouseArea.containsMouse
    property bool pressed: mouseArea.pressed

    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                         && KeyboardNavigation.keyboardActive && activeFocus
    readonly property bool grown: !KeyboardNavigation.keyboardActive && hovered && !pressed
    readonly property bool labelShown: (!KeyboardNavigation.keyboardActive && hovered) || (KeyboardNavigation.keyboardActive && activeFocus)

    signal clicked()

    border.width: outlineShown ? 3 : 0
    border.color: GlobalStyle.focusOutlineColor

    Accessible.role: Accessible.Button
    Accessible.name: app_name

    Keys.onPressed: (event) => {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)) {
            event.accepted = false
            return
        }
        if (event.key === Qt.Key_Tab)
            KeyboardNavigation.focusManager.focusNextGroup()
        else if (event.key === Qt.Key_Backtab)
            KeyboardNavigation.focusManager.focusPreviousGroup()
        else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return)
            control.clicked()
        else {
            event.accepted = false
            return
        }
        if (!KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }

    Image {
        id: icon
        objectName: "icon"
        anchors.centerIn: parent
        width: control.grown ? control.iconDimZoom : control.iconDim
        height: width
        source: control.img_source
        smooth: true
        Behavior on width { NumberAnimation { duration: 50 } }
    }

    MouseArea {
        id: mouseArea
        anchors.centerIn: parent
        width: !KeyboardNavigation.keyboardActive && containsMouse ? control.iconDimZoom : control.iconDim
        height: width
        hoverEnabled: true
        onClicked: {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
            control.clicked()
        }
    }

    Text {
        objectName: "label"
        anchors.top: parent.bottom
        anchors.topMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        font.family: "Arial"
        font.pixelSize: 20
        color: "#222222"
        text: control.app_name
        opacity: control.labelShown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 100 } }
    }
}
