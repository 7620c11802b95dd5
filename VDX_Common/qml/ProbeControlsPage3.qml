import QtQuick
import QtQuick.Layouts

// Third controls page of the USB probes: one time-gain compensation slider
// per point of the probe, and colour flow with its power and gain. Reads
// `probeManager` from the panel.
ColumnLayout {
    id: page
    width: 200
    spacing: 50

    property bool initialized: false
    // The panel's probe manager, with its findIdx, which the page reads and drives.
    property var probeManager: null
    // The TGC sliders in creation order; reassigned, never mutated, so that
    // the focus order follows.
    property var tgcSliderComponents: []
    property var focusGroups: tgcSliderComponents.concat([cfmButton, cfmPowerSlider, cfmGainSlider])

    function hasRange(r) {
        return r !== undefined && r !== null && r.min !== undefined && r.max !== undefined
    }

    function applyRange(slider, r) {
        if (!hasRange(r))
            return
        slider.from = r.min
        slider.to = r.max
        slider.stepSize = r.step
    }

    function showCfmPower() {
        var r = probeManager.getCfmPowerRange()
        if (hasRange(r) && r.max !== r.min)
            cfmPowerSlider.value = (probeManager.getCfmPowerValue() - r.min) / (r.max - r.min) * 100
    }

    function initControls() {
        if (initialized)
            return
        initialized = true
        var n = probeManager.getNumTgcPoints()
        if (tgcRepeater.count !== Math.max(n, 0))
            tgcRepeater.model = Math.max(n, 0)
        var r = probeManager.getTgcRange()
        for (var i = 0; i < tgcRepeater.count; ++i) {
            var slider = Object(tgcRepeater.itemAt(i)).slider
            applyRange(slider, r)
            slider.value = probeManager.getTgcValue(i)
        }
        cfmButton.enabled = probeManager.hasCFM()
        cfmButton.checked = probeManager.isCFMEnabled()
        cfmPowerSlider.enabled = probeManager.isCFMEnabled()
        cfmGainSlider.enabled = probeManager.isCFMEnabled()
        applyRange(cfmGainSlider, probeManager.getCfmGainRange())
        cfmGainSlider.value = probeManager.getCfmGainValue()
        cfmPowerSlider.from = 0
        cfmPowerSlider.to = 100
        cfmPowerSlider.stepSize = 1
        showCfmPower()
        cfmPowerSlider.enabled = probeManager.isCFMEnabled()
        cfmGainSlider.enabled = probeManager.isCFMEnabled()
    }

    Column {
        objectName: "tgcBlock"
        Layout.fillWidth: true
        spacing: 5

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "TGC"
            font.pixelSize: 18
            color: "#EEE"
        }

        Repeater {
            id: tgcRepeater
            objectName: "tgcRepeater"
            model: 0
            delegate: Column {
                id: row
                width: page.width // qmllint disable unqualified
                property alias slider: tgcSlider
                property int depth: page.probeManager.getTgcPointDepth(index) // qmllint disable unqualified
                Text {
                    objectName: "tgcLabel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: row.depth + "mm " + Math.round(tgcSlider.value) + "%"
                    font.pixelSize: 14
                    color: "#EEE"
                }
                KeyboardSlider {
                    id: tgcSlider
                    objectName: "tgcSlider"
                    width: parent.width
                    height: 40
                    onMoved: page.probeManager.setTgcValue(index, Math.trunc(value)) // qmllint disable unqualified
                    Component.onCompleted: page.tgcSliderComponents = page.tgcSliderComponents.concat([tgcSlider]) // qmllint disable unqualified
                }
            }
        }
    }

    Item { Layout.fillHeight: true }

    ColumnLayout {
        objectName: "cfmBlock"
        Layout.fillWidth: true
        Layout.bottomMargin: 120
        spacing: 10

        KeyboardButton {
            id: cfmButton
            objectName: "cfmButton"
            Layout.alignment: Qt.AlignHCenter
            text: "CFM"
            checkable: true
            enabled: false
            onClicked: {
                page.probeManager.enableCFM(checked)
                cfmPowerSlider.enabled = checked
                cfmGainSlider.enabled = checked
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 70
            color: "#11EEEEEE"
            Text {
                anchors.top: parent.top
                anchors.topMargin: 5
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("CFM Power")
                font.pixelSize: 18
                color: "#EEE"
            }
            KeyboardSlider {
                id: cfmPowerSlider
                objectName: "cfmPowerSlider"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 40
                from: 1
                to: 100
                enabled: false
                opacity: enabled ? 1 : 0.5
                onMoved: {
                    var r = page.probeManager.getCfmPowerRange()
                    if (page.hasRange(r))
                        page.probeManager.setCfmPowerValue(Math.trunc(r.min + (r.max - r.min) * (value / 100.0)))
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 70
            color: "#11EEEEEE"
            Text {
                anchors.top: parent.top
                anchors.topMargin: 5
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("CFM Gain")
                font.pixelSize: 18
                color: "#EEE"
            }
            KeyboardSlider {
                id: cfmGainSlider
                objectName: "cfmGainSlider"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 40
                enabled: false
                opacity: enabled ? 1 : 0.5
                onMoved: page.probeManager.setCfmGainValue(Math.trunc(value))
            }
        }
    }
}
