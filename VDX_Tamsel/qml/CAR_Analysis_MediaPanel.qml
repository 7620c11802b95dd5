import QtQuick
import ROIs
import VDXCommon

// The measuring objects of the carotid analysis in frame pixels, loaded by the
// active player over its picture. At creation each object is registered in
// the analysis screen and in the player's media panel, where the screen and
// the set-up panels find them.
Rectangle {
    id: workArea
    color: "transparent"
    width: mediaPlayer.videoResolution.width
    height: mediaPlayer.videoResolution.height
    transform: [mediaPanel.areaZoom, mediaPanel.areaScale, mediaPanel.areaTranslate]
    transformOrigin: Item.TopLeft

    property real scaleFactor: 1.0 / (mediaPanel.areaScale.xScale * mediaPanel.areaZoom.xScale)
    property var rois: []

    ROI_Rectangle {
        id: bRoi
        objectName: "diameterRoi"
        z: 0
        visible: false
        anchors.fill: parent
        scaleFactor: workArea.scaleFactor
        minWidth: CAR.diameterRoiMinWidth
        minHeight: CAR.diameterRoiMinHeight
        maxWidth: CAR.diameterRoiMaxWidth
        maxHeight: CAR.diameterRoiMaxHeight
        defaultColor: carGS.diameterROIstillColor
        modificationColor: carGS.diameterROIresizeColor
        inactiveColor: carGS.diameterROInactiveColor
    }

    ROI_Rectangle {
        id: dRoi
        objectName: "dopplerRoi"
        z: 1
        visible: false
        anchors.fill: parent
        scaleFactor: workArea.scaleFactor
        rotationEnabled: false
        enabled: dopplerEnabled
        minWidth: CAR.dopplerRoiMinWidth
        minHeight: CAR.dopplerRoiMinHeight
        maxWidth: CAR.dopplerRoiMaxWidth
        maxHeight: CAR.dopplerRoiMaxHeight
        defaultColor: carGS.dopplerROIstillColor
        modificationColor: carGS.dopplerROIresizeColor
    }

    Text {
        id: roiText
        objectName: "roiText"
        color: "white"
        font.pixelSize: 14
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        scale: workArea.scaleFactor
        x: bRoi.roiPosition.x - width / 2
        y: bRoi.roiPosition.y - bRoi.roiSize.y / 2 - height * workArea.scaleFactor - 4
        visible: bRoi.valid && bRoi.visible
    }

    CalibrationLine {
        id: bLine
        objectName: "diameterCalibrationLine"
        z: 10
        scaleFactor: workArea.scaleFactor
        activeColor: carGS.diameterCalibrationActiveLineColor
        inactiveColor: carGS.diameterCalibrationInactiveLineColor
        showLogicalValue: true
        linePosition: Qt.AlignRight
        unitString: qsTr("mm")
        minValue: CAR.diameterCalibrationMin
        maxValue: CAR.diameterCalibrationMax
    }
    CalibrationLineSelector { id: bSelector; z: 10; enabled: false; targetLine: bLine }

    CalibrationLine {
        id: xLine
        objectName: "dopplerXCalibrationLine"
        z: 11
        enabled: dopplerEnabled
        scaleFactor: workArea.scaleFactor
        activeColor: carGS.dopplerCalibrationLineColor
        inactiveColor: carGS.dopplerCalibrationLineColor
        orientation: Qt.Horizontal
        linePosition: Qt.AlignBottom
        showLogicalValue: true
        unitString: qsTr("sec")
        minValue: CAR.dopplerCalibrationXMin
        maxValue: CAR.dopplerCalibrationXMax
    }
    CalibrationLineSelector { id: xSelector; z: 11; enabled: false; targetLine: xLine }

    CalibrationLine {
        id: yLine
        objectName: "dopplerYCalibrationLine"
        z: 12
        enabled: dopplerEnabled
        scaleFactor: workArea.scaleFactor
        activeColor: carGS.dopplerCalibrationLineColor
        inactiveColor: carGS.dopplerCalibrationLineColor
        linePosition: Qt.AlignBottom | Qt.AlignRight
        showLogicalValue: true
        unitString: qsTr("cm/sec")
        minValue: CAR.dopplerCalibrationYMin
        maxValue: CAR.dopplerCalibrationYMax
    }
    CalibrationLineSelector { id: ySelector; z: 12; enabled: false; targetLine: yLine }

    Component.onCompleted: {
        rois = [bRoi, dRoi]
        mediaPanel.aROI_rectangleVP = bRoi
        mediaPanel.aROI_rectangleVP_doppler = dRoi
        carotidAnalysis.diameterRoi = bRoi
        carotidAnalysis.dopplerRoi = dRoi
        carotidAnalysis.roi_text = roiText
        carotidAnalysis.diameterCalibrationLine = bLine
        carotidAnalysis.dopplerXCalibrationLine = xLine
        carotidAnalysis.dopplerYCalibrationLine = yLine
        carotidAnalysis.diameterCalibrationLineSelector = bSelector
        carotidAnalysis.dopplerXCalibrationLineSelector = xSelector
        carotidAnalysis.dopplerYCalibrationLineSelector = ySelector
    }
}
