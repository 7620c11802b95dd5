import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VDXCommon

// The numeric input of the set-up panels: a text field whose validity the
// screen binds, and a label with the allowed range (focused) or the unit.
Item {
    id: control
    implicitHeight: textFieldHeight
    implicitWidth: textValue.width + (labelOn ? rangeUnit.width + 5 : 0)

    property real externalValue: 0
    property int defaultValue: 0
    property var validatorRule: null
    property bool valid: false
    property real fieldMin: 0
    property real fieldMax: 0
    property string labelUnit: ""
    property string fieldRange: textValue.focus ? fieldMin + " .. " + fieldMax : labelUnit
    property bool labelOn: true
    property int labelPixelSize: 14
    property int textFieldWidth: 50
    property int textFieldHeight: 22
    property bool validOnBorder: true
    property bool validOnBackground: false
    property int borderWidth: shownValid ? 1 : 3
    property color borderColorEnabled: "darkgray"
    property color borderColorValid: borderColorEnabled
    property color borderColorInvalid: "red"
    property color borderColorDisabled: "transparent"
    property color borderValid: shownValid ? borderColorValid : borderColorInvalid
    property color borderEnabled: validOnBorder ? borderValid : borderColorEnabled
    property color borderColor: enabled ? borderEnabled : borderColorDisabled
    property color backgroundColorEnabled: "white"
    property color backgroundColorValid: GlobalStyle.bgValid
    property color backgroundColorInvalid: GlobalStyle.bgWrong
    property color backgroundColorDisabled: "transparent"
    property color backgroundValid: shownValid ? backgroundColorValid : backgroundColorInvalid
    property color backgroundEnabled: validOnBackground ? backgroundValid : backgroundColorEnabled
    property color backgroundColor: enabled ? backgroundEnabled : backgroundColorDisabled
    property color textValueColorValid: "black"
    property color textValueColorInvalid: validOnBackground ? "white" : textValueColorValid
    property color textValueColor: shownValid ? textValueColorValid : textValueColorInvalid
    property alias selectionColor: textValue.selectionColor
    property alias selectedTextColor: textValue.selectedTextColor
    property color labelColorFocusOn: "gray"
    property color labelColorFocusOff: GlobalStyle.textPanelSectionColor
    property color labelColorEnabled: textValue.focus ? labelColorFocusOn : labelColorFocusOff
    property color labelColor: enabled ? labelColorEnabled : GlobalStyle.disabledTextColor
    property alias textFieldFocus: textValue.focus
    property var defaultFocusItem: textValue
    property bool hovered: textValue.hovered

    // The typed text as a number, when it is one and lies within the limits
    // (limits apply when fieldMin < fieldMax). An empty text stands for defaultValue.
    readonly property real typedValue: textValue.text === "" ? defaultValue : Number(textValue.text)
    readonly property bool textAcceptable: isFinite(typedValue)
                                           && (fieldMin >= fieldMax
                                               || (typedValue >= fieldMin && typedValue <= fieldMax))
    // What the screen commits: a number that is not acceptable never leaves the
    // field; the value in force (externalValue) stands in for it.
    property real fieldValue: textAcceptable ? typedValue : externalValue
    readonly property bool shownValid: valid && textAcceptable

    RowLayout {
        x: 0
        y: 0
        spacing: 5
        TextField {
            id: textValue
            objectName: "textValue"
            padding: 0
            text: String(control.externalValue)
            font.family: GlobalStyle.textNormalFontFamily
            font.pixelSize: control.labelPixelSize
            color: control.textValueColor
            selectionColor: GlobalStyle.colorOn
            selectedTextColor: "white"
            validator: control.validatorRule
            background: Rectangle {
                implicitWidth: control.textFieldWidth
                implicitHeight: control.textFieldHeight
                radius: 4
                border.width: control.borderWidth
                border.color: control.borderColor
                color: control.backgroundColor
            }
            onActiveFocusChanged: if (activeFocus) selectAll()
            onPressed: {
                if (KeyboardNavigation.keyboardActive)
                    KeyboardNavigation.keyboardActive = false
            }
            Keys.onTabPressed: (event) => {
                if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)) {
                    event.accepted = false
                    return
                }
                KeyboardNavigation.focusManager.focusNextGroup()
                if (!KeyboardNavigation.keyboardActive) {
                    KeyboardNavigation.keyboardActive = true
                    KeyboardNavigation.focusManager.focusGroupItem(control)
                }
                event.accepted = true
            }
            Keys.onBacktabPressed: (event) => {
                if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)) {
                    event.accepted = false
                    return
                }
                KeyboardNavigation.focusManager.focusPreviousGroup()
                if (!KeyboardNavigation.keyboardActive) {
                    KeyboardNavigation.keyboardActive = true
                    KeyboardNavigation.focusManager.focusGroupItem(control)
                }
                event.accepted = true
            }
        }
        TextNormal {
            id: rangeUnit
            objectName: "rangeUnit"
            visible: control.labelOn
            text: control.labelOn ? control.fieldRange : ""
            font.pixelSize: control.labelPixelSize
            color: control.labelColor
        }
    }

    Connections {
        target: control
        function onExternalValueChanged() { textValue.text = String(control.externalValue) }
    }
}
