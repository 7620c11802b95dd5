import QtQuick
import VDXCommon

// A warning button of the review's data panel: red for a fault, yellow for an alert.
ButtonSet02 {
    width: fmdReview.infoPointWidth
    height: fmdReview.infoPointWidth
    imageSource: "qrc:/VDX_Common/images/warning.png"
    borderOn: false
    tooltipEnabled: false
    colorOn: "red"
}
