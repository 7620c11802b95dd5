import QtQuick
import QtQuick.Layouts

// First controls page of the USB probes: mode, power, gain, depth, dynamic
// range, frequency and frame averaging. Filled from the probe by
// initControls(); every operator change goes straight to `probeManager`.
// Reads `probeManager` (with findIdx).
ColumnLayout {
    id: page
    // The probe panel that holds the page; untyped, as that type is made of
    // this one.
    required property var probeContainer
    width: 200
    spacing: 10

    property bool initialized: false
    // The panel's probe manager, with its findIdx, which the page reads and drives.
    property var probeManager: null
    property bool recording: false
    property bool isPWMode: false
    property string depthValue: ""
    property int spinBoxDepthValue: -1
    // The frequency list as the probe gives it, in Hz; the drop-down shows it in MHz.
    property var frequencyHz: []
    // Set while a list gets its new entries: the intermediate selection that
    // a new model brings is no choice of anybody's and is not sent.
    property bool filling: false
    readonly property bool showMode: priv.showMode
    property var focusGroups: [bModeButton, pwModeButton, powerSlider, gainSlider,
                               ...depthCombo.focusGroups, ...dynamicCombo.focusGroups,
                               ...frequencyCombo.focusGroups, ...frameAveragingCombo.focusGroups]

    QtObject {
        id: priv
        property bool showMode: false
    }

    function hasRange(r) {
        return r !== undefined && r !== null && r.min !== undefined && r.max !== undefined
    }

    function percentOf(value, r) {
        return (value - r.min) / (r.max - r.min) * 100
    }

    function fillList(combo, list, current) {
        filling = true
        combo.model = list
        filling = false
        combo.currentIndex = probeManager.findIdx(list, current)
    }

    function initControls() {
        if (initialized)
            return
        initialized = true
        bModeButton.enabled = Qt.binding(function () { return !page.recording })
        pwModeButton.enabled = Qt.binding(function () { return !page.recording })
        powerSlider.enabled = true
        gainSlider.enabled = true

        var gr = probeManager.getGainRange()
        if (hasRange(gr)) {
            gainSlider.from = gr.min
            gainSlider.to = gr.max
            gainSlider.stepSize = gr.step
        }
        gainSlider.value = probeManager.getGainValue()

        powerSlider.from = 0
        powerSlider.to = 100
        powerSlider.stepSize = 1
        var pr = probeManager.getPowerRange()
        if (hasRange(pr) && pr.max !== pr.min)
            powerSlider.value = percentOf(probeManager.getPowerValue(), pr)

        fillList(depthCombo, probeManager.getDepthValues(), String(probeManager.getDepthValue()))
        fillList(dynamicCombo, probeManager.getDynamicValues(), String(probeManager.getDynamicValue()))

        var hz = probeManager.getFrequencyValues()
        frequencyHz = hz
        var shown = new Array()
        for (var i = 0; i < hz.length; ++i)
            shown.push(String(Number(hz[i]) / 1000000))
        filling = true
        frequencyCombo.model = shown
        filling = false
        frequencyCombo.currentIndex = probeManager.findIdx(hz, String(probeManager.getFrequencyValue()))

        fillList(frameAveragingCombo, probeManager.getFrameAveragingValues(),
                 String(probeManager.getFrameAveragingValue()))
    }

    // The entry of a list control as a number, or NaN when nothing is selected.
    function selectedNumber(combo) {
        if (filling || combo.currentIndex < 0 || !combo.model || combo.currentIndex >= combo.model.length)
            return NaN
        return Number(combo.model[combo.currentIndex])
    }

    function showModeState() {
        var pw = probeManager.isPWMode()
        pwModeButton.checked = pw
        bModeButton.checked = !pw
    }

    onIsPWModeChanged: showModeState()
    Component.onCompleted: priv.showMode = probeManager.getProbeName() === "TELEMED"

    component Group: Rectangle {
        Layout.fillWidth: true
        color: "#11EEEEEE"
        property alias title: groupTitle.text
        Text {
            id: groupTitle
            anchors.top: parent.top
            anchors.topMargin: 5
            anchors.horizontalCenter: parent.horizontalCenter
            font.pixelSize: 18
            color: "#EEE"
        }
    }

    Group {
        objectName: "modeGroup"
        visible: page.showMode
        Layout.preferredHeight: 85
        title: qsTr("Mode")
        Row {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            KeyboardButton {
                id: bModeButton
                objectName: "bModeButton"
                width: 85
                text: qsTr("B mode")
                font.pixelSize: 18
                checked: true
                onClicked: page.probeManager.setBMode()
            }
            KeyboardButton {
                id: pwModeButton
                objectName: "pwModeButton"
                width: 85
                text: qsTr("B+PWD")
                font.pixelSize: 18
                onClicked: page.probeManager.setBPWDMode()
            }
        }
    }

    Group {
        Layout.preferredHeight: 70
        title: qsTr("Power")
        KeyboardSlider {
            id: powerSlider
            objectName: "powerSlider"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 40
            enabled: false
            from: 1
            to: 100
            onMoved: {
                var r = page.probeManager.getPowerRange()
                if (!page.hasRange(r))
                    return
                page.probeManager.setPowerValue(Math.trunc(r.min + (r.max - r.min) * (value / 100.0)))
            }
        }
    }

    Group {
        Layout.preferredHeight: 70
        title: qsTr("Gain")
        KeyboardSlider {
            id: gainSlider
            objectName: "gainSlider"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 40
            enabled: false
            onMoved: page.probeManager.setGainValue(Math.trunc(value))
        }
    }

    SpinCombo {
        id: depthCombo
        objectName: "depthCombo"
        Layout.fillWidth: true
        title: page.depthValue === "" ? qsTr("Depth (mm)") : qsTr("Depth (mm): " + page.depthValue)
        combo.onCurrentIndexChanged: {
            var v = page.selectedNumber(depthCombo)
            if (isNaN(v))
                return
            page.spinBoxDepthValue = v
            page.probeManager.setDepthValue(v)
            page.probeContainer.updateDepthScale()
        }
    }

    SpinCombo {
        id: dynamicCombo
        objectName: "dynamicCombo"
        Layout.fillWidth: true
        title: qsTr("Dynamic (dB)")
        combo.onCurrentIndexChanged: {
            var v = page.selectedNumber(dynamicCombo)
            if (!isNaN(v))
                page.probeManager.setDynamicValue(v)
        }
    }

    SpinCombo {
        id: frequencyCombo
        objectName: "frequencyCombo"
        Layout.fillWidth: true
        title: qsTr("Frequency (MHz)")
        // The probe's own entry in Hz is sent: MHz times a million would
        // miss it by rounding (4.1 MHz would become 4099999 Hz).
        combo.onCurrentIndexChanged: {
            var i = frequencyCombo.currentIndex
            if (page.filling || i < 0 || i >= page.frequencyHz.length)
                return
            probeManager.setFrequencyValue(Number(page.frequencyHz[i]))
        }
    }

    SpinCombo {
        id: frameAveragingCombo
        objectName: "frameAveragingCombo"
        Layout.fillWidth: true
        title: qsTr("Frame Averaging")
        combo.onCurrentIndexChanged: {
            var v = page.selectedNumber(frameAveragingCombo)
            if (!isNaN(v))
                page.probeManager.setFrameAveragingValue(v)
        }
    }

    Item { Layout.fillHeight: true }
}
