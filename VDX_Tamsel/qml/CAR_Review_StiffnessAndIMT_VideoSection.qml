import QtQuick
import Velan 1.0
import VDXCommon
import VDX_Tamsel

// The stiffness review's clip: the analysed stretch of the document's video
// with the picture layer the screen gives laid over it, and the enlarge
// button. From the keyboard, Space, Enter or Return enter the section (its
// enlarge button, then the player's own controls) and Escape leaves it. The
// section tells the time of each frame it lands on, so the screen draws the
// regions and lines of that time.
Rectangle {
    id: videoSection
    objectName: "videoSection"

    required property VDXCarotidDocumentStiffnessAndIMT document
    // Drawn over the picture, in frame pixels.
    required property Component overlay
    required property bool enlarged
    required property bool keyboardMode

    property bool entered: false
    readonly property bool outlined: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                     && KeyboardNavigation.keyboardActive && activeFocus
    property alias player: playerMDK
    property alias enlargeButton: enlargeButton

    // A frame at `time`, seconds from the document's start, is shown.
    signal frameShown(real time)
    signal rightClicked()
    signal enlargeClicked()

    color: "transparent"
    border.width: outlined ? 3 : 1
    border.color: outlined ? GlobalStyle.focusOutlineColor : "transparent"

    Keys.onPressed: function(event) {
        if (!videoSection.keyboardMode)
            return
        if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            if (event.key === Qt.Key_Tab)
                KeyboardNavigation.focusManager.focusNextGroup()
            else
                KeyboardNavigation.focusManager.focusPreviousGroup()
            KeyboardNavigation.keyboardActive = true
        } else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            if (!entered) {
                entered = true
                KeyboardNavigation.focusManager.pushGroups([enlargeButton].concat(playerMDK.focusGroups), videoSection)
            }
        } else if (event.key === Qt.Key_Escape) {
            if (entered) {
                entered = false
                KeyboardNavigation.focusManager.popGroups()
            }
        } else {
            return
        }
        event.accepted = true
    }

    // Over the picture the overlays take the pointer; the section itself
    // still knows it is there.
    HoverHandler { id: videoHover }

    MediaPanel {
        id: mediaPanel
        objectName: "mediaPanel"
        anchors { fill: parent; margins: 2 }
        clip: true

        PlayerMdk {
            id: playerMDK
            objectName: "playerMDK"
            mediaPanel: mediaPanel
            anchors.fill: parent
            plugin: CAR
            zoomable: true
            mouseAreaEnabled: true
            source: videoSection.document.fileUrl()
            startAt: videoSection.document.startTime
            maxDuration: Math.min(videoSection.document.maxDuration,
                                  videoSection.document.endTime - videoSection.document.startTime)
            videoAreaLoader.sourceComponent: videoSection.overlay
            onPositionChanged: function(t) {
                if (realPosition >= 0)
                    videoSection.frameShown(realPosition - startAt)
            }
            // The clip opens on the frame it stood on (its position does not
            // change): its ROI and lines are drawn when the player lands
            // there too.
            onSeeked: function(seconds) {
                if (seconds >= 0)
                    videoSection.frameShown(seconds - startAt)
            }
            onRightClicked: videoSection.rightClicked()
            Component.onCompleted: restartPlayer()
        }

        ButtonSet02 {
            id: enlargeButton
            objectName: "enlargeButton"
            width: 30; height: 30
            anchors { top: parent.top; right: parent.right; margins: 5 }
            z: 5
            visible: videoHover.hovered || videoSection.entered || videoSection.activeFocus
            imageSource: videoSection.enlarged ? "qrc:/VDX_Common/images/reduce.png"
                                               : "qrc:/VDX_Common/images/enlarge.png"
            tooltipText: videoSection.enlarged ? qsTr("Reduce") : qsTr("Enlarge")
            onClicked: videoSection.enlargeClicked()
        }
    }
}
