import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// One ROI block of the set-up panel: draw the ROI, read and type its centre
// (px) and size (in the unit of each axis). The ROI item itself refuses what
// would leave the image; Save tests the full rule (size limits included)
// before it lets the operator go. The B-mode and Doppler blocks are this
// family with their own factors and texts.
FMD_SetupBlock {
    id: block

    property var roi: null
    // Pixels per unit of the two axes (B-mode: the calibration on both).
    property real xFactor: 0
    property real yFactor: 0
    property bool factorsValid: false
    property int xDecimals: 2
    property int yDecimals: 2
    property string drawIcon: "qrc:/VDX_Common/images/edit2-roi.png"
    property string sizeTooltip: qsTr("Edit the size [mm]")
    property bool buttonsVisible: true
    // A zero or empty size field is not applied (the Doppler block's rule).
    property bool skipZeroSize: false
    property string sizeRefusal: "message"
    // The screen's message for a refused Save (see SetupEditPopup).
    property var refusalMessage: null

    readonly property bool valid: roi ? roi.valid : false

    property alias drawButton: drawButton
    property alias positionButton: roiPosition
    property alias sizeButton: roiSize
    property alias positionPopup: positionPopup
    property alias sizePopup: sizePopup

    signal drawingEnabled()

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        ButtonSet02 {
            id: drawButton
            objectName: "roiCalibrationButton"
            width: 50
            height: 50
            imageSource: block.drawIcon
            valid: block.valid
            tooltipText: qsTr("Draw the ROI")
            onClicked: block.drawingEnabled()
        }
        Grid {
            columns: 2
            rowSpacing: 6
            columnSpacing: 6
            anchors.verticalCenter: parent.verticalCenter
            visible: block.buttonsVisible
            Text { height: 22; verticalAlignment: Text.AlignVCenter; text: qsTr("Position"); color: block.labelColor; font.pixelSize: 12 }
            TextButton {
                id: roiPosition
                objectName: "roiPosition"
                width: 90
                height: 22
                textButton: RoiUtils.centreText(block.roi)
                enabled: block.valid
                tooltipText: qsTr("Edit the (x,y) position [px]")
                onClicked: positionPopup.edit()
            }
            Text { height: 22; verticalAlignment: Text.AlignVCenter; text: qsTr("Size"); color: block.labelColor; font.pixelSize: 12 }
            TextButton {
                id: roiSize
                objectName: "roiSize"
                width: 90
                height: 22
                textButton: RoiUtils.sizeInUnitsText(block.roi, block.xFactor, block.yFactor, block.xDecimals, block.yDecimals)
                enabled: block.factorsValid && block.valid
                tooltipText: block.sizeTooltip
                onClicked: sizePopup.edit()
            }
        }
    }

    RoiPositionPopup {
        parent: block
        id: positionPopup
        refusalMessage: block.refusalMessage
        roi: block.roi
        labelColor: block.labelColor
    }

    RoiSizePopup {
        parent: block
        id: sizePopup
        refusal: block.sizeRefusal
        refusalMessage: block.refusalMessage
        roi: block.roi
        xFactor: block.xFactor
        yFactor: block.yFactor
        xDecimals: block.xDecimals
        yDecimals: block.yDecimals
        decimalsOptional: true
        skipZeroSize: block.skipZeroSize
        labelColor: block.labelColor
    }
}
