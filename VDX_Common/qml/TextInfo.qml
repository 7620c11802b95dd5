import QtQuick
import VDXCommon

// Message text in the style's info font; its colour never changes with state.
Text {
    font.family: GlobalStyle.textInfoFontFamily
    font.pixelSize: GlobalStyle.textInfoSize
    color: GlobalStyle.textInfoColor
}
