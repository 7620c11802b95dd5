import QtQuick
import QtQuick.Window
import Velan 1.0
import "TimeUtils.js" as TimeUtils
import VDXCommon

// The player of recorded media and frame-grabber streams: the native player
// decodes and draws, hands every frame to the analysis plug-in set in `plugin`
// and, for a live stream, to the recorder. Around it: the file and live
// transport bars, the timeline, the settings panel and a debug window. The
// native player's results come back as its signals, relayed under the same
// names. Reads `settingsManager` when present.
BaseMediaPlayer {
    id: mediaPlayer
    color: "#111111"

    property alias isLiveSource: vplayer.isLiveSource
    property alias isVideoSource: vplayer.isVideoSource
    property alias isImageSource: vplayer.isImageSource
    property alias mediaController: vplayer
    property alias output: vplayer
    property alias effect: vplayer
    property alias plugin: vplayer.plugin
    property alias source: vplayer.source
    property alias grabberDevice: vplayer.device
    property alias videoAreaLoader: utilityLoader
    mediaContainerArea: videoContainer
    property alias recording: encoder.recording
    property alias encoding: encoder.encoding
    property alias markers: timeline.markers
    property alias xPointer: timeline.positionOnTimeline
    property alias tlHovered: timeline.hovered
    property alias playerState: vplayer.playerState
    property alias mediaStatus: vplayer.mediaStatus

    property url outputFile: ""
    property real videoFps: vplayer.videoFps
    property rect cropArea: Qt.rect(0, 0, 0, 0)
    property int zoomDim: 28
    property bool mouseAreaEnabled: true
    property bool initToEnd: false
    property bool borderOnButton: true
    property int buttonDim: 20
    property color colorOn: GlobalStyle.menuItemColorOn
    property color colorOff: GlobalStyle.menuItemColorOff
    property bool showStopButton: isVideoSource
    property bool showPlayButton: isVideoSource
    property bool showVelocityButton: isVideoSource
    property bool showPrevNextButton: isVideoSource
    property bool showOfflineTextTime: isVideoSource
    property bool showTimeline: isVideoSource
    property bool showTotalTime: isVideoSource
    property bool showOfflineSettingsButton: isVideoSource
    property bool showRecordButton: false
    property bool showLiveTextTime: isLiveSource
    property bool showLiveSettingsButton: isLiveSource
    property bool showMilliseconds: true
    property bool disablePlayButton: false
    property bool showDebugWindow: typeof SettingsManager !== "undefined" && SettingsManager
                                   ? SettingsManager.getConfigSettingValue("ENABLE_VIDEO_DEBUG_DATA") === true
                                   : false
    property real durationSeconds: 0
    readonly property real realPosition: isLiveSource ? encoder.encoderFrameTime / 1000 : vplayer.frameTime
    videoResolution: priv.resolution
    property real startAt: 0
    property real endAt: vplayer.stopFrameTime
    property real maxDuration: 0
    readonly property bool clipEnabled: startAt >= 0 && maxDuration > 0
    // A file's last frame starts one frame interval before its end: the
    // range ends there, floored to whole milliseconds (the small allowance
    // keeps 9.96 from flooring to 9.959 in binary arithmetic). Ending it a
    // frame earlier showed a position past the total and left the clip's
    // last frames unanalysed. A recording that lost its last frames on a
    // busy machine lasts longer than its last picture: once the player found
    // that picture at the end of the file, the range ends there, or its end
    // would never be reached.
    property real lastFrameTime: videoFps > 0
                                 ? Math.min(priv.lastPicture >= 0 ? priv.lastPicture : Infinity,
                                            Math.floor(1000 * (durationSeconds - 1 / videoFps) + 1e-6) / 1000)
                                 : 0
    property real actualDuration: clipEnabled ? endAt - startAt : lastFrameTime
    readonly property bool isPlaying: vplayer.playerState === "Playing"
    // A seek asked for is still on its way: the picture may change yet.
    readonly property bool seeking: vplayer.seeking
    readonly property bool isPaused: vplayer.playerState === "Paused"
    readonly property bool isStopped: vplayer.playerState === "Stopped"
    readonly property bool endOfVideo: isLiveSource ? false : vplayer.frameTime >= vplayer.stopFrameTime - 0.001
    readonly property bool hovered: videoPlayerMouseArea.containsMouse
    property int speedIndex: 0
    property int bufferSize: 0
    property bool enableBufferSize: false
    // Why nothing shows, in words, where the native player only logs it; empty otherwise.
    readonly property string loadProblem: priv.loadProblem
    // From a start or resumption of the recording until the recorder's
    // notice of its first frame. The frames handed over before it carry the
    // time the recorder stood at, and the plug-in's results of them may come
    // after the start: none of them is of the recording's new frames.
    readonly property bool recordingStarting: priv.recordingStarting
    property var focusGroups: [stopButton, playButton, velocityButton, prevFrameButton, nextFrameButton,
        recordButton, stopRecButton, timeline, offlineSettingsButton, liveSettingsButton]

    maxZoomFactor: 16406.8 * Math.pow(width, -1.000725) / Screen.devicePixelRatio

    signal seeked(real seconds)
    signal steppedForward(real seconds)
    signal steppedBackward(real seconds)
    signal refreshed(real seconds)
    signal positionChanged(var time)
    signal playerInitialized()
    signal endOfVideoReached()
    signal playerPaused()
    signal playedAfterStop()
    signal playedAfterPause()
    signal rightClicked()
    signal leftClicked()
    signal mouseMoving()
    signal frameReceived()
    signal videoRestarted()
    // The recorder has closed its file: a finished recording may be reopened now.
    signal recordingFileClosed()

    readonly property string noDeviceText: qsTr("No capture device selected")
    readonly property string unknownTypeText: qsTr("This file type is not supported")
    readonly property string unreadableText: qsTr("The file cannot be read")
    readonly property string deviceFailedText: qsTr("The capture device cannot be opened")

    function updatePlayer() {
        vplayer.zoomFactor = mediaPanel.areaZoom.xScale
        vplayer.zoomCenter = zoomCenter
        vplayer.scaleFactor = mediaPanel.areaScale.xScale
        vplayer.update()
    }

    function restartPlayer() {
        priv.durationKnown = false
        priv.lastPicture = -1
        vplayer.stopMdk()
        vplayer.resetMdk()
        resetZoom()
        priv.loadProblem = ""
        vplayer.loadSourceMdk()
        if (vplayer.source === "") {
            if (!vplayer.device)
                priv.loadProblem = noDeviceText
        } else if (!vplayer.isVideoSource && !vplayer.isImageSource) {
            priv.loadProblem = unknownTypeText
        }
    }

    function playPlayer() {
        vplayer.playMdk()
        if (vplayer.isStoppedMdk())
            playedAfterStop()
        if (vplayer.isPausedMdk())
            playedAfterPause()
    }

    function playWithRefreshPlayer() {
        vplayer.playWithRefreshMdk()
        if (vplayer.isStoppedMdk())
            playedAfterStop()
        if (vplayer.isPausedMdk())
            playedAfterPause()
    }

    function pausePlayer() {
        vplayer.pauseMdk()
        playerPaused()
    }

    function stopPlayer() { vplayer.stopMdk() }
    function stopAndPlayPlayer() { vplayer.stopAndPlayMdk() }
    function seekToPlayer(seconds) {
        priv.endWanted = false
        vplayer.seekTimeMdk(Math.trunc(seconds * 1000))
    }
    function goToStartPlayer() {
        priv.endWanted = false
        vplayer.goToStartMdk()
    }
    function goToEndPlayer() { vplayer.goToEndMdk() }

    // A file opened at its end goes there once its stop time is known: after
    // the file's duration has come, which may be after its first frame (the
    // stop time until then is the one of the file before, or none); a seek
    // that landed short of it is sent again, a few times at most, until the
    // end shows or another move is asked for.
    function goToEndWhenKnown() {
        if (!priv.endWanted)
            return
        if (endOfVideo && vplayer.duration > 0) {
            priv.endWanted = false
            return
        }
        if (!priv.durationKnown || !(vplayer.stopFrameTime > vplayer.startFrameTime) || priv.endTries >= 3)
            return
        ++priv.endTries
        goToEndPlayer()
    }

    function stepForwardPlayer() {
        priv.endWanted = false
        vplayer.pauseMdk()
        vplayer.stepForwardMdk()
    }

    function stepBackwardPlayer() {
        priv.endWanted = false
        vplayer.pauseMdk()
        vplayer.stepBackwardMdk()
    }

    function refreshFrame() { vplayer.refreshFrameMdk() }
    function renderVideo() { vplayer.renderVideo() }
    function startRecordingPlayer() {
        const before = encoder.starts()
        encoder.startRecording()
        if (encoder.starts() !== before) {
            priv.awaitedStart = encoder.starts()
            priv.recordingStarting = true
        }
    }
    function pauseRecordingPlayer() {
        priv.recordingStarting = false
        encoder.pauseRecording()
    }

    function stopRecordingPlayer() {
        priv.recordingStarting = false
        encoder.stopRecording()
        encoder.initializeEncoder()
    }
    // The time of the last frame recorded, read from the recorder now: the
    // position binding follows it only once the recorder's notice arrives.
    function recordedTime() { return encoder.encoderFrameTime / 1000 }

    function storeImage(image, w, h, bNearROI, rx, ry, rw, rh) {
        return vplayer.storeImageMdk(image, w, h, bNearROI, rx, ry, rw, rh)
    }

    function getStoredImage() { return vplayer.getStoredImageMdk() }
    function getImage() { return vplayer.getLastImageMdk(false) }
    function getImagePreview() { return vplayer.getLastImageMdk(true) }

    function updateStopFrameTime() {
        vplayer.stopFrameTime = clipEnabled ? Math.min(startAt + maxDuration, lastFrameTime) : lastFrameTime
    }

    function timeText(seconds) {
        return showMilliseconds ? TimeUtils.secondsToTimeLongString(seconds)
                                : TimeUtils.secondsToTimeString(seconds)
    }

    function recordImage() {
        if (!recording)
            return "player-rec.png"
        return encoding ? "player-pause.png" : "player-play.png"
    }

    function recordTooltip() {
        if (!recording)
            return qsTr("Start recording")
        return encoding ? qsTr("Pause recording") : qsTr("Resume recording")
    }

    function advanceSpeed() {
        speedIndex = (speedIndex + 1) % speed.count
        mediaController.playbackRate = speed.get(speedIndex).rate
    }

    onVideoFpsChanged: encoder.frameRate = videoFps
    onLastFrameTimeChanged: updateStopFrameTime()
    onClipEnabledChanged: updateStopFrameTime()
    onStartAtChanged: updateStopFrameTime()
    onMaxDurationChanged: updateStopFrameTime()
    onRealPositionChanged: positionChanged(realPosition)
    onEndOfVideoChanged: {
        if (endOfVideo && vplayer.duration > 0) {
            vplayer.pauseMdk()
            endOfVideoReached()
        }
    }

    Component.onCompleted: encoder.initializeEncoder()

    QtObject {
        id: priv
        property size resolution: Qt.size(0, 0)
        property string loadProblem: ""
        property bool endWanted: false
        property bool durationKnown: false
        property int endTries: 0
        property real lastPicture: -1
        property bool recordingStarting: false
        property int awaitedStart: 0
    }

    ListModel {
        id: speed
        ListElement { text: "1x"; rate: 1 }
        ListElement { text: "2x"; rate: 2 }
        ListElement { text: "5x"; rate: 5 }
        ListElement { text: "10x"; rate: 10 }
        ListElement { text: "MAX"; rate: 100 }
    }

    Timer {
        id: bufferSizeTimer
        interval: 200
        repeat: true
        running: mediaPlayer.enableBufferSize
        onTriggered: bufferSize = vplayer.getBufferSizeMdk()
    }

    MdkEncoder {
        id: encoder
        outputFile: mediaPlayer.outputFile
        desiredVideoResolution: Qt.size(800, 600)
        cropArea: mediaPlayer.cropArea
        onFileClosed: mediaPlayer.recordingFileClosed()
        onFirstFrameRecorded: function(start) {
            if (start === priv.awaitedStart)
                priv.recordingStarting = false
        }
    }

    Rectangle {
        id: videoContainer
        objectName: "videoContainer"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 35
        color: "#111111"
        clip: true
        focus: true

        Component.onDestruction: vplayer.stopMdk()

        Keys.onPressed: function (event) {
            if (event.key === Qt.Key_Space) {
                if (mediaPlayer.isPlaying)
                    mediaPlayer.pausePlayer()
                else if (mediaPlayer.isPaused)
                    mediaPlayer.playPlayer()
                event.accepted = true
            } else if (event.key === Qt.Key_Left) {
                mediaPlayer.stepBackwardPlayer()
                event.accepted = true
            } else if (event.key === Qt.Key_Right) {
                mediaPlayer.stepForwardPlayer()
                event.accepted = true
            }
        }

        MouseArea {
            id: videoPlayerMouseArea
            objectName: "videoPlayerMouseArea"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            hoverEnabled: mediaPlayer.mouseAreaEnabled

            function fromCentre(x, y) {
                return Qt.point(x - width / 2, y - height / 2)
            }

            onClicked: function (mouse) {
                var p = fromCentre(mouse.x, mouse.y)
                var mods = mouse.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.ShiftModifier | Qt.MetaModifier)
                if (mouse.button === Qt.RightButton) {
                    mediaPlayer.rightClicked()
                } else if (mods === (Qt.ControlModifier | Qt.AltModifier)) {
                    mediaPlayer.zoomOut2(p.x, p.y)
                } else if (mods === Qt.ControlModifier) {
                    mediaPlayer.zoomIn2(p.x, p.y)
                } else {
                    mediaPlayer.leftClicked()
                }
            }
            onWheel: function (wheel) {
                var p = fromCentre(wheel.x, wheel.y)
                mediaPlayer.zoom2(wheel.angleDelta.y / 800, p.x, p.y)
            }
            onPressed: function (mouse) {
                if (mouse.button === Qt.RightButton)
                    mediaPlayer.startDrag(Qt.point(mouse.x, mouse.y))
            }
            onMouseXChanged: if (pressed) mediaPlayer.drag(Qt.point(mouseX, mouseY))
            onReleased: mediaPlayer.endDrag()
            onPositionChanged: mediaPlayer.mouseMoving()
        }

        MdkPlayer {
            id: vplayer
            objectName: "vplayer"
            anchors.fill: parent
            mdkEncoder: mediaPlayer.isLiveSource ? encoder : null
            startFrameTime: mediaPlayer.startAt
            playbackRate: 1.0

            onFrameSizeChanged: function (size) {
                if (size.width !== priv.resolution.width || size.height !== priv.resolution.height) {
                    priv.resolution = size
                    vplayer.zoomCenter = Qt.point(size.width / 2, size.height / 2)
                    mediaPlayer.updateZoom()
                }
            }
            onDurationChanged: {
                if (vplayer.duration > 0) {
                    mediaPlayer.durationSeconds = vplayer.duration / 1000
                    priv.durationKnown = true
                    mediaPlayer.goToEndWhenKnown()
                }
            }
            onInitialized: {
                priv.loadProblem = ""
                if (vplayer.isVideoSource) {
                    if (mediaPlayer.initToEnd) {
                        priv.endWanted = true
                        priv.endTries = 0
                        mediaPlayer.goToEndWhenKnown()
                    } else
                        mediaPlayer.goToStartPlayer()
                }
                mediaPlayer.playerInitialized()
            }
            onMediaStatusChanged: {
                if (vplayer.mediaStatus.indexOf("Invalid") >= 0)
                    priv.loadProblem = vplayer.isLiveSource ? mediaPlayer.deviceFailedText : mediaPlayer.unreadableText
                // The player tells the end of the file once nothing follows
                // the picture shown; only a move to the end is trusted with
                // it, as playback may pass over pictures it is late for.
                var shown = vplayer.frameTime
                if (priv.endWanted && priv.durationKnown && vplayer.isVideoSource
                        && vplayer.mediaStatus.indexOf("End") >= 0 && shown < mediaPlayer.lastFrameTime - 0.001)
                    priv.lastPicture = shown
            }
            onStopFrameTimeChanged: mediaPlayer.goToEndWhenKnown()
            onSeeked: function (seconds) {
                mediaPlayer.seeked(seconds)
                mediaPlayer.goToEndWhenKnown()
            }
            onSteppedForward: function (seconds) { mediaPlayer.steppedForward(seconds) }
            onSteppedBackward: function (seconds) { mediaPlayer.steppedBackward(seconds) }
            onRefreshed: function (seconds) { mediaPlayer.refreshed(seconds) }
        }

        Loader {
            id: utilityLoader
            objectName: "utilityLoader"
            x: 0
            y: 0
            width: vplayer.width * 3
            height: vplayer.height * 3
            // A measuring layer follows this player's frame and transforms.
            onLoaded: {
                var layer = item as AnalysisWorkArea
                if (layer)
                    layer.sourcePlayer = mediaPlayer
            }
        }

        Text {
            objectName: "loadProblemText"
            anchors.centerIn: parent
            visible: mediaPlayer.loadProblem !== ""
            text: mediaPlayer.loadProblem
            color: "white"
            font.pixelSize: 16
        }
    }

    // The file bar.
    Item {
        id: offlineVideoBar
        objectName: "offlineVideoBar"
        visible: !mediaPlayer.isLiveSource
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.bottomMargin: 10
        height: mediaPlayer.buttonDim

        Row {
            id: offlineLeft
            spacing: 5
            anchors.left: parent.left
            height: parent.height
            ButtonSet02 {
                id: stopButton
                objectName: "stopButton"
                width: mediaPlayer.buttonDim; height: mediaPlayer.buttonDim
                visible: mediaPlayer.showStopButton
                borderOn: mediaPlayer.borderOnButton
                imageSource: "qrc:/VDX_Common/images/player-stop.png"
                tooltipText: qsTr("Stop")
                onClicked: {
                    vplayer.pauseMdk()
                    mediaPlayer.goToStartPlayer()
                }
            }
            ButtonSet02 {
                id: playButton
                objectName: "playButton"
                width: mediaPlayer.buttonDim; height: mediaPlayer.buttonDim
                visible: mediaPlayer.showPlayButton
                borderOn: mediaPlayer.borderOnButton
                imageSource: "qrc:/VDX_Common/images/" + (mediaPlayer.isPlaying ? "player-pause.png" : "player-play.png")
                tooltipText: mediaPlayer.isPlaying ? qsTr("Pause") : qsTr("Play")
                disarmed: mediaPlayer.endOfVideo || mediaPlayer.disablePlayButton
                onClicked: mediaPlayer.isPlaying ? mediaPlayer.pausePlayer() : mediaPlayer.playPlayer()
            }
            ButtonSet02 {
                id: velocityButton
                objectName: "velocityButton"
                width: 30; height: mediaPlayer.buttonDim
                visible: mediaPlayer.showVelocityButton
                borderOn: mediaPlayer.borderOnButton
                imageSource: ""
                backLight: "transparent"
                tooltipText: qsTr("Speed")
                tooltipEnabled: true
                onClicked: mediaPlayer.advanceSpeed()
                Text {
                    objectName: "velocityText"
                    anchors.centerIn: parent
                    text: speed.get(mediaPlayer.speedIndex).text
                    font.pixelSize: 12
                    color: velocityButton.hovered ? "white" : mediaPlayer.colorOn
                }
            }
            ButtonSet02 {
                id: prevFrameButton
                objectName: "prevFrameButton"
                width: mediaPlayer.buttonDim; height: mediaPlayer.buttonDim
                visible: mediaPlayer.showPrevNextButton
                borderOn: mediaPlayer.borderOnButton
                imageSource: "qrc:/VDX_Common/images/player-prevframe.png"
                tooltipText: qsTr("Step backward")
                disarmed: mediaPlayer.realPosition <= vplayer.startFrameTime + 0.001
                onClicked: mediaPlayer.stepBackwardPlayer()
            }
            ButtonSet02 {
                id: nextFrameButton
                objectName: "nextFrameButton"
                width: mediaPlayer.buttonDim; height: mediaPlayer.buttonDim
                visible: mediaPlayer.showPrevNextButton
                borderOn: mediaPlayer.borderOnButton
                imageSource: "qrc:/VDX_Common/images/player-nextframe.png"
                tooltipText: qsTr("Step forward")
                disarmed: mediaPlayer.realPosition < vplayer.startFrameTime - 0.001 || mediaPlayer.endOfVideo
                onClicked: mediaPlayer.stepForwardPlayer()
            }
            Text {
                objectName: "positionText"
                anchors.verticalCenter: parent.verticalCenter
                visible: mediaPlayer.showOfflineTextTime
                // The kit reports the last picture at its own time, which may
                // lie a fraction of a millisecond past the range's end floored
                // to whole milliseconds: the position shown stops at the total.
                text: mediaPlayer.timeText(Math.min(Math.max(mediaPlayer.realPosition - mediaPlayer.startAt, 0),
                                                    mediaPlayer.actualDuration > 0 ? mediaPlayer.actualDuration
                                                                                   : Infinity))
                font.pixelSize: 12
                color: "white"
            }
        }

        TimeLine {
            id: timeline
            objectName: "timeline"
            anchors.left: offlineLeft.right
            anchors.leftMargin: 20
            anchors.right: offlineRight.left
            anchors.rightMargin: 15
            anchors.verticalCenter: parent.verticalCenter
            height: 14
            visible: mediaPlayer.showTimeline
            targetPlayer: mediaPlayer
            showMilliseconds: mediaPlayer.showMilliseconds
        }

        Row {
            id: offlineRight
            spacing: 5
            anchors.right: parent.right
            height: parent.height
            Text {
                objectName: "totalTimeText"
                anchors.verticalCenter: parent.verticalCenter
                visible: mediaPlayer.showTotalTime
                text: mediaPlayer.timeText(mediaPlayer.actualDuration)
                font.pixelSize: 12
                color: "white"
            }
            ButtonSet02 {
                id: offlineSettingsButton
                objectName: "offlineSettingsButton"
                width: mediaPlayer.buttonDim; height: mediaPlayer.buttonDim
                visible: mediaPlayer.showOfflineSettingsButton
                borderOn: mediaPlayer.borderOnButton
                imageSource: "qrc:/VDX_Common/images/settingsvideo.png"
                tooltipText: qsTr("Settings")
                onClicked: mediaPlayer.settingPanelVisible = !mediaPlayer.settingPanelVisible
            }
        }
    }

    // The live bar.
    Item {
        id: liveVideoBar
        objectName: "liveVideoBar"
        visible: mediaPlayer.isLiveSource
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.bottomMargin: 10
        height: mediaPlayer.buttonDim

        Row {
            spacing: 5
            anchors.left: parent.left
            height: parent.height
            ButtonSet02 {
                id: recordButton
                objectName: "recordButton"
                width: mediaPlayer.buttonDim; height: mediaPlayer.buttonDim
                visible: mediaPlayer.showRecordButton
                borderOn: mediaPlayer.borderOnButton
                imageSource: "qrc:/VDX_Common/images/" + mediaPlayer.recordImage()
                tooltipText: mediaPlayer.recordTooltip()
                onClicked: mediaPlayer.encoding ? mediaPlayer.pauseRecordingPlayer() : mediaPlayer.startRecordingPlayer()
            }
            ButtonSet02 {
                id: stopRecButton
                objectName: "stopRecButton"
                width: mediaPlayer.buttonDim; height: mediaPlayer.buttonDim
                visible: mediaPlayer.showRecordButton
                borderOn: mediaPlayer.borderOnButton
                enabled: mediaPlayer.recording
                imageSource: "qrc:/VDX_Common/images/stop.png"
                tooltipText: qsTr("Stop recording")
                onClicked: mediaPlayer.stopRecordingPlayer()
            }
            Rectangle {
                objectName: "recordingLight"
                anchors.verticalCenter: parent.verticalCenter
                visible: mediaPlayer.showRecordButton
                width: 8; height: 8; radius: 4
                color: mediaPlayer.recording ? "red" : "#333333"
                Rectangle {
                    id: blink
                    anchors.fill: parent
                    radius: 4
                    color: "#333333"
                    visible: mediaPlayer.recording
                    SequentialAnimation on color {
                        running: mediaPlayer.recording
                        loops: Animation.Infinite
                        ColorAnimation { to: "red"; duration: 250 }
                        PauseAnimation { duration: 400 }
                        ColorAnimation { to: "#333333"; duration: 400 }
                    }
                }
            }
            Text {
                objectName: "liveTimeText"
                anchors.verticalCenter: parent.verticalCenter
                visible: mediaPlayer.showLiveTextTime
                text: mediaPlayer.timeText(mediaPlayer.realPosition)
                font.pixelSize: 12
                color: "white"
            }
        }

        ButtonSet02 {
            id: liveSettingsButton
            objectName: "liveSettingsButton"
            anchors.right: parent.right
            width: mediaPlayer.buttonDim; height: mediaPlayer.buttonDim
            visible: mediaPlayer.showLiveSettingsButton
            borderOn: mediaPlayer.borderOnButton
            imageSource: "qrc:/VDX_Common/images/settingsvideo.png"
            tooltipText: qsTr("Settings")
            onClicked: mediaPlayer.settingPanelVisible = !mediaPlayer.settingPanelVisible
        }
    }

    Rectangle {
        id: debugWindow
        objectName: "debugWindow"
        visible: mediaPlayer.showDebugWindow
        anchors.top: parent.top
        anchors.right: parent.right
        width: 400
        height: 160
        color: "#C0FFFFFF"
        z: 10
        Column {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 5
            Text { text: "realPosition: " + mediaPlayer.realPosition.toFixed(3) }
            Text { text: "duration:" + vplayer.duration + "  -  ActDur: " + mediaPlayer.actualDuration.toFixed(3) }
            Text { text: "startAt: " + mediaPlayer.startAt.toFixed(3) + " endAt: " + mediaPlayer.endAt.toFixed(3) + " maxDuration: " + mediaPlayer.maxDuration }
            Text { text: "PlayerState: " + vplayer.playerState }
            Text { text: "MediaStatus: " + vplayer.mediaStatus }
            Text { text: "width:" + mediaPlayer.videoResolution.width + "    height: " + mediaPlayer.videoResolution.height + "    fps: " + mediaPlayer.videoFps }
            Text { text: "mouseX: " + videoPlayerMouseArea.mouseX.toFixed(3) + "  mouseY: " + videoPlayerMouseArea.mouseY.toFixed(3) }
        }
    }
}
