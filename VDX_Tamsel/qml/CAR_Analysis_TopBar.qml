import QtQuick
import VDXCommon

// The carotid analysis screen's top bar: the shared bar, with the plaque
// drawings among its hints and, on the right, the recording dot, review
// documents, save, cancel, stop, start and freeze. A disarmed Start or Save
// explains itself.
AnalysisTopBar {
    id: topBar

    readonly property int studyDocuments: CAR.currentStudy && CAR.currentStudy.documents
                                          ? CAR.currentStudy.documents.length : 0

    property alias reviewDocumentsButton: reviewDocumentsButton
    property alias saveButton: saveDocumentButton
    property alias cancelButton: cancelAnalysisButton
    property alias stopButton: stopAnalysisButton
    property alias startButton: startAnalysisButton
    property alias freezeButton: freezePlayButton

    plugin: CAR
    objectModifyMode: carotidAnalysis.objectModifyMode
    objectCreationMode: carotidAnalysis.objectCreationMode
    dataCollecting: carotidAnalysis.dataCollecting
    reAnalyzeMode: reAnalizeMode
    setupPanelShown: viewSetupPanel
    savedTags: nTagSaved
    analysisModes: carotidAnalysis.analysisModes
    currentAnalysisMode: carotidAnalysis.currentAnalysisMode
    lineColor: colorOff
    presetsButtonName: "presetInterfaceButton"
    creationTitle: bMode_LineCreation ? qsTr("Trace the calibration line")
        : bMode_RoiCreation ? qsTr("Trace the B-Mode ROI")
        : plaque_border1Creation ? qsTr("Trace the first border")
        : plaque_border2Creation ? qsTr("Trace the second border")
        : plaque_plaqueCreation ? qsTr("Trace a plaque")
        : doppler_XLineCreation ? qsTr("Trace the Doppler X calibration line")
        : doppler_YLineCreation ? qsTr("Trace the Doppler Y calibration line")
        : doppler_RoiCreation ? qsTr("Trace the Doppler ROI") : ""

    onAppIconClicked: appInfo.open()
    onHomeClicked: !carotidAnalysis.hasUnsavedData() ? carotidAnalysis.goToHome() : exitHomeDialog.open()
    onArchiveClicked: !carotidAnalysis.hasUnsavedData() ? carotidAnalysis.goToArchive() : exitArchiveDialog.open()
    onNewSourceClicked: !carotidAnalysis.hasUnsavedData() ? carotidAnalysis.openSource() : openSourceDialog.open()
    onSetupPanelToggled: viewSetupPanel = !viewSetupPanel
    onTagsClicked: tagsManager.open()
    onPresetsClicked: carotidAnalysis.openPresets()
    onCancelOperationClicked: carotidAnalysis.cancelCurrentOperation()
    onAnalysisModeChosen: (index) => carotidAnalysis.currentAnalysisMode = index

    Rectangle {
        id: recCircle
        objectName: "recCircle"
        anchors.verticalCenter: parent.verticalCenter
        visible: isStiffnessAnalysis() && dataCollecting
        width: 10
        height: 10
        radius: 4
        color: "red"
        SequentialAnimation on color {
            running: recCircle.visible && (isGrabberSource || (player && player.isPlaying))
            loops: Animation.Infinite
            ColorAnimation { to: "red"; duration: 200 }
            PauseAnimation { duration: 400 }
            ColorAnimation { to: "transparent"; duration: 400 }
        }
    }
    AnalysisBarButton {
        id: reviewDocumentsButton
        objectName: "reviewDocumentsButton"
        visible: !reAnalizeMode
        imageSource: "qrc:/VDX_Common/images/document.png"
        tooltipText: qsTr("Review documents")
        viewBadge: topBar.studyDocuments > 0
        badgeValue: topBar.studyDocuments
        disarmed: objectModifyMode || dataCollecting || topBar.studyDocuments === 0
        onClicked: carotidAnalysis.openReviewDocuments()
    }
    AnalysisBarButton {
        id: saveDocumentButton
        objectName: "saveDocumentButton"
        imageSource: "qrc:/VDX_Common/images/save.png"
        tooltipText: qsTr("Save the document")
        disarmed: !saveArmed
        onClicked: carotidAnalysis.saveDocument()
        onDisarmedClicked: cannotSaveMessage.open()
    }
    Item { width: GlobalStyle.topBarGroupSpacing; height: 1 }
    AnalysisBarButton {
        id: cancelAnalysisButton
        objectName: "cancelAnalysisButton"
        visible: isStiffnessAnalysis()
        imageSource: "qrc:/VDX_Common/images/clear.png"
        tooltipText: qsTr("Cancel the analysis")
        disarmed: objectModifyMode || dataVoid
        onClicked: carotidAnalysis.cancelAnalysis()
    }
    AnalysisBarButton {
        id: stopAnalysisButton
        objectName: "stopButton"
        visible: dataCollecting
        imageSource: "qrc:/VDX_Common/images/stop.png"
        tooltipText: qsTr("Stop the analysis")
        disarmed: objectModifyMode
        onClicked: carotidAnalysis.stopAnalysis()
    }
    AnalysisBarButton {
        id: startAnalysisButton
        objectName: "startButton"
        visible: isStiffnessAnalysis() && !dataCollecting
        imageSource: "qrc:/VDX_Common/images/go.png"
        tooltipText: qsTr("Start the analysis")
        disarmed: objectModifyMode || !recReady
        onClicked: carotidAnalysis.startAnalysis()
        onDisarmedClicked: if (!objectModifyMode) cannotSaveMessage.open()
    }
    AnalysisBarButton {
        id: freezePlayButton
        objectName: "freezePlayButton"
        visible: !isStiffnessAnalysis() && isGrabberSource
        imageSource: player && player.isPlaying ? "qrc:/VDX_Common/images/freeze.png" : "qrc:/VDX_Common/images/go.png"
        tooltipText: player && player.isPlaying ? qsTr("Freeze") : qsTr("Run")
        disarmed: objectModifyMode
        onClicked: carotidAnalysis.freezeOrRun()
    }
    Item { width: 4; height: 1 }
}
