import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// A plain styled text field that reports when its input is accepted or left.
TextField {
    id: textFieldInput
    height: GlobalStyle.textNormalSize + 8
    padding: 4
    leftPadding: 8
    font.family: GlobalStyle.textNormalFontFamily
    font.pixelSize: GlobalStyle.textNormalSize - 1
    color: enabled ? GlobalStyle.textNormalColor : GlobalStyle.disabledTextColor

    property int width_rect: 80

    signal updateValue()

    onAccepted: updateValue()
    onFocusChanged: if (!focus) updateValue()

    background: Rectangle {
        id: textrect
        radius: 4
        border.width: 1
        color: textFieldInput.enabled ? "white" : "#FFEEEEEE"
        border.color: textFieldInput.enabled ? "darkgray" : "#FFCCCCCC"
    }

    states: State {
        name: "invalid-value"
        when: !textFieldInput.acceptableInput
        PropertyChanges { target: textFieldInput; color: GlobalStyle.textWrongColor }
    }
}
