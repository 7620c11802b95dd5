import QtQuick
import QtQuick.Layouts
import VDXCommon

// B-mode image processing of a Telemed probe (image enhancement, speckle
// reduction, rejection) and the Doppler audio volume, wall filter and scale;
// the last two only in B+PW mode. A slider's read-out shows the value the
// probe accepted, read back after each step. Reads `probeManager`.
ColumnLayout {
    id: page
    width: 200
    spacing: 10

    property bool initialized: false
    // The panel's probe manager, with its findIdx, which the page reads and drives.
    property var probeManager: null
    property bool isPWMode: false
    property bool keyboardTriggeredClick: false
    property var focusGroups: enhancementCombo.focusGroups.concat([enhancementBox], speckleCombo.focusGroups,
                                                                  [speckleBox, rejectionSlider, volumeSlider,
                                                                   wallFilterSlider], scaleCombo.focusGroups)

    function hasRange(r) {
        return r !== undefined && r !== null && r.min !== undefined && r.max !== undefined
    }

    // Without a range (no probe) the slider keeps its bounds and value.
    function fillSlider(slider, r, value) {
        if (!hasRange(r))
            return false
        slider.from = r.min
        slider.to = r.max
        slider.stepSize = r.step
        slider.value = value
        return true
    }

    function fillList(combo, list, current) {
        combo.comboInitialized = false
        combo.model = list
        combo.currentIndex = probeManager.findIdx(list, current)
        combo.comboInitialized = true
    }

    function rejectionText() { return qsTr("Rejection: ") + probeManager.getRejection() }
    function volumeText() { return qsTr("Sound volume: ") + probeManager.getSoundVolume() + "%" }
    function wallFilterText() { return qsTr("Wall filter: ") + probeManager.getWallFilter() + "%" }

    function initControls() {
        if (initialized)
            return
        initialized = true
        fillList(enhancementCombo, probeManager.getImageEnhancementValues(), probeManager.getImageEnhancement())
        enhancementBox.checked = probeManager.getImageEnhancementEnabled()
        fillList(speckleCombo, probeManager.getSpeckleReductionValues(), probeManager.getSpeckleReduction())
        speckleBox.checked = probeManager.getSpeckleReductionEnabled()

        rejectionSlider.enabled = true
        if (fillSlider(rejectionSlider, probeManager.getRejectionRange(), probeManager.getRejection()))
            rejectionTitle.text = rejectionText()
        volumeSlider.enabled = true
        if (fillSlider(volumeSlider, probeManager.getSoundVolumeRange(), probeManager.getSoundVolume()))
            volumeTitle.text = volumeText()
        if (fillSlider(wallFilterSlider, probeManager.getWallFilterRange(), probeManager.getWallFilter()))
            wallFilterTitle.text = wallFilterText()

        fillList(scaleCombo, probeManager.getScaleValues(), probeManager.getScaleValue())
    }

    component Group: Rectangle {
        Layout.fillWidth: true
        color: "#11EEEEEE"
    }

    component Title: Text {
        anchors.top: parent.top
        anchors.topMargin: 5
        anchors.horizontalCenter: parent.horizontalCenter
        font.pixelSize: 18
        color: "#EEE"
    }

    component EnableBox: Rectangle {
        id: frame
        property alias box: checkBox
        property alias checked: checkBox.checked
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 5
        anchors.horizontalCenter: parent.horizontalCenter
        width: checkBox.width + 10
        height: 30
        color: "transparent"
        border.width: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && checkBox.activeFocus ? 3 : 0
        border.color: GlobalStyle.focusOutlineColor
        signal toggled(bool on)
        CheckBoxRow {
            id: checkBox
            anchors.centerIn: parent
            label: qsTr("Enable")
            labelColor: "white"
            labelSize: 18
            checked: true
            onClicked: {
                checked = !checked
                frame.toggled(checked)
            }
        }
    }

    Group {
        Layout.preferredHeight: 120
        Title { text: qsTr("Image Enhancement") }
        SpinCombo {
            id: enhancementCombo
            objectName: "enhancementCombo"
            anchors.left: parent.left
            anchors.right: parent.right
            y: 25
            height: 50
            color: "transparent"
            enabled: enhancementFrame.checked && page.initialized
            property bool comboInitialized: false
            combo.onCurrentIndexChanged: {
                var i = enhancementCombo.currentIndex
                if (comboInitialized && i >= 0)
                    page.probeManager.setImageEnhancement(Number(enhancementCombo.model[i]))
            }
        }
        EnableBox {
            id: enhancementFrame
            objectName: "enhancementFrame"
            onToggled: (on) => probeManager.setImageEnhancementEnabled(on)
        }
    }

    Group {
        Layout.preferredHeight: 120
        Title { text: qsTr("Speckle Reduction") }
        SpinCombo {
            id: speckleCombo
            objectName: "speckleCombo"
            anchors.left: parent.left
            anchors.right: parent.right
            y: 25
            height: 50
            color: "transparent"
            comboPopupWidth: 180
            enabled: speckleFrame.checked && page.initialized
            property bool comboInitialized: false
            combo.onCurrentIndexChanged: {
                var i = speckleCombo.currentIndex
                if (comboInitialized && i >= 0)
                    page.probeManager.setSpeckleReduction(String(speckleCombo.model[i]))
            }
        }
        EnableBox {
            id: speckleFrame
            objectName: "speckleFrame"
            onToggled: (on) => probeManager.setSpeckleReductionEnabled(on)
        }
    }

    TelemedSliderGroup {
        id: rejectionGroup
        title.text: qsTr("Rejection")
        slider.objectName: "rejectionSlider"
        slider.onMoved: {
            page.probeManager.setRejection(Math.trunc(page.rejectionSlider.value))
            page.rejectionTitle.text = page.rejectionText()
        }
    }

    TelemedSliderGroup {
        id: volumeGroup
        slider.objectName: "volumeSlider"
        slider.opacity: page.volumeSlider.enabled ? 1 : 0.5
        slider.onMoved: {
            page.probeManager.setSoundVolume(Math.trunc(page.volumeSlider.value))
            page.volumeTitle.text = page.volumeText()
        }
    }

    TelemedSliderGroup {
        id: wallFilterGroup
        slider.objectName: "wallFilterSlider"
        slider.enabled: page.initialized && page.isPWMode
        slider.opacity: page.wallFilterSlider.enabled ? 1 : 0.5
        slider.onMoved: {
            page.probeManager.setWallFilter(Math.trunc(page.wallFilterSlider.value))
            page.wallFilterTitle.text = page.wallFilterText()
        }
    }

    SpinCombo {
        id: scaleCombo
        objectName: "scaleCombo"
        Layout.fillWidth: true
        title: qsTr("Scale")
        enabled: page.initialized && page.isPWMode
        property bool comboInitialized: false
        combo.onCurrentIndexChanged: {
            var i = scaleCombo.currentIndex
            if (comboInitialized && i >= 0)
                page.probeManager.setScaleValue(Number(scaleCombo.model[i]))
        }
    }

    Item { Layout.fillHeight: true }

    // Names for the inner parts of the groups above.
    property alias enhancementBox: enhancementFrame.box
    property alias speckleBox: speckleFrame.box
    readonly property alias rejectionSlider: rejectionGroup.slider
    readonly property alias rejectionTitle: rejectionGroup.title
    readonly property alias volumeSlider: volumeGroup.slider
    readonly property alias volumeTitle: volumeGroup.title
    readonly property alias wallFilterSlider: wallFilterGroup.slider
    readonly property alias wallFilterTitle: wallFilterGroup.title
}
