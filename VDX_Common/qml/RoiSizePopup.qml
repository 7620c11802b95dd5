import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// The popup of a set-up panel's ROI section that types the ROI's size in the
// unit of each axis (`xFactor`, `yFactor`: pixels per unit). Each key resizes
// the ROI at once; Save is allowed while the ROI, at the corner (and rotation)
// it had on opening, fits the image with that size, and Cancel gives it back
// its size. Declared inside the section, it is given the section as its parent.
SetupEditPopup {
    id: popup
    objectName: "sizePopup"

    property var roi: null
    property real xFactor: 0
    property real yFactor: 0
    property int xDecimals: 2
    property int yDecimals: 2
    property string label: qsTr("Size") + ":"
    property color labelColor: "white"
    // The typed size may leave out its decimals (FMD) or must give them.
    property bool decimalsOptional: false
    // A size that is not above zero is not applied (the Doppler sections' rule).
    property bool skipZeroSize: false
    // The ROI turns (the carotid B-mode one): the placement test keeps the
    // rotation it had on opening.
    property bool rotates: false
    // Other fields of the section whose keyboard focus Save lets go too.
    property var releasedOnSave: []
    property rect roiBeforeEdit: Qt.rect(0, 0, 0, 0)
    property real angleBeforeEdit: 0
    property bool sizeOk: true
    property alias widthField: roiW
    property alias heightField: roiH

    title: qsTr("ROI Edit")
    saveAllowed: sizeOk
    focusGroups: [roiW, roiH, cancelButton, saveButton]

    // Takes the ROI as it stands, shows its size in units and opens.
    function edit() {
        roiBeforeEdit = RoiUtils.placement(roi)
        angleBeforeEdit = rotates ? roi.roiRotation : 0
        RoiUtils.showValue(roiW, xFactor > 0 ? RoiUtils.trimmed(roi.roiWidth / xFactor, xDecimals) : 0)
        RoiUtils.showValue(roiH, yFactor > 0 ? RoiUtils.trimmed(roi.roiHeight / yFactor, yDecimals) : 0)
        open()
    }

    function recheck() {
        sizeOk = roi.isValidPosition(Qt.point(roiBeforeEdit.x, roiBeforeEdit.y),
                                     RoiUtils.fieldNumber(roiW) * xFactor, RoiUtils.fieldNumber(roiH) * yFactor,
                                     angleBeforeEdit)
    }

    function taken(value) { return !skipZeroSize || value > 0 }

    onOpened: recheck()
    onCancelRequested: {
        roi.roiSize = Qt.point(roiBeforeEdit.width, roiBeforeEdit.height)
        close()
    }
    onSaveRequested: {
        for (const field of releasedOnSave)
            field.textFieldFocus = false
        roiW.textFieldFocus = false
        roiH.textFieldFocus = false
        close()
    }

    Row {
        spacing: 6
        Text { height: 22; verticalAlignment: Text.AlignVCenter; text: popup.label; color: popup.labelColor; font.pixelSize: 12 }
        ValueInputAd {
            id: roiW
            objectName: "roiW"
            textFieldWidth: 60; width: 60; height: 22; labelOn: false
            validatorRule: RegularExpressionValidator {
                regularExpression: popup.decimalsOptional ? /^\d{0,3}(\.\d{0,2})?$/ : /^\d{0,3}\.\d{1,2}$/
            }
            valid: popup.sizeOk
            Keys.onReleased: {
                const w = RoiUtils.fieldNumber(roiW)
                if (popup.taken(w))
                    popup.roi.roiSize = Qt.point(w * popup.xFactor, popup.roi.roiHeight)
                popup.recheck()
            }
        }
        ValueInputAd {
            id: roiH
            objectName: "roiH"
            textFieldWidth: 60; width: 60; height: 22; labelOn: false
            validatorRule: RegularExpressionValidator {
                regularExpression: popup.decimalsOptional ? /^\d{0,3}(\.\d{0,2})?$/ : /^\d{0,3}\.\d{1,2}$/
            }
            valid: popup.sizeOk
            Keys.onReleased: {
                const h = RoiUtils.fieldNumber(roiH)
                if (popup.taken(h))
                    popup.roi.roiSize = Qt.point(popup.roi.roiWidth, h * popup.yFactor)
                popup.recheck()
            }
        }
    }
}
