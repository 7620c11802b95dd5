import QtQuick
import QtQuick.Layouts

// The one controls page of a wireless scanner. The scanner takes gain and
// dynamic range only as steps (-1 one step down, 0 one step up), the depth
// as a value, and switches between B and B+PW mode; the depth shown follows
// what the scanner reports. Reads `probeManager` (with findIdx).
ColumnLayout {
    id: page
    // The probe panel that holds the page; untyped, as that type is made of
    // this one.
    required property var probeContainer
    width: 200
    spacing: 30

    property bool initialized: false
    // The panel's probe manager, with its findIdx, which the page reads and drives.
    property var probeManager: null
    property string depthValue: ""
    property bool isPWMode: false
    property bool recording: false
    property var focusGroups: [bModeButton, pwModeButton, baselineSlider, gainDownButton, gainUpButton,
                               ...depthCombo.focusGroups, dynamicDownButton, dynamicUpButton]

    function initControls() {
        if (initialized)
            return
        initialized = true
        baselineSlider.from = 0
        baselineSlider.to = 100
        baselineSlider.stepSize = 5
        baselineSlider.value = probeManager.getBaseline()
        baselineText.text = qsTr("PW Baseline: ") + probeManager.getBaseline()
        baselineSlider.enabled = true

        bModeButton.enabled = Qt.binding(function () { return !page.recording })
        pwModeButton.enabled = Qt.binding(function () { return !page.recording })
        bModeButton.checked = !probeManager.isPWMode()
        pwModeButton.checked = probeManager.isPWMode()

        gainDownButton.enabled = true
        gainUpButton.enabled = true
        dynamicDownButton.enabled = true
        dynamicUpButton.enabled = true

        var list = probeManager.getDepthValues()
        depthCombo.model = list
        depthCombo.currentIndex = probeManager.findIdx(list, String(probeManager.getDepthValue()))
        depthCombo.enabled = true
    }

    function disableControls() {
        initialized = false
        baselineSlider.enabled = false
        bModeButton.enabled = false
        pwModeButton.enabled = false
        gainDownButton.enabled = false
        gainUpButton.enabled = false
        dynamicDownButton.enabled = false
        dynamicUpButton.enabled = false
        depthCombo.enabled = false
    }

    // The entry nearest to the depth the scanner reports; a tie keeps the
    // earlier (smaller) entry.
    function nearestDepthIndex() {
        var list = probeManager.getDepthValues()
        var real = probeManager.getRealDepthValue()
        var best = -1
        var bestDiff = Infinity
        for (var i = 0; i < list.length; ++i) {
            var d = Math.abs(Number(list[i]) - real)
            if (d < bestDiff) {
                bestDiff = d
                best = i
            }
        }
        return best
    }

    onIsPWModeChanged: {
        var pw = probeManager.isPWMode()
        pwModeButton.checked = pw
        bModeButton.checked = !pw
    }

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

    component StepButton: KeyboardButton {
        width: 60
        height: 40
        font.bold: true
        font.pixelSize: 20
        enabled: false
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
    }

    Group {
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
                onClicked: if (page.probeManager.isPWMode()) page.probeManager.setBMode()
            }
            KeyboardButton {
                id: pwModeButton
                objectName: "pwModeButton"
                width: 85
                text: qsTr("B+PWD")
                font.pixelSize: 18
                onClicked: if (!page.probeManager.isPWMode()) page.probeManager.setBPWDMode()
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 60
        color: "#11EEEEEE"
        Text {
            id: baselineText
            objectName: "baselineText"
            anchors.top: parent.top
            anchors.topMargin: 5
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("PW Baseline: ") + page.probeManager.getBaseline()
            font.pixelSize: 18
            color: "#EEE"
        }
        KeyboardSlider {
            id: baselineSlider
            objectName: "baselineSlider"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 30
            handle.implicitWidth: 25
            handle.implicitHeight: 25
            enabled: false
            onMoved: {
                var v = Math.trunc(value)
                if (v === page.probeManager.getBaseline())
                    return
                page.probeManager.setBaseline(v)
                baselineText.text = qsTr("PW Baseline: ") + page.probeManager.getBaseline()
            }
        }
    }

    Group {
        Layout.preferredHeight: 85
        title: qsTr("Gain")
        StepButton {
            id: gainDownButton
            objectName: "gainDownButton"
            anchors.left: parent.left
            anchors.leftMargin: 20
            text: "-"
            onClicked: page.probeManager.setGainValue(-1)
        }
        StepButton {
            id: gainUpButton
            objectName: "gainUpButton"
            anchors.right: parent.right
            anchors.rightMargin: 20
            text: "+"
            onClicked: page.probeManager.setGainValue(0)
        }
    }

    SpinCombo {
        id: depthCombo
        objectName: "depthCombo"
        Layout.fillWidth: true
        Layout.preferredHeight: 85
        enabled: false
        title: page.depthValue === "" ? qsTr("Depth (mm)") : qsTr("Depth (mm): " + page.depthValue)
        // A new reported depth selects its nearest entry without sending it.
        onTitleChanged: depthCombo.currentIndex = page.nearestDepthIndex()
        combo.onActivated: {
            var i = depthCombo.currentIndex
            if (!depthCombo.model || i < 0 || i >= depthCombo.model.length)
                return
            probeManager.setDepthValue(Number(depthCombo.model[i]))
            page.probeContainer.updateDepthScale()
        }
    }

    Group {
        Layout.preferredHeight: 85
        title: qsTr("Dynamic")
        StepButton {
            id: dynamicDownButton
            objectName: "dynamicDownButton"
            anchors.left: parent.left
            anchors.leftMargin: 20
            text: "-"
            onClicked: page.probeManager.setDynamicValue(-1)
        }
        StepButton {
            id: dynamicUpButton
            objectName: "dynamicUpButton"
            anchors.right: parent.right
            anchors.rightMargin: 20
            text: "+"
            onClicked: page.probeManager.setDynamicValue(0)
        }
    }

    Item { Layout.fillHeight: true }
}
