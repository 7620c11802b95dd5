import QtQuick
import QtQuick.Layouts
import VDXCommon

// Pulsed-wave Doppler of a Telemed probe: the Doppler line and the sample
// volume in steps, PW gain, PRF, dynamic range, baseline, sweep speed,
// steering and correction angles and the spectrum's inversion. Everything
// here works only in B+PW mode. A slider's read-out shows the value the
// probe accepted, read back after each step. Reads `probeManager`.
ColumnLayout {
    id: page
    width: 200
    spacing: 10

    property bool initialized: false
    // The panel's probe manager, with its findIdx, which the page reads and drives.
    property var probeManager: null
    property bool isPWMode: false
    readonly property bool active: initialized && isPWMode
    property var focusGroups: [lineGroup.down, lineGroup.up, volumePositionGroup.down, volumePositionGroup.up,
                               volumeSizeGroup.down, volumeSizeGroup.up, pwGainGroup.slider, prfGroup.slider,
                                pwDynamicGroup.slider, baselineGroup.slider,
                               ...sweepCombo.focusGroups, ...steeringCombo.focusGroups,
                               correctionGroup.slider, invertBox]

    function hasRange(r) {
        return r !== undefined && r !== null && r.min !== undefined && r.max !== undefined
    }

    function gainText() { return qsTr("PW Gain: ") + probeManager.getPwGain() + "%" }
    function prfText() { return qsTr("PW PRF: ") + probeManager.getPwPrf() / 1000 + " kHz" }
    function dynamicText() { return qsTr("PW Dynamic: ") + probeManager.getPwDynamicValue() + " dB" }
    function baselineText() { return qsTr("PW Baseline: ") + probeManager.getBaseline() }
    function correctionText() { return qsTr("Correction Angle: ") + probeManager.getCorrectionAngle() + "°" }

    // Without a range (no probe) the slider keeps its bounds and value.
    function fillSlider(group, r, value, text) {
        if (!hasRange(r))
            return
        group.slider.from = r.min
        group.slider.to = r.max
        group.slider.stepSize = r.step
        group.slider.value = value
        group.readout.text = text
    }

    function fillList(combo, list, current) {
        combo.comboInitialized = false
        combo.model = list
        combo.currentIndex = probeManager.findIdx(list, current)
        combo.comboInitialized = true
    }

    function initControls() {
        if (initialized)
            return
        initialized = true
        fillSlider(pwGainGroup, probeManager.getPwGainRange(), probeManager.getPwGain(), gainText())
        fillSlider(prfGroup, probeManager.getPwPrfRange(), probeManager.getPwPrf(), prfText())
        fillSlider(pwDynamicGroup, probeManager.getPwDynamicRange(), probeManager.getPwDynamicValue(), dynamicText())
        fillSlider(baselineGroup, probeManager.getBaselineRange(), probeManager.getBaseline(), baselineText())
        fillList(sweepCombo, probeManager.getSweepSpeedValues(), probeManager.getSweepSpeed())
        fillList(steeringCombo, probeManager.getPwAngleValues(), probeManager.getPwAngle())
        fillSlider(correctionGroup, probeManager.getCorrectionAngleRange(), probeManager.getCorrectionAngle(),
                   correctionText())
        invertBox.checked = probeManager.getInvertState()
    }

    TelemedStepGroup {
        id: lineGroup
        objectName: "lineGroup"
        active: page.active
        title: qsTr("PW Line Position")
        down.objectName: "lineDownButton"
        up.objectName: "lineUpButton"
        onStep: (delta) => probeManager.changePwLinePosition(delta)
    }
    TelemedStepGroup {
        id: volumePositionGroup
        objectName: "volumePositionGroup"
        active: page.active
        title: qsTr("Sample Volume Position")
        down.objectName: "volumePositionDownButton"
        up.objectName: "volumePositionUpButton"
        onStep: (delta) => probeManager.changeSamleVolumePosition(delta)
    }
    TelemedStepGroup {
        id: volumeSizeGroup
        objectName: "volumeSizeGroup"
        active: page.active
        title: qsTr("Sample Volume Size")
        down.objectName: "volumeSizeDownButton"
        up.objectName: "volumeSizeUpButton"
        onStep: (delta) => probeManager.changeSampleVolumeSize(delta)
    }

    TelemedReadoutSlider {
        id: pwGainGroup
        active: page.active
        slider.objectName: "pwGainSlider"
        onMoved: (value) => {
            probeManager.setPwGain(Math.trunc(value))
            readout.text = page.gainText()
        }
    }
    TelemedReadoutSlider {
        id: prfGroup
        active: page.active
        slider.objectName: "prfSlider"
        onMoved: (value) => {
            probeManager.setPwPrf(value)
            readout.text = page.prfText()
        }
    }
    TelemedReadoutSlider {
        id: pwDynamicGroup
        active: page.active
        slider.objectName: "pwDynamicSlider"
        onMoved: (value) => {
            probeManager.setPwDynamicValue(Math.trunc(value))
            readout.text = page.dynamicText()
        }
    }
    TelemedReadoutSlider {
        id: baselineGroup
        active: page.active
        slider.objectName: "pwBaselineSlider"
        onMoved: (value) => {
            probeManager.setBaseline(Math.trunc(value))
            readout.text = page.baselineText()
        }
    }

    SpinCombo {
        id: sweepCombo
        objectName: "sweepCombo"
        Layout.fillWidth: true
        Layout.preferredHeight: 70
        componentsHeight: 35
        title: qsTr("Sweep Speed (s)")
        enabled: page.active
        property bool comboInitialized: false
        combo.onCurrentIndexChanged: {
            var i = sweepCombo.currentIndex
            if (comboInitialized && i >= 0)
                page.probeManager.setSweepSpeed(Number(sweepCombo.model[i]))
        }
    }
    SpinCombo {
        id: steeringCombo
        objectName: "steeringCombo"
        Layout.fillWidth: true
        Layout.preferredHeight: 70
        componentsHeight: 35
        title: qsTr("Steering Angle (°)")
        enabled: page.active
        property bool comboInitialized: false
        combo.onCurrentIndexChanged: {
            var i = steeringCombo.currentIndex
            if (comboInitialized && i >= 0)
                page.probeManager.setPwAngle(Number(steeringCombo.model[i]))
        }
    }

    TelemedReadoutSlider {
        id: correctionGroup
        active: page.active
        slider.objectName: "correctionSlider"
        onMoved: (value) => {
            probeManager.setCorrectionAngle(Math.trunc(value))
            readout.text = page.correctionText()
        }
    }

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: invertBox.width + 10
        Layout.preferredHeight: 30
        color: "transparent"
        border.width: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && invertBox.activeFocus ? 3 : 0
        border.color: GlobalStyle.focusOutlineColor
        CheckBoxRow {
            id: invertBox
            objectName: "invertBox"
            anchors.centerIn: parent
            label: qsTr("Invert")
            labelColor: "white"
            labelSize: 18
            enabled: page.active
            onClicked: {
                checked = !checked
                page.probeManager.setInvertState(checked)
            }
        }
    }

    Item { Layout.fillHeight: true }
}
