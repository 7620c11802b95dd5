import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// The popup of a set-up panel's ROI section that types the ROI's corner in
// image pixels. Each key moves the ROI at once; Save is allowed while the ROI,
// with the size (and rotation) it had on opening, fits the image there, and
// Cancel puts it back where it was. Declared inside the section, it is given
// the section as its parent.
SetupEditPopup {
    id: popup
    objectName: "positionPopup"

    property var roi: null
    property string label: qsTr("Position")
    property color labelColor: "white"
    // The ROI turns (the carotid B-mode one): the placement test keeps the
    // rotation it had on opening.
    property bool rotates: false
    property rect roiBeforeEdit: Qt.rect(0, 0, 0, 0)
    property real angleBeforeEdit: 0
    property bool positionOk: true
    property alias xField: roiX
    property alias yField: roiY

    title: qsTr("ROI Edit")
    saveAllowed: positionOk
    focusGroups: [roiX, roiY, cancelButton, saveButton]

    // Takes the ROI as it stands, shows its corner and opens.
    function edit() {
        roiBeforeEdit = RoiUtils.placement(roi)
        angleBeforeEdit = rotates ? roi.roiRotation : 0
        RoiUtils.showValue(roiX, roiBeforeEdit.x)
        RoiUtils.showValue(roiY, roiBeforeEdit.y)
        open()
    }

    function recheck() {
        positionOk = roi.isValidPosition(Qt.point(RoiUtils.fieldNumber(roiX), RoiUtils.fieldNumber(roiY)),
                                         roiBeforeEdit.width, roiBeforeEdit.height, angleBeforeEdit)
    }

    onOpened: recheck()
    onCancelRequested: {
        roi.roiPosition = Qt.point(roiBeforeEdit.x, roiBeforeEdit.y)
        close()
    }
    onSaveRequested: { roiX.textFieldFocus = false; roiY.textFieldFocus = false; close() }

    Row {
        spacing: 6
        Text { height: 22; verticalAlignment: Text.AlignVCenter; text: popup.label; color: popup.labelColor; font.pixelSize: 12 }
        ValueInputAd {
            id: roiX
            objectName: "roiX"
            textFieldWidth: 60; width: 60; height: 22; labelOn: false
            validatorRule: RegularExpressionValidator { regularExpression: /^\d{0,3}$/ }
            valid: popup.positionOk
            Keys.onReleased: {
                popup.roi.roiPosition = Qt.point(RoiUtils.fieldNumber(roiX), popup.roi.roiPosition.y)
                popup.recheck()
            }
        }
        ValueInputAd {
            id: roiY
            objectName: "roiY"
            textFieldWidth: 60; width: 60; height: 22; labelOn: false
            validatorRule: RegularExpressionValidator { regularExpression: /^\d{0,3}$/ }
            valid: popup.positionOk
            Keys.onReleased: {
                popup.roi.roiPosition = Qt.point(popup.roi.roiPosition.x, RoiUtils.fieldNumber(roiY))
                popup.recheck()
            }
        }
    }
}
