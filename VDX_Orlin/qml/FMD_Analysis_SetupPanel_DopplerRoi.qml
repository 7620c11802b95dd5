import QtQuick
import VDXCommon
import VDX_Orlin

// "DOPPLER ROI": the rectangle around the pulsed-wave spectrum, its size in
// seconds x cm/s, and, below it while hovered, the tracker's sensitivity and
// the zero-line adjustment.
FMD_RoiBlock {
    id: block
    title: qsTr("DOPPLER ROI")
    roi: dopplerRoi
    hoverTracked: enabled
    xFactor: dopplerXCalibrationLine ? dopplerXCalibrationLine.value : 0
    yFactor: dopplerYCalibrationLine ? dopplerYCalibrationLine.value : 0
    factorsValid: dopplerXCalibrationLine !== null && dopplerYCalibrationLine !== null
                  && dopplerXCalibrationLine.valid && dopplerYCalibrationLine.valid
    xDecimals: 1
    yDecimals: 1
    sizeTooltip: qsTr("Edit the size [sec x cm/sec]")
    skipZeroSize: true
    extensionHeight: 34
    focusGroups: [drawButton, positionButton, sizeButton, sensitivitySlider, zeroUp, zeroDown]

    readonly property bool zeroLineAdjustable: !(typeof SettingsManager !== "undefined" && SettingsManager
                                                 && SettingsManager.getConfigSettingValue("HIDE_FMD_ZEROLINE_ADJ") === true)
    readonly property int threshold: FMD.dopplerThreshold

    // The slider follows the plug-in's threshold (a preset or a stored file may
    // change it) unless it already shows that whole number.
    onThresholdChanged: if (Math.floor(sensitivitySlider.value) !== threshold) sensitivitySlider.value = threshold
    Component.onCompleted: sensitivitySlider.value = threshold

    extension: Row {
        spacing: 6
        SliderAd {
            id: sensitivitySlider
            objectName: "sensitivitySlider"
            width: block.zeroLineAdjustable ? 150 : 220
            height: 24
            sliderModel: "light"
            backColor: "transparent"
            label: qsTr("Sensitivity")
            decimals: 0
            minValue: 1
            maxValue: 100
            onSetValue: function(newValue) {
                refreshPausedFrame()
                FMD.dopplerThreshold = Math.round(newValue)
            }
        }
        ButtonSet02 {
            id: zeroUp
            objectName: "zeroLineUp"
            width: 24
            height: 24
            visible: block.zeroLineAdjustable
            imageSource: "qrc:/VDX_Common/images/MD-Up.png"
            tooltipText: qsTr("Move up the zero line")
            onClicked: { refreshPausedFrame(); FMD.dopplerMoveUpZeroLine() }
        }
        ButtonSet02 {
            id: zeroDown
            objectName: "zeroLineDown"
            width: 24
            height: 24
            visible: block.zeroLineAdjustable
            imageSource: "qrc:/VDX_Common/images/MD-Down.png"
            tooltipText: qsTr("Move down the zero line")
            onClicked: { refreshPausedFrame(); FMD.dopplerMoveDownZeroLine() }
        }
    }
}
