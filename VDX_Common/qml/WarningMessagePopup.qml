import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon

// A small modal message without buttons: a click on it, a press outside or
// Escape dismisses it. Texts are styled; data put into them must be escaped
// with TextUtils.escapeHtml by the screen that builds them.
Popup {
    id: container

    property string message: "MESSAGE"
    property string content: ""
    property bool info: false
    property string icon: info ? "qrc:/VDX_Common/images/info.png" : "qrc:/VDX_Common/images/warning.png"
    property color accentColor: "red"
    property int messageMargin: 15

    parent: T.Overlay.overlay
    width: 500
    height: messageContent.implicitHeight + 2 * messageMargin
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    padding: messageMargin
    modal: true
    focus: true

    T.Overlay.modal: Rectangle { color: "#80000000" }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: GlobalStyle.fadeIn }
    }
    background: Rectangle {
        color: "black"
        radius: 4
        border.width: 1
        border.color: container.accentColor
    }

    contentItem: Item {
        objectName: "contentArea"
        implicitHeight: messageContent.implicitHeight
        MouseArea {
            objectName: "dismissArea"
            anchors.fill: parent
            onClicked: {
                if (KeyboardNavigation.keyboardActive)
                    KeyboardNavigation.keyboardActive = false
                container.close()
            }
        }
        WarningMessageContent {
            id: messageContent
            width: parent.width
            message: container.message
            content: container.content
            info: container.info
            icon: container.icon
            accentColor: container.accentColor
        }
    }
}
