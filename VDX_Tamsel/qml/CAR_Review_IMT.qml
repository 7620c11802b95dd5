import QtQuick
import ROIs
import VDXCommon
import VDX_Tamsel
import "CAR_ReviewValues.js" as ReviewValues

// The review of a stored IMT document: the still image with the stored
// diameter and Doppler regions and calibration lines, the mean diameter, the
// IMT statistics and, for a document made with Doppler, five velocities.
// Nothing is recomputed; notes and tags are the only changes.
CAR_ReviewScreen {
    id: carotidReview
    objectName: "carotidReview"

    title: qsTr("IMT - Review")
    playerPlugin: CAR
    overlay: overlayComponent
    loadDocument: loadFromDocument

    property bool dopplerEnabled: false
    property var guiDiameterRoi: null
    property var guiDopplerRoi: null
    property var guiDiameterCalibrationLine: null
    property var guiDopplerXCalibrationLine: null
    property var guiDopplerYCalibrationLine: null

    property string diameterDisplay: "---"
    property string imtDisplay: "---"
    property string imtMaxDisplay: "---"
    property string imtMinDisplay: "---"
    property string imtStdDisplay: "---"
    property string velocityPosDisplay: "-.--"
    property string velocityNegDisplay: "-.--"
    property string maxVelocityDisplay: "-.--"
    property string minVelocityDisplay: "-.--"
    property string edVelocityDisplay: "-.--"

    infoModel: [
        { section: qsTr("DIAMETER"),
          content: qsTr("Value of the mean diameter. It is computed as an average value of the diameter data present in the ROI.") },
        { section: qsTr("IMT"),
          content: qsTr("Intima Media Thickness Mean/Minimum/Maximum/Std Dev [mm]: Mean/Minimum/Maximum/Standard Deviation of the data in the ROI.") }
    ]

    function placeLine(line, logicalLength, p0, p1, value) {
        if (!line)
            return
        line.logicalLength = logicalLength
        line.setFromPoints(p0, p1)
        // The stored value wins over the one the points give.
        line.value = value
    }

    function loadFromDocument(doc) {
        const nv = doc.nullValue()
        dopplerEnabled = doc.dopplerEnabled
        diameterDisplay = TextUtils.valueText(doc.meanDiameter, 2, nv)
        imtDisplay = TextUtils.valueText(doc.meanIMT, 3, nv)
        imtMaxDisplay = TextUtils.valueText(doc.maxIMT, 3, nv)
        imtMinDisplay = TextUtils.valueText(doc.minIMT, 3, nv)
        imtStdDisplay = TextUtils.valueText(doc.stdDevIMT, 3, nv)
        if (dopplerEnabled) {
            velocityPosDisplay = TextUtils.valueText(doc.meanPosVel, 2, nv)
            velocityNegDisplay = TextUtils.valueText(doc.meanNegVel, 2, nv)
            maxVelocityDisplay = TextUtils.valueText(doc.maxVel, 2, nv)
            minVelocityDisplay = TextUtils.valueText(doc.minVel, 2, nv)
            edVelocityDisplay = TextUtils.valueText(doc.edVel, 2, nv)
        }
        if (guiDiameterRoi) {
            guiDiameterRoi.setRectExt(doc.roiDiameter)
            guiDiameterRoi.update()
        }
        if (dopplerEnabled && guiDopplerRoi) {
            guiDopplerRoi.setRectExt(doc.roiDoppler)
            guiDopplerRoi.update()
        }
        placeLine(guiDiameterCalibrationLine, doc.diameter_CalibrationLogicalLength,
                  doc.getDiameterCalibrationLineP1(), doc.getDiameterCalibrationLineP2(), doc.diameter_CalibrationValue)
        if (dopplerEnabled) {
            placeLine(guiDopplerXCalibrationLine, doc.dopplerX_CalibrationLogicalLength,
                      doc.dopplerX_CalibrationLineP0, doc.dopplerX_CalibrationLineP1, doc.dopplerX_CalibrationValue)
            placeLine(guiDopplerYCalibrationLine, doc.dopplerY_CalibrationLogicalLength,
                      doc.dopplerY_CalibrationLineP0, doc.dopplerY_CalibrationLineP1, doc.dopplerY_CalibrationValue)
        }
    }

    Component {
        id: overlayComponent
        // The player's loader sizes its item to itself; the work area inside
        // keeps the picture's size, so the stored geometry stays in frame pixels.
        Item {
            id: pictureLayer
            readonly property CAR_Review_IMT review: carotidReview // qmllint disable unqualified
            WorkArea {
                id: workArea
                objectName: "workArea"
                targetPlayer: pictureLayer.review.player
                targetMedia: pictureLayer.review.player.mediaContainerArea
                function ready() {
                    if (width > 0 && height > 0 && pw > 0 && ph > 0)
                        pictureLayer.review.pageReady()
                }
                onWidthChanged: ready()
                onHeightChanged: ready()
                onPwChanged: ready()
                onPhChanged: ready()
                Component.onCompleted: ready()

                ROI_Rectangle {
                    anchors.fill: parent
                    scaleFactor: workArea.scaleFactor
                    defaultColor: pictureLayer.review.carGS.diameterROInactiveColor
                    Component.onCompleted: pictureLayer.review.guiDiameterRoi = this
                }
                ROI_Rectangle {
                    anchors.fill: parent
                    scaleFactor: workArea.scaleFactor
                    visible: pictureLayer.review.dopplerEnabled
                    defaultColor: pictureLayer.review.carGS.dopplerROIstillColor
                    modificationColor: pictureLayer.review.carGS.dopplerROIresizeColor
                    Component.onCompleted: pictureLayer.review.guiDopplerRoi = this
                }
                // Disabled lines hide themselves: these are shown for display.
                CalibrationLine {
                    enabled: false
                    visible: value > 0
                    scaleFactor: workArea.scaleFactor
                    activeColor: pictureLayer.review.carGS.diameterCalibrationLineColor
                    inactiveColor: pictureLayer.review.carGS.diameterCalibrationLineColor
                    showLogicalValue: true
                    orientation: Qt.Vertical
                    linePosition: Qt.AlignRight
                    unitString: qsTr("mm")
                    minValue: CAR.diameterCalibrationMin
                    maxValue: CAR.diameterCalibrationMax
                    Component.onCompleted: pictureLayer.review.guiDiameterCalibrationLine = this
                }
                CalibrationLine {
                    enabled: false
                    visible: pictureLayer.review.dopplerEnabled && value > 0
                    scaleFactor: workArea.scaleFactor
                    activeColor: pictureLayer.review.carGS.dopplerCalibrationLineColor
                    inactiveColor: pictureLayer.review.carGS.dopplerCalibrationLineColor
                    showLogicalValue: true
                    orientation: Qt.Horizontal
                    linePosition: Qt.AlignBottom
                    unitString: qsTr("sec")
                    minValue: CAR.dopplerCalibrationXMin
                    maxValue: CAR.dopplerCalibrationXMax
                    Component.onCompleted: pictureLayer.review.guiDopplerXCalibrationLine = this
                }
                CalibrationLine {
                    enabled: false
                    visible: pictureLayer.review.dopplerEnabled && value > 0
                    scaleFactor: workArea.scaleFactor
                    activeColor: pictureLayer.review.carGS.dopplerCalibrationLineColor
                    inactiveColor: pictureLayer.review.carGS.dopplerCalibrationLineColor
                    showLogicalValue: true
                    orientation: Qt.Vertical
                    linePosition: Qt.AlignRight
                    unitString: qsTr("cm/sec")
                    minValue: CAR.dopplerCalibrationYMin
                    maxValue: CAR.dopplerCalibrationYMax
                    Component.onCompleted: pictureLayer.review.guiDopplerYCalibrationLine = this
                }
            }
        }
    }

    CAR_ReviewSection {
        title: qsTr("DIAMETER [mm]")
        Text { objectName: "diameterDisplay"; text: carotidReview.diameterDisplay; font.pixelSize: 24; color: carotidReview.carGS.graphLabelsColorOn }
    }
    CAR_ReviewSection {
        title: qsTr("IMT [mm]")
        Row {
            spacing: 20
            Text { objectName: "imtDisplay"; text: carotidReview.imtDisplay; font.pixelSize: 24; color: carotidReview.carGS.graphLabelsColorOn }
            Column {
                width: 150
                TextButton1 { objectName: "imtMaxRow"; label: qsTr("Max"); value: carotidReview.imtMaxDisplay; width: 150 }
                TextButton1 { objectName: "imtMinRow"; label: qsTr("Min"); value: carotidReview.imtMinDisplay; width: 150 }
                TextButton1 { objectName: "imtStdRow"; label: qsTr("Std Dev"); value: carotidReview.imtStdDisplay; width: 150 }
            }
        }
    }
    CAR_ReviewSection {
        objectName: "dopplerSection"
        visible: carotidReview.dopplerEnabled
        title: qsTr("DOPPLER VELOCITY [cm/sec]")
        Row {
            spacing: 20
            Column {
                width: 150
                TextButton1 { objectName: "velocityPosRow"; label: qsTr("Mean Pos"); value: carotidReview.velocityPosDisplay; width: 150 }
                TextButton1 { objectName: "velocityNegRow"; label: qsTr("Mean Neg"); value: carotidReview.velocityNegDisplay; width: 150 }
            }
            Column {
                width: 150
                TextButton1 { objectName: "maxVelocityRow"; label: qsTr("Max"); value: carotidReview.maxVelocityDisplay; width: 150 }
                TextButton1 { objectName: "minVelocityRow"; label: qsTr("Min"); value: carotidReview.minVelocityDisplay; width: 150 }
                TextButton1 { objectName: "edVelocityRow"; label: qsTr("Min Pos"); value: carotidReview.edVelocityDisplay; width: 150 }
            }
        }
    }
}
