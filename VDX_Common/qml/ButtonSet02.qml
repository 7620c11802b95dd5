import QtQuick
import Qt5Compat.GraphicalEffects
import VDXCommon

// The icon button: a monochrome icon tinted by state through an opacity mask.
Rectangle {
    id: control
    width: 50
    height: 50
    radius: 0

    property string imageSource: "qrc:/VDX_Common/images/settings-64.png"
    property color colorOn: GlobalStyle.menuItemColorOn
    property color colorOff: GlobalStyle.menuItemColorOff
    property color colorHovered: "white"
    property color colorDisarmed: colorOff
    property color colorNormal: valid ? colorOn : "red"
    property color colorArmed: hovered ? colorHovered : colorNormal
    property color colorEnabled: disarmed ? colorDisarmed : colorArmed
    property color backLight: enabled ? colorEnabled : backLightDisabledColor
    property color backLightDisabledColor: "#262626"
    property bool borderOn: true
    property color borderEnabledColor: borderOn ? (standardHovered ? colorOn : colorOff) : "transparent"
    property color borderDisabledColor: borderOn ? colorOff : "transparent"
    property color focusBorderColor: GlobalStyle.focusOutlineColor
    property bool backgroundOn: false
    property color backgroundColor: "transparent"
    property color backgroundColorHovered: "transparent"
    property bool darkBackground: true
    property bool invertMask: false
    property bool valid: true
    property bool disarmed: false
    property alias enabledMA: mouseArea.enabled
    property int minDim: Math.min(width, height)
    property int margin: 3
    property bool standardHovered: mouseArea.containsMouse && !disarmed
    property bool disarmedHovered: mouseArea.containsMouse && disarmed
    property bool hovered: standardHovered || disarmedHovered
    property bool cto: false
    property bool disarmed_cto: false
    property bool viewBadge: false
    property string badgeValue: "999"
    property color badgeColor: "gray"
    property int badgeTextSize: 11
    property string tooltipText: "---"
    property bool tooltipEnabled: true

    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                         && KeyboardNavigation.keyboardActive && activeFocus
    readonly property bool pressedInside: mouseArea.pressed && mouseArea.containsMouse && !disarmed

    signal pressed()
    signal released()
    signal clicked()
    signal disarmedClicked()
    signal clickedEnd()
    signal entered()
    signal disarmedEntered()
    signal exited()
    signal disarmedExited()

    function setMargin() {
        switch (minDim) {
        case 18: margin = borderOn ? 2 : 0; break
        case 20: margin = 0; break
        case 25: margin = 2; break
        case 28: margin = 3; break
        case 40: margin = 5; break
        case 50: margin = 8; break
        case 55: margin = 12; break
        default: margin = 3
        }
    }

    onMinDimChanged: setMargin()
    Component.onCompleted: setMargin()

    color: backgroundOn ? (hovered ? backgroundColorHovered : backgroundColor) : "transparent"
    border.width: outlineShown ? 3 : 1
    border.color: outlineShown ? focusBorderColor : (enabled ? borderEnabledColor : borderDisabledColor)

    Accessible.role: Accessible.Button
    Accessible.name: tooltipText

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
        if (control.disarmed)
            control.disarmedClicked()
        else
            control.clicked()
        KeyboardNavigation.focusManager.ensureValidFocus(control)
        if (!KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }

    LazyToolTip {
        id: tooltip
        text: control.tooltipText
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onPressed: {
            tooltip.dismiss()
            control.pressed()
        }
        onReleased: control.released()
        onClicked: {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
            control.cto = true
            tooltip.shown = false
            if (!control.disarmed) {
                control.clicked()
            } else {
                control.disarmed_cto = true
                control.disarmedClicked()
            }
            control.clickedEnd()
        }
        onEntered: {
            if (control.tooltipEnabled)
                tooltip.shown = true
            if (control.disarmed)
                control.disarmedEntered()
            else
                control.entered()
        }
        onExited: {
            control.cto = false
            control.disarmed_cto = false
            tooltip.shown = false
            if (control.disarmed)
                control.disarmedExited()
            else
                control.exited()
        }
    }

    Rectangle {
        id: pressShade
        anchors.fill: parent
        radius: control.radius
        color: control.pressedInside ? (control.darkBackground ? "#40FFFFFF" : "#40000000")
                                     : "transparent"
    }

    Rectangle {
        id: colorSource
        anchors.fill: parent
        radius: control.radius
        color: control.backLight
        visible: false
    }

    Image {
        id: iconMask
        readonly property real side: control.minDim - 2 * control.margin
        anchors.centerIn: parent
        width: control.pressedInside ? 0.8 * side : side
        height: width
        source: control.imageSource
        sourceSize.width: 2 * Math.max(1, side)
        sourceSize.height: 2 * Math.max(1, side)
        smooth: true
        visible: false
    }

    // The tint is a shader effect; a hidden button (list rows keep several) makes none.
    Loader {
        anchors.fill: iconMask
        active: control.visible
        sourceComponent: OpacityMask {
            objectName: "iconTint"
            source: colorSource // qmllint disable unqualified
            maskSource: iconMask // qmllint disable unqualified
            invert: control.invertMask // qmllint disable unqualified
        }
    }

    Rectangle {
        id: badge
        objectName: "badge"
        visible: control.viewBadge
        height: 13
        width: Math.max(13, badgeText.width + 8)
        radius: 6
        color: control.badgeColor
        anchors.right: parent.right
        anchors.rightMargin: -5
        anchors.top: parent.top
        anchors.topMargin: -5
        Text {
            id: badgeText
            text: control.badgeValue
            color: "white"
            font.pixelSize: control.badgeTextSize
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
        }
    }
}
