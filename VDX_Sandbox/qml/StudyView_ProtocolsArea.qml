import QtQuick
import VDXCommon

// The protocols of the shown study as flags, or the protocol icon where it
// has none; a click or the action keys ask for the protocols popup.
Rectangle {
    id: area

    // The study's protocols, entries {id, name}.
    required property var protocols
    // The focus frame is drawn (keyboard navigation on, accessibility off, keys in use).
    required property bool outlineOn

    signal openRequested()
    signal focusMoveRequested(var event, bool forward)

    radius: 5
    color: "white"
    border.width: activeFocus && outlineOn ? 3 : 1
    border.color: border.width === 3 ? GlobalStyle.focusOutlineColor
                  : protocolsMouse.containsMouse ? GlobalStyle.colorOn : "#d0d0d0"
    Keys.onTabPressed: (event) => area.focusMoveRequested(event, true)
    Keys.onBacktabPressed: (event) => area.focusMoveRequested(event, false)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            KeyboardNavigation.keyboardActive = true
            area.openRequested()
            event.accepted = true
        }
    }
    MouseArea {
        id: protocolsMouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            KeyboardNavigation.keyboardActive = false
            area.openRequested()
        }
    }
    Flow {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 5
        clip: true
        Repeater {
            id: protocolsRepeater
            model: area.protocols
            delegate: Flag {
                objectName: "protocolFlag"
                required property var modelData
                text: modelData.name
                style: GlobalStyle.protocolFlagStyle
                enabled: false
            }
        }
    }
    ButtonSet02 {
        objectName: "noProtocolIcon"
        anchors.centerIn: parent
        width: 30
        height: 30
        visible: protocolsRepeater.count === 0
        imageSource: "qrc:/VDX_Common/images/protocol.png"
        enabled: false
        backLightDisabledColor: "#A0A0A0"
        borderOn: false
        tooltipEnabled: false
    }
}
