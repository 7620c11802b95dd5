import QtQuick
import VDXCommon

// A warning button of the review's data panel: red for a fault, yellow for an alert.
ButtonSet02 {
    // The review screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdReview
    width: fmdReview.infoPointWidth
    height: fmdReview.infoPointWidth
    imageSource: "qrc:/VDX_Common/images/warning.png"
    borderOn: false
    tooltipEnabled: false
    colorOn: "red"
}
