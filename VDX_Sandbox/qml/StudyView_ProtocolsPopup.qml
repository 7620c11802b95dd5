import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon
import Velan 1.0

// The choice of the shown study's protocols through the protocol manager,
// which writes each change to the archive at once and says so.
Popup {
    id: protocolPopup

    required property StudyEntity study
    property var focusGroups: Array.of(protocolCloseButton).concat(pm.focusGroups)

    // The study's protocol links changed.
    signal protocolChanged()

    focus: true
    width: 800
    height: 600
    anchors.centerIn: parent
    modal: true
    padding: 0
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
    onAboutToShow: pm.refresh()

    Rectangle {
        id: protocolTop
        width: parent.width
        height: GlobalStyle.scTopHeight
        color: GlobalStyle.scTopColor
        Rectangle { visible: GlobalStyle.scTopLine; anchors.bottom: parent.bottom; width: parent.width; height: 1; color: GlobalStyle.scLineColor }
        MultiLabel {
            anchors.left: parent.left
            anchors.leftMargin: GlobalStyle.scLeftMargin
            anchors.verticalCenter: parent.verticalCenter
            index: 4
            text: qsTr("Select Protocols")
        }
        ButtonSet02_archive {
            id: protocolCloseButton
            objectName: "protocolCloseButton"
            anchors.right: parent.right
            anchors.rightMargin: GlobalStyle.scRightMargin
            anchors.verticalCenter: parent.verticalCenter
            width: GlobalStyle.archiveTopButtonDim
            height: width
            radius: GlobalStyle.archiveTopButtonRadius
            imageSource: "qrc:/VDX_Common/images/cancel.png"
            tooltipText: qsTr("Close")
            onClicked: protocolPopup.close()
        }
    }
    Item {
        anchors.top: protocolTop.bottom
        anchors.bottom: protocolBottom.top
        width: parent.width
        ProtocolManager {
            id: pm
            objectName: "protocolManager"
            anchors.fill: parent
            anchors.leftMargin: GlobalStyle.scLeftMargin
            anchors.rightMargin: GlobalStyle.scRightMargin
            anchors.topMargin: GlobalStyle.scTopMargin
            anchors.bottomMargin: GlobalStyle.scBottomMargin
            studyID: protocolPopup.study ? protocolPopup.study.id : -1
            onStudyIDChanged: pm.refresh()
            onProtocolChanged: protocolPopup.protocolChanged()
        }
    }
    Rectangle {
        id: protocolBottom
        anchors.bottom: parent.bottom
        width: parent.width
        height: GlobalStyle.scBottomHeight
        color: GlobalStyle.scBottomColor
        Rectangle { visible: GlobalStyle.scBottomLine; anchors.top: parent.top; width: parent.width; height: 1; color: GlobalStyle.scLineColor }
    }
}
