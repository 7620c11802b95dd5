import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Velan 1.0
import VDXCommon

// Joining a wireless scanner's own network: the scanners in range, their
// key when the system holds none (the panel asks for it), and the join
// itself, with the reason when it failed.
Popup {
    id: networkPopup

    required property WifiManager wifiManager
    // Whether the manager found scanners' networks: undefined while it
    // still looks.
    required property var networksAvailable

    // The network has no key the system holds: the operator is asked for it.
    signal passwordRequested(string name)

    width: 300
    height: 400
    padding: 0
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    property var focusGroups: [networkList, cancelButton]
    property alias errorText: errorMessage.text

    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }
    background: Rectangle { color: GlobalStyle.scContentColor }

    onVisibleChanged: {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        if (visible)
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
        else
            KeyboardNavigation.focusManager.popGroups()
    }

    function joined(ok, name) {
        if (ok) {
            errorMessage.text = ""
            close()
        } else {
            errorMessage.text = qsTr("Failed to connect to the network ") + name + qsTr(", please try again.")
        }
    }

    function choose(name) {
        if (!networkPopup.wifiManager.checkSavedPassword(name)) {
            networkPopup.passwordRequested(name)
            return
        }
        joined(networkPopup.wifiManager.connectToNetwork(name, ""), name)
    }

    Column {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            width: parent.width
            height: GlobalStyle.scTopHeight
            color: GlobalStyle.scTopColor
            Text {
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 20
                text: qsTr("Select Wi-Fi Network")
                font.family: "Helvetica"
                font.pixelSize: 20
                font.weight: Font.Thin
                color: "#999"
            }
            ButtonSet02 {
                id: cancelButton
                objectName: "wifiCancelButton"
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 20
                width: 25
                height: 25
                imageSource: "qrc:/VDX_Common/images/cancel.png"
                colorOn: "#888"
                colorHovered: "#444"
                darkBackground: false
                tooltipText: qsTr("Cancel")
                onClicked: {
                    networkPopup.wifiManager.stopAutoScanningNetworks()
                    networkPopup.close()
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: GlobalStyle.scLineColor
            }
        }

        Item {
            width: parent.width
            height: 250 + 20 + 10
            Rectangle {
                anchors.fill: parent
                anchors.topMargin: 20
                anchors.leftMargin: 30
                anchors.rightMargin: 30
                anchors.bottomMargin: 10
                color: "transparent"
                border.color: "steelblue"
                clip: true

                ListView {
                    id: networkList
                    objectName: "networkList"
                    anchors.fill: parent
                    anchors.margins: 1
                    model: networkPopup.wifiManager.directWifiNetworks
                    spacing: 5
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    visible: networkPopup.networksAvailable === true
                    delegate: CustomListElement {
                        objectName: "networkRow"
                        required property var modelData
                        text: modelData
                        defaultButton: 1
                        height: 40
                        myWidth: ListView.view.width - 10
                        darkBackground: false
                        elide: Text.ElideMiddle
                        b2Visible: false
                        clip: true
                        focus: ListView.isCurrentItem
                        onB1Clicked: networkPopup.choose(modelData) // qmllint disable unqualified
                    }
                    ScrollBar.vertical: ScrollBar {
                        id: networkScrollBar
                        width: 8
                        active: true
                        position: 0.5
                        background: Rectangle {
                            color: "white"
                            Rectangle {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 8
                                height: parent.height
                                radius: 4
                                color: "transparent"
                                border.color: "#888"
                            }
                        }
                        contentItem: Rectangle {
                            implicitWidth: 8
                            implicitHeight: 100
                            radius: width / 2
                            color: networkScrollBar.pressed ? "#555" : networkScrollBar.hovered ? "#777" : "#999"
                        }
                    }
                }

                Text {
                    objectName: "networkStatus"
                    anchors.fill: parent
                    anchors.leftMargin: 5
                    anchors.topMargin: 5
                    font.pixelSize: 14
                    wrapMode: Text.WordWrap
                    visible: networkPopup.networksAvailable !== true
                    text: networkPopup.networksAvailable === undefined
                          ? qsTr("Searching for networks...")
                          : qsTr("There are no available direct Wi-Fi networks. Please ensure that the Clarius ultrasound is properly connected to the mobile app.")
                }
            }
        }

        Item {
            width: parent.width
            height: networkPopup.height - GlobalStyle.scTopHeight - 280
            clip: true
            Text {
                id: errorMessage
                objectName: "wifiErrorMessage"
                anchors.fill: parent
                anchors.leftMargin: 30
                anchors.rightMargin: 30
                anchors.bottomMargin: 10
                color: "red"
                font.pixelSize: 14
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: ""
            }
        }
    }
}
