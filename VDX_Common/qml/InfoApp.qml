import QtQuick
import VDXCommon

// The application card: the plug-in's icon, name and colour, the title of the
// screen showing the popup, and the software's identity.
Rectangle {
    id: card

    property var plugin
    property string modalityInfo: ""
    property color accentColor: "white"
    property int messageMargin: 15

    width: 700
    height: content.implicitHeight + 2 * messageMargin
    radius: 4
    color: plugin ? plugin.getPluginColor() : "#555"
    border.width: 1
    border.color: accentColor

    Row {
        id: content
        x: card.messageMargin
        y: card.messageMargin
        width: card.width - 2 * card.messageMargin
        spacing: 20

        Rectangle {
            width: 60
            height: 60
            radius: 30
            color: "white"
            Image {
                objectName: "pluginIcon"
                anchors.centerIn: parent
                width: 40
                height: 40
                sourceSize.width: 40
                sourceSize.height: 40
                source: card.plugin ? "image://plugins/" + card.plugin.getPluginUUID() : ""
            }
        }
        Column {
            id: names
            spacing: 5
            Text {
                objectName: "pluginName"
                text: card.plugin ? card.plugin.getPluginName() : ""
                font.pixelSize: 30
                color: "white"
            }
            Text {
                objectName: "modalityInfo"
                text: card.modalityInfo
                font.pixelSize: 20
                color: "white"
            }
        }
        Item {
            width: Math.max(0, content.width - 60 - names.width - identity.width - 3 * content.spacing)
            height: 1
        }
        Text {
            id: identity
            objectName: "identity"
            font.pixelSize: 13
            color: "white"
            text: qsTr("Vendrix") + "\n"
                  + qsTr("Version") + " " + SettingsManager.softwareVersion + "\n"
                  + qsTr("Released on") + " "
                  + (DateUtils.isValidDate(SettingsManager.softwareReleaseDate)
                     ? DateUtils.toLongDate(SettingsManager.softwareReleaseDate) : "") + "\n"
                  + SettingsManager.copyrightStatement
        }
    }
}
