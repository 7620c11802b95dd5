import QtQuick

// Colours of the FMD screens' measuring objects and graphs. The analysis and
// the review screen each make one instance under the id fmdGS; every panel they
// create reads its colours through that name. Everything else (bar heights,
// buttons, dialogs) comes from the library's GlobalStyle.
Item {
    visible: false

    readonly property color diameterROIstillColor: "#0000FF"
    readonly property color diameterROIresizeColor: "#00FFFF"
    readonly property color dopplerROIstillColor: "#008000"
    readonly property color dopplerROIresizeColor: "#00FF00"
    readonly property color diameterCalibrationLineColor: "#3399FF"
    readonly property color dopplerCalibrationLineColor: "#00CC66"
    // The name lacks the n of "instant"; the panels read it as written.
    readonly property color istantDiameterLineColor: "cyan"
    readonly property color meanDiameterLineColor: "cyan"
    readonly property color shearLineColor: "#00FF00"
    readonly property color velocityLineColor: "orange"
    readonly property color graphLabelsColorOn: "#CCCCCC"
    readonly property color graphLabelsColorOff: "gray"
    readonly property color timeLabelsColorOn: "#CCCCCC"
    // The time axis of an analysis graph stays hidden until it is hovered.
    readonly property color timeLabelsColorOff: "transparent"
}
