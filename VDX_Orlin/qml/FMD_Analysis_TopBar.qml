import QtQuick
import VDXCommon
import VDX_Orlin

// The FMD analysis screen's top bar: the shared bar with, on the right, the
// recording indicator and its elapsed time, review documents, save, cancel,
// pause and start. The screen answers the bar's requests that open its own
// cards and questions (app card, tags, leaving, a new source, cancelling).
AnalysisTopBar {
    id: topBar
    // The analysis screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdAnalysis

    readonly property int studyDocuments: FMD.currentStudy && FMD.currentStudy.documents
                                          ? FMD.currentStudy.documents.length : 0
    // A grabber's recorder stands at the end of its last recording until the
    // next one starts: once that recording is saved or discarded, the next
    // examination starts from 0, as a probe's does.
    readonly property bool grabberRecordingDone: topBar.fmdAnalysis.isGrabberSource && topBar.fmdAnalysis.dataSaved
                                                 && !(topBar.fmdAnalysis.player && topBar.fmdAnalysis.player.recording)
    readonly property real recordedPosition: topBar.fmdAnalysis.isProbeSource && topBar.fmdAnalysis.probePanel
                                             ? topBar.fmdAnalysis.probePosition
                                             : (topBar.fmdAnalysis.player && !topBar.grabberRecordingDone ? topBar.fmdAnalysis.player.realPosition : 0)

    property alias startButton: startAnalysisButton
    property alias stopButton: stopAnalysisButton
    property alias saveButton: saveDocumentButton
    property alias cancelButton: cancelAnalysisButton
    property alias reviewDocumentsButton: reviewDocumentsButton

    signal cancelAnalysisClicked()

    plugin: FMD
    objectModifyMode: topBar.fmdAnalysis.objectModifyMode
    objectCreationMode: topBar.fmdAnalysis.objectCreationMode
    dataCollecting: topBar.fmdAnalysis.dataCollecting
    reAnalyzeMode: topBar.fmdAnalysis.reAnalizeMode
    setupPanelShown: topBar.fmdAnalysis.viewSetupPanel
    savedTags: topBar.fmdAnalysis.nTagSaved
    analysisModes: topBar.fmdAnalysis.analysisModes
    currentAnalysisMode: topBar.fmdAnalysis.currentAnalysisMode
    lineColor: topBar.fmdAnalysis.colorOff
    creationTitle: topBar.fmdAnalysis.bMode_LineCreation ? qsTr("Trace the calibration line")
        : topBar.fmdAnalysis.bMode_RoiCreation ? qsTr("Trace the B-Mode ROI")
        : topBar.fmdAnalysis.doppler_XLineCreation ? qsTr("Trace the Doppler X calibration line")
        : topBar.fmdAnalysis.doppler_YLineCreation ? qsTr("Trace the Doppler Y calibration line")
        : topBar.fmdAnalysis.doppler_RoiCreation ? qsTr("Trace the Doppler ROI") : ""

    onSetupPanelToggled: topBar.fmdAnalysis.viewSetupPanel = !topBar.fmdAnalysis.viewSetupPanel
    onPresetsClicked: topBar.fmdAnalysis.openPresets()
    onCancelOperationClicked: topBar.fmdAnalysis.cancelCurrentOperation()
    onAnalysisModeChosen: (index) => topBar.fmdAnalysis.currentAnalysisMode = index

    Rectangle {
        id: recordingDot
        objectName: "recordingDot"
        anchors.verticalCenter: parent.verticalCenter
        visible: !topBar.fmdAnalysis.dataVoid
        width: 10
        height: 10
        radius: 4
        color: topBar.dataCollecting ? "red" : "gray"
        SequentialAnimation on color {
            running: topBar.dataCollecting && (topBar.fmdAnalysis.isOnlineSource || (topBar.fmdAnalysis.player && topBar.fmdAnalysis.player.isPlaying))
            loops: Animation.Infinite
            ColorAnimation { to: "red"; duration: 200 }
            PauseAnimation { duration: 400 }
            ColorAnimation { to: "transparent"; duration: 400 }
        }
    }
    Item {
        visible: !topBar.fmdAnalysis.dataVoid
        width: 60
        height: 28
        Text {
            objectName: "elapsedTime"
            anchors.centerIn: parent
            font.pixelSize: 24
            color: topBar.dataCollecting ? "#F0F0F0" : "gray"
            text: TimeUtils.secondsToTimeString(topBar.recordedPosition)
        }
    }
    Item { visible: !topBar.fmdAnalysis.dataVoid; width: 20; height: 1 }
    AnalysisBarButton {
        id: reviewDocumentsButton
        objectName: "reviewDocumentsButton"
        visible: !topBar.fmdAnalysis.reAnalizeMode
        imageSource: "qrc:/VDX_Common/images/document.png"
        tooltipText: qsTr("Review documents")
        viewBadge: topBar.studyDocuments > 0
        badgeValue: topBar.studyDocuments
        disarmed: topBar.objectModifyMode || topBar.studyDocuments === 0
        onClicked: topBar.fmdAnalysis.openReviewDocuments()
    }
    AnalysisBarButton {
        id: saveDocumentButton
        objectName: "saveDocumentButton"
        imageSource: "qrc:/VDX_Common/images/save.png"
        tooltipText: topBar.fmdAnalysis.isOnlineSource ? qsTr("Stop recording and Save") : qsTr("Save the document")
        disarmed: topBar.objectModifyMode || topBar.fmdAnalysis.dataSaved || topBar.fmdAnalysis.dataVoid
        onClicked: topBar.fmdAnalysis.saveClicked()
    }
    AnalysisBarButton {
        id: cancelAnalysisButton
        objectName: "cancelAnalysisButton"
        imageSource: "qrc:/VDX_Common/images/clear.png"
        tooltipText: qsTr("Cancel the analysis")
        disarmed: topBar.objectModifyMode || topBar.fmdAnalysis.dataVoid
        onClicked: topBar.cancelAnalysisClicked()
    }
    Item { width: GlobalStyle.topBarGroupSpacing; height: 1 }
    AnalysisBarButton {
        id: stopAnalysisButton
        objectName: "stopAnalysisButton"
        visible: topBar.dataCollecting
        imageSource: "qrc:/VDX_Common/images/pause.png"
        tooltipText: topBar.fmdAnalysis.isOnlineSource ? qsTr("Pause recording") : qsTr("Pause the analysis")
        disarmed: topBar.objectModifyMode
        onClicked: topBar.fmdAnalysis.pauseAnalysis()
    }
    AnalysisBarButton {
        id: startAnalysisButton
        objectName: "startAnalysisButton"
        visible: !topBar.dataCollecting
        imageSource: "qrc:/VDX_Common/images/go.png"
        tooltipText: topBar.fmdAnalysis.isOnlineSource ? qsTr("Start recording") : qsTr("Start the analysis")
        disarmed: topBar.objectModifyMode || !topBar.fmdAnalysis.recReady || topBar.fmdAnalysis.reAnalizeSeekPending
                  || topBar.recordedPosition >= topBar.fmdAnalysis.intervalHolder.total
                  || (topBar.fmdAnalysis.isProbeSource && !(topBar.fmdAnalysis.probePanel && topBar.fmdAnalysis.probePanel.isScan))
        onClicked: topBar.fmdAnalysis.startAnalysis()
    }
    Item { width: 4; height: 1 }
}
