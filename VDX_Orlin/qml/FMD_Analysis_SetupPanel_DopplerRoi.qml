import QtQuick
import VDXCommon
import VDX_Orlin

// "DOPPLER ROI": the rectangle around the pulsed-wave spectrum, its size in
// seconds x cm/s, and, below it while hovered, the tracker's sensitivity and
// the zero-line adjustment.
FMD_RoiBlock {
    id: block
    // The analysis screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdAnalysis
    refusalMessage: fmdAnalysis.cannotSaveMessage
    title: qsTr("DOPPLER ROI")
    roi: block.fmdAnalysis.dopplerRoi
    hoverTracked: enabled
    xFactor: block.fmdAnalysis.dopplerXCalibrationLine ? block.fmdAnalysis.dopplerXCalibrationLine.value : 0
    yFactor: block.fmdAnalysis.dopplerYCalibrationLine ? block.fmdAnalysis.dopplerYCalibrationLine.value : 0
    factorsValid: block.fmdAnalysis.dopplerXCalibrationLine !== null && block.fmdAnalysis.dopplerYCalibrationLine !== null
                  && block.fmdAnalysis.dopplerXCalibrationLine.valid && block.fmdAnalysis.dopplerYCalibrationLine.valid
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
                block.fmdAnalysis.refreshPausedFrame()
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
            onClicked: { block.fmdAnalysis.refreshPausedFrame(); FMD.dopplerMoveUpZeroLine() }
        }
        ButtonSet02 {
            id: zeroDown
            objectName: "zeroLineDown"
            width: 24
            height: 24
            visible: block.zeroLineAdjustable
            imageSource: "qrc:/VDX_Common/images/MD-Down.png"
            tooltipText: qsTr("Move down the zero line")
            onClicked: { block.fmdAnalysis.refreshPausedFrame(); FMD.dopplerMoveDownZeroLine() }
        }
    }
}
