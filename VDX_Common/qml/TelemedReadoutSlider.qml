import QtQuick
import QtQuick.Layouts

// A slider of the Telemed Doppler page with the read-out of the value the
// probe accepted; `active` is the page's, while the probe takes Doppler steps.
Rectangle {
    id: sliderGroup
    property bool active: false
    property alias readout: readoutText
    property alias slider: groupSlider
    signal moved(real value)
    Layout.fillWidth: true
    Layout.preferredHeight: 50
    color: "#11EEEEEE"
    Text {
        id: readoutText
        anchors.top: parent.top
        anchors.topMargin: 2
        anchors.horizontalCenter: parent.horizontalCenter
        font.pixelSize: 16
        color: "#EEE"
    }
    KeyboardSlider {
        id: groupSlider
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 30
        handle.implicitWidth: 25
        handle.implicitHeight: 25
        enabled: sliderGroup.active
        opacity: enabled ? 1 : 0.5
        onMoved: sliderGroup.moved(value)
    }
}
