import QtQuick
import ROIs
import VDXCommon
import VDX_Orlin

// The measuring objects of the FMD analysis in frame pixels, loaded by the
// player over its picture: the B-mode and Doppler ROIs, the ROI size label and
// the three calibration lines with their drawing tools. At completion each is
// handed to the analysis screen and to the player's media panel, where the
// screen and its set-up panel find them. A pointer tracker lets only the ROI
// under the pointer take input; a press elsewhere reaches the player.
AnalysisWorkArea {
    id: workArea

    // The analysis screen, given by the loader that makes the layer; untyped,
    // as that type is made of this one.
    required property var fmdAnalysis

    function keyboardControl(roi) {
        return KeyboardNavigation.enableKeyboardNavigation && KeyboardNavigation.keyboardActive && roi.activeFocus
    }

    ROI_Rectangle {
        id: bRoi
        objectName: "diameterRoi"
        z: 0
        visible: false
        anchors.fill: parent
        scaleFactor: workArea.scaleFactor
        rotationEnabled: false
        minWidth: FMD.diameterRoiMinWidth
        minHeight: FMD.diameterRoiMinHeight
        maxWidth: FMD.diameterRoiMaxWidth
        maxHeight: FMD.diameterRoiMaxHeight
        defaultColor: workArea.fmdAnalysis.fmdGS.diameterROIstillColor
        modificationColor: workArea.fmdAnalysis.fmdGS.diameterROIresizeColor
        keyboardActivated: KeyboardNavigation.keyboardActive
        keyboardControlEnabled: workArea.keyboardControl(bRoi)
        onTabNavigation: function(forward) { workArea.tabOut(forward) }
    }

    ROI_Rectangle {
        id: dRoi
        objectName: "dopplerRoi"
        z: 1
        visible: false
        anchors.fill: parent
        scaleFactor: workArea.scaleFactor
        rotationEnabled: false
        enabled: workArea.fmdAnalysis.dopplerEnabled
        minWidth: FMD.dopplerRoiMinWidth
        minHeight: FMD.dopplerRoiMinHeight
        maxWidth: FMD.dopplerRoiMaxWidth
        maxHeight: FMD.dopplerRoiMaxHeight
        defaultColor: workArea.fmdAnalysis.fmdGS.dopplerROIstillColor
        modificationColor: workArea.fmdAnalysis.fmdGS.dopplerROIresizeColor
        keyboardActivated: KeyboardNavigation.keyboardActive
        keyboardControlEnabled: workArea.keyboardControl(dRoi)
        onTabNavigation: function(forward) { workArea.tabOut(forward) }
    }

    Text {
        id: roiText
        objectName: "roiText"
        z: 0
        color: "white"
        font.pixelSize: 14
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        scale: workArea.scaleFactor
        visible: workArea.fmdAnalysis.diameterRoi !== null && workArea.fmdAnalysis.diameterRoi.valid
                 && (workArea.fmdAnalysis.diameterRoi.state === AbstractROI.CREATION || workArea.fmdAnalysis.diameterRoi.hovered)
    }

    ROI_Ellipse { id: eRoi; visible: false; anchors.fill: parent; scaleFactor: workArea.scaleFactor }
    ROI_Polygon { id: pRoi; visible: false; anchors.fill: parent; scaleFactor: workArea.scaleFactor }

    Rectangle {
        id: tracker
        z: 5
        color: "transparent"
        anchors.fill: parent
        MouseArea {
            id: trackerArea
            objectName: "roiTracker"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            cursorShape: undefined
            onPositionChanged: function(mouse) {
                workArea.arbitrate(Qt.point(mouse.x, mouse.y))
                mouse.accepted = false
            }
            onPressed: function(mouse) {
                workArea.arbitrate(Qt.point(mouse.x, mouse.y))
                mouse.accepted = false
            }
        }
    }

    CalibrationLine {
        id: bLine
        objectName: "diameterCalibrationLine"
        z: 10
        scaleFactor: workArea.scaleFactor
        activeColor: workArea.fmdAnalysis.fmdGS.diameterCalibrationLineColor
        inactiveColor: workArea.fmdAnalysis.fmdGS.diameterCalibrationLineColor
        orientation: Qt.Vertical
        linePosition: Qt.AlignRight
        showLogicalValue: true
        unitString: qsTr("mm")
        minValue: FMD.diameterCalibrationMin
        maxValue: FMD.diameterCalibrationMax
    }
    CalibrationLineSelector { id: bSelector; z: 10; enabled: false; targetLine: bLine }

    DopplerXCalibrationLine {
        id: xLine
        enabled: workArea.fmdAnalysis.dopplerEnabled
        scaleFactor: workArea.scaleFactor
        lineColor: workArea.fmdAnalysis.fmdGS.dopplerCalibrationLineColor
        minValue: FMD.dopplerCalibrationXMin
        maxValue: FMD.dopplerCalibrationXMax
    }
    CalibrationLineSelector { id: xSelector; z: 11; enabled: false; targetLine: xLine }

    DopplerYCalibrationLine {
        id: yLine
        enabled: workArea.fmdAnalysis.dopplerEnabled
        scaleFactor: workArea.scaleFactor
        lineColor: workArea.fmdAnalysis.fmdGS.dopplerCalibrationLineColor
        minValue: FMD.dopplerCalibrationYMin
        maxValue: FMD.dopplerCalibrationYMax
    }
    CalibrationLineSelector { id: ySelector; z: 12; enabled: false; targetLine: yLine }

    Component.onCompleted: {
        rois = [bRoi, dRoi]
        const screen = workArea.fmdAnalysis
        const panel = screen.mediaPanel
        panel.aROI_rectangleVP = bRoi
        panel.aROI_rectangleVP_doppler = dRoi
        panel.aROI_ellipseVP = eRoi
        panel.aROI_polygonVP = pRoi
        panel.aWorkAreaVP = workArea
        screen.diameterRoi = bRoi
        screen.dopplerRoi = dRoi
        screen.roi_text = roiText
        screen.diameterCalibrationLine = bLine
        screen.dopplerXCalibrationLine = xLine
        screen.dopplerYCalibrationLine = yLine
        screen.diameterCalibrationLineSelector = bSelector
        screen.dopplerXCalibrationLineSelector = xSelector
        screen.dopplerYCalibrationLineSelector = ySelector
    }
}
