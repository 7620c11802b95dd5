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

    // The analysis screen, by the name the loader's scope gives it: the panel
    // is made from its URL, so it cannot be handed the screen.
    readonly property var analysis: fmdAnalysis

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
        defaultColor: fmdGS.diameterROIstillColor
        modificationColor: fmdGS.diameterROIresizeColor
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
        enabled: workArea.analysis.dopplerEnabled
        minWidth: FMD.dopplerRoiMinWidth
        minHeight: FMD.dopplerRoiMinHeight
        maxWidth: FMD.dopplerRoiMaxWidth
        maxHeight: FMD.dopplerRoiMaxHeight
        defaultColor: fmdGS.dopplerROIstillColor
        modificationColor: fmdGS.dopplerROIresizeColor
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
        visible: diameterRoi !== null && diameterRoi.valid
                 && (diameterRoi.state === AbstractROI.CREATION || diameterRoi.hovered)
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
        activeColor: fmdGS.diameterCalibrationLineColor
        inactiveColor: fmdGS.diameterCalibrationLineColor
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
        enabled: workArea.analysis.dopplerEnabled
        scaleFactor: workArea.scaleFactor
        lineColor: fmdGS.dopplerCalibrationLineColor
        minValue: FMD.dopplerCalibrationXMin
        maxValue: FMD.dopplerCalibrationXMax
    }
    CalibrationLineSelector { id: xSelector; z: 11; enabled: false; targetLine: xLine }

    DopplerYCalibrationLine {
        id: yLine
        enabled: workArea.analysis.dopplerEnabled
        scaleFactor: workArea.scaleFactor
        lineColor: fmdGS.dopplerCalibrationLineColor
        minValue: FMD.dopplerCalibrationYMin
        maxValue: FMD.dopplerCalibrationYMax
    }
    CalibrationLineSelector { id: ySelector; z: 12; enabled: false; targetLine: yLine }

    Component.onCompleted: {
        rois = [bRoi, dRoi]
        mediaPanel.aROI_rectangleVP = bRoi
        mediaPanel.aROI_rectangleVP_doppler = dRoi
        mediaPanel.aROI_ellipseVP = eRoi
        mediaPanel.aROI_polygonVP = pRoi
        mediaPanel.aWorkAreaVP = workArea
        fmdAnalysis.diameterRoi = bRoi
        fmdAnalysis.dopplerRoi = dRoi
        fmdAnalysis.roi_text = roiText
        fmdAnalysis.diameterCalibrationLine = bLine
        fmdAnalysis.dopplerXCalibrationLine = xLine
        fmdAnalysis.dopplerYCalibrationLine = yLine
        fmdAnalysis.diameterCalibrationLineSelector = bSelector
        fmdAnalysis.dopplerXCalibrationLineSelector = xSelector
        fmdAnalysis.dopplerYCalibrationLineSelector = ySelector
    }
}
