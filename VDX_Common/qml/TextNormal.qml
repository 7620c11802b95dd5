import QtQuick

// Ordinary text in the style's normal font; invalid and disabled states by colour.
Text {
    property bool valid: true
    font.family: vdxGS.textNormalFontFamily
    font.pixelSize: vdxGS.textNormalSize
    color: enabled ? (valid ? vdxGS.textNormalColor : vdxGS.textWrongColor) : vdxGS.disabledTextColor
}
