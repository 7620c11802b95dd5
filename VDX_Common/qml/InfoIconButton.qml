import QtQuick
import VDXCommon

// The round info button at the end of a set-up page, which opens the page's
// help: the info icon on the section colour, with no tooltip of its own.
ButtonSet02 {
    width: GlobalStyle.topBarButtonDim
    height: GlobalStyle.topBarButtonDim
    imageSource: "qrc:/VDX_Common/images/info.png"
    backgroundOn: true
    backgroundColor: GlobalStyle.spcContentColor
    backgroundColorHovered: GlobalStyle.spcContentColorHovered
    tooltipEnabled: false
}
