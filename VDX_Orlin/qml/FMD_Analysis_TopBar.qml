import QtQuick
import VDXCommon

// The FMD analysis screen's top bar: the shared bar with, on the right, the
// recording indicator and its elapsed time, review documents, save, cancel,
// pause and start.
AnalysisTopBar {
    id: topBar
    // The analysis screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdAnalysis

    readonly property int studyDocuments: FMD.currentStudy && FMD.currentStudy.documents
                                          ? FMD.currentStudy.documents.length : 0
    readonly property real recordedPosition: topBar.fmdAnalysis.isProbeSource && typeof probePanel !== "undefined" && probePanel
                                             ? topBar.fmdAnalysis.probePosition : (player ? player.realPosition : 0)

    property alias startButton: startAnalysisButton
    property alias stopButton: stopAnalysisButton
    property alias saveButton: saveDocumentButton
    property alias cancelButton: cancelAnalysisButton
    property alias reviewDocumentsButton: reviewDocumentsButton

    plugin: FMD
    objectModifyMode: topBar.fmdAnalysis.objectModifyMode
    objectCreationMode: topBar.fmdAnalysis.objectCreationMode
    dataCollecting: topBar.fmdAnalysis.dataCollecting
    reAnalyzeMode: reAnalizeMode
    setupPanelShown: viewSetupPanel
    savedTags: nTagSaved
    analysisModes: topBar.fmdAnalysis.analysisModes
    currentAnalysisMode: topBar.fmdAnalysis.currentAnalysisMode
    lineColor: colorOff
    creationTitle: bMode_LineCreation ? qsTr("Trace the calibration line")
        : bMode_RoiCreation ? qsTr("Trace the B-Mode ROI")
        : doppler_XLineCreation ? qsTr("Trace the Doppler X calibration line")
        : doppler_YLineCreation ? qsTr("Trace the Doppler Y calibration line")
        : doppler_RoiCreation ? qsTr("Trace the Doppler ROI") : ""

    onAppIconClicked: appInfo.open()
    onHomeClicked: dataSaved ? goToHome() : exitHomeDialog.open()
    onArchiveClicked: dataSaved ? goToArchive() : exitArchiveDialog.open()
    onNewSourceClicked: dataSaved ? openSource() : openSourceDialog.open()
    onSetupPanelToggled: viewSetupPanel = !viewSetupPanel
    onTagsClicked: tagsManager.open()
    onPresetsClicked: openPresets()
    onCancelOperationClicked: cancelCurrentOperation()
    onAnalysisModeChosen: (index) => topBar.fmdAnalysis.currentAnalysisMode = index

    Rectangle {
        id: recordingDot
        objectName: "recordingDot"
        anchors.verticalCenter: parent.verticalCenter
        visible: !dataVoid
        width: 10
        height: 10
        radius: 4
        color: dataCollecting ? "red" : "gray"
        SequentialAnimation on color {
            running: dataCollecting && (isOnlineSource || (player && player.isPlaying))
            loops: Animation.Infinite
            ColorAnimation { to: "red"; duration: 200 }
            PauseAnimation { duration: 400 }
            ColorAnimation { to: "transparent"; duration: 400 }
        }
    }
    Item {
        visible: !dataVoid
        width: 60
        height: 28
        Text {
            objectName: "elapsedTime"
            anchors.centerIn: parent
            font.pixelSize: 24
            color: dataCollecting ? "#F0F0F0" : "gray"
            text: TimeUtils.secondsToTimeString(topBar.recordedPosition)
        }
    }
    Item { visible: !dataVoid; width: 20; height: 1 }
    AnalysisBarButton {
        id: reviewDocumentsButton
        objectName: "reviewDocumentsButton"
        visible: !reAnalizeMode
        imageSource: "qrc:/VDX_Common/images/document.png"
        tooltipText: qsTr("Review documents")
        viewBadge: topBar.studyDocuments > 0
        badgeValue: topBar.studyDocuments
        disarmed: objectModifyMode || topBar.studyDocuments === 0
        onClicked: openReviewDocuments()
    }
    AnalysisBarButton {
        id: saveDocumentButton
        objectName: "saveDocumentButton"
        imageSource: "qrc:/VDX_Common/images/save.png"
        tooltipText: isOnlineSource ? qsTr("Stop recording and Save") : qsTr("Save the document")
        disarmed: objectModifyMode || dataSaved || dataVoid
        onClicked: saveClicked()
        onDisarmedClicked: if (!objectModifyMode && !dataVoid && !dataSaved) cannotSaveMessage.open()
    }
    AnalysisBarButton {
        id: cancelAnalysisButton
        objectName: "cancelAnalysisButton"
        imageSource: "qrc:/VDX_Common/images/clear.png"
        tooltipText: qsTr("Cancel the analysis")
        disarmed: objectModifyMode || dataVoid
        onClicked: cancelAnalysisDialog.open()
    }
    Item { width: GlobalStyle.topBarGroupSpacing; height: 1 }
    AnalysisBarButton {
        id: stopAnalysisButton
        objectName: "stopAnalysisButton"
        visible: dataCollecting
        imageSource: "qrc:/VDX_Common/images/pause.png"
        tooltipText: isOnlineSource ? qsTr("Pause recording") : qsTr("Pause the analysis")
        disarmed: objectModifyMode
        onClicked: pauseAnalysis()
    }
    AnalysisBarButton {
        id: startAnalysisButton
        objectName: "startAnalysisButton"
        visible: !dataCollecting
        imageSource: "qrc:/VDX_Common/images/go.png"
        tooltipText: isOnlineSource ? qsTr("Start recording") : qsTr("Start the analysis")
        disarmed: objectModifyMode || !recReady || topBar.recordedPosition >= topBar.fmdAnalysis.intervalHolder.total
                  || (isProbeSource && !(typeof probePanel !== "undefined" && probePanel && probePanel.isScan))
        onClicked: startAnalysis()
        onDisarmedClicked: if (!recReady && !objectModifyMode) cannotSaveMessage.open()
    }
    Item { width: 4; height: 1 }
}
