import QtQuick
import VDXCommon
import VDX_Orlin

// The frame of the FMD set-up panel, sliding over the top of the picture:
// "Previous" and "Next" beside the panel, which the screen gives as the
// frame's content. It fades out while a line or ROI is drawn or edited and
// while a popup covers the screen, and slides up and shrinks while the panel
// is not wanted.
Rectangle {
    id: setupPanelFrame
    objectName: "setupPanelFrame"

    // The set-up panel the frame holds, whose page the buttons follow.
    required property FMD_Analysis_SetupPanel setupPanel
    // The index of the panel's last page (no "Next" there).
    required property int lastPageIndex
    // The hidden player's media panel, where the frame lies, and the
    // screen's media panel, the probe's for a live probe.
    required property Item filePanel
    required property var mediaPanel
    required property bool shown
    required property bool objectModifyMode
    required property bool popupShown

    default property alias content: panelArea.data
    property alias previousButton: buttonP
    property alias nextButton: buttonN

    signal previousClicked()
    signal nextClicked()

    readonly property bool opacityRule: shown && !objectModifyMode && !popupShown
    // Over the top of the picture. A live probe's picture lies in its
    // panel between the controls column and the read-outs column:
    // the panel starts at the picture, so that the probe's mode and
    // image controls stay free, and reaches over the read-outs to
    // the right edge, where its blocks find room in the default window.
    readonly property Item picture: mediaPanel ? mediaPanel : filePanel
    x: filePanel.x + (picture === filePanel ? 0 : picture.x)
    width: filePanel.x + filePanel.width - x
    height: GlobalStyle.spcHeight + 10
    y: shown ? filePanel.y : -height
    color: GlobalStyle.spColor
    border.width: 1
    border.color: GlobalStyle.spBorderColor
    opacity: opacityRule ? 1 : 0
    enabled: opacity !== 0
    Behavior on opacity { NumberAnimation { duration: setupPanelFrame.opacityRule ? 180 : 300 } }
    Behavior on y { NumberAnimation { duration: setupPanelFrame.shown ? GlobalStyle.spDownTime : GlobalStyle.spUpTime } }

    Item {
        id: setupHover
        anchors.fill: parent
        anchors.topMargin: 5
        anchors.bottomMargin: 5
        scale: setupPanelFrame.shown ? 1 : 0.9
        Behavior on scale { NumberAnimation { duration: setupPanelFrame.shown ? GlobalStyle.spZoomInTime : GlobalStyle.spZoomOutTime } }

        Item {
            id: prevCell
            width: 50 + 2 * GlobalStyle.spcContentMargin
            height: parent.height
            Rectangle {
                x: GlobalStyle.spcContentMargin
                anchors.bottom: parent.bottom
                anchors.bottomMargin: GlobalStyle.spcContentMargin
                width: 50
                height: 50
                visible: setupPanelFrame.setupPanel.idxItem !== 0
                color: buttonP.hovered ? GlobalStyle.spcContentColorHovered : GlobalStyle.spcContentColor
                ButtonSet02 {
                    id: buttonP
                    objectName: "buttonP"
                    anchors.fill: parent
                    imageSource: "qrc:/VDX_Common/images/previous.png"
                    tooltipText: qsTr("Previous")
                    onClicked: setupPanelFrame.previousClicked()
                }
            }
        }
        Item {
            id: panelArea
            anchors.left: prevCell.right
            anchors.leftMargin: 5
            anchors.right: nextCell.left
            anchors.rightMargin: 5
            height: 150
            clip: true
        }
        Item {
            id: nextCell
            anchors.right: parent.right
            width: 50 + 2 * GlobalStyle.spcContentMargin
            height: parent.height
            Rectangle {
                x: GlobalStyle.spcContentMargin
                anchors.bottom: parent.bottom
                anchors.bottomMargin: GlobalStyle.spcContentMargin
                width: 50
                height: 50
                visible: setupPanelFrame.setupPanel.idxItem !== setupPanelFrame.lastPageIndex
                color: buttonN.hovered ? GlobalStyle.spcContentColorHovered : GlobalStyle.spcContentColor
                ButtonSet02 {
                    id: buttonN
                    objectName: "buttonN"
                    anchors.fill: parent
                    imageSource: "qrc:/VDX_Common/images/next.png"
                    tooltipText: qsTr("Next")
                    onClicked: {
                        setupPanelFrame.nextClicked()
                        if (!parent.visible && (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
                            KeyboardNavigation.focusManager.focusGroupItem(buttonP)
                    }
                }
            }
        }
    }
}
