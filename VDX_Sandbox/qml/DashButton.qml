import QtQuick
import Qt5Compat.GraphicalEffects
import VDXCommon

// The square icon button of the dashboard's menu row: the icon's shape painted
// in one state colour, the label below shown on hover or keyboard focus.
Rectangle {
    id: control
    width: 100
    height: 100
    radius: 4

    property string bt_label: "default button"
    property string img_source: "qrc:/VDX_Common/images/default_button.png"
    property color colorOn: "#999999"
    property color colorOff: "#888888"
    property bool hovered: mouseArea.containsMouse
    property real imageScale: 0.7

    readonly property bool pressedInside: mouseArea.pressed && mouseArea.containsMouse
    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                         && KeyboardNavigation.keyboardActive && activeFocus
    readonly property color iconColor: !enabled ? "gray" : (hovered ? colorOn : colorOff)
    readonly property color labelColor: enabled ? colorOff : "red"
    readonly property bool labelShown: (!KeyboardNavigation.keyboardActive && hovered) || (KeyboardNavigation.keyboardActive && activeFocus)

    signal clicked()

    color: pressedInside ? "#20000000" : "transparent"
    border.width: outlineShown ? 3 : 1
    border.color: outlineShown ? GlobalStyle.focusOutlineColor : iconColor

    Accessible.role: Accessible.Button
    Accessible.name: bt_label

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

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
            control.clicked()
        }
    }

    Rectangle {
        id: fill
        readonly property real edge: control.width * control.imageScale * (control.pressedInside ? 0.9 : 1)
        anchors.centerIn: parent
        width: edge
        height: edge
        radius: control.radius
        color: control.iconColor
        visible: false
    }

    Image {
        id: icon
        anchors.fill: fill
        source: control.img_source
        sourceSize.width: 2 * Math.max(1, fill.edge)
        sourceSize.height: 2 * Math.max(1, fill.edge)
        smooth: true
        visible: false
    }

    Loader {
        anchors.fill: fill
        active: control.visible
        sourceComponent: OpacityMask {
            objectName: "iconTint"
            source: fill // qmllint disable unqualified
            maskSource: icon // qmllint disable unqualified
        }
    }

    Text {
        objectName: "label"
        anchors.top: parent.bottom
        anchors.topMargin: 4
        anchors.horizontalCenter: parent.horizontalCenter
        font.family: "Arial"
        font.pixelSize: 18
        color: control.labelColor
        text: control.bt_label
        opacity: control.labelShown ? 1 : 0
    }
}
