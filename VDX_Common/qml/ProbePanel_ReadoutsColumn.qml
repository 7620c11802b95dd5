import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import VDXCommon

// The probe panel's right column: the probe's information and read-outs,
// the presets button, a Clarius scanner's address and port, and the scan
// button. The panel writes the read-outs and the scan button's text as the
// probe reports them; the column says what was clicked.
Rectangle {
    id: rightColumn

    required property bool isClarius
    required property bool recording
    // The scan button's three texts: connect, scan, freeze.
    required property string connectText
    required property string scanText
    required property string freezeText

    readonly property alias probeInfos: probeInfos
    readonly property alias labelPower: labelPower
    readonly property alias labelDepth: labelDepth
    readonly property alias labelGain: labelGain
    readonly property alias labelFrequency: labelFrequency
    readonly property alias labelDynamic: labelDynamic
    readonly property alias labelFocus: labelFocus
    readonly property alias presetInterfaceButton: presetInterfaceButton
    readonly property alias clariusIpAddress: ipBox.input
    readonly property alias clariusPort: portBox.input
    readonly property alias scanButton: scanButton

    signal presetsRequested()
    signal scanClicked()

    color: "#55DDDDDD"
    border.width: 1
    border.color: "#888888"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        Label { text: "" }
        Item { Layout.preferredHeight: 40 }

        Label {
            id: probeInfos
            objectName: "probeInfos"
            Layout.fillWidth: true
            text: "NO PROBE CONNECTED"
            font.pixelSize: 14
            color: "#EEE"
            wrapMode: Text.Wrap
        }

        GridLayout {
            objectName: "readouts"
            visible: !rightColumn.isClarius
            columns: 3
            columnSpacing: 5
            rowSpacing: 5

            Label { text: "Power:"; color: "#EEE" }
            Label { id: labelPower; objectName: "labelPower"; text: "--"; color: "#EEE"
                    horizontalAlignment: Text.AlignRight; Layout.fillWidth: true }
            Label { text: "%"; color: "#EEE"; Layout.preferredWidth: 30 }

            Label { text: "Depth:"; color: "#EEE" }
            Label { id: labelDepth; objectName: "labelDepth"; text: "--"; color: "#EEE"
                    horizontalAlignment: Text.AlignRight; Layout.fillWidth: true }
            Label { text: "mm"; color: "#EEE"; Layout.preferredWidth: 30 }

            Label { text: "Gain:"; color: "#EEE" }
            Label { id: labelGain; objectName: "labelGain"; text: "--"; color: "#EEE"
                    Layout.fillWidth: true }
            Label { text: "%"; color: "#EEE"; Layout.preferredWidth: 30 }

            Label { text: "Frequency:"; color: "#EEE" }
            Label { id: labelFrequency; objectName: "labelFrequency"; text: "--"; color: "#EEE"
                    Layout.fillWidth: true }
            Label { text: "MHz"; color: "#EEE"; Layout.preferredWidth: 30 }

            Label { text: "Dynamic:"; color: "#EEE" }
            Label { id: labelDynamic; objectName: "labelDynamic"; text: "--"; color: "#EEE"
                    Layout.fillWidth: true }
            Label { text: "dB"; color: "#EEE"; Layout.preferredWidth: 30 }

            Label { text: "Focus:"; color: "#EEE" }
            Label { id: labelFocus; objectName: "labelFocus"; text: "--"; color: "#EEE"
                    Layout.fillWidth: true }
            Label { text: "mm"; color: "#EEE"; Layout.preferredWidth: 30 }
        }

        Item { Layout.fillHeight: true }

        KeyboardButton {
            id: presetInterfaceButton
            objectName: "presetInterfaceButton"
            Layout.fillWidth: true
            text: qsTr("Presets management")
            onClicked: rightColumn.presetsRequested()
        }

        ProbeAddressBox {
            id: ipBox
            objectName: "ipBox"
            visible: rightColumn.isClarius
            label: qsTr("IP address")
            input.objectName: "clariusIpAddress"
            input.text: "192.168.1.1"
            input.validator: RegularExpressionValidator {
                regularExpression: /((25[0-5]|2[0-4]\d|1\d{2}|[1-9]?\d)\.){3}(25[0-5]|2[0-4]\d|1\d{2}|[1-9]?\d)/
            }
        }

        // Digits only while typing; the whole number is checked on Connect.
        ProbeAddressBox {
            id: portBox
            objectName: "portBox"
            visible: rightColumn.isClarius
            label: qsTr("Port")
            input.objectName: "clariusPort"
            input.validator: RegularExpressionValidator { regularExpression: /\d{0,5}/ }
        }

        KeyboardButton {
            id: scanButton
            objectName: "scanButton"
            Layout.fillWidth: true
            // Set while a connection request waits for its answer.
            property bool connecting: false
            text: rightColumn.isClarius ? rightColumn.connectText : rightColumn.scanText
            enabled: !connecting && !(rightColumn.recording && text === rightColumn.freezeText)
            onClicked: rightColumn.scanClicked()
        }
    }
}
