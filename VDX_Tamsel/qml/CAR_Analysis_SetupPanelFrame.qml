import QtQuick
import VDXCommon

// The frame of the carotid set-up panel over the top of the picture, between
// Previous and Next; it fades out while something is drawn or edited, a popup
// shows or an acquisition runs. Shown, it drops from behind the top bar under
// a shadow, then grows to its size as the shadow lifts; hidden, it shrinks
// under the shadow and goes back up. The screen gives the set-up panel as
// the frame's content and turns its pages on the frame's requests.
Rectangle {
    id: setupPanelFrame
    objectName: "setupPanelFrame"

    // The set-up panel the frame holds (its content) and whose pages the
    // navigation buttons follow.
    required property CAR_Analysis_SetupPanel setupPanel
    // The file player's media panel, where the frame lies, and the screen's
    // media panel, the probe's while the probe analyses live frames.
    required property Item filePanel
    required property var mediaPanel
    required property bool shown
    required property bool objectModifyMode
    required property bool popupShown
    required property bool dataCollecting
    required property bool stiffnessAnalysis
    required property bool imtAnalysis

    default property alias content: setupArea.data
    readonly property var previousButton: buttonPArea.button
    readonly property var nextButton: buttonNArea.button

    signal previousClicked()
    signal nextClicked()

    readonly property bool opacityRule: shown && !objectModifyMode && !popupShown && !dataCollecting
    // The screen opens with the panel in place; only later changes move it.
    property bool animated: false
    // Over the top of the picture. For a live probe the picture lies in
    // the probe panel between its controls column and its read-outs
    // column: the panel starts at the picture, so that the probe's mode
    // and image controls stay free, and reaches over the top of the
    // read-outs column to the right edge, where its sections find room
    // in the default window; the column starts below it.
    readonly property Item picture: mediaPanel ? mediaPanel : filePanel
    x: filePanel.x + (picture === filePanel ? 0 : picture.x)
    width: filePanel.x + filePanel.width - x
    // The carotid pages are taller than the library's set-up strip: the
    // frame holds the whole 150-px page, so no section is cut.
    height: Math.max(GlobalStyle.spcHeight, setupArea.height) + 10
    color: GlobalStyle.spColor
    border.color: GlobalStyle.spBorderColor
    border.width: 1
    opacity: opacityRule ? 1 : 0
    enabled: opacity !== 0
    visible: opacity !== 0
    Behavior on opacity { NumberAnimation { duration: setupPanelFrame.opacityRule ? 180 : 300 } }
    Component.onCompleted: animated = true

    states: [
        State {
            name: "shown"
            when: setupPanelFrame.shown
            PropertyChanges { target: setupPanelFrame; y: setupPanelFrame.filePanel.y; scale: 1 }
            PropertyChanges { target: setupShadow; opacity: 0 }
        },
        State {
            name: "hidden"
            when: !setupPanelFrame.shown
            PropertyChanges { target: setupPanelFrame; y: setupPanelFrame.filePanel.y - setupPanelFrame.height; scale: 0.9 }
            PropertyChanges { target: setupShadow; opacity: 1 }
        }
    ]
    transitions: [
        Transition {
            to: "shown"
            enabled: setupPanelFrame.animated
            SequentialAnimation {
                PropertyAction { target: setupPanelFrame; property: "scale"; value: GlobalStyle.spInitialZoom }
                PropertyAction { target: setupShadow; property: "opacity"; value: 1 }
                NumberAnimation { target: setupPanelFrame; property: "y"; duration: GlobalStyle.spDownTime }
                ParallelAnimation {
                    NumberAnimation { target: setupShadow; property: "opacity"; duration: GlobalStyle.spZoomInTime }
                    NumberAnimation { target: setupPanelFrame; property: "scale"; duration: GlobalStyle.spZoomInTime }
                }
            }
        },
        Transition {
            to: "hidden"
            enabled: setupPanelFrame.animated
            SequentialAnimation {
                ParallelAnimation {
                    NumberAnimation { target: setupPanelFrame; property: "scale"; duration: GlobalStyle.spZoomOutTime }
                    NumberAnimation { target: setupShadow; property: "opacity"; duration: GlobalStyle.spZoomOutTime }
                }
                NumberAnimation { target: setupPanelFrame; property: "y"; duration: GlobalStyle.spUpTime }
            }
        }
    ]

    readonly property bool calibrationFromSource: setupPanel.bmodeCalibrationChanged
                                                  || setupPanel.dopplerCalibrationChanged
                                                  || setupPanel.bmodeDeltasDiffer
    readonly property bool kindPageShown: (stiffnessAnalysis && setupPanel.panelIndex === setupPanel.stiffnessPanelIndex)
                                          || (imtAnalysis && setupPanel.panelIndex === setupPanel.imtPanelIndex)

    component NavButton: Rectangle {
        property alias button: navButton
        property alias imageSource: navButton.imageSource
        property alias tooltipText: navButton.tooltipText
        signal clicked()
        width: 50
        height: 50
        anchors.verticalCenter: parent.verticalCenter
        color: navButton.hovered ? GlobalStyle.spcContentColorHovered : GlobalStyle.spcContentColor
        ButtonSet02 {
            id: navButton
            anchors.fill: parent
            onClicked: parent.clicked()
        }
    }

    NavButton {
        id: buttonPArea
        objectName: "buttonP"
        anchors { left: parent.left; leftMargin: 4 }
        visible: (setupPanelFrame.kindPageShown && setupPanelFrame.calibrationFromSource)
                 || setupPanelFrame.setupPanel.panelIndex === setupPanelFrame.setupPanel.dopplerPanelIndex
        imageSource: "qrc:/VDX_Common/images/previous.png"
        tooltipText: qsTr("Previous")
        onClicked: setupPanelFrame.previousClicked()
    }
    Item {
        id: setupArea
        anchors { left: buttonPArea.right; right: buttonNArea.left; verticalCenter: parent.verticalCenter; margins: 4 }
        height: 150
    }
    NavButton {
        id: buttonNArea
        objectName: "buttonN"
        anchors { right: parent.right; rightMargin: 4 }
        visible: (setupPanelFrame.setupPanel.panelIndex === setupPanelFrame.setupPanel.calibrationPanelIndex && setupPanelFrame.calibrationFromSource)
                 || setupPanelFrame.setupPanel.panelIndex === setupPanelFrame.setupPanel.stiffnessPanelIndex
                 || setupPanelFrame.setupPanel.panelIndex === setupPanelFrame.setupPanel.imtPanelIndex
        imageSource: "qrc:/VDX_Common/images/next.png"
        tooltipText: qsTr("Next")
        onClicked: setupPanelFrame.nextClicked()
    }
    Rectangle {
        id: setupShadow
        objectName: "setupShadow"
        anchors.fill: parent
        z: 1
        color: GlobalStyle.spShadowColor
        opacity: 0
    }
}
