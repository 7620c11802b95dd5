import QtQuick
import QtTest
import Velan 1.0
import VDXCommon
import "../qml"
import "../qmlsupport/settle.js" as Settle

// The player over the real native player in a window: a 10 s 25 fps MP4 and a
// PNG whose pictures carry their frame number, a generated capture device
// recorded to MP4, and a picture of the media components together.
TestHost {
    id: host
    width: 1280
    height: 1000

    MediaPanel {
        id: mediaPanel
        width: 800
        height: 635

        PlayerMdk {
            id: player
            mediaPanel: mediaPanel
            anchors.fill: parent
            zoomable: true
            plugin: vdxMedia.plugin
        }

        WorkArea {
            id: workArea
            targetPlayer: player
            CalibrationLine {
                id: calibration
                scaleFactor: workArea.scaleFactor
                minValue: 1
                maxValue: 100
                logicalLength: 10
                unitString: "mm"
                linePosition: Qt.AlignRight
            }
            VDX_ROI { id: region; visible: width > 0 }
        }
    }

    GraphValues { id: series; fps: 25 }
    QtObject {
        id: intervals
        property var values: [3, 4, 2]
        property var maxValues: [10, 10, 10]
        function updateValueFromGuide(i, s) { var v = values.slice(); v[i] = s; values = v }
    }
    QtObject { id: levels; property real level: 1.2 }

    Rectangle {
        x: 0
        y: 645
        width: 800
        height: 250
        color: "#202020"
        GraphItem {
            id: graph
            anchors.fill: parent
            anchors.margins: 10
            values: series
            visualize: GraphItem.FixedVisualize
            scaling: GraphItem.FixedScaling
            interval: 10
            min: 0
            max: 2
            color: "white"
            GraphArea { areaInterval: [graph.width * 0.3, graph.width * 0.7]; graphBaseline: graph.height * 0.8; showHighlight: true; highlightInterval: [graph.width * 0.4, graph.width * 0.5] }
            GraphTitle { text: "Mean diameter [mm]" }
            GraphTooltip { id: tooltip; targetPlayer: player; decimalDigits: 3; verticalBarColor: "yellow" }
            GraphVerticalLineAd { anchors.fill: parent; holder: intervals; index: 0; enabled: true; label: "END BASELINE" }
            GraphVerticalLineAd { anchors.fill: parent; holder: intervals; index: 1; enabled: true; label: "END ISCHEMIA" }
            GraphHorizonatalLine { anchors.fill: parent; holder: levels; index: "level"; label: "BASELINE"; visualizeIntervals: [0, 3] }
        }
    }

    SignalSpy { id: initSpy; target: player; signalName: "playerInitialized" }
    SignalSpy { id: seekSpy; target: player; signalName: "seeked" }
    SignalSpy { id: forwardSpy; target: player; signalName: "steppedForward" }
    SignalSpy { id: backwardSpy; target: player; signalName: "steppedBackward" }
    SignalSpy { id: closedSpy; target: player; signalName: "recordingFileClosed" }

    TestCase {
        name: "RealPlayer"
        when: windowShown

        function initTestCase() {
            verify(vdxMedia.makeMedia(vdxMediaDir), "ffmpeg made the test media")
            for (var i = 0; i < 250; ++i)
                series.append(1 + 0.5 * Math.sin(i / 10))
        }

        function load(source) {
            initSpy.clear()
            seekSpy.clear()
            player.source = source
            player.restartPlayer()
            initSpy.wait(20000)
        }

        function test_1_videoSeeksAndSteps() {
            load("file://" + vdxMediaDir + "/clip.mp4")
            seekSpy.wait(10000)
            verify(player.isVideoSource)
            compare(player.videoResolution, Qt.size(160, 120))
            compare(player.durationSeconds, 10)
            compare(player.lastFrameTime, 9.96)
            compare(vdxMedia.lastFrameNumber(), 0)
            // The file's last frame, 249, is within reach.
            var cases = [[4, 100], [1.52, 38], [9.92, 248], [9.96, 249]]
            for (var i = 0; i < cases.length; ++i) {
                seekSpy.clear()
                player.seekToPlayer(cases[i][0])
                seekSpy.wait(10000)
                fuzzyCompare(player.realPosition, cases[i][0], 0.001)
                var want = cases[i][1]
                tryVerify(function () { return vdxMedia.lastFrameNumber() === want }, 5000, "frame " + want)
            }
            player.seekToPlayer(4)
            seekSpy.wait(10000)
            player.stepForwardPlayer()
            forwardSpy.wait(10000)
            fuzzyCompare(forwardSpy.signalArguments[0][0], 4.04, 0.001)
            compare(vdxMedia.lastFrameNumber(), 101)
            player.stepBackwardPlayer()
            backwardSpy.wait(10000)
            fuzzyCompare(player.realPosition, 4, 0.001)
            compare(vdxMedia.lastFrameNumber(), 100)
        }

        function test_2_image() {
            load("file://" + vdxMediaDir + "/still.png")
            verify(player.isImageSource)
            compare(player.videoResolution, Qt.size(160, 120))
            tryVerify(function () { return vdxMedia.lastFrameNumber() === 7 }, 5000)
        }

        function test_3_badSources_data() {
            return [
                { tag: "unreadable", file: "broken.mp4", text: "The file cannot be read" },
                { tag: "unknown suffix", file: "notes.xyz", text: "This file type is not supported" },
            ]
        }
        function test_3_badSources(data) {
            player.source = "file://" + vdxMediaDir + "/" + data.file
            player.restartPlayer()
            tryCompare(player, "loadProblem", data.text, 10000)
        }

        function test_4_recordingReopensAfterClose() {
            var file = vdxMediaDir + "/recording.mp4"
            player.outputFile = "file://" + file
            player.showRecordButton = true
            player.grabberDevice = vdxMedia.patternDevice()
            player.source = ""
            initSpy.clear()
            player.restartPlayer()
            initSpy.wait(20000)
            verify(player.isLiveSource)
            player.startRecordingPlayer()
            tryVerify(function () { return player.realPosition > 1.2 }, 10000, "recorded time grows")
            closedSpy.clear()
            player.stopRecordingPlayer()
            verify(!player.recording)
            closedSpy.wait(10000)
            verify(vdxMedia.exists(file))
            verify(vdxMedia.probeDuration(file) > 1, "ffprobe reads the recording")
            load("file://" + file)
            verify(player.isVideoSource)
            verify(player.durationSeconds > 1)
            player.showRecordButton = false
        }

        function test_5_picture() {
            load("file://" + vdxMediaDir + "/clip.mp4")
            seekSpy.wait(10000)
            player.seekToPlayer(2)
            seekSpy.wait(10000)
            player.settingPanelVisible = true
            region.setRect(Qt.rect(20, 20, 60, 40))
            calibration.setValue(6)
            mouseMove(tooltip, graph.width * 0.45, 60)
            Settle.picture(this, player)
            if (vdxShotsDir !== "") {
                // save() returns nothing and throws when it cannot write.
                var file = vdxShotsDir + "/media_components.png"
                grabImage(host).save(file)
                verify(vdxMedia.exists(file))
            }
            verify(calibration.visible && region.visible)
            player.settingPanelVisible = false
        }
    }
}
