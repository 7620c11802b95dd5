import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt.labs.platform 1.1 as Platform
import VDXCommon
import Velan 1.0
import VendrixShell

// The study creation popup's source page: a new file, files to merge, an
// instance of the DICOM archive server, a capture device, a probe, or a media
// file the study already holds. It keeps nothing of its own: a choice is
// written into the popup (its names are in scope) and the page pops itself.
Item {
    id: sourceSelector
    objectName: "sourceSelector"

    // The study creation popup the page is shown in: its choices, its style
    // values, its page stack and the main window; untyped, as that type is
    // made of this one.
    property var parentWindow
    property bool newStudy: true
    property bool multipleFiles: false
    property bool firstFileChosen: false
    property bool isFirstFileDicom: false
    property var fileNames: []
    property bool singleImageModality: false
    property string title: qsTr("Select the source")
    property color bg: "#dddddd"
    property color listBackground: "#0c000000"
    property int listMargin: 10
    property color bColor: sourceSelector.parentWindow.colorOn
    property color hColor: Qt.rgba(bColor.r, bColor.g, bColor.b, 0.1)
    property var focusGroups: [backButton, infoButton, cancelButton, openNewFileButton, mergeVideoFilesButton,
                               downloadDicomFilesButton, devicesRefresh, devicesList, probesRefresh, probesList, mediaList]

    readonly property bool probesEnabled: SettingsManager.getConfigSettingValue("ENABLE_PROBES") === true
    readonly property bool dicomServerEnabled: SettingsManager.getConfigSettingValue("ENABLE_DICOMSERVER") === true
    readonly property bool hasDicomManager: typeof DicomManager !== "undefined" && DicomManager !== null
    // The probe lister, where the probe support is built in.
    property var tempProbeManager: null

    property alias devicesModel: deviceRows
    property alias probesModel: probeRows
    property alias fileNamesModel: fileRows
    property alias genericFileDialog: fileDialog
    property alias previewTimer: playerWindowTimer
    property alias previewWindow: videoPlayerWindow

    function keysOn() {
        return KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    }

    // The extension of the file's own name, lower-cased; empty when the name
    // has no "." or ends with one. A dotted folder says nothing of the file.
    function fileExtension(url) {
        var text = String(url)
        var name = text.substring(text.lastIndexOf("/") + 1)
        var dot = name.lastIndexOf(".")
        return dot < 0 ? "" : name.substring(dot + 1).toLowerCase()
    }

    function inPatterns(ext, patterns) {
        return String(patterns).split(" ").indexOf("*." + ext) >= 0
    }

    // "DICOM", "IMAGE", "VIDEO", or "" for a kind the suite does not read.
    function fileKind(url) {
        var ext = fileExtension(url)
        if (ext === "" || inPatterns(ext, parentWindow.mainWindow.dicomFileExts))
            return "DICOM"
        if (inPatterns(ext, parentWindow.mainWindow.supportedImageFileExts))
            return "IMAGE"
        if (inPatterns(ext, parentWindow.mainWindow.supportedVideoFileExts))
            return "VIDEO"
        return ""
    }

    function dicomSettingsOn() {
        return SettingsManager.getGeneralSettingValue("use_dicom_patient_data") === true
            || SettingsManager.getGeneralSettingValue("use_dicom_bmode_calibration") === true
            || SettingsManager.getGeneralSettingValue("use_dicom_doppler_calibration") === true
    }

    function nameFilters() {
        var filters = [qsTr("All supported files ") + "(" + parentWindow.mainWindow.supportedVideoFileExts + " " + parentWindow.mainWindow.dicomFileExts
                       + (singleImageModality ? " " + parentWindow.mainWindow.supportedImageFileExts : "") + ")"]
        if (singleImageModality)
            filters.push(qsTr("Image Files ") + "(" + parentWindow.mainWindow.supportedImageFileExts + ")")
        filters.push("Video Files (" + parentWindow.mainWindow.supportedVideoFileExts + ")")
        filters.push("Dicom Files (" + parentWindow.mainWindow.dicomFileExts + ")")
        return filters
    }

    function openFile() {
        console.log("single image modality =", singleImageModality)
        multipleFiles = false
        genericFileDialog.nameFilters = nameFilters()
        genericFileDialog.open()
    }

    // A file taken from the file dialog, for a single new file or for the
    // merge list.
    function fileAccepted(url) {
        var kind = fileKind(url)
        if (kind === "") {
            sourceSelector.parentWindow.errorCreating.text = qsTr("ERROR") + ": " + qsTr("Invalid DICOM file extension.")
            errorCreating.open()
            return false
        }
        live = false
        var studyFile = study.createStudyFile(String(url))
        if (fileNames.length === 0)
            firstFileChosen = false
        if (!firstFileChosen)
            isFirstFileDicom = kind === "DICOM"
        firstFileChosen = true
        var names = fileNames.slice()
        names.push(url)
        fileNames = names
        fileNamesModel.append({ "filename": parentWindow.localPath(url), "url": String(url) })
        // The popup tells an image from a video by the current study file, so
        // it is set before the source changes.
        plugin.currentStudyFile = studyFile
        var single = fileNames.length === 1
        if (kind === "DICOM")
            sourceType = single ? "DICOM file" : "DICOM files"
        else if (kind === "IMAGE")
            sourceType = "Image file"
        else
            sourceType = single ? "Video file" : "Video files"
        sourceFilenames = fileNames
        if (!multipleFiles) {
            if (kind === "DICOM") {
                if (dicomSettingsOn())
                    dicom_data = plugin.preprocessFile(String(url))
            } else {
                dicom_data = null
            }
            editingSource = false
            stack.pop()
        }
        return true
    }

    function takeLive(type, name, device, probeName) {
        parentWindow.live = true
        parentWindow.grabDevice = device
        parentWindow.liveDevice = probeName
        // An earlier DICOM file's patient check and single-image flag must
        // not decide anything for a live source.
        dicom_data = null
        sourceType = type
        sourceFilenames = [name]
        if (editingSource)
            editingSource = false
        stack.pop()
    }

    function selectFile(fileSelected) {
        var owner = PluginManager.getPlugin(parentWindow.study.plugin_uuid)
        if (!owner)
            owner = plugin
        owner.currentStudy = study
        owner.currentStudyFile = fileSelected
        dicom_data = null
        sourceFilenames = [owner.currentStudyFile.fileUrl()]
        sourceType = "Stored video file"
        live = false
    }

    function refreshDevices() {
        devicesModel.clear()
        devicesBusy.running = true
        devicesTimer.start()
    }

    function refreshProbes() {
        if (!tempProbeManager)
            return
        probesModel.clear()
        probesBusy.running = true
        probesTimer.start()
    }

    function openDicomServer() {
        if (hasDicomManager && DicomManager.hasConfiguration) {
            connectionTimer.start()
            DicomManager.connectToServer()
        } else {
            serverNotConfiguredDialog.open()
        }
    }

    Component.onCompleted: {
        refreshDevices()
        if (probesEnabled) {
            // The probe support registers its lister only where it is built.
            try {
                tempProbeManager = Qt.createQmlObject("import Velan 1.0; ProbeManager {}", sourceSelector, "tempProbeManager")
            } catch (e) {
                console.warn("No probe support:", e.message)
            }
            if (tempProbeManager)
                tempProbeManager.probesReady.connect(probesArrived)
            refreshProbes()
        }
    }

    function probesArrived(probes) {
        probesBusy.running = false
        probesModel.clear()
        for (var i = 0; i < probes.length; ++i) {
            console.log("Found ultrasound " + probes[i])
            probesModel.append({ "name": String(probes[i]), "type": "PROBE", "device": String(probes[i]) })
        }
    }

    ListModel { id: deviceRows }
    ListModel { id: probeRows }
    ListModel { id: fileRows }

    Timer {
        id: devicesTimer
        interval: 0
        onTriggered: {
            if (typeof GrabberManager !== "undefined" && GrabberManager)
                GrabberManager.getAvailableDevices()
            else
                sourceSelector.devicesBusy.running = false
        }
    }
    Timer {
        id: probesTimer
        interval: 0
        onTriggered: sourceSelector.tempProbeManager.listConnectedProbes()
    }
    Timer {
        id: connectionTimer
        interval: 1000
        onTriggered: connectingDialog.open()
    }

    Connections {
        target: typeof GrabberManager !== "undefined" ? GrabberManager : null
        ignoreUnknownSignals: true
        function onDevicesReady(devices) {
            sourceSelector.devicesBusy.running = false
            sourceSelector.devicesModel.clear()
            for (var i = 0; i < devices.length; ++i) {
                console.log("Found " + devices[i].friendlyName + " source: " + devices[i].source)
                devicesModel.append({ "name": String(devices[i].friendlyName), "device": devices[i] })
            }
        }
    }

    Connections {
        target: sourceSelector.hasDicomManager ? DicomManager : null
        ignoreUnknownSignals: true
        function onConnectionSuccessful() {
            dicomServerPopup.close()
            connectionTimer.stop()
            connectingDialog.closeProgressDialog()
            selectDicomFilePopup.open()
        }
        function onConnectionRestored() {
            if (dicomServerPopup.opened) {
                dicomServerPopup.close()
                selectDicomFilePopup.open()
            }
        }
        function onConnectionFailed() {
            connectionTimer.stop()
            connectingDialog.closeProgressDialog()
            if (!dicomServerPopup.opened)
                serverNotConnectedDialog.open()
        }
    }

    // A source tile of the left column.
    component SourceTile: Column {
        id: tile
        property string caption
        property string label
        property alias box: tileBox
        signal activated()
        width: parent.width
        spacing: 5
        Row {
            spacing: 6
            Rectangle { width: 12; height: 12; color: "#aaa"; anchors.verticalCenter: parent.verticalCenter }
            Text { text: tile.caption; font.pixelSize: 12; color: "#666" }
        }
        Rectangle {
            id: tileBox
            width: parent.width
            height: 80
            readonly property bool outline: activeFocus && KeyboardNavigation.keyboardActive && KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
            readonly property bool lit: KeyboardNavigation.keyboardActive ? activeFocus : tileArea.containsMouse
            color: lit ? sourceSelector.hColor : "transparent" // qmllint disable unqualified
            border.width: outline ? 3 : 1
            border.color: outline ? GlobalStyle.focusOutlineColor : (tileArea.containsMouse && !KeyboardNavigation.keyboardActive ? sourceSelector.bColor : "darkgray") // qmllint disable unqualified
            Text {
                anchors.centerIn: parent
                text: tile.label
                font.pixelSize: 15
                color: "#444"
            }
            MouseArea {
                id: tileArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    KeyboardNavigation.keyboardActive = false
                    tile.activated()
                }
            }
            Keys.onPressed: (event) => {
                if (!sourceSelector.keysOn())
                    return
                if (event.key === Qt.Key_Tab)
                    KeyboardNavigation.focusManager.focusNextGroup()
                else if (event.key === Qt.Key_Backtab)
                    KeyboardNavigation.focusManager.focusPreviousGroup()
                else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return)
                    tile.activated()
                else
                    return
                KeyboardNavigation.keyboardActive = true
                event.accepted = true
            }
        }
    }

    // A list section of the right column, with an optional refresh button
    // and a busy indicator.
    component ListSection: Column {
        id: section
        property string caption
        property bool refreshable: true
        property alias list: sectionList
        property alias busy: sectionBusy
        property alias refresh: sectionRefresh
        property alias model: sectionList.model
        property Component rowDelegate
        signal refreshClicked()
        spacing: 5
        width: parent.width
        Item {
            width: parent.width
            height: 14
            Row {
                spacing: 6
                Rectangle { width: 12; height: 12; color: "#aaa"; anchors.verticalCenter: parent.verticalCenter }
                Text { text: section.caption; font.pixelSize: 12; color: "#666" }
            }
            ButtonSet02_archive {
                id: sectionRefresh
                visible: section.refreshable
                width: 20
                height: 20
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                imageSource: "qrc:/VDX_Common/images/restore.png"
                tooltipText: qsTr("Refresh")
                onClicked: section.refreshClicked()
            }
        }
        Rectangle {
            width: parent.width
            height: section.height - 19
            color: sourceSelector.listBackground // qmllint disable unqualified
            BusyIndicator {
                id: sectionBusy
                anchors.centerIn: parent
                running: false
                visible: running
            }
            ListView {
                id: sectionList
                anchors.fill: parent
                anchors.margins: sourceSelector.listMargin // qmllint disable unqualified
                clip: true
                spacing: 5
                boundsBehavior: Flickable.StopAtBounds
                delegate: section.rowDelegate
                ScrollBar.vertical: ScrollBar {
                    width: 8
                    policy: sectionList.contentHeight > sectionList.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }
            }
        }
    }

    Column {
        anchors.fill: parent

        Rectangle {
            width: parent.width
            height: GlobalStyle.scTopHeight
            color: GlobalStyle.scTopColor
            ButtonSet02_archive {
                id: backButton
                objectName: "backButton"
                x: 10 + GlobalStyle.scLeftMargin
                width: GlobalStyle.archiveTopButtonDim
                height: GlobalStyle.archiveTopButtonDim
                anchors.verticalCenter: parent.verticalCenter
                radius: GlobalStyle.archiveTopButtonRadius
                imageSource: "qrc:/VDX_Common/images/previous.png"
                tooltipText: qsTr("Back")
                onClicked: sourceSelector.parentWindow.stack.pop()
            }
            Row {
                anchors.centerIn: parent
                spacing: 8
                AppIcon {
                    width: 40
                    height: 40
                    anchors.verticalCenter: parent.verticalCenter
                    plugin: sourceSelector.parentWindow.plugin
                }
                MultiLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    index: 4
                    text: sourceSelector.title
                }
                ButtonSet02_archive {
                    id: infoButton
                    objectName: "infoButton"
                    width: GlobalStyle.archiveTopButtonDim
                    height: GlobalStyle.archiveTopButtonDim
                    anchors.verticalCenter: parent.verticalCenter
                    radius: GlobalStyle.archiveTopButtonRadius
                    imageSource: "qrc:/VDX_Common/images/info.png"
                    tooltipText: qsTr("Info")
                    onClicked: infoSourceMessage.open()
                }
            }
            ButtonSet02_archive {
                id: cancelButton
                objectName: "cancelButton"
                width: GlobalStyle.archiveTopButtonDim
                height: GlobalStyle.archiveTopButtonDim
                anchors.right: parent.right
                anchors.rightMargin: GlobalStyle.scRightMargin
                anchors.verticalCenter: parent.verticalCenter
                radius: GlobalStyle.archiveTopButtonRadius
                imageSource: "qrc:/VDX_Common/images/cancel.png"
                tooltipText: qsTr("Cancel")
                onClicked: sourceSelector.parentWindow.close()
            }
            Rectangle {
                visible: GlobalStyle.scTopLine
                width: parent.width
                height: 1
                anchors.bottom: parent.bottom
                color: GlobalStyle.scLineColor
            }
        }

        Rectangle {
            width: parent.width
            height: parent.height - GlobalStyle.scTopHeight - GlobalStyle.scBottomHeight
            color: GlobalStyle.scContentColor

            Row {
                anchors.fill: parent
                anchors.topMargin: sourceSelector.parentWindow.cTopMargin
                anchors.bottomMargin: sourceSelector.parentWindow.cBottomMargin
                anchors.leftMargin: sourceSelector.parentWindow.cLeftMargin
                anchors.rightMargin: sourceSelector.parentWindow.cRightMargin
                spacing: 40

                Column {
                    width: 200
                    height: parent.height
                    spacing: 40
                    SourceTile {
                        id: newFileTile
                        objectName: "newFileTile"
                        caption: qsTr("NEW FILE")
                        label: "Open"
                        onActivated: sourceSelector.openFile()
                    }
                    SourceTile {
                        id: mergeTile
                        objectName: "mergeTile"
                        caption: qsTr("MERGE VIDEO FILES")
                        label: "Open files"
                        onActivated: mergeDialog.open()
                    }
                    SourceTile {
                        id: dicomTile
                        objectName: "dicomTile"
                        visible: sourceSelector.dicomServerEnabled
                        caption: qsTr("DICOM SERVER")
                        label: "Download files"
                        onActivated: sourceSelector.openDicomServer()
                    }
                }

                Column {
                    width: parent.width - 240
                    height: parent.height
                    spacing: 40

                    ListSection {
                        id: devicesSection
                        objectName: "devicesSection"
                        caption: qsTr("VIDEO CAPTURE DEVICES")
                        height: sourceSelector.devicesModel.count > 1 ? 149 : 99
                        model: sourceSelector.devicesModel
                        onRefreshClicked: sourceSelector.refreshDevices()
                        rowDelegate: CustomListElement {
                            required property int index
                            required property string name
                            required property var device
                            height: 40
                            text: name
                            elide: Text.ElideMiddle
                            darkBackground: false
                            defaultButton: 1
                            b2Visible: false
                            onB1Clicked: {
                                console.log("SourceSelector > Video Capture Devices > SELECTED: " + name)
                                sourceSelector.takeLive("Video Grabber", name, device, "") // qmllint disable unqualified
                            }
                        }
                    }

                    ListSection {
                        id: probesSection
                        objectName: "probesSection"
                        visible: sourceSelector.probesEnabled
                        caption: "PROBE DEVICES"
                        height: sourceSelector.probesModel.count > 1 ? 149 : 99
                        model: sourceSelector.probesModel
                        onRefreshClicked: sourceSelector.refreshProbes()
                        rowDelegate: CustomListElement {
                            required property int index
                            required property string name
                            height: 40
                            text: name
                            elide: Text.ElideMiddle
                            darkBackground: false
                            defaultButton: 1
                            b2Visible: false
                            onB1Clicked: {
                                console.log("SourceSelector > Probe Devices > SELECTED: " + name)
                                sourceSelector.takeLive("Probe", name, name, name) // qmllint disable unqualified
                            }
                        }
                    }

                    ListSection {
                        id: mediaSection
                        objectName: "mediaSection"
                        caption: qsTr("STUDY MEDIA FILES")
                        refreshable: false
                        height: parent.height - devicesSection.height - 40
                                - (probesSection.visible ? probesSection.height + 40 : 0)
                        model: sourceSelector.parentWindow.study ? study.files : []
                        rowDelegate: CustomListElement {
                            required property int index
                            required property var modelData
                            height: 40
                            text: modelData.computePath()
                            elide: Text.ElideMiddle
                            darkBackground: false
                            defaultButton: 1
                            b2Visible: false
                            onB1Clicked: {
                                sourceSelector.selectFile(modelData) // qmllint disable unqualified
                                stack.pop()
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            width: parent.width
            height: GlobalStyle.scBottomHeight
            color: GlobalStyle.scBottomColor
            Rectangle {
                visible: GlobalStyle.scBottomLine
                width: parent.width
                height: 1
                color: GlobalStyle.scLineColor
            }
        }
    }

    readonly property Item openNewFileButton: newFileTile.box
    readonly property Item mergeVideoFilesButton: mergeTile.box
    readonly property Item downloadDicomFilesButton: dicomTile.box
    readonly property Item devicesRefresh: devicesSection.refresh
    readonly property Item devicesList: devicesSection.list
    readonly property Item probesRefresh: probesSection.refresh
    readonly property Item probesList: probesSection.list
    readonly property Item mediaList: mediaSection.list
    readonly property alias devicesBusy: devicesSection.busy
    readonly property alias probesBusy: probesSection.busy

    Platform.FileDialog {
        id: fileDialog
        objectName: "genericFileDialog"
        title: qsTr("Please choose an input file")
        fileMode: Platform.FileDialog.OpenFile
        onAccepted: {
            if (sourceSelector.multipleFiles)
                mergeDialog.addAccepted(file)
            else
                sourceSelector.fileAccepted(file)
        }
    }

    MergeVideoFilesDialog {
        id: mergeDialog
        objectName: "mergeDialog"
        sourceSelector: sourceSelector
    }

    // Opens the merge dialog's preview once a DICOM row has been converted;
    // an empty source means the conversion gave nothing.
    Timer {
        id: playerWindowTimer
        objectName: "playerWindowTimer"
        property string source: ""
        interval: 10
        repeat: false
        onTriggered: videoPlayerWindow.preview(source, source === "" ? videoPlayerWindow.noDicomPreviewText : "")
    }

    // The merge dialog's preview of one of its rows.
    Popup {
        id: videoPlayerWindow
        objectName: "videoPlayerWindow"
        property alias source: previewPlayer.source
        property var focusGroups: previewPlayer.focusGroups
        // Why there is nothing to play, in place of the picture; empty while
        // the player has the file.
        property string problem: ""
        readonly property string noDicomPreviewText: qsTr("The DICOM file cannot be read or holds no picture")
        x: 0
        y: 0
        width: 820
        height: 620
        modal: true
        focus: true
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle { color: "black" }

        // Every DICOM preview is written to the same file; the player loads
        // its source again on every assignment, even of the same URL.
        function preview(url, why) {
            problem = why
            source = url
            open()
        }

        onClosed: {
            if (previewPlayer.isPlaying)
                previewPlayer.pausePlayer()
            previewPlayer.goToStartPlayer()
        }
        onVisibleChanged: {
            if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
                return
            if (visible)
                KeyboardNavigation.focusManager.pushGroups(focusGroups)
            else
                KeyboardNavigation.focusManager.popGroups()
        }

        MediaPanel {
            id: mediaPanel
            objectName: "mediaPanel"
            anchors.fill: parent

            PlayerMdk {
                id: previewPlayer
                objectName: "previewPlayer"
                mediaPanel: mediaPanel
                anchors.fill: parent
                visible: videoPlayerWindow.problem === ""
                onSourceChanged: previewPlayer.restartPlayer()
            }
        }
        Text {
            objectName: "previewProblemText"
            anchors.centerIn: parent
            visible: videoPlayerWindow.problem !== ""
            text: videoPlayerWindow.problem
            color: "white"
            font.pixelSize: 16
        }
    }

    VDXDialog {
        id: serverNotConfiguredDialog
        objectName: "serverNotConfiguredDialog"
        icon: GlobalStyle.iconWarning
        title: qsTr("DICOM server is not configured")
        text: qsTr("The DICOM server is not configured, please proceed with the configuration of the server")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: dicomServerPopup.open()
    }
    VDXDialog {
        id: serverNotConnectedDialog
        objectName: "serverNotConnectedDialog"
        icon: GlobalStyle.iconWarning
        title: qsTr("Unable to connect to the server")
        text: qsTr("Unable to connect to the DICOM server (%1). Please check the configuration and try again.")
              .arg(sourceSelector.hasDicomManager ? DicomManager.ipAddress : "")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: dicomServerPopup.open()
    }
    VDXDialogWithProgressBar {
        id: connectingDialog
        objectName: "connectingDialog"
        displayedText: qsTr("Connecting to DICOM server\u2026")
        indeterminateProgressBar: true
    }
    DicomServerPopup {
        id: dicomServerPopup
        objectName: "dicomServerPopup"
    }
    SelectDicomFilePopup {
        id: selectDicomFilePopup
        objectName: "selectDicomFilePopup"
        sourceSelector: sourceSelector
    }
    WarningMessagePopup {
        id: infoSourceMessage
        objectName: "infoSourceMessage"
        accentColor: GlobalStyle.menuItemColorOn
        info: true
        message: "INFO"
        content: Array.of(qsTr("Select the source of the analysis among:"),
               qsTr("NEW FILE: a new video or image file"),
               qsTr("MERGE VIDEO FILE: select multiple video files to be merged and analysed"),
               qsTr("VIDEO CAPTURE DEVICE: a video grabber that is connected to the video output of your ultrasound device"),
               qsTr("STUDY MEDIA FILE: a video/image file tha has been already added in the study")).join("<br>")
    }
}
