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

    readonly property bool valid: roi ? roi.valid : false
    property rect roiBeforeEdit: Qt.rect(0, 0, 0, 0)

    property alias drawButton: drawButton
    property alias positionButton: roiPosition
    property alias sizeButton: roiSize
    property alias positionPopup: positionPopup
    property alias sizePopup: sizePopup

    signal drawingEnabled()

    function capture() {
        roiBeforeEdit = Qt.rect(Math.floor(roi.roiPosition.x), Math.floor(roi.roiPosition.y),
                                Math.floor(roi.roiWidth), Math.floor(roi.roiHeight))
    }

    function showValue(field, value) {
        field.externalValue = value
        field.defaultFocusItem.text = String(value)
    }

    function fieldNumber(field) {
        const t = field.defaultFocusItem.text
        return t === "" ? 0 : Number(t)
    }

    function tryPosition() {
        return roi.isValidPosition(Qt.point(fieldNumber(roiX), fieldNumber(roiY)),
                                   roiBeforeEdit.width, roiBeforeEdit.height, 0)
    }

    function trySize() {
        return roi.isValidPosition(Qt.point(roiBeforeEdit.x, roiBeforeEdit.y),
                                   fieldNumber(roiW) * xFactor, fieldNumber(roiH) * yFactor, 0)
    }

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
                onClicked: {
                    block.capture()
                    block.showValue(roiX, block.roiBeforeEdit.x)
                    block.showValue(roiY, block.roiBeforeEdit.y)
                    positionPopup.open()
                }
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
                onClicked: {
                    block.capture()
                    block.showValue(roiW, block.xFactor > 0 ? RoiUtils.trimmed(block.roi.roiWidth / block.xFactor, block.xDecimals) : 0)
                    block.showValue(roiH, block.yFactor > 0 ? RoiUtils.trimmed(block.roi.roiHeight / block.yFactor, block.yDecimals) : 0)
                    sizePopup.open()
                }
            }
        }
    }

    SetupEditPopup {

        parent: block
        id: positionPopup
        objectName: "positionPopup"
        title: qsTr("ROI Edit")
        saveAllowed: positionOk
        property bool positionOk: true
        focusGroups: [roiX, roiY, cancelButton, saveButton]
        function recheck() { positionOk = block.tryPosition() }
        onOpened: recheck()
        onCancelRequested: {
            block.roi.roiPosition = Qt.point(block.roiBeforeEdit.x, block.roiBeforeEdit.y)
            close()
        }
        onSaveRequested: { roiX.textFieldFocus = false; roiY.textFieldFocus = false; close() }
        Row {
            spacing: 6
            Text { height: 22; verticalAlignment: Text.AlignVCenter; text: qsTr("Position"); color: block.labelColor; font.pixelSize: 12 }
            ValueInputAd {
                id: roiX
                objectName: "roiX"
                textFieldWidth: 60; width: 60; height: 22; labelOn: false
                validatorRule: RegularExpressionValidator { regularExpression: /^\d{0,3}$/ }
                valid: positionPopup.positionOk
                Keys.onReleased: {
                    block.roi.roiPosition = Qt.point(block.fieldNumber(roiX), block.roi.roiPosition.y)
                    positionPopup.recheck()
                }
            }
            ValueInputAd {
                id: roiY
                objectName: "roiY"
                textFieldWidth: 60; width: 60; height: 22; labelOn: false
                validatorRule: RegularExpressionValidator { regularExpression: /^\d{0,3}$/ }
                valid: positionPopup.positionOk
                Keys.onReleased: {
                    block.roi.roiPosition = Qt.point(block.roi.roiPosition.x, block.fieldNumber(roiY))
                    positionPopup.recheck()
                }
            }
        }
    }

    SetupEditPopup {

        parent: block
        id: sizePopup
        objectName: "sizePopup"
        title: qsTr("ROI Edit")
        saveAllowed: sizeOk
        refusal: block.sizeRefusal
        property bool sizeOk: true
        focusGroups: [roiW, roiH, cancelButton, saveButton]
        function recheck() { sizeOk = block.trySize() }
        onOpened: recheck()
        onCancelRequested: {
            block.roi.roiSize = Qt.point(block.roiBeforeEdit.width, block.roiBeforeEdit.height)
            close()
        }
        onSaveRequested: { roiW.textFieldFocus = false; roiH.textFieldFocus = false; close() }
        Row {
            spacing: 6
            Text { height: 22; verticalAlignment: Text.AlignVCenter; text: qsTr("Size") + ":"; color: block.labelColor; font.pixelSize: 12 }
            ValueInputAd {
                id: roiW
                objectName: "roiW"
                textFieldWidth: 60; width: 60; height: 22; labelOn: false
                validatorRule: RegularExpressionValidator { regularExpression: /^\d{0,3}(\.\d{0,2})?$/ }
                valid: sizePopup.sizeOk
                Keys.onReleased: {
                    const w = block.fieldNumber(roiW)
                    if (!(block.skipZeroSize && w <= 0))
                        block.roi.roiSize = Qt.point(w * block.xFactor, block.roi.roiHeight)
                    sizePopup.recheck()
                }
            }
            ValueInputAd {
                id: roiH
                objectName: "roiH"
                textFieldWidth: 60; width: 60; height: 22; labelOn: false
                validatorRule: RegularExpressionValidator { regularExpression: /^\d{0,3}(\.\d{0,2})?$/ }
                valid: sizePopup.sizeOk
                Keys.onReleased: {
                    const h = block.fieldNumber(roiH)
                    if (!(block.skipZeroSize && h <= 0))
                        block.roi.roiSize = Qt.point(block.roi.roiWidth, h * block.yFactor)
                    sizePopup.recheck()
                }
            }
        }
    }
}
