import QtQuick
import QtQuick.Controls.Basic
import VDXCommon
import VDX_Tamsel

// "DOPPLER ROI": draw the rectangle around the Doppler spectrum, read and type
// its centre (px) and size (s x cm/s), set the envelope tracking's sensitivity
// and move the zero-velocity line.
CAR_SetupSection {
    id: section

    title: qsTr("Doppler ROI")
    width: 240
    enabled: false

    // The screen shows a Doppler spectrum (the panel says).
    property bool doppler: false
    // The analysis screen and the set-up panel that hold the section;
    // untyped, as their types are made of this one.
    required property var carotidAnalysis
    required property var setupPanel

    readonly property var roi: carotidAnalysis.dopplerRoi
    readonly property real calX: carotidAnalysis.dopplerXCalibrationLine ? carotidAnalysis.dopplerXCalibrationLine.value : 0
    readonly property real calY: carotidAnalysis.dopplerYCalibrationLine ? carotidAnalysis.dopplerYCalibrationLine.value : 0
    readonly property bool calibrationsValid: carotidAnalysis.dopplerXCalibrationLine && carotidAnalysis.dopplerYCalibrationLine
                                              ? (carotidAnalysis.dopplerXCalibrationLine.valid && carotidAnalysis.dopplerYCalibrationLine.valid) : false
    property bool valid: roi ? roi.valid : false
    property real threshold: carotidAnalysis.dopplerThreshold
    readonly property bool zeroLineAdjustable: !SettingsManager.getConfigSettingValue("HIDE_CAR_ZEROLINE_ADJ")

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
                color: roiPosition.enabled ? section.setupPanel.textElementColorOn : section.setupPanel.textElementColorOff
                visible: section.doppler
            }
            TextButton {
                id: roiPosition
                objectName: "roiPosition"
                width: 100
                textButton: RoiUtils.centreText(section.roi)
                enabled: section.valid
                visible: section.doppler
                tooltipText: qsTr("Edit the (x,y) position [px]")
                onClicked: positionPopup.edit()
            }
            Text {
                height: 22; verticalAlignment: Text.AlignVCenter
                text: qsTr("Size"); font.pixelSize: 12
                color: roiSize.enabled ? section.setupPanel.textElementColorOn : section.setupPanel.textElementColorOff
                visible: section.doppler
            }
            TextButton {
                id: roiSize
                objectName: "roiSize"
                width: 100
                textButton: RoiUtils.sizeInUnitsText(section.roi, section.calX, section.calY, 2, 1)
                enabled: section.valid && section.calibrationsValid
                visible: section.doppler
                tooltipText: qsTr("Edit the size [sec] x [cm/sec]")
                onClicked: sizePopup.edit()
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
            enabled: section.doppler
            onSetValue: (newValue) => {
                section.carotidAnalysis.refreshPausedFrame()
                CAR.dopplerThreshold = Math.round(newValue)
            }
        }
        Row {
            visible: section.zeroLineAdjustable
            spacing: 8
            Text {
                height: GlobalStyle.topBarButtonDim; verticalAlignment: Text.AlignVCenter
                text: qsTr("Zero Line"); font.pixelSize: 13; color: section.setupPanel.textElementColorOff
            }
            ButtonSet02 {
                id: testButton1
                objectName: "testButton1"
                width: GlobalStyle.topBarButtonDim
                height: GlobalStyle.topBarButtonDim
                imageSource: "qrc:/VDX_Common/images/MD-Up.png"
                tooltipText: qsTr("Move up")
                onClicked: { section.carotidAnalysis.refreshPausedFrame(); CAR.dopplerMoveUpZeroLine() }
            }
            ButtonSet02 {
                id: testButton2
                objectName: "testButton2"
                width: GlobalStyle.topBarButtonDim
                height: GlobalStyle.topBarButtonDim
                imageSource: "qrc:/VDX_Common/images/MD-Down.png"
                tooltipText: qsTr("Move down")
                onClicked: { section.carotidAnalysis.refreshPausedFrame(); CAR.dopplerMoveDownZeroLine() }
            }
        }
    }

    RoiPositionPopup {
        parent: section
        id: positionPopup
        title: qsTr("doppler ROI Edit")
        refusalMessage: section.carotidAnalysis.cannotSaveMessage
        cancelName: "cancelEditingPosition"
        saveName: "saveEditingPosition"
        roi: section.roi
        labelColor: section.enabled ? section.setupPanel.textElementColorOn : section.setupPanel.textElementColorOff
    }

    RoiSizePopup {
        parent: section
        id: sizePopup
        title: qsTr("Doppler ROI Edit")
        refusalMessage: section.carotidAnalysis.cannotSaveMessage
        cancelName: "cancelSizeEdit"
        saveName: "saveSizeEdit"
        roi: section.roi
        xFactor: section.calX
        yFactor: section.calY
        yDecimals: 1
        skipZeroSize: true
        releasedOnSave: [positionPopup.xField, positionPopup.yField]
        label: qsTr("Size")
        labelColor: section.enabled ? section.setupPanel.textElementColorOn : section.setupPanel.textElementColorOff
    }
}
