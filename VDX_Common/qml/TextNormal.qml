import QtQuick
import VDXCommon

// Ordinary text in the style's normal font; invalid and disabled states by colour.
Text {
    property bool valid: true
    font.family: GlobalStyle.textNormalFontFamily
    font.pixelSize: GlobalStyle.textNormalSize
    color: enabled ? (valid ? GlobalStyle.textNormalColor : GlobalStyle.textWrongColor) : GlobalStyle.disabledTextColor
}
