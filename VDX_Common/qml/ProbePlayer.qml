import QtQuick
import Qt5Compat.GraphicalEffects
import Velan 1.0
import VDXCommon

// The image view of the live-probe panel. It decodes nothing: its user pushes
// every frame in with setAndProcessImage(), and the native processor times
// it, records it while `recording` is on, hands it to the analysis plug-in
// and gives back the converted frame, which is what is shown (so whatever the
// plug-in draws into the frame shows too). Zoom, pan, brightness and contrast
// come from the base and its settings panel.
BaseMediaPlayer {
    id: mediaPlayer
    color: "#22AAAA"
    maxZoomFactor: 10

    property alias imageAreaLoader: utilityLoader
    property alias plugin: process.plugin
    property alias processor: process
    // Seconds of recorded time at the newest frame, as the processor reports
    // it with each frame.
    property real realPosition: 0
    property var visibleArea
    property alias durationSeconds: imagePlayer.durationSeconds
    // The image's pixel size; it follows every frame, the first one included.
    videoResolution: priv.resolution
    mediaContainerArea: imageContainer
    property alias effect: brightnessEffect
    property var videoFps
    property bool borderOnButton: true
    property int buttonDim: 20
    property color colorOn: GlobalStyle.menuItemColorOn
    property color colorOff: GlobalStyle.menuItemColorOff
    property int zoomDim: 28
    property var outputFile
    property bool recording: false
    property var focusGroups: [videoSettings_Button]

    // Frames of the last recording that its file does not have (the machine
    // was too busy for them); told on the picture until the next recording.
    readonly property int lostFrames: process.lostFrames
    readonly property string lostFramesText: lostFrames === 1
        ? qsTr("1 frame of the recording was lost: the computer was too busy to keep it.")
        : lostFrames > 1 ? qsTr("%1 frames of the recording were lost: the computer was too busy to keep them.").arg(lostFrames)
                         : ""

    signal rightClicked()
    signal leftClicked()

    // A live frame comes with the time the probe delivered it (and the
    // frames let go just before it), which places it on the recording's time
    // line; a frame without is timed as it comes.
    function setAndProcessImage(img, arrivalMs, lostBefore) {
        imagePlayer.image = arrivalMs === undefined ? process.present(img)
                                                    : process.presentFrame(img, arrivalMs, lostBefore || 0)
        priv.resolution = imagePlayer.resolution
        updateZoom()
    }

    function getImage() { return imagePlayer.getImage(false) }
    function getImagePreview() { return imagePlayer.getImage(true) }

    function updatePlayer() {
        imagePlayer.zoomFactor = mediaPanel.areaZoom.xScale
        imagePlayer.zoomCenter = zoomCenter
        imagePlayer.scaleFactor = mediaPanel.areaScale.xScale
        imagePlayer.update()
    }

    function initialize() { process.initializeEncoder() }

    function reInitialize() {
        stopRecording()
        initialize()
    }

    function stopRecording() {
        recording = false
        process.stopRecording()
        realPosition = 0
    }
    // The time of the last frame recorded, read from the recorder now; it
    // stays after the stop, where realPosition goes back to 0.
    function recordedTime() { return process.recordedTime() }

    function pause() { console.debug("PAUSE function not implemented!") }

    // A recording's frames keep the rate it started with: a probe that
    // measures its rate anew tells a lower one on a busy machine (it counts
    // the frames it could not deliver), and that rate would move every later
    // frame off the slots of the recording and of the analysed series. The
    // rate told meanwhile applies once the recording ends.
    function applyFrameRate() {
        var fps = Number(videoFps)
        if (!isFinite(fps) || (recording && priv.appliedRate > 0))
            return
        process.frameRate = fps
        priv.appliedRate = fps
    }

    onVideoResolutionChanged: updateZoom()
    onVideoFpsChanged: applyFrameRate()
    onRecordingChanged: if (!recording) applyFrameRate()

    Component.onCompleted: initialize()

    QtObject {
        id: priv
        property size resolution: Qt.size(0, 0)
        property real appliedRate: 0
    }

    Rectangle {
        id: imageContainer
        objectName: "imageContainer"
        anchors.fill: parent
        color: "#111111"

        MouseArea {
            id: mediaPlayerMouseArea
            objectName: "mediaPlayerMouseArea"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.MiddleButton | Qt.RightButton

            property real lastX: -1

            function fromCentre(mouse) {
                return Qt.point(mouse.x - width / 2, mouse.y - height / 2)
            }

            onClicked: (mouse) => {
                var p = fromCentre(mouse)
                var mods = mouse.modifiers & (Qt.ShiftModifier | Qt.ControlModifier
                                              | Qt.AltModifier | Qt.MetaModifier)
                if (mouse.button === Qt.LeftButton && mods === (Qt.AltModifier | Qt.ControlModifier))
                    mediaPlayer.zoomOut2(p.x, p.y)
                else if (mouse.button === Qt.LeftButton && mods === Qt.ControlModifier)
                    mediaPlayer.zoomIn2(p.x, p.y)
                else if (mouse.button === Qt.RightButton)
                    mediaPlayer.rightClicked()
                else if (mouse.button === Qt.LeftButton)
                    mediaPlayer.leftClicked()
            }
            onWheel: (wheel) => {
                var p = fromCentre(wheel)
                mediaPlayer.zoom2(wheel.angleDelta.y / 800, p.x, p.y)
            }
            onPressed: (mouse) => {
                lastX = mouse.x
                if (mouse.buttons & Qt.RightButton)
                    mediaPlayer.startDrag(Qt.point(mouse.x, mouse.y))
            }
            // Only a change of the pointer's x moves the view, as the
            // operator's drags along the image are meant.
            onPositionChanged: (mouse) => {
                if (mouse.x === lastX)
                    return
                lastX = mouse.x
                mediaPlayer.drag(Qt.point(mouse.x, mouse.y))
            }
            onReleased: mediaPlayer.endDrag()
        }

        ProbeProcessor {
            id: process
            objectName: "process"
            recording: mediaPlayer.recording
            output: mediaPlayer.outputFile ? mediaPlayer.outputFile : ""
            kbitRate: 1200
            onFrameTimeChanged: (time) => { mediaPlayer.realPosition = time }
        }

        Item {
            id: imageSource
            anchors.fill: parent

            ImageDataItem {
                id: imagePlayer
                objectName: "imagePlayer"
                anchors.fill: parent
                property real durationSeconds: 10
                property var processor: process
            }
        }

        BrightnessContrast {
            id: brightnessEffect
            anchors.fill: parent
            source: imageSource
            brightness: 0.0
            contrast: 0.0
        }

        Loader {
            id: utilityLoader
            objectName: "utilityLoader"
            x: 0
            y: 0
            width: mediaPlayer.videoResolution.width
            height: mediaPlayer.videoResolution.height
            // A measuring layer follows this player's frame and transforms.
            onLoaded: {
                var layer = item as AnalysisWorkArea
                if (layer)
                    layer.sourcePlayer = mediaPlayer
            }
        }
    }

    Rectangle {
        id: lostFramesMessage
        objectName: "lostFramesMessage"
        visible: mediaPlayer.lostFrames > 0 && !mediaPlayer.recording
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: controls.top
        anchors.bottomMargin: 6
        width: Math.min(parent.width - 20, lostFramesLabel.implicitWidth + 20)
        height: lostFramesLabel.implicitHeight + 10
        radius: 3
        color: "#cc000000"
        border.color: "#e0a000"

        Text {
            id: lostFramesLabel
            anchors.fill: parent
            anchors.margins: 5
            text: mediaPlayer.lostFramesText
            color: "#ffd060"
            font.pixelSize: 13
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    Rectangle {
        id: controls
        color: "transparent"
        height: mediaPlayer.buttonDim
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.bottomMargin: 10

        ButtonSet02 {
            id: videoSettings_Button
            objectName: "videoSettings_Button"
            anchors.right: parent.right
            width: mediaPlayer.buttonDim
            height: mediaPlayer.buttonDim
            borderOn: mediaPlayer.borderOnButton
            tooltipText: qsTr("Settings")
            onClicked: settingPanelVisible = true
        }
    }
}
