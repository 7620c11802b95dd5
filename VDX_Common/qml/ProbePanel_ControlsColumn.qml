import QtQuick
import Velan 1.0
import VDXCommon

// The probe panel's left column: the controls pages of the open probe's
// family, one shown at a time, with the buttons that step between them
// (none for the Clarius scanner, which has one page). The pages drive the
// probe through the panel's probe manager and ask the panel to redraw its
// depth ruler.
Rectangle {
    id: leftColumn

    // The probe panel the pages redraw the depth ruler of; untyped, as that
    // type is made of this one.
    required property var probeContainer
    required property ProbeManager probeManager
    required property bool isClarius
    required property bool isTelemed
    required property bool isPWMode
    required property bool recording

    readonly property alias pagesContainer: pagesContainer
    readonly property alias controlsPage1: controlsPage1
    readonly property alias clariusControlsPage: clariusControlsPage
    readonly property alias buttonPreviousPage: buttonPreviousPage
    readonly property alias buttonNextPage: buttonNextPage

    clip: true
    color: "#55DDDDDD"
    border.width: 1
    border.color: "#888888"

    Rectangle {
        id: pagesContainer
        objectName: "pagesContainer"
        anchors.fill: parent
        color: "transparent"
        scale: 0.7
        transformOrigin: Item.Top

        property int currentIndex: 0
        property var pages: leftColumn.isClarius
                            ? [clariusControlsPage]
                            : leftColumn.isTelemed
                              ? [controlsPage1, controlsPage2, telemedControlsPage1,
                                 telemedControlsPage2, controlsPage3]
                              : [controlsPage1, controlsPage2, controlsPage3]
        readonly property var currentPage: currentIndex >= 0 && currentIndex < pages.length
                                           ? pages[currentIndex] : null
        readonly property int lastIndex: leftColumn.isTelemed ? 4 : 2

        function initControls() {
            if (currentPage)
                currentPage.initControls()
        }

        function reinitAllControls() {
            for (var i = 0; i < pages.length; ++i) {
                pages[i].initialized = false
                pages[i].initControls()
            }
        }

        ProbeControlsPage1 {
            id: controlsPage1
            objectName: "controlsPage1"
            probeContainer: leftColumn.probeContainer
            probeManager: leftColumn.probeManager
            anchors.fill: parent
            visible: pagesContainer.currentIndex === 0 && !leftColumn.isClarius
            isPWMode: leftColumn.isPWMode
            recording: leftColumn.recording
        }
        ProbeControlsPage2 {
            id: controlsPage2
            objectName: "controlsPage2"
            probeContainer: leftColumn.probeContainer
            isTelemed: leftColumn.isTelemed
            probeManager: leftColumn.probeManager
            anchors.fill: parent
            visible: pagesContainer.currentIndex === 1 && !leftColumn.isClarius
            recording: leftColumn.recording
        }
        TelemedControlsPage1 {
            id: telemedControlsPage1
            objectName: "telemedControlsPage1"
            probeManager: leftColumn.probeManager
            anchors.fill: parent
            visible: pagesContainer.currentIndex === 2 && leftColumn.isTelemed
            isPWMode: leftColumn.isPWMode
        }
        TelemedControlsPage2 {
            id: telemedControlsPage2
            objectName: "telemedControlsPage2"
            probeManager: leftColumn.probeManager
            anchors.fill: parent
            visible: pagesContainer.currentIndex === 3 && leftColumn.isTelemed
            isPWMode: leftColumn.isPWMode
        }
        ProbeControlsPage3 {
            id: controlsPage3
            objectName: "controlsPage3"
            probeManager: leftColumn.probeManager
            anchors.fill: parent
            visible: (pagesContainer.currentIndex === 4 && leftColumn.isTelemed)
                     || (pagesContainer.currentIndex === 2 && !leftColumn.isClarius
                         && !leftColumn.isTelemed)
        }
        ClariusControlsPage {
            id: clariusControlsPage
            objectName: "clariusControlsPage"
            probeContainer: leftColumn.probeContainer
            probeManager: leftColumn.probeManager
            anchors.fill: parent
            visible: pagesContainer.currentIndex === 0 && leftColumn.isClarius
            isPWMode: leftColumn.isPWMode
            recording: leftColumn.recording
        }
    }

    Item {
        objectName: "pageNavigation"
        visible: !leftColumn.isClarius
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 5
        height: 40

        KeyboardButton {
            id: buttonPreviousPage
            objectName: "buttonPreviousPage"
            anchors.left: parent.left
            height: parent.height
            text: qsTr("<<")
            enabled: pagesContainer.currentIndex > 0
            onClicked: {
                if (pagesContainer.currentIndex > 0) {
                    pagesContainer.currentIndex--
                    pagesContainer.initControls()
                }
            }
        }
        KeyboardButton {
            id: buttonNextPage
            objectName: "buttonNextPage"
            anchors.right: parent.right
            height: parent.height
            text: qsTr(">>")
            enabled: pagesContainer.currentIndex < pagesContainer.lastIndex
            onClicked: {
                if (pagesContainer.currentIndex < pagesContainer.lastIndex) {
                    pagesContainer.currentIndex++
                    pagesContainer.initControls()
                }
            }
        }
    }
}
