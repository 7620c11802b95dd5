import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// "B-MODE ROI": draw the diameter ROI, read and type its centre (px), size (mm)
// and rotation (degrees), and set the wall tracking's sensitivity. The ROI item
// itself refuses what would leave the image; the popups' Save tests the full
// rule (size limits included) before it lets the operator go.
CAR_SetupSection {
    id: section

    title: qsTr("B-mode ROI")
    width: 350
    hoverTracked: true

    // The analysis screen and the set-up panel that hold the section;
    // untyped, as their types are made of this one.
    required property var carotidAnalysis
    required property var setupPanel

    readonly property var roi: carotidAnalysis.diameterRoi
    readonly property real calibration: carotidAnalysis.diameterCalibrationLine ? carotidAnalysis.diameterCalibrationLine.value : 0
    readonly property bool calibrationValid: carotidAnalysis.diameterCalibrationLine ? carotidAnalysis.diameterCalibrationLine.valid : false
    readonly property bool hasSize: roi ? (roi.roiWidth !== 0 && roi.roiHeight !== 0) : false
    property bool valid: roi ? roi.valid : false
    property rect roiBeforeEdit: Qt.rect(0, 0, 0, 0)
    property double roiAngleBeforeEdit: 0

    signal drawingEnabled()

    focusGroups: [roiCalibrationButton, roiPosition, roiSize, roiRotation, imtThresholdSlider]
    extensionHeight: 34

    function capture() {
        roiBeforeEdit = RoiUtils.placement(roi)
        roiAngleBeforeEdit = roi.roiRotation
    }

    // The ROI item refuses a rotation beyond 45 degrees either way in its
    // setter, which the placement test does not look at: check both.
    function tryRotation() {
        const rotation = RoiUtils.fieldNumber(roiRot)
        return isFinite(rotation) && Math.abs(rotation) <= 45
                && roi.isValidPosition(Qt.point(roiBeforeEdit.x, roiBeforeEdit.y),
                                       roiBeforeEdit.width, roiBeforeEdit.height, rotation)
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        ButtonSet02 {
            id: roiCalibrationButton
            objectName: "roiCalibrationButton"
            width: 50
            height: 50
            imageSource: section.calibrationValid ? "qrc:/VDX_Common/images/edit2-roi-star.png"
                                                  : "qrc:/VDX_Common/images/edit2-roi.png"
            valid: section.valid
            tooltipText: qsTr("Draw the ROI")
            onClicked: {
                if (section.carotidAnalysis.isReviewMode()) {
                    section.carotidAnalysis.clearRecordedData()
                    section.carotidAnalysis.setAnalysisMode()
                }
                section.drawingEnabled()
            }
        }
        Column {
            spacing: 2
            Text { text: qsTr("Position"); color: roiPosition.enabled ? section.setupPanel.textElementColorOn : section.setupPanel.textElementColorOff; font.pixelSize: 12 }
            TextButton {
                id: roiPosition
                objectName: "roiPosition"
                width: 80
                textButton: RoiUtils.centreText(section.roi)
                enabled: section.valid
                tooltipText: qsTr("Edit the (x,y) position [px]")
                onClicked: positionPopup.edit()
            }
        }
        Column {
            spacing: 2
            Text { text: qsTr("Size"); color: roiSize.enabled ? section.setupPanel.textElementColorOn : section.setupPanel.textElementColorOff; font.pixelSize: 12 }
            TextButton {
                id: roiSize
                objectName: "roiSize"
                width: 100
                textButton: section.calibrationValid
                            ? RoiUtils.sizeInUnitsText(section.roi, section.calibration, section.calibration, 2, 2) : "---"
                enabled: section.calibrationValid && section.valid
                tooltipText: qsTr("Edit the size [mm]")
                onClicked: sizePopup.edit()
            }
        }
        Column {
            spacing: 2
            Text { text: qsTr("Rotation"); color: roiRotation.enabled ? section.setupPanel.textElementColorOn : section.setupPanel.textElementColorOff; font.pixelSize: 12 }
            TextButton {
                id: roiRotation
                objectName: "roiRotation"
                width: 50
                textButton: section.hasSize ? section.roi.roiRotation.toFixed(1) : "--.-"
                enabled: section.valid
                tooltipText: qsTr("Edit the rotation [degree]")
                onClicked: {
                    section.capture()
                    RoiUtils.showValue(roiRot, (section.roi.roiRotation >= 0 ? "+" : "") + section.roi.roiRotation.toFixed(1))
                    rotationPopup.open()
                }
            }
        }
    }

    extension: SliderAd {
        id: imtThresholdSlider
        objectName: "imtThresholdSlider"
        width: 220
        height: 24
        sliderModel: "light"
        backColor: "transparent"
        label: qsTr("Sensitivity")
        decimals: 0
        minValue: 1
        maxValue: 100
        value: section.carotidAnalysis.imtThreshold
        onValueChanged: if (section.carotidAnalysis.imtThreshold !== value) section.carotidAnalysis.imtThreshold = value
    }

    RoiPositionPopup {
        parent: section
        id: positionPopup
        title: qsTr("ROI Position Edit")
        refusalMessage: section.carotidAnalysis.cannotSaveMessage
        roi: section.roi
        rotates: true
        label: qsTr("Position") + ":"
        labelColor: section.setupPanel.textElementColorOn
    }

    RoiSizePopup {
        parent: section
        id: sizePopup
        title: qsTr("ROI Size Edit")
        refusalMessage: section.carotidAnalysis.cannotSaveMessage
        roi: section.roi
        rotates: true
        xFactor: section.calibration
        yFactor: section.calibration
        labelColor: section.setupPanel.textElementColorOn
    }

    SetupEditPopup {
        parent: section
        id: rotationPopup
        objectName: "rotationPopup"
        title: qsTr("ROI Rotation Edit")
        saveAllowed: rotationOk
        refusal: "silent"
        property bool rotationOk: true
        focusGroups: [roiRot, cancelButton, saveButton]
        function recheck() { rotationOk = section.tryRotation() }
        onOpened: recheck()
        onCancelRequested: {
            section.roi.roiRotation = section.roiAngleBeforeEdit
            close()
        }
        onSaveRequested: { roiRot.textFieldFocus = false; close() }
        Row {
            spacing: 6
            Text { height: 22; verticalAlignment: Text.AlignVCenter; text: qsTr("Rotation") + ":"; color: section.setupPanel.textElementColorOn; font.pixelSize: 12 }
            ValueInputAd {
                id: roiRot
                objectName: "roiRot"
                textFieldWidth: 60; width: 60; height: 22; labelOn: false
                validatorRule: RegularExpressionValidator { regularExpression: /^[+-]\d{0,2}\.\d{1,1}$/ }
                valid: rotationPopup.rotationOk
                Keys.onReleased: {
                    section.roi.roiRotation = RoiUtils.fieldNumber(roiRot)
                    rotationPopup.recheck()
                }
            }
        }
    }
}
