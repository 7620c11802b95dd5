import QtQuick
import VDXCommon

// Label text in the style's label font; invalid and disabled states by colour.
Text {
    property bool valid: true
    font.family: GlobalStyle.textLabelFontFamily
    font.pixelSize: GlobalStyle.textLabelSize
    color: enabled ? (valid ? GlobalStyle.textLabelColor : GlobalStyle.textWrongColor) : GlobalStyle.disabledTextColor
}
