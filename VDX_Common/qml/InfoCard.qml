import QtQuick
import VDXCommon

// The grey card of the information popup: the information disc at the left,
// a white title with a line under it, then the rows a card adds.
Rectangle {
    id: card

    property string cardTitle: ""
    property color infoTextColor: "#333"
    property int messageMargin: 15
    default property alias rows: column.data

    // "---" for a date-time that is absent (or not a real time), else the
    // locale's short date and the 24-hour time with seconds.
    function dateTimeText(d) {
        if (d === undefined || d === null || !DateUtils.isValidDate(d))
            return "---"
        return DateUtils.toShortDate(d) + " " + d.toLocaleTimeString(Qt.locale(), "hh:mm:ss")
    }
    function fullName(user) {
        return user ? user.first_name + " " + user.last_name : ""
    }

    width: 700
    height: column.implicitHeight + 2 * messageMargin
    radius: 4
    color: "#bbb"

    Item {
        x: 20
        y: 20
        width: 60
        height: 40
        ButtonSet02 {
            objectName: "cardIcon"
            anchors.centerIn: parent
            width: 40
            height: 40
            radius: 20
            margin: 0
            borderOn: false
            tooltipEnabled: false
            enabledMA: false
            imageSource: "qrc:/VDX_Common/images/info.png"
            invertMask: true
            colorOn: "white"
            colorNormal: "white"
            colorHovered: "white"
            Component.onCompleted: margin = 0
        }
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        anchors.leftMargin: 100

        Item {
            width: parent.width
            height: 40
            Text {
                objectName: "cardTitle"
                text: card.cardTitle
                font.pixelSize: 30
                color: "white"
            }
        }
        InfoCardSeparator {}
    }
}
