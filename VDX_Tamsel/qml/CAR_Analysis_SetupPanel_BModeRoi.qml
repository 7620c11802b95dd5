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

    readonly property var roi: diameterRoi
    readonly property real calibration: diameterCalibrationLine ? diameterCalibrationLine.value : 0
    readonly property bool calibrationValid: diameterCalibrationLine ? diameterCalibrationLine.valid : false
    readonly property bool hasSize: roi ? (roi.roiWidth !== 0 && roi.roiHeight !== 0) : false
    property bool valid: roi ? roi.valid : false
    property rect roiBeforeEdit: Qt.rect(0, 0, 0, 0)
    property double roiAngleBeforeEdit: 0

    signal drawingEnabled()

    focusGroups: [roiCalibrationButton, roiPosition, roiSize, roiRotation, imtThresholdSlider]
    extensionHeight: 34

    function capture() {
        roiBeforeEdit = Qt.rect(Math.floor(roi.roiPosition.x), Math.floor(roi.roiPosition.y),
                                Math.floor(roi.roiWidth), Math.floor(roi.roiHeight))
        roiAngleBeforeEdit = roi.roiRotation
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
                                   roiBeforeEdit.width, roiBeforeEdit.height, roiAngleBeforeEdit)
    }

    function trySize() {
        return roi.isValidPosition(Qt.point(roiBeforeEdit.x, roiBeforeEdit.y),
                                   fieldNumber(roiW) * calibration, fieldNumber(roiH) * calibration,
                                   roiAngleBeforeEdit)
    }

    // The ROI item refuses a rotation beyond 45 degrees either way in its
    // setter, which the placement test does not look at: check both.
    function tryRotation() {
        const rotation = fieldNumber(roiRot)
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
                if (isReviewMode()) {
                    clearRecordedData()
                    setAnalysisMode()
                }
                section.drawingEnabled()
            }
        }
        Column {
            spacing: 2
            Text { text: qsTr("Position"); color: roiPosition.enabled ? textElementColorOn : textElementColorOff; font.pixelSize: 12 }
            TextButton {
                id: roiPosition
                objectName: "roiPosition"
                width: 80
                textButton: RoiUtils.centreText(section.roi)
                enabled: section.valid
                tooltipText: qsTr("Edit the (x,y) position [px]")
                onClicked: {
                    section.capture()
                    section.showValue(roiX, section.roiBeforeEdit.x)
                    section.showValue(roiY, section.roiBeforeEdit.y)
                    positionPopup.open()
                }
            }
        }
        Column {
            spacing: 2
            Text { text: qsTr("Size"); color: roiSize.enabled ? textElementColorOn : textElementColorOff; font.pixelSize: 12 }
            TextButton {
                id: roiSize
                objectName: "roiSize"
                width: 100
                textButton: section.calibrationValid
                            ? RoiUtils.sizeInUnitsText(section.roi, section.calibration, section.calibration, 2, 2) : "---"
                enabled: section.calibrationValid && section.valid
                tooltipText: qsTr("Edit the size [mm]")
                onClicked: {
                    section.capture()
                    const c = section.calibration
                    section.showValue(roiW, c > 0 ? RoiUtils.trimmed(section.roi.roiWidth / c, 2) : 0)
                    section.showValue(roiH, c > 0 ? RoiUtils.trimmed(section.roi.roiHeight / c, 2) : 0)
                    sizePopup.open()
                }
            }
        }
        Column {
            spacing: 2
            Text { text: qsTr("Rotation"); color: roiRotation.enabled ? textElementColorOn : textElementColorOff; font.pixelSize: 12 }
            TextButton {
                id: roiRotation
                objectName: "roiRotation"
                width: 50
                textButton: section.hasSize ? section.roi.roiRotation.toFixed(1) : "--.-"
                enabled: section.valid
                tooltipText: qsTr("Edit the rotation [degree]")
                onClicked: {
                    section.capture()
                    section.showValue(roiRot, (section.roi.roiRotation >= 0 ? "+" : "") + section.roi.roiRotation.toFixed(1))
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
        value: imtThreshold
        onValueChanged: if (imtThreshold !== value) imtThreshold = value
    }

    SetupEditPopup {
        parent: section
        id: positionPopup
        objectName: "positionPopup"
        title: qsTr("ROI Position Edit")
        saveAllowed: positionOk
        property bool positionOk: true
        focusGroups: [roiX, roiY, cancelButton, saveButton]
        function recheck() { positionOk = section.tryPosition() }
        onOpened: recheck()
        onCancelRequested: {
            section.roi.roiPosition = Qt.point(section.roiBeforeEdit.x, section.roiBeforeEdit.y)
            close()
        }
        onSaveRequested: { roiX.textFieldFocus = false; roiY.textFieldFocus = false; close() }
        Row {
            spacing: 6
            Text { height: 22; verticalAlignment: Text.AlignVCenter; text: qsTr("Position") + ":"; color: textElementColorOn; font.pixelSize: 12 }
            ValueInputAd {
                id: roiX
                objectName: "roiX"
                textFieldWidth: 60; width: 60; height: 22; labelOn: false
                validatorRule: RegularExpressionValidator { regularExpression: /^\d{0,3}$/ }
                valid: positionPopup.positionOk
                Keys.onReleased: {
                    section.roi.roiPosition = Qt.point(section.fieldNumber(roiX), section.roi.roiPosition.y)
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
                    section.roi.roiPosition = Qt.point(section.roi.roiPosition.x, section.fieldNumber(roiY))
                    positionPopup.recheck()
                }
            }
        }
    }

    SetupEditPopup {
        parent: section
        id: sizePopup
        objectName: "sizePopup"
        title: qsTr("ROI Size Edit")
        saveAllowed: sizeOk
        property bool sizeOk: true
        focusGroups: [roiW, roiH, cancelButton, saveButton]
        function recheck() { sizeOk = section.trySize() }
        onOpened: recheck()
        onCancelRequested: {
            section.roi.roiSize = Qt.point(section.roiBeforeEdit.width, section.roiBeforeEdit.height)
            close()
        }
        onSaveRequested: { roiW.textFieldFocus = false; roiH.textFieldFocus = false; close() }
        Row {
            spacing: 6
            Text { height: 22; verticalAlignment: Text.AlignVCenter; text: qsTr("Size") + ":"; color: textElementColorOn; font.pixelSize: 12 }
            ValueInputAd {
                id: roiW
                objectName: "roiW"
                textFieldWidth: 60; width: 60; height: 22; labelOn: false
                validatorRule: RegularExpressionValidator { regularExpression: /^\d{0,3}\.\d{1,2}$/ }
                valid: sizePopup.sizeOk
                Keys.onReleased: {
                    section.roi.roiSize = Qt.point(section.fieldNumber(roiW) * section.calibration, section.roi.roiHeight)
                    sizePopup.recheck()
                }
            }
            ValueInputAd {
                id: roiH
                objectName: "roiH"
                textFieldWidth: 60; width: 60; height: 22; labelOn: false
                validatorRule: RegularExpressionValidator { regularExpression: /^\d{0,3}\.\d{1,2}$/ }
                valid: sizePopup.sizeOk
                Keys.onReleased: {
                    section.roi.roiSize = Qt.point(section.roi.roiWidth, section.fieldNumber(roiH) * section.calibration)
                    sizePopup.recheck()
                }
            }
        }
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
            Text { height: 22; verticalAlignment: Text.AlignVCenter; text: qsTr("Rotation") + ":"; color: textElementColorOn; font.pixelSize: 12 }
            ValueInputAd {
                id: roiRot
                objectName: "roiRot"
                textFieldWidth: 60; width: 60; height: 22; labelOn: false
                validatorRule: RegularExpressionValidator { regularExpression: /^[+-]\d{0,2}\.\d{1,1}$/ }
                valid: rotationPopup.rotationOk
                Keys.onReleased: {
                    section.roi.roiRotation = section.fieldNumber(roiRot)
                    rotationPopup.recheck()
                }
            }
        }
    }
}
