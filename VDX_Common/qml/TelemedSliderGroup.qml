import QtQuick
import QtQuick.Layouts

// A titled slider of the Telemed B-mode page.
Rectangle {
    property alias title: sliderTitle
    property alias slider: groupSlider
    Layout.fillWidth: true
    Layout.preferredHeight: 70
    color: "#11EEEEEE"
    Text {
        id: sliderTitle
        anchors.top: parent.top
        anchors.topMargin: 5
        anchors.horizontalCenter: parent.horizontalCenter
        font.pixelSize: 18
        color: "#EEE"
    }
    KeyboardSlider {
        id: groupSlider
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 40
    }
}
