import QtQuick
import ROIs
import VDXCommon
import VDX_Tamsel

// What the stiffness review draws over its clip: the diameter and Doppler
// regions and the three calibration lines, hidden until the screen shows the
// ones of a frame. The player's loader sizes this layer to itself; the work
// area inside keeps the picture's size, so the stored geometry stays in frame
// pixels. Each overlay is handed to the screen once it is made, and the layer
// tells when the picture is laid out.
Item {
    id: pictureLayer

    // The player whose picture the layer lies over.
    required property PlayerMdk player
    required property CAR_GlobalStyle carGS

    // The work area has its size and the picture's.
    signal laidOut()
    signal diameterRoiMade(ROI_Rectangle roi)
    signal dopplerRoiMade(ROI_Rectangle roi)
    signal diameterLineMade(CalibrationLine line)
    signal dopplerXLineMade(CalibrationLine line)
    signal dopplerYLineMade(CalibrationLine line)

    WorkArea {
        id: workArea
        objectName: "workArea"
        targetPlayer: pictureLayer.player
        targetMedia: pictureLayer.player.mediaContainerArea
        function ready() {
            if (width > 0 && height > 0 && pw > 0 && ph > 0)
                pictureLayer.laidOut()
        }
        onWidthChanged: ready()
        onHeightChanged: ready()
        onPwChanged: ready()
        onPhChanged: ready()
        Component.onCompleted: ready()

        ROI_Rectangle {
            visible: false
            anchors.fill: parent
            scaleFactor: workArea.scaleFactor
            defaultColor: pictureLayer.carGS.diameterROInactiveColor
            Component.onCompleted: pictureLayer.diameterRoiMade(this)
        }
        ROI_Rectangle {
            visible: false
            anchors.fill: parent
            scaleFactor: workArea.scaleFactor
            defaultColor: pictureLayer.carGS.dopplerROIstillColor
            modificationColor: pictureLayer.carGS.dopplerROIresizeColor
            Component.onCompleted: pictureLayer.dopplerRoiMade(this)
        }
        CalibrationLine {
            visible: false
            enabled: false
            scaleFactor: workArea.scaleFactor
            activeColor: pictureLayer.carGS.diameterCalibrationLineColor
            inactiveColor: pictureLayer.carGS.diameterCalibrationLineColor
            showLogicalValue: true
            logicalLength: 30
            orientation: Qt.Vertical
            linePosition: Qt.AlignRight
            unitString: qsTr("mm")
            minValue: CAR.diameterCalibrationMin
            maxValue: CAR.diameterCalibrationMax
            Component.onCompleted: pictureLayer.diameterLineMade(this)
        }
        CalibrationLine {
            visible: false
            enabled: false
            scaleFactor: workArea.scaleFactor
            activeColor: pictureLayer.carGS.dopplerCalibrationLineColor
            inactiveColor: pictureLayer.carGS.dopplerCalibrationLineColor
            showLogicalValue: true
            orientation: Qt.Horizontal
            linePosition: Qt.AlignBottom
            unitString: qsTr("sec")
            minValue: CAR.dopplerCalibrationXMin
            maxValue: CAR.dopplerCalibrationXMax
            Component.onCompleted: pictureLayer.dopplerXLineMade(this)
        }
        CalibrationLine {
            visible: false
            enabled: false
            scaleFactor: workArea.scaleFactor
            activeColor: pictureLayer.carGS.dopplerCalibrationLineColor
            inactiveColor: pictureLayer.carGS.dopplerCalibrationLineColor
            showLogicalValue: true
            orientation: Qt.Vertical
            linePosition: Qt.AlignRight
            unitString: qsTr("cm/sec")
            minValue: CAR.dopplerCalibrationYMin
            maxValue: CAR.dopplerCalibrationYMax
            Component.onCompleted: pictureLayer.dopplerYLineMade(this)
        }
    }
}
