import QtQuick
import QtQuick.Layouts

// A titled pair of step buttons of the Telemed Doppler page; `active` is the
// page's, while the probe takes Doppler steps.
Rectangle {
    id: stepGroup
    property bool active: false
    property alias title: stepTitle.text
    property alias down: downButton
    property alias up: upButton
    signal step(int delta)
    Layout.fillWidth: true
    Layout.preferredHeight: 60
    color: "#11EEEEEE"
    Text {
        id: stepTitle
        anchors.top: parent.top
        anchors.topMargin: 5
        anchors.horizontalCenter: parent.horizontalCenter
        font.pixelSize: 18
        color: "#EEE"
    }
    KeyboardButton {
        id: downButton
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.bottom: parent.bottom
        width: 60
        height: 30
        text: "-"
        font.bold: true
        font.pixelSize: 20
        enabled: stepGroup.active
        onClicked: stepGroup.step(-1)
    }
    KeyboardButton {
        id: upButton
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.bottom: parent.bottom
        width: 60
        height: 30
        text: "+"
        font.bold: true
        font.pixelSize: 20
        enabled: stepGroup.active
        onClicked: stepGroup.step(1)
    }
}
