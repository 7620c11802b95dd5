import QtQuick
import QtQuick.Controls.Basic

// A plain styled text field that reports when its input is accepted or left.
TextField {
    id: textFieldInput
    height: vdxGS.textNormalSize + 8
    padding: 4
    leftPadding: 8
    font.family: vdxGS.textNormalFontFamily
    font.pixelSize: vdxGS.textNormalSize - 1
    color: enabled ? vdxGS.textNormalColor : vdxGS.disabledTextColor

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
        PropertyChanges { target: textFieldInput; color: vdxGS.textWrongColor }
    }
}
