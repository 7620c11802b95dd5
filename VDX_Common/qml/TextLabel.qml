import QtQuick

// Label text in the style's label font; invalid and disabled states by colour.
Text {
    property bool valid: true
    font.family: vdxGS.textLabelFontFamily
    font.pixelSize: vdxGS.textLabelSize
    color: enabled ? (valid ? vdxGS.textLabelColor : vdxGS.textWrongColor) : vdxGS.disabledTextColor
}
