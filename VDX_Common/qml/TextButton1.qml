import QtQuick
import QtQuick.Layouts

// A compact borderless read-out row of label, colon and value.
TextButton {
    property string value: ""
    textButton: value
    borderOff: "transparent"
    borderOn: "transparent"
    Layout.fillWidth: true
    height: 18
    split: true
    labelColor: "#AAA"
    unit_measure: ""
    valueWidth: 50
    tooltipEnabled: false
    fontPixelSize: 16
}
