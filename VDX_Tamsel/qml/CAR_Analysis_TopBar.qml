import QtQuick
import VDXCommon
import VDX_Tamsel

// The carotid analysis screen's top bar: the shared bar, with the plaque
// drawings among its hints and, on the right, the recording dot, review
// documents, save, cancel, stop, start and freeze. A disarmed button stays
// quiet: a message over the screen would take the operator's next click.
AnalysisTopBar {
    id: topBar
    // The analysis screen that holds the bar; untyped, as that type is made
    // of this one.
    required property var carotidAnalysis

    readonly property int studyDocuments: CAR.currentStudy && CAR.currentStudy.documents
                                          ? CAR.currentStudy.documents.length : 0

    property alias reviewDocumentsButton: reviewDocumentsButton
    property alias saveButton: saveDocumentButton
    property alias cancelButton: cancelAnalysisButton
    property alias stopButton: stopAnalysisButton
    property alias startButton: startAnalysisButton
    property alias freezeButton: freezePlayButton

    plugin: CAR
    objectModifyMode: topBar.carotidAnalysis.objectModifyMode
    objectCreationMode: topBar.carotidAnalysis.objectCreationMode
    dataCollecting: topBar.carotidAnalysis.dataCollecting
    reAnalyzeMode: topBar.carotidAnalysis.reAnalizeMode
    setupPanelShown: topBar.carotidAnalysis.viewSetupPanel
    savedTags: topBar.carotidAnalysis.nTagSaved
    analysisModes: topBar.carotidAnalysis.analysisModes
    currentAnalysisMode: topBar.carotidAnalysis.currentAnalysisMode
    lineColor: topBar.carotidAnalysis.colorOff
    presetsButtonName: "presetInterfaceButton"
    creationTitle: topBar.carotidAnalysis.bMode_LineCreation ? qsTr("Trace the calibration line")
        : topBar.carotidAnalysis.bMode_RoiCreation ? qsTr("Trace the B-Mode ROI")
        : topBar.carotidAnalysis.plaque_border1Creation ? qsTr("Trace the first border")
        : topBar.carotidAnalysis.plaque_border2Creation ? qsTr("Trace the second border")
        : topBar.carotidAnalysis.plaque_plaqueCreation ? qsTr("Trace a plaque")
        : topBar.carotidAnalysis.doppler_XLineCreation ? qsTr("Trace the Doppler X calibration line")
        : topBar.carotidAnalysis.doppler_YLineCreation ? qsTr("Trace the Doppler Y calibration line")
        : topBar.carotidAnalysis.doppler_RoiCreation ? qsTr("Trace the Doppler ROI") : ""

    // The application icon, Home, the archive and a new source are answered
    // by the screen, which holds their cards and questions.
    onSetupPanelToggled: topBar.carotidAnalysis.viewSetupPanel = !topBar.carotidAnalysis.viewSetupPanel
    onTagsClicked: topBar.carotidAnalysis.tagsManager.open()
    onPresetsClicked: topBar.carotidAnalysis.openPresets()
    onCancelOperationClicked: topBar.carotidAnalysis.cancelCurrentOperation()
    onAnalysisModeChosen: (index) => topBar.carotidAnalysis.currentAnalysisMode = index

    Rectangle {
        id: recCircle
        objectName: "recCircle"
        anchors.verticalCenter: parent.verticalCenter
        visible: topBar.carotidAnalysis.isStiffnessAnalysis() && topBar.dataCollecting
        width: 10
        height: 10
        radius: 4
        color: "red"
        SequentialAnimation on color {
            running: recCircle.visible && (topBar.carotidAnalysis.isGrabberSource || (topBar.carotidAnalysis.player && topBar.carotidAnalysis.player.isPlaying))
            loops: Animation.Infinite
            ColorAnimation { to: "red"; duration: 200 }
            PauseAnimation { duration: 400 }
            ColorAnimation { to: "transparent"; duration: 400 }
        }
    }
    AnalysisBarButton {
        id: reviewDocumentsButton
        objectName: "reviewDocumentsButton"
        visible: !topBar.carotidAnalysis.reAnalizeMode
        imageSource: "qrc:/VDX_Common/images/document.png"
        tooltipText: qsTr("Review documents")
        viewBadge: topBar.studyDocuments > 0
        badgeValue: topBar.studyDocuments
        disarmed: topBar.objectModifyMode || topBar.dataCollecting || topBar.studyDocuments === 0
        onClicked: topBar.carotidAnalysis.openReviewDocuments()
    }
    AnalysisBarButton {
        id: saveDocumentButton
        objectName: "saveDocumentButton"
        imageSource: "qrc:/VDX_Common/images/save.png"
        tooltipText: qsTr("Save the document")
        disarmed: !topBar.carotidAnalysis.saveArmed
        onClicked: topBar.carotidAnalysis.saveDocument()
    }
    Item { width: GlobalStyle.topBarGroupSpacing; height: 1 }
    AnalysisBarButton {
        id: cancelAnalysisButton
        objectName: "cancelAnalysisButton"
        visible: topBar.carotidAnalysis.isStiffnessAnalysis()
        imageSource: "qrc:/VDX_Common/images/clear.png"
        tooltipText: qsTr("Cancel the analysis")
        disarmed: topBar.objectModifyMode || topBar.carotidAnalysis.dataVoid
        onClicked: topBar.carotidAnalysis.cancelAnalysis()
    }
    AnalysisBarButton {
        id: stopAnalysisButton
        objectName: "stopButton"
        visible: topBar.dataCollecting
        imageSource: "qrc:/VDX_Common/images/stop.png"
        tooltipText: qsTr("Stop the analysis")
        disarmed: topBar.objectModifyMode
        onClicked: topBar.carotidAnalysis.stopAnalysis()
    }
    AnalysisBarButton {
        id: startAnalysisButton
        objectName: "startButton"
        visible: topBar.carotidAnalysis.isStiffnessAnalysis() && !topBar.dataCollecting
        imageSource: "qrc:/VDX_Common/images/go.png"
        tooltipText: qsTr("Start the analysis")
        disarmed: topBar.objectModifyMode || !topBar.carotidAnalysis.recReady
        onClicked: topBar.carotidAnalysis.startAnalysis()
    }
    AnalysisBarButton {
        id: freezePlayButton
        objectName: "freezePlayButton"
        visible: !topBar.carotidAnalysis.isStiffnessAnalysis() && topBar.carotidAnalysis.isGrabberSource
        imageSource: topBar.carotidAnalysis.player && topBar.carotidAnalysis.player.isPlaying ? "qrc:/VDX_Common/images/freeze.png" : "qrc:/VDX_Common/images/go.png"
        tooltipText: topBar.carotidAnalysis.player && topBar.carotidAnalysis.player.isPlaying ? qsTr("Freeze") : qsTr("Run")
        disarmed: topBar.objectModifyMode
        onClicked: topBar.carotidAnalysis.freezeOrRun()
    }
    Item { width: 4; height: 1 }
}
