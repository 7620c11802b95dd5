import QtQuick
import VDXCommon

// The analysis screen's top bar: plug-in icon, leaving (home, archive, new
// source), set-up panel, tags, presets and settings on the left; the drawing
// hint or the examination kind in the centre; the recording indicator, review
// documents, save, cancel, pause and start on the right. A disarmed button is
// shown but ignores clicks.
Rectangle {
    id: topBar
    height: vdxGS.topBarHeight
    color: "black"

    readonly property int dim: vdxGS.topBarButtonDim
    readonly property bool leaveDisarmed: objectModifyMode || dataCollecting
    readonly property int studyDocuments: FMD.currentStudy && FMD.currentStudy.documents
                                          ? FMD.currentStudy.documents.length : 0
    readonly property real recordedPosition: fmdAnalysis.isProbeSource && typeof probePanel !== "undefined" && probePanel
                                             ? fmdAnalysis.probePosition : (player ? player.realPosition : 0)

    property alias startButton: startAnalysisButton
    property alias stopButton: stopAnalysisButton
    property alias saveButton: saveDocumentButton
    property alias cancelButton: cancelAnalysisButton
    property alias modeSelector: modeSelectorCenter
    property alias reviewDocumentsButton: reviewDocumentsButton
    readonly property var leftGroups: [appIconLeft, homeButton, archiveButton, openSourceButton, setupPanelButton,
                                       tagButton, presetsButton, generalSettingsButton, cancelOperation]

    component BarButton: ButtonSet02 {
        width: topBar.dim
        height: topBar.dim
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: colorOff
    }

    Row {
        id: leftSection
        anchors { left: parent.left; top: parent.top; topMargin: vdxGS.topBarButtonTopMargin }
        spacing: vdxGS.topBarSpacing
        AppIcon {
            id: appIconLeft
            objectName: "appIconLeft"
            width: vdxGS.appIconSize
            height: vdxGS.appIconSize
            plugin: FMD
            onClicked: appInfo.open()
        }
        Item { width: vdxGS.topBarGroupSpacing; height: 1 }
        BarButton {
            id: homeButton
            objectName: "homeButton"
            imageSource: "qrc:/VDX_Common/images/home.png"
            tooltipText: qsTr("Home")
            disarmed: topBar.leaveDisarmed
            onClicked: dataSaved ? goToHome() : exitHomeDialog.open()
        }
        BarButton {
            id: archiveButton
            objectName: "archiveButton"
            imageSource: "qrc:/images/archive.png"
            tooltipText: qsTr("Archive")
            disarmed: topBar.leaveDisarmed
            onClicked: dataSaved ? goToArchive() : exitArchiveDialog.open()
        }
        BarButton {
            id: openSourceButton
            objectName: "openSourceButton"
            visible: !reAnalizeMode
            imageSource: "qrc:/VDX_Common/images/add_source.png"
            tooltipText: qsTr("New Source")
            disarmed: topBar.leaveDisarmed
            onClicked: dataSaved ? openSource() : openSourceDialog.open()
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
            id: presetsButton
            objectName: "presetsButton"
            imageSource: "qrc:/VDX_Common/images/preset.png"
            tooltipText: qsTr("Presets management")
            disarmed: topBar.leaveDisarmed
            onClicked: openPresets()
        }
        BarButton {
            id: generalSettingsButton
            objectName: "generalSettingsButton"
            tooltipText: qsTr("Settings")
            disarmed: topBar.leaveDisarmed
            onClicked: if (typeof settingsManager !== "undefined" && settingsManager) settingsManager.pluginUuid = FMD.getPluginUUID()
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
            onClicked: cancelCurrentOperation()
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
        BarButton {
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
        BarButton {
            id: saveDocumentButton
            objectName: "saveDocumentButton"
            imageSource: "qrc:/VDX_Common/images/save.png"
            tooltipText: isOnlineSource ? qsTr("Stop recording and Save") : qsTr("Save the document")
            disarmed: objectModifyMode || dataSaved || dataVoid
            onClicked: saveClicked()
            onDisarmedClicked: if (!objectModifyMode && !dataVoid && !dataSaved) cannotSaveMessage.open()
        }
        BarButton {
            id: cancelAnalysisButton
            objectName: "cancelAnalysisButton"
            imageSource: "qrc:/VDX_Common/images/clear.png"
            tooltipText: qsTr("Cancel the analysis")
            disarmed: objectModifyMode || dataVoid
            onClicked: cancelAnalysisDialog.open()
        }
        Item { width: vdxGS.topBarGroupSpacing; height: 1 }
        BarButton {
            id: stopAnalysisButton
            objectName: "stopAnalysisButton"
            visible: dataCollecting
            imageSource: "qrc:/VDX_Common/images/pause.png"
            tooltipText: isOnlineSource ? qsTr("Pause recording") : qsTr("Pause the analysis")
            disarmed: objectModifyMode
            onClicked: pauseAnalysis()
        }
        BarButton {
            id: startAnalysisButton
            objectName: "startAnalysisButton"
            visible: !dataCollecting
            imageSource: "qrc:/VDX_Common/images/go.png"
            tooltipText: isOnlineSource ? qsTr("Start recording") : qsTr("Start the analysis")
            disarmed: objectModifyMode || !recReady || topBar.recordedPosition >= intervalHolder.total
                      || (isProbeSource && !(typeof probePanel !== "undefined" && probePanel && probePanel.isScan))
            onClicked: startAnalysis()
            onDisarmedClicked: if (!recReady && !objectModifyMode) cannotSaveMessage.open()
        }
        Item { width: 4; height: 1 }
    }
}
