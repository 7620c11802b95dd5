import QtQuick
import VDXCommon

// The analysis screen's top bar: plug-in icon, leaving (home, archive, new
// source), set-up panel, tags, presets and settings on the left; the drawing
// hint with its cancel button, or the analysis kind, in the centre; the
// recording dot, review documents, save, cancel, stop, start and freeze on
// the right. A disarmed button is shown greyed out and ignores clicks; a
// disarmed Start or Save explains itself.
Rectangle {
    id: topBar
    height: vdxGS.topBarHeight
    color: "black"

    readonly property int dim: vdxGS.topBarButtonDim
    readonly property bool leaveDisarmed: objectModifyMode || dataCollecting
    readonly property int studyDocuments: CAR.currentStudy && CAR.currentStudy.documents
                                          ? CAR.currentStudy.documents.length : 0

    property alias modeSelector: modeSelectorCenter
    property alias reviewDocumentsButton: reviewDocumentsButton
    property alias saveButton: saveDocumentButton
    property alias cancelButton: cancelAnalysisButton
    property alias stopButton: stopAnalysisButton
    property alias startButton: startAnalysisButton
    property alias freezeButton: freezePlayButton
    readonly property var leftGroups: [appIconLeft, homeButton, archiveButton, openSourceButton, setupPanelButton,
                                       tagButton, presetInterfaceButton, generalSettingsButton, cancelOperation]

    component BarButton: ButtonSet02 {
        readonly property bool armed: !disarmed
        width: topBar.dim
        height: topBar.dim
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: colorOff
    }

    Row {
        anchors { left: parent.left; top: parent.top; topMargin: vdxGS.topBarButtonTopMargin }
        spacing: vdxGS.topBarSpacing
        AppIcon {
            id: appIconLeft
            objectName: "appIconLeft"
            width: vdxGS.appIconSize
            height: vdxGS.appIconSize
            plugin: CAR
            onClicked: appInfo.open()
        }
        Item { width: vdxGS.topBarGroupSpacing; height: 1 }
        BarButton {
            id: homeButton
            objectName: "homeButton"
            imageSource: "qrc:/VDX_Common/images/home.png"
            tooltipText: qsTr("Home")
            disarmed: topBar.leaveDisarmed
            onClicked: !carotidAnalysis.hasUnsavedData() ? carotidAnalysis.goToHome() : exitHomeDialog.open()
        }
        BarButton {
            id: archiveButton
            objectName: "archiveButton"
            imageSource: "qrc:/images/archive.png"
            tooltipText: qsTr("Archive")
            disarmed: topBar.leaveDisarmed
            onClicked: !carotidAnalysis.hasUnsavedData() ? carotidAnalysis.goToArchive() : exitArchiveDialog.open()
        }
        BarButton {
            id: openSourceButton
            objectName: "openSourceButton"
            visible: !reAnalizeMode
            imageSource: "qrc:/VDX_Common/images/add_source.png"
            tooltipText: qsTr("New Source")
            disarmed: topBar.leaveDisarmed
            onClicked: !carotidAnalysis.hasUnsavedData() ? carotidAnalysis.openSource() : openSourceDialog.open()
        }
        Item { width: vdxGS.topBarGroupSpacing; height: 1 }
        BarButton {
            id: setupPanelButton
            objectName: "setupPanelButton"
            imageSource: viewSetupPanel ? "qrc:/VDX_Common/images/setupPanelOn.png" : "qrc:/VDX_Common/images/setupPanelOff.png"
            tooltipText: viewSetupPanel ? qsTr("Hide Setup Panel") : qsTr("Show Setup Panel")
            disarmed: objectModifyMode
            onClicked: viewSetupPanel = !viewSetupPanel
        }
        BarButton {
            id: tagButton
            objectName: "tagButton"
            imageSource: "qrc:/VDX_Common/images/tag.png"
            tooltipText: qsTr("Tags management")
            viewBadge: nTagSaved > 0
            badgeValue: nTagSaved
            disarmed: topBar.leaveDisarmed
            onClicked: tagsManager.open()
        }
        BarButton {
            id: presetInterfaceButton
            objectName: "presetInterfaceButton"
            imageSource: "qrc:/VDX_Common/images/preset.png"
            tooltipText: qsTr("Presets management")
            disarmed: topBar.leaveDisarmed
            onClicked: carotidAnalysis.openPresets()
        }
        BarButton {
            id: generalSettingsButton
            objectName: "generalSettingsButton"
            tooltipText: qsTr("Settings")
            disarmed: topBar.leaveDisarmed
            onClicked: if (typeof settingsManager !== "undefined" && settingsManager) settingsManager.pluginUuid = CAR.getPluginUUID()
        }
    }

    Row {
        anchors.centerIn: parent
        spacing: 10
        Text {
            objectName: "creationTitle"
            anchors.verticalCenter: parent.verticalCenter
            visible: objectCreationMode
            color: "white"
            font.pixelSize: 14
            text: bMode_LineCreation ? qsTr("Trace the calibration line")
                : bMode_RoiCreation ? qsTr("Trace the B-Mode ROI")
                : plaque_border1Creation ? qsTr("Trace the first border")
                : plaque_border2Creation ? qsTr("Trace the second border")
                : plaque_plaqueCreation ? qsTr("Trace a plaque")
                : doppler_XLineCreation ? qsTr("Trace the Doppler X calibration line")
                : doppler_YLineCreation ? qsTr("Trace the Doppler Y calibration line")
                : doppler_RoiCreation ? qsTr("Trace the Doppler ROI") : ""
        }
        BarButton {
            id: cancelOperation
            objectName: "cancelOperation"
            visible: objectCreationMode
            enabled: objectCreationMode
            colorOn: "red"
            imageSource: "qrc:/VDX_Common/images/close.png"
            tooltipText: qsTr("Cancel the current operation")
            onClicked: carotidAnalysis.cancelCurrentOperation()
        }
        ModeSelector {
            id: modeSelectorCenter
            objectName: "modeSelectorCenter"
            anchors.verticalCenter: parent.verticalCenter
            visible: !objectModifyMode
            enabled: !objectCreationMode && !dataCollecting
            model: analysisModes
            modelIndex: currentAnalysisMode
            locked: reAnalizeMode
            height: vdxGS.topBarButtonDim
            showLabel: true
            labelSize: vdxGS.textTitle1Size - 2
            labelColor: vdxGS.textTitle1Color
            labelPostText: " - " + qsTr("Analysis")
            onTargetIndexChanged: if (targetIndex >= 0 && targetIndex !== currentAnalysisMode) currentAnalysisMode = targetIndex
        }
    }

    Row {
        anchors { right: parent.right; top: parent.top; topMargin: vdxGS.topBarButtonTopMargin }
        spacing: vdxGS.topBarSpacing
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
        BarButton {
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
        BarButton {
            id: saveDocumentButton
            objectName: "saveDocumentButton"
            imageSource: "qrc:/VDX_Common/images/save.png"
            tooltipText: qsTr("Save the document")
            disarmed: !saveArmed
            onClicked: carotidAnalysis.saveDocument()
            onDisarmedClicked: cannotSaveMessage.open()
        }
        Item { width: vdxGS.topBarGroupSpacing; height: 1 }
        BarButton {
            id: cancelAnalysisButton
            objectName: "cancelAnalysisButton"
            visible: isStiffnessAnalysis()
            imageSource: "qrc:/VDX_Common/images/clear.png"
            tooltipText: qsTr("Cancel the analysis")
            disarmed: objectModifyMode || dataVoid
            onClicked: carotidAnalysis.cancelAnalysis()
        }
        BarButton {
            id: stopAnalysisButton
            objectName: "stopButton"
            visible: dataCollecting
            imageSource: "qrc:/VDX_Common/images/stop.png"
            tooltipText: qsTr("Stop the analysis")
            disarmed: objectModifyMode
            onClicked: carotidAnalysis.stopAnalysis()
        }
        BarButton {
            id: startAnalysisButton
            objectName: "startButton"
            visible: isStiffnessAnalysis() && !dataCollecting
            imageSource: "qrc:/VDX_Common/images/go.png"
            tooltipText: qsTr("Start the analysis")
            disarmed: objectModifyMode || !recReady
            onClicked: carotidAnalysis.startAnalysis()
            onDisarmedClicked: if (!objectModifyMode) cannotSaveMessage.open()
        }
        BarButton {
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
}
