import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// "DOPPLER ROI": draw the rectangle around the Doppler spectrum, read and type
// its centre (px) and size (s x cm/s), set the envelope tracking's sensitivity
// and move the zero-velocity line.
CAR_SetupSection {
    id: section

    title: qsTr("Doppler ROI")
    width: 240
    enabled: false

    readonly property var roi: dopplerRoi
    readonly property real calX: dopplerXCalibrationLine ? dopplerXCalibrationLine.value : 0
    readonly property real calY: dopplerYCalibrationLine ? dopplerYCalibrationLine.value : 0
    readonly property bool calibrationsValid: dopplerXCalibrationLine && dopplerYCalibrationLine
                                              ? (dopplerXCalibrationLine.valid && dopplerYCalibrationLine.valid) : false
    property bool valid: roi ? roi.valid : false
    property rect roiBeforeEdit: Qt.rect(0, 0, 0, 0)
    property real threshold: dopplerThreshold
    readonly property bool zeroLineAdjustable: !settingsManager.getConfigSettingValue("HIDE_CAR_ZEROLINE_ADJ")

    signal drawingEnabled()

    focusGroups: zeroLineAdjustable
                 ? [roiCalibrationButton, roiPosition, roiSize, dopplerThresholdSlider2, testButton1, testButton2]
                 : [roiCalibrationButton, roiPosition, roiSize, dopplerThresholdSlider2]
    extensionHeight: extensionColumn.implicitHeight + 2 * GlobalStyle.spcContentMargin

    // The slider follows the plug-in's sensitivity when something else changed
    // it; the operator's own moves are already equal and cause no echo.
    onThresholdChanged: {
        if (threshold !== Math.floor(dopplerThresholdSlider2.value))
            dopplerThresholdSlider2.value = Math.max(1, Math.min(100, threshold))
    }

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
                                   fieldNumber(roiW) * calX, fieldNumber(roiH) * calY, 0)
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        ButtonSet02 {
            id: roiCalibrationButton
            objectName: "roiCalibrationButton"
            width: 50
            height: 50
            imageSource: "qrc:/VDX_Common/images/edit2-roi.png"
            valid: section.valid
            tooltipText: qsTr("Draw the ROI")
            onClicked: section.drawingEnabled()
        }
        Grid {
            columns: 2
            rowSpacing: 6
            columnSpacing: 6
            anchors.verticalCenter: parent.verticalCenter
            Text {
                height: 22; verticalAlignment: Text.AlignVCenter
                text: qsTr("Position"); font.pixelSize: 12
                color: roiPosition.enabled ? textElementColorOn : textElementColorOff
                visible: dopplerEnabled
            }
            TextButton {
                id: roiPosition
                objectName: "roiPosition"
                width: 100
                textButton: RoiUtils.centreText(section.roi)
                enabled: section.valid
                visible: dopplerEnabled
                tooltipText: qsTr("Edit the (x,y) position [px]")
                onClicked: {
                    section.capture()
                    section.showValue(roiX, section.roiBeforeEdit.x)
                    section.showValue(roiY, section.roiBeforeEdit.y)
                    positionPopup.open()
                }
            }
            Text {
                height: 22; verticalAlignment: Text.AlignVCenter
                text: qsTr("Size"); font.pixelSize: 12
                color: roiSize.enabled ? textElementColorOn : textElementColorOff
                visible: dopplerEnabled
            }
            TextButton {
                id: roiSize
                objectName: "roiSize"
                width: 100
                textButton: RoiUtils.sizeInUnitsText(section.roi, section.calX, section.calY, 2, 1)
                enabled: section.valid && section.calibrationsValid
                visible: dopplerEnabled
                tooltipText: qsTr("Edit the size [sec] x [cm/sec]")
                onClicked: {
                    section.capture()
                    section.showValue(roiW, section.calX > 0 ? RoiUtils.trimmed(section.roi.roiWidth / section.calX, 2) : 0)
                    section.showValue(roiH, section.calY > 0 ? RoiUtils.trimmed(section.roi.roiHeight / section.calY, 1) : 0)
                    sizePopup.open()
                }
            }
        }
    }

    extension: Column {
        id: extensionColumn
        width: parent ? parent.width : 230
        spacing: 4
        SliderAd {
            id: dopplerThresholdSlider2
            objectName: "dopplerThresholdSlider2"
            width: parent.width
            height: 24
            sliderModel: "light"
            backColor: "transparent"
            label: qsTr("Sensitivity")
            decimals: 0
            minValue: 1
            maxValue: 100
            value: Math.max(1, Math.min(100, section.threshold))
            enabled: dopplerEnabled
            onSetValue: (newValue) => {
                refreshPausedFrame()
                CAR.dopplerThreshold = Math.round(newValue)
            }
        }
        Row {
            visible: section.zeroLineAdjustable
            spacing: 8
            Text {
                height: GlobalStyle.topBarButtonDim; verticalAlignment: Text.AlignVCenter
                text: qsTr("Zero Line"); font.pixelSize: 13; color: textElementColorOff
            }
            ButtonSet02 {
                id: testButton1
                objectName: "testButton1"
                width: GlobalStyle.topBarButtonDim
                height: GlobalStyle.topBarButtonDim
                imageSource: "qrc:/VDX_Common/images/MD-Up.png"
                tooltipText: qsTr("Move up")
                onClicked: { refreshPausedFrame(); CAR.dopplerMoveUpZeroLine() }
            }
            ButtonSet02 {
                id: testButton2
                objectName: "testButton2"
                width: GlobalStyle.topBarButtonDim
                height: GlobalStyle.topBarButtonDim
                imageSource: "qrc:/VDX_Common/images/MD-Down.png"
                tooltipText: qsTr("Move down")
                onClicked: { refreshPausedFrame(); CAR.dopplerMoveDownZeroLine() }
            }
        }
    }

    SetupEditPopup {
        parent: section
        id: positionPopup
        objectName: "positionPopup"
        title: qsTr("doppler ROI Edit")
        saveAllowed: positionOk
        cancelName: "cancelEditingPosition"
        saveName: "saveEditingPosition"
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
            Text {
                height: 22; verticalAlignment: Text.AlignVCenter; text: qsTr("Position"); font.pixelSize: 12
                color: section.enabled ? textElementColorOn : textElementColorOff
            }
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
        title: qsTr("Doppler ROI Edit")
        saveAllowed: sizeOk
        cancelName: "cancelSizeEdit"
        saveName: "saveSizeEdit"
        property bool sizeOk: true
        focusGroups: [roiW, roiH, cancelButton, saveButton]
        function recheck() { sizeOk = section.trySize() }
        onOpened: recheck()
        onCancelRequested: {
            section.roi.roiSize = Qt.point(section.roiBeforeEdit.width, section.roiBeforeEdit.height)
            close()
        }
        onSaveRequested: {
            roiX.textFieldFocus = false; roiY.textFieldFocus = false
            roiW.textFieldFocus = false; roiH.textFieldFocus = false
            close()
        }
        Row {
            spacing: 6
            Text {
                height: 22; verticalAlignment: Text.AlignVCenter; text: qsTr("Size"); font.pixelSize: 12
                color: section.enabled ? textElementColorOn : textElementColorOff
            }
            ValueInputAd {
                id: roiW
                objectName: "roiW"
                textFieldWidth: 60; width: 60; height: 22; labelOn: false
                validatorRule: RegularExpressionValidator { regularExpression: /^\d{0,3}\.\d{1,2}$/ }
                valid: sizePopup.sizeOk
                Keys.onReleased: {
                    const seconds = section.fieldNumber(roiW)
                    if (seconds > 0)
                        section.roi.roiSize = Qt.point(seconds * section.calX, section.roi.roiHeight)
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
                    const velocity = section.fieldNumber(roiH)
                    if (velocity > 0)
                        section.roi.roiSize = Qt.point(section.roi.roiWidth, velocity * section.calY)
                    sizePopup.recheck()
                }
            }
        }
    }
}
