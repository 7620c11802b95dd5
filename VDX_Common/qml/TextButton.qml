import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// A framed text that acts as a button, a read-out row or a value tile.
Rectangle {
    id: container
    width: 100
    height: 22
    radius: 4
    color: "transparent"

    property bool hoveredSensitive: false
    property color textColorEnabled: valid ? "white" : GlobalStyle.textWrongColor
    property color textColor: hoveredSensitive && hovered ? "white" : textColorEnabled
    property color textColorDisabled: "gray"
    property color textValueColor: enabled ? textColor : textColorDisabled
    property int fontPixelSize: 14
    property string textButton: "not set"
    property string text: textButton
    property string label: "My Label"
    property color labelColor: GlobalStyle.colorOff
    property int labelPixelSize: 14
    property bool split: false
    property int valueWidth: 70
    property bool splitH: false
    property color borderOn: GlobalStyle.colorOn
    property color borderOff: GlobalStyle.colorOff
    property color borderDisabled: "transparent"
    property int borderWidth: 1
    property int leftSpace: 0
    property bool valid: true
    property bool hovered: KeyboardNavigation.keyboardActive ? activeFocus : mouseArea.containsMouse
    property string tooltipText: "---"
    property bool tooltipEnabled: true
    property string unit_measure: "[ .. ]"

    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                         && KeyboardNavigation.keyboardActive && activeFocus

    signal clicked()

    border.width: outlineShown ? 2 : borderWidth
    border.color: outlineShown ? GlobalStyle.focusOutlineColor
                               : (!enabled ? borderDisabled : (hovered ? borderOn : borderOff))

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
                || !container.enabled || !container.visible) {
            event.accepted = false
            return
        }
        container.clicked()
        KeyboardNavigation.focusManager.ensureValidFocus(container)
        if (!KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }

    LazyToolTip {
        id: tooltip
        text: container.tooltipText
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onPressed: tooltip.dismiss()
        onClicked: {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
            container.clicked()
        }
        onEntered: tooltip.shown = container.tooltipEnabled
        onExited: tooltip.shown = false

        Rectangle {
            id: splitMarker
            width: 1
            height: 5
            visible: false
            x: container.width - container.valueWidth - width
        }
        Text {
            id: colon
            objectName: "colon"
            text: ":"
            visible: container.split
            font.pixelSize: container.labelPixelSize
            color: container.labelColor
            anchors.right: splitMarker.right
            anchors.verticalCenter: parent.verticalCenter
        }
        TextNormalElided {
            id: labelText
            objectName: "label"
            visible: container.split
            anchors.left: parent.left
            anchors.leftMargin: container.leftSpace
            anchors.right: unit.left
            anchors.rightMargin: 2
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideMiddle
            text: container.label
            textPixelSize: container.labelPixelSize
            textColorOn: container.labelColor
        }
        Text {
            id: unit
            objectName: "unit"
            visible: container.split
            textFormat: Text.RichText
            anchors.right: splitMarker.right
            anchors.rightMargin: 7
            anchors.verticalCenter: parent.verticalCenter
            font.family: GlobalStyle.textNormalFontFamily
            font.pixelSize: container.labelPixelSize
            color: container.labelColor
            text: container.unit_measure
        }
        Text {
            id: value
            objectName: "value"
            visible: !container.splitH
            textFormat: Text.RichText
            anchors.verticalCenter: parent.verticalCenter
            x: container.split ? splitMarker.x + splitMarker.width + 4 : 8
            font.family: GlobalStyle.textTitle1FontFamily
            font.pixelSize: container.fontPixelSize
            color: container.textValueColor
            text: container.text
        }
        Text {
            id: tileLabel
            objectName: "tileLabel"
            visible: container.splitH
            textFormat: Text.RichText
            x: 6
            y: 3
            font.family: GlobalStyle.textNormalFontFamily
            font.pixelSize: container.labelPixelSize
            color: container.labelColor
            text: container.label + " " + container.unit_measure
        }
        Text {
            id: tileValue
            objectName: "tileValue"
            visible: container.splitH
            textFormat: Text.RichText
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.bottom: parent.bottom
            font.family: GlobalStyle.textTitle1FontFamily
            font.pixelSize: container.fontPixelSize
            color: container.enabled ? container.textColorEnabled : container.textColorDisabled
            text: container.text
        }
    }
}
