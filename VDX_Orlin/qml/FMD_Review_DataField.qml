import QtQuick
import VDXCommon

// One label-value row of the review's data panel. While the graph line that
// sets the value (`followLine`) is held, the row's border and label turn white.
TextButton {
    // The review screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdReview
    property var followLine: null
    readonly property bool held: followLine ? followLine.pressed : false
    height: fmdReview.fieldHeight
    split: true
    valueWidth: fmdReview.fieldValueWidth
    borderWidth: 1
    borderOff: held ? "white" : "transparent"
    borderOn: held ? "white" : "transparent"
    labelColor: held ? "white" : fmdReview.dataLabelColor
    tooltipEnabled: false
    hoveredSensitive: false
}
