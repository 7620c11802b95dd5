import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon
import Velan 1.0
import VendrixShell

// Plays the media files of the study shown by the study view, one at a time,
// saves a copy of the shown file or starts a new analysis on it. The study
// view that holds it sets `targetIndex` and calls open().
Popup {
    id: videoPopup
    objectName: "videoPlayerPopup"

    // The study view: the study, its media list, the file-type icon of a
    // media file name, the main window and the single-study popup around it;
    // untyped, as that type is made of this one.
    required property var studyView
    readonly property StudyEntity study: studyView.study
    property int targetIndex: -1
    property alias source: playerMDK.source
    property alias studyFile: mediaExportDialog.studyFile
    property var player: playerMDK
    property int targetWidth: 920
    property int targetHeight: 720
    property var focusGroups: Array.of(previousButton, nextButton, saveFileButton, addAnalysisButton, closeButton)
                              .concat(playerMDK.focusGroups)
    readonly property int fileCount: study ? study.files.length : 0
    readonly property bool mayWrite: AuthenticationManager.canWriteArchives()
    readonly property string shownName: studyFile ? studyFile.computePath() : ""

    width: targetWidth
    height: targetHeight
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0

    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }
    background: Rectangle { color: GlobalStyle.scContentColor; radius: 6 }

    enter: Transition {
        SequentialAnimation {
            PropertyAction { target: popupContent; property: "opacity"; value: 0 }
            PropertyAction { target: videoPopup; property: "height"; value: videoPopup.targetHeight * GlobalStyle.popupEnterAniZoom }
            PropertyAction { target: videoPopup; property: "width"; value: videoPopup.targetWidth * GlobalStyle.popupEnterAniZoom }
            ParallelAnimation {
                NumberAnimation { target: videoPopup; property: "width"; to: videoPopup.targetWidth; duration: GlobalStyle.popupEnterWidthAniTime; easing.type: Easing.InCubic }
                NumberAnimation { target: videoPopup; property: "height"; to: videoPopup.targetHeight; duration: GlobalStyle.popupEnterHeightAniTime; easing.type: Easing.InCubic }
            }
            NumberAnimation { target: popupContent; property: "opacity"; from: 0; to: 1; duration: GlobalStyle.popupEnterOpacityAniTime }
        }
    }
    exit: Transition {
        SequentialAnimation {
            NumberAnimation { target: popupContent; property: "opacity"; from: 1; to: 0; duration: GlobalStyle.popupExitOpacityAniTime }
            ParallelAnimation {
                NumberAnimation { target: videoPopup; property: "height"; from: videoPopup.targetHeight; to: videoPopup.targetHeight * GlobalStyle.popupEnterAniZoom; duration: GlobalStyle.popupExitHeightAniTime; easing.type: Easing.InCubic }
                NumberAnimation { target: videoPopup; property: "width"; from: videoPopup.targetWidth; to: videoPopup.targetWidth * GlobalStyle.popupEnterAniZoom; duration: GlobalStyle.popupExitWidthAniTime; easing.type: Easing.InCubic }
            }
        }
    }

    Component.onCompleted: studyView.mediaLV.currentIndex = -1

    onTargetIndexChanged: {
        if (targetIndex === -1 || !study || targetIndex >= study.files.length)
            return
        var file = study.files[targetIndex]
        var filePath = file.computePath()
        var fileUrl = study.fileUrl(filePath)
        studyFile = file
        // Reopened on the same file: the source does not change, yet the
        // file is to start again from its beginning.
        if (String(source) === String(fileUrl))
            playerMDK.restartPlayer()
        else
            source = fileUrl
        studyView.mediaLV.currentIndex = targetIndex
    }

    onClosed: {
        if (playerMDK.isPlaying)
            playerMDK.pausePlayer()
        playerMDK.goToStartPlayer()
        targetIndex = -1
    }

    onVisibleChanged: {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        if (visible)
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
        else
            KeyboardNavigation.focusManager.popGroups()
    }

    function askSaveAs() {
        if (!studyFile || !mayWrite)
            return
        var ext = studyFile.ext
        console.debug("VideoPlayerPopup: ext = " + ext)
        mediaExportDialog.nameFilters = ["(*." + ext + ")"]
        mediaExportDialog.srcFileName = String(source)
        mediaExportDialog.filename = String(source)
        FileChoice.open(mediaExportDialog, fileExportCompleted, GlobalStyle.iconCritical)
    }

    // A copy of the shown file at `dstUrl`; an existing file there is never
    // overwritten (the copy then fails and says so).
    function saveCopyTo(dstUrl) {
        var bOk = studyFile ? studyFile.exportTo(mediaExportDialog.srcFileName, dstUrl) : false
        if (bOk) {
            if (SettingsManager.getConfigSettingValue("SUCCESSFUL_EXPORT_DIALOG") === true) {
                fileExportCompleted.icon = GlobalStyle.iconInformation
                fileExportCompleted.text = qsTr("Export successfully completed!") + "\n" + FileChoice.savedAs(dstUrl)
                fileExportCompleted.open()
            } else {
                console.debug("successful_export_dialog is disabled")
            }
        } else {
            fileExportCompleted.icon = GlobalStyle.iconCritical
            fileExportCompleted.text = qsTr("An error occurred during export!")
            fileExportCompleted.open()
        }
        return bOk
    }

    function addAnalysis() {
        if (!mayWrite || !studyFile || !study)
            return
        var file = studyFile
        var shownStudy = study
        close()
        var component = Qt.createComponent("StudyCreationPopup.qml")
        if (component.status !== Component.Ready) {
            console.log("Error while creating StudyCreationPopup component")
            return
        }
        var plugin = PluginManager.getPlugin(shownStudy.plugin_uuid)
        if (!plugin) {
            console.log("Error while creating StudyCreationPopup component")
            return
        }
        plugin.currentStudyFile = file
        var mainWindow = studyView.mainWindow
        var popup = component.createObject(mainWindow, {
            "mainWindow": mainWindow,
            "newStudy": false,
            "study": shownStudy,
            "plugin": plugin,
            "sourceFilenames": [plugin.currentStudyFile.fileUrl()],
            "sourceType": "Stored video file"
        }) as StudyCreationPopup
        if (!popup) {
            console.log("Error while creating StudyCreationPopup component")
            return
        }
        popup.creationCompleted.connect(function() {
            if (videoPopup.studyView.documentsSection)
                videoPopup.studyView.documentsSection.destroy()
            if (videoPopup.studyView.singleStudyPopup)
                videoPopup.studyView.singleStudyPopup.close()
        })
        popup.open()
    }

    Item {
        id: popupContent
        anchors.fill: parent

        Rectangle {
            id: titleBar
            width: parent.width
            height: GlobalStyle.scTopHeight
            color: GlobalStyle.scTopColor
            radius: GlobalStyle.popupRadius
            Rectangle { visible: GlobalStyle.scTopLine; anchors.bottom: parent.bottom; width: parent.width; height: 1; color: GlobalStyle.scLineColor }

            Row {
                id: leftGroup
                anchors.left: parent.left
                anchors.leftMargin: GlobalStyle.scLeftMargin
                anchors.bottom: parent.bottom
                anchors.bottomMargin: (parent.height - GlobalStyle.archiveTopButtonDim) / 2
                spacing: GlobalStyle.archiveTopButtonSpacing
                ButtonSet02_archive {
                    id: previousButton
                    objectName: "previousMediaButton"
                    width: GlobalStyle.archiveTopButtonDim
                    height: width
                    radius: GlobalStyle.archiveTopButtonRadius
                    margin: 4
                    imageSource: "qrc:/VDX_Common/images/previous.png"
                    tooltipText: qsTr("Previous media")
                    enabled: videoPopup.targetIndex > 0
                    onClicked: videoPopup.targetIndex -= 1
                }
                ButtonSet02_archive {
                    id: nextButton
                    objectName: "nextMediaButton"
                    width: GlobalStyle.archiveTopButtonDim
                    height: width
                    radius: GlobalStyle.archiveTopButtonRadius
                    margin: 4
                    imageSource: "qrc:/VDX_Common/images/next.png"
                    tooltipText: qsTr("Next media")
                    enabled: videoPopup.targetIndex < videoPopup.fileCount - 1
                    onClicked: videoPopup.targetIndex += 1
                }
                Text {
                    objectName: "mediaPosition"
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: 13
                    color: "#777"
                    text: (videoPopup.targetIndex + 1) + " / " + videoPopup.fileCount
                }
            }

            Row {
                anchors.centerIn: parent
                spacing: 10
                ButtonSet02 {
                    objectName: "mediaTypeIcon"
                    width: GlobalStyle.archiveTopButtonDim
                    height: width
                    radius: GlobalStyle.archiveTopButtonRadius
                    margin: 4
                    tooltipText: qsTr("...")
                    enabledMA: false
                    borderOn: false
                    colorOn: "#888"
                    visible: imageSource !== ""
                    imageSource: videoPopup.studyView.fileIcon(videoPopup.shownName)
                }
                Text {
                    objectName: "mediaName"
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: "Helvetica"
                    font.pixelSize: 14
                    color: "#777"
                    text: videoPopup.shownName
                }
            }

            Row {
                anchors.right: parent.right
                anchors.rightMargin: GlobalStyle.scRightMargin
                anchors.bottom: parent.bottom
                anchors.bottomMargin: (parent.height - GlobalStyle.archiveTopButtonDim) / 2
                spacing: GlobalStyle.archiveTopButtonSpacing
                ButtonSet02_archive {
                    id: saveFileButton
                    objectName: "saveFileButton"
                    width: GlobalStyle.archiveTopButtonDim
                    height: width
                    radius: GlobalStyle.archiveTopButtonRadius
                    margin: 4
                    imageSource: "qrc:/VDX_Common/images/save.png"
                    tooltipText: qsTr("Save as..")
                    enabled: videoPopup.mayWrite
                    onClicked: videoPopup.askSaveAs()
                }
                ButtonSet02_archive {
                    id: addAnalysisButton
                    objectName: "addAnalysisButton"
                    width: GlobalStyle.archiveTopButtonDim
                    height: width
                    radius: GlobalStyle.archiveTopButtonRadius
                    margin: 4
                    imageSource: "qrc:/VDX_Common/images/new.png"
                    tooltipText: qsTr("Add analysis")
                    enabled: videoPopup.mayWrite
                    onClicked: videoPopup.addAnalysis()
                }
                Item { width: GlobalStyle.archiveTopButtonGroupSpacing; height: 1 }
                ButtonSet02_archive {
                    id: closeButton
                    objectName: "closeMediaButton"
                    width: GlobalStyle.archiveTopButtonDim
                    height: width
                    radius: GlobalStyle.archiveTopButtonRadius
                    imageSource: "qrc:/VDX_Common/images/close.png"
                    tooltipText: qsTr("Close")
                    onClicked: videoPopup.close()
                }
            }
        }

        MediaPanel {
            id: mediaPanel
            anchors.top: titleBar.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 30

            PlayerMdk {
                id: playerMDK
                objectName: "playerMDK"
                mediaPanel: mediaPanel
                anchors.fill: parent
                zoomable: true
                onSourceChanged: playerMDK.restartPlayer()
            }
        }
    }

    VDXDialog {
        id: fileExportCompleted
        objectName: "fileExportCompleted"
        parent: DialogLayer.overlay
        title: qsTr("Done")
    }

    FileSaveDialog {
        id: mediaExportDialog
        objectName: "mediaExportDialog"
        title: qsTr("Export file")
        property string srcFileName: ""
        property var studyFile: null
        onAccepted: videoPopup.saveCopyTo(fileUrl)
        onRejected: mediaExportDialog.close()
    }
}
