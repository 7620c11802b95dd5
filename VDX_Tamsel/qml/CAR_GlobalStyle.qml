import QtQuick

// Colours of the carotid measuring objects and result figures. Each carotid
// screen makes its own instance under the id carGS; the files it loads read
// the colours through that name.
Item {
    readonly property color graphLabelsColor: "#CCCCCC"
    readonly property color diameterROIstillColor: "#0000FF"
    readonly property color diameterROInactiveColor: "#4000A0"
    readonly property color diameterROIresizeColor: "#00FFFF"
    readonly property color dopplerROIstillColor: "#008000"
    readonly property color dopplerROInactiveColor: "#006000"
    readonly property color dopplerROIresizeColor: "#00FF00"
    readonly property color diameterCalibrationLineColor: "#3399FF"
    readonly property color diameterCalibrationActiveLineColor: "#3399FF"
    readonly property color diameterCalibrationInactiveLineColor: "#800080"
    readonly property color dopplerCalibrationLineColor: "#00CC66"
    readonly property color graphLabelsColorOn: "#CCCCCC"
    readonly property color graphLabelsColorOff: "gray"
}
