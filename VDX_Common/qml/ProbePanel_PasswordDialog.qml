import QtQuick
import QtQuick.Controls.Basic
import Velan 1.0

// The key of a wireless scanner's network. It goes to the join and nowhere
// else: the field is emptied as soon as the join has it, and a cancel looks
// for the scanners in range again.
Dialog {
    id: passwordDialog

    required property WifiManager wifiManager

    // The join with the typed key was tried: whether it succeeded.
    signal joinAnswered(bool ok, string name)

    // Asks for the key of the network `name`, with an empty field.
    function ask(name) {
        networkName = name
        passwordInput.text = ""
        open()
    }

    width: 250
    height: 105
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    standardButtons: Dialog.Ok | Dialog.Cancel
    property string networkName: ""

    TextField {
        id: passwordInput
        objectName: "passwordInput"
        width: parent.width
        placeholderText: "Enter password"
        echoMode: TextInput.Password
        onAccepted: passwordDialog.accept()
    }

    onAccepted: {
        var key = passwordInput.text
        passwordInput.text = ""
        passwordDialog.joinAnswered(passwordDialog.wifiManager.connectToNetwork(networkName, key), networkName)
    }
    onRejected: {
        passwordInput.text = ""
        passwordDialog.wifiManager.autoScanNetworks()
    }
}
