import QtQuick

// Message text in the style's info font; its colour never changes with state.
Text {
    font.family: vdxGS.textInfoFontFamily
    font.pixelSize: vdxGS.textInfoSize
    color: vdxGS.textInfoColor
}
