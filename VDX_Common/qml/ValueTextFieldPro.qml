import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VDXCommon

// A whole-number field tied to one element of a holder's values and limits.
Item {
    id: textFieldPro
    width: textValue.width + labelRange.width
    implicitHeight: 24

    property var holder
    property int index: 0
    property bool valid: false
    property string labelUnit: "..."
    property color bcolor: GlobalStyle.bgValid
    property color borderColor: valid ? "darkgray" : "red"
    property color colorFocusOn: "gray"
    property color colorFocusOff: "black"
    property color colorRange: textValue.focus ? colorFocusOn : colorFocusOff
    property bool hoverField: textValue.hovered
    property Item defaultFocusItem: textValue
    property bool wrongValue: holder ? (Number(textValue.text) < holder.minValues[index]
                                        || Number(textValue.text) > holder.maxValues[index]) : false
    property color wrongValueColor: GlobalStyle.textWrongColor

    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                         && KeyboardNavigation.keyboardActive && textValue.activeFocus

    // Hands a typed text to the holder only when it is a whole number within the
    // element's limits; anything else stays in the field and is never committed.
    function commitText() {
        if (!holder)
            return
        var text = textValue.text
        if (!/^[0-9]+$/.test(text))
            return
        var number = Number(text)
        if (number < holder.minValues[index] || number > holder.maxValues[index])
            return
        holder.updateValueFromPro(index, text)
    }

    function shownText() {
        return holder ? Number(holder.values[index]).toFixed(0) : ""
    }

    RowLayout {
        x: 0
        y: 0
        spacing: 5
        TextField {
            id: textValue
            objectName: "textValue"
            text: textFieldPro.shownText()
            color: "black"
            font.family: GlobalStyle.textNormalFontFamily
            font.pixelSize: GlobalStyle.textNormalSize
            validator: IntValidator { bottom: 0; top: 9999 }
            background: Rectangle {
                implicitWidth: 50
                implicitHeight: 24
                radius: 4
                color: textFieldPro.bcolor
                border.width: textFieldPro.outlineShown ? 3 : (textFieldPro.valid ? 3 : 1)
                border.color: textFieldPro.outlineShown ? GlobalStyle.focusOutlineColor : textFieldPro.borderColor
            }
            onActiveFocusChanged: {
                if (activeFocus) {
                    selectAll()
                } else {
                    // Leaving the field shows the value in force again, not an uncommitted text.
                    text = Qt.binding(textFieldPro.shownText)
                }
            }
            Keys.onReleased: textFieldPro.commitText()
            Keys.onTabPressed: (event) => textFieldPro.step(event, true)
            Keys.onReturnPressed: (event) => textFieldPro.step(event, true)
            Keys.onBacktabPressed: (event) => textFieldPro.step(event, false)
        }
        TextNormal {
            id: labelRange
            objectName: "labelRange"
            Layout.preferredWidth: 60
            font.pixelSize: GlobalStyle.textNormalSize
            color: textFieldPro.colorRange
            text: textValue.focus && textFieldPro.holder
                  ? textFieldPro.holder.minValues[textFieldPro.index] + ".."
                    + textFieldPro.holder.maxValues[textFieldPro.index]
                  : textFieldPro.labelUnit
        }
    }

    function step(event, forward) {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)) {
            event.accepted = false
            return
        }
        if (forward)
            KeyboardNavigation.focusManager.focusNextGroup()
        else
            KeyboardNavigation.focusManager.focusPreviousGroup()
        if (!KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }
}
