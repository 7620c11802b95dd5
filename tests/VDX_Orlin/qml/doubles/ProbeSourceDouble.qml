import QtQuick
import VDXCommon

// Stands in for the live probe panel in the FMD screen's suites: the members
// the screen reads and writes, with counters of the calls it makes. Like the
// screen's own probe source it opens its probe as soon as it exists.
Item {
    id: probe

    // The study's probe, given by the screen as to its own probe source.
    required property var grabberDevice
    property var plugin: null
    property url outputFile: ""
    property bool recording: false
    property bool isScan: true
    property real videoFps: 40
    property real videoResolutionWidth: 640
    property real videoResolutionHeight: 480
    property real mediaContainerAreaWidth: 800
    property real mediaContainerAreaHeight: 600
    property real calibrationValue: 0
    property real depthValue: 0
    property int pwGraphHeight: 0
    property bool resetCalibrationLine: false
    property var focusGroups: [scanButton]

    property string initializedWith: "-"
    property int initializeCalls: 0
    property int stops: 0
    property int refreshes: 0
    property int storedImages: 0

    property alias mediaPanel: panel
    property alias areaLoader: imageLoader
    // What the measuring layer reads of the probe's player.
    property QtObject mediaPlayer: QtObject {
        property size videoResolution: Qt.size(probe.videoResolutionWidth, probe.videoResolutionHeight)
        property var mediaPanel: panel
    }
    property QtObject mediaController: QtObject {
        property real realPosition: 0
        property real durationSeconds: 0
        property int initializations: 0
        property int recordingStops: 0
        // The time of the last frame recorded; the stop leaves it.
        property real recorded: 0
        function initialize() { initializations += 1; recorded = 0 }
        // As the panel's player: a stopped recorder is back at 0.
        function stopRecording() { recordingStops += 1; recorded = Math.max(recorded, realPosition); realPosition = 0 }
        function recordedTime() { return Math.max(recorded, realPosition) }
        function isPlaying() { return probe.isScan }
    }

    function initialize(name) {
        initializeCalls += 1
        initializedWith = name === undefined ? "" : String(name)
    }
    function stopProbe() {
        if (isScan)
            stops += 1
        isScan = false
    }
    // No frames wait in the stand-in.
    function stopProbeWithWaitingFrames() { stopProbe() }
    function refreshFrame() { refreshes += 1 }
    // As the panel: what the last recording lost goes to the study's notes.
    property int lostFrames: 0
    property int lostFramesNoted: 0
    function noteLostFrames(study, file) {
        if (!study || lostFrames <= 0)
            return false
        lostFramesNoted += 1
        return true
    }
    function storeImage() { storedImages += 1; return null }

    MediaPanel {
        id: panel
        anchors.fill: parent
        property var aROI_rectangleVP_doppler: null
        // As the panel's player: the layer it loads is given the player.
        Loader { id: imageLoader; onLoaded: item.sourcePlayer = probe.mediaPlayer }
    }

    ButtonSet02 { id: scanButton; objectName: "probeScanButton"; width: 20; height: 20 }

    Component.onCompleted: initialize(probe.grabberDevice)
}
