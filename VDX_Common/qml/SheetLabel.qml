import QtQuick
import VDXCommon

// A form label: red while the field it labels is required and not yet valid.
TextNormalElided {
    width: 110
    textPixelSize: GlobalStyle.textLabelSize
    fontWeight: Font.DemiBold

    property bool required: false
    property bool valid: false
    property color textColorRequired: valid ? "black" : "red"

    textColorOn: required ? textColorRequired : GlobalStyle.textLabelColor
}
