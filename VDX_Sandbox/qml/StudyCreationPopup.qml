import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon
import Velan 1.0

// The popup through which every analysis starts: a new study for a plug-in,
// or further analyses on a stored study. The summary page is the hub; the
// source, patient, institute and protocol pages are pushed from it and write
// their choice back into this popup's properties. Starting hands the choice
// to the plug-in, which creates the study under the progress dialog; on
// success the plug-in's analysis screen takes over the main window.
Popup {
    id: studyCreationPopup
    objectName: "studyCreationPopup"

    width: 920
    height: 600
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0

    // Set by the openers. The main window is untyped, as it is no type of its own.
    required property var mainWindow
    property bool newStudy: true
    property bool fromAnalysis: false
    property var plugin
    property StudyEntity study: ownStudy
    property var sourceType
    property var sourceFilenames: []

    // Written by the popup and, by scope, by its pages.
    property var dicom_data: null
    property bool transcode: SettingsManager.getGeneralSettingValue("video_transcode_checked") === true
    property bool live: false
    property var grabDevice
    property string liveDevice: ""
    property var onlineSource
    property bool isSourceOnline: false
    property bool sourceDefined: false
    property bool isImageFile: false
    property bool editingSource: false
    property var lastInstitute: firstOf(SettingsManager.retrieveLastInstitute())
    property var protocolsList: newStudy
                                ? (SettingsManager.getGeneralSettingValue("remember_last_used_protocol") === true
                                   ? SettingsManager.retrieveLastProtocols() : [])
                                : ArchiveLists.protocolsFilter.getAssociatedProtocols(study.id)
    property bool isSummaryCurrentComp: true
    property var focusGroups: stack.currentItem && groupsOf(stack.currentItem) ? groupsOf(stack.currentItem) : []

    // The records the pages show, each reloaded when its id in the study changes.
    property Patient patient: patientComponent.createObject(studyCreationPopup)
    property Institute institute: instituteComponent.createObject(studyCreationPopup)
    property User creator: userComponent.createObject(studyCreationPopup)
    property User lastModifier: userComponent.createObject(studyCreationPopup)
    readonly property int studyPatientID: study ? study.patient_id : -1
    readonly property int studyInstituteID: study ? study.institute_id : -1
    readonly property int studyCreatorID: study ? study.creator_id : -1
    readonly property int studyLastModifierID: study ? study.last_modifier_id : -1
    readonly property int loggedUserId: {
        var user = AuthenticationManager.getLoggedUser()
        return user ? user.id : -1
    }

    readonly property bool sourceValid: (sourceFilenames !== undefined && sourceFilenames !== null
                                         && sourceFilenames.length > 0) || isSourceOnline
    // A patient made from a DICOM file waits, unstored, until the study is
    // started; it is stored with the study and taken out again when the
    // creation fails, so that a refused file leaves no patient behind.
    readonly property var pendingPatient: patientSelectionDialog.pendingPatient
    property var patientStoredForStart: null
    readonly property bool patientValid: patient !== null
                                         && (patient.id > 0 || (pendingPatient !== null && patient === pendingPatient))
    readonly property bool instituteValid: institute !== null && institute.id > 0
    readonly property bool readyToGo: sourceValid && patientValid && instituteValid

    // Style values the pages find by scope.
    readonly property int cTopMargin: GlobalStyle.scTopMargin
    readonly property int cBottomMargin: GlobalStyle.scBottomMargin
    readonly property int cLeftMargin: GlobalStyle.scLeftMargin
    readonly property int cRightMargin: GlobalStyle.scRightMargin
    readonly property color cTopColor: GlobalStyle.scTopColor
    readonly property color cContentColor: GlobalStyle.scContentColor
    readonly property color colorOn: GlobalStyle.menuItemColorOn
    readonly property color bgComponent: "#dddddd"
    readonly property color sectionColor: "#0c000000"
    readonly property color sectionHoveredColor: Qt.rgba(colorOn.r, colorOn.g, colorOn.b, 0.1)
    readonly property color sectionBorderColor: GlobalStyle.scLineColor
    readonly property color sectionBorderHoveredColor: colorOn
    readonly property int sectionHeight: 90
    readonly property int sectionPadding: 15
    readonly property int sectionMargin: 5
    readonly property int sectionLWidth: 80
    readonly property int editSideWidth: 80
    readonly property color sectionCColor: "transparent"
    readonly property color editSideColor: "transparent"
    readonly property color lineColor: "#dddddd"
    readonly property int summaryLMargin: 20
    readonly property int summaryRMargin: 20

    // What the pages read of the popup beyond its properties.
    readonly property alias stack: stack
    readonly property alias patientPageComponent: patientPageComponent
    readonly property alias institutePageComponent: institutePageComponent
    readonly property alias protocolPageComponent: protocolPageComponent
    readonly property alias errorCreating: errorCreating

    signal creationCompleted()

    // The pages (summary, source, records) share no type: what a page
    // offers is asked at run time.
    function groupsOf(page) { return page.focusGroups }
    function titleOf(page) { return page.title }

    function firstOf(list) {
        return list && list.length > 0 ? list[0] : undefined
    }

    function keysOn() {
        return KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    }

    // A file URL as the operator knows the path: "/data/my clip.mp4", or
    // "C:/data/clip.mp4" where paths start with a drive.
    function localPath(url) {
        var text = String(url)
        if (text.indexOf("file://") !== 0)
            return text
        var path = decodeURIComponent(text.substring(7))
        return /^\/[A-Za-z]:/.test(path) ? path.substring(1) : path
    }

    // The chosen files as plain paths, one a line.
    function listSourceFilenames() {
        if (!sourceFilenames)
            return ""
        var names = []
        for (var i = 0; i < sourceFilenames.length; ++i)
            names.push(localPath(sourceFilenames[i]))
        return names.join("\n")
    }

    // An image is told by the current study file's own extension; live
    // sources and files without an extension are no image.
    function updateIsImageFile() {
        if (sourceType === "Video Grabber" || sourceType === "Probe")
            return false
        var file = plugin ? plugin.currentStudyFile : null
        var ext = file ? String(file.ext).toLowerCase() : ""
        if (ext === "")
            return false
        return mainWindow.supportedImageFileExts.split(" ").indexOf("*." + ext) >= 0
    }

    function reloadRecord(name, component, id) {
        if (id === -1)
            return
        var previous = studyCreationPopup[name]
        var record = component.createObject(studyCreationPopup)
        record.load(id)
        studyCreationPopup[name] = record
        // The waiting DICOM patient belongs to the patient selection popup.
        if (previous && previous !== patientSelectionDialog.pendingPatient)
            previous.destroy()
    }

    function showPendingPatient() {
        var pending = patientSelectionDialog.pendingPatient
        if (!pending || patient === pending)
            return
        var previous = patient
        patient = pending
        if (previous)
            previous.destroy()
    }

    function dropPendingPatient() {
        var pending = patientSelectionDialog.pendingPatient
        if (!pending)
            return
        if (patient === pending)
            patient = patientComponent.createObject(studyCreationPopup)
        patientSelectionDialog.dropPendingPatient()
    }

    // Stores the waiting DICOM patient as the study's patient; false when
    // the archive refused it (the patient popup tells why).
    function storePendingPatient() {
        var pending = patientSelectionDialog.pendingPatient
        if (!pending || pending.id > 0)
            return true
        if (!patientSelectionDialog.storePendingPatient())
            return false
        patientStoredForStart = pending
        study.patient_id = pending.id
        return true
    }

    // After a failed creation the patient stored for it goes again and waits
    // as before; after a successful one it stays the study's.
    function settleStoredPatient(created) {
        var stored = patientStoredForStart
        patientStoredForStart = null
        if (!stored)
            return
        if (created) {
            patientSelectionDialog.pendingPatient = null
            return
        }
        if (!stored.remove()) {
            console.warn("The patient stored for a failed study creation could not be taken out again:", stored.id)
            patientSelectionDialog.pendingPatient = null
            return
        }
        study.patient_id = -1
        showPendingPatient()
    }

    function openSourcePage() {
        editingSource = true
        stack.push(sourceComponent)
    }

    // The DICOM patient of a newly taken file against the chosen patient.
    function checkDicomPatient() {
        plugin.removeDicomFile()
        if (!newStudy)
            return
        // A patient waiting from the file taken before goes with that file.
        dropPendingPatient()
        if (!dicom_data)
            return
        var dicomId = dicom_data["PatientID"]
        var dicomFirst = dicom_data["PatientFirstName"]
        if (!dicomId || !dicomFirst)
            return
        if (!patientValid) {
            // The archive's patient of that identifier is offered beside the
            // file's; an unknown one is stored at once.
            patientSelectionDialog.newPatientData = dicom_data
            patientSelectionDialog.isDicomPatientPresentInDatabase()
            return
        }
        var birth = dicom_data["PatientBirthDate"]
        var parts = birth ? String(birth).split("-") : []
        var chosen = patient.birthdate
        var chosenBirth = chosen && !isNaN(chosen.getTime()) ? Qt.formatDate(chosen, "yyyy-MM-dd") : ""
        var names = [TextUtils.fullName(patient.first_name, patient.middle_name, patient.last_name),
                     TextUtils.fullName(dicomFirst, dicom_data["PatientMiddleName"], dicom_data["PatientLastName"])]
        var births = [chosenBirth, parts.length === 3 && parts[0] !== "0000" ? String(birth) : ""]
        var sexes = [patient.sex, dicom_data["PatientSex"] !== undefined ? String(dicom_data["PatientSex"]) : ""]
        if (names[0] === names[1] && births[0] === births[1] && sexes[0] === sexes[1])
            return
        patientSelectionDialog.patientNames = names
        patientSelectionDialog.patientBirthDate = births
        patientSelectionDialog.patientSex = sexes
        patientSelectionDialog.patientID_DB = patient.id
        patientSelectionDialog.newPatientData = dicom_data
        patientSelectionDialog.dicomPatient_DB = false
        patientSelectionDialog.refresh()
        patientSelectionDialog.open()
    }

    function errorText() {
        var text = qsTr("ERROR ") + plugin.studyCreationErrorNumber() + ": " + plugin.studyCreationErrorString()
        var lines = text.split("\n")
        if (lines.length === 1)
            return text
        // Further lines name a file: the dialog shows rich text, so they are
        // escaped and broken as lines.
        return lines.map(TextUtils.escapeHtml).join("<br>")
    }

    function showCreationError() {
        errorCreating.text = errorText()
        errorCreating.open()
    }

    function connectJob() {
        plugin.studyCreateComplete.connect(creationComplete)
        plugin.studyProgress.connect(studyCreationDialog.setProgress)
        studyCreationDialog.onAbort.connect(plugin.processAborted)
    }

    function disconnectProgress() {
        plugin.studyProgress.disconnect(studyCreationDialog.setProgress)
        studyCreationDialog.onAbort.disconnect(plugin.processAborted)
    }

    function startStudy() {
        if (!readyToGo)
            return
        if (!storePendingPatient())
            return
        if (newStudy)
            study.plugin_uuid = plugin.getPluginUUID()
        SettingsManager.saveLastInstitute(String(studyInstituteID))
        studyCreationDialog.init()
        studyCreationDialog.open()
        if (sourceType === "Video Grabber" || sourceType === "Probe") {
            onlineSource = sourceFilenames[0]
            sourceFilenames = []
            isSourceOnline = true
        }
        // A current file of another study goes with that study once it is no
        // longer the plug-in's: it must not be read for this one.
        if (plugin.currentStudyFile && plugin.currentStudyFile.study !== study)
            plugin.currentStudyFile = null
        plugin.currentStudy = study
        if (sourceType === "Stored video file") {
            // Nothing is copied: the analysis works on a file the study holds.
            if (!plugin.currentStudy.save(false)) {
                studyCreationDialog.closeProgressDialog()
                settleStoredPatient(false)
                errorCreating.text = qsTr("ERROR ") + 22 + ": " + qsTr("Study save error")
                errorCreating.open()
                return
            }
            settleStoredPatient(true)
            finishCreation()
            return
        }
        connectJob()
        var ok = plugin.createStudy(study, sourceFilenames, newStudy, isImageFile, transcode, Qt.rect(0, 0, 0, 0))
        if (!ok) {
            plugin.studyCreateComplete.disconnect(creationComplete)
            disconnectProgress()
            studyCreationDialog.closeProgressDialog()
            settleStoredPatient(false)
            showCreationError()
            return
        }
        if (!newStudy)
            return
        SettingsManager.clearLastProtocols()
        for (var i = 0; i < protocolsList.length; ++i) {
            var entry = protocolsList[i]
            if (study.id > 0)
                ArchiveLists.protocolsFilter.associateProtocolToStudy(String(entry.id), String(study.id))
            SettingsManager.insertLastProtocol(String(entry.id))
        }
        // A live source's study gets its row later, from the analysis
        // screen; the study object links the protocols then.
        if (study.id <= 0)
            study.pendingProtocols = protocolsList
    }

    function creationComplete(ok) {
        plugin.studyCreateComplete.disconnect(creationComplete)
        disconnectProgress()
        settleStoredPatient(ok)
        if (ok) {
            finishCreation()
            return
        }
        studyCreationDialog.closeProgressDialog()
        showCreationError()
    }

    function analysisProperties() {
        var properties = { "processingMode": "ANALYSIS_MODE" }
        if (live) {
            if (liveDevice !== "") {
                properties["grabberDevice"] = liveDevice
                properties["sourceOrigin"] = "PROBE"
            } else {
                properties["grabberDevice"] = grabDevice
                properties["sourceOrigin"] = "GRABBER"
            }
            return properties
        }
        var image = dicom_data ? dicom_data["single_image"] === true : isImageFile
        properties["sourceOrigin"] = image ? "IMAGEFILE" : "VIDEOFILE"
        properties["dicom_data"] = dicom_data
        properties["sourceType"] = sourceType
        return properties
    }

    function finishCreation() {
        creationCompleted()
        studyCreationDialog.closeProgressDialog()
        plugin.currentStudy = study
        var properties = analysisProperties()
        close()
        mainWindow.mainLoader.setSource(plugin.getPluginAnalysisQMLFile(), properties)
    }

    onSourceTypeChanged: isImageFile = updateIsImageFile()
    onSourceFilenamesChanged: {
        isImageFile = updateIsImageFile()
        sourceDefined = true
    }
    onEditingSourceChanged: {
        if (!editingSource)
            checkDicomPatient()
    }
    onStudyPatientIDChanged: {
        reloadRecord("patient", patientComponent, studyPatientID)
        // Another patient chosen: the waiting DICOM patient is not wanted.
        if (studyPatientID > 0 && pendingPatient && pendingPatient.id !== studyPatientID)
            dropPendingPatient()
    }
    onPendingPatientChanged: showPendingPatient()
    onStudyInstituteIDChanged: reloadRecord("institute", instituteComponent, studyInstituteID)
    onStudyCreatorIDChanged: reloadRecord("creator", userComponent, studyCreatorID)
    onStudyLastModifierIDChanged: reloadRecord("lastModifier", userComponent, studyLastModifierID)

    Component.onCompleted: {
        ArchiveLists.patientFilter.conditions = []
        ArchiveLists.tagsFilter.conditions = []
        ArchiveLists.protocolsFilter.conditions = []
        reloadRecord("patient", patientComponent, studyPatientID)
        reloadRecord("institute", instituteComponent, studyInstituteID)
        reloadRecord("creator", userComponent, studyCreatorID)
        reloadRecord("lastModifier", userComponent, studyLastModifierID)
        if (newStudy) {
            study.creator_id = loggedUserId
            if (lastInstitute !== undefined)
                study.institute_id = Number(lastInstitute)
        }
    }

    onVisibleChanged: {
        if (!keysOn())
            return
        if (visible) {
            KeyboardNavigation.focusManager.pushGroups(stack.currentItem ? groupsOf(stack.currentItem) : [])
        } else {
            KeyboardNavigation.focusManager.popGroups()
            if (!isSummaryCurrentComp)
                KeyboardNavigation.focusManager.popGroups()
        }
    }
    // The popup is made for one use: once closed it goes.
    onClosed: destroy()
    // A file taken for a study that goes with the popup must not stay the
    // plug-in's current file.
    Component.onDestruction: {
        if (plugin && plugin.currentStudy !== study && plugin.currentStudyFile
                && plugin.currentStudyFile.study === study)
            plugin.currentStudyFile = null
    }

    background: Rectangle {
        color: "#eaeaea"
        radius: 10
    }
    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }

    StudyEntity { id: ownStudy }
    PatientSelection {
        id: patientSelectionDialog
        objectName: "patientSelectionDialog"
        study: studyCreationPopup.study
    }
    Component { id: patientComponent; Patient {} }
    Component { id: instituteComponent; Institute {} }
    Component { id: userComponent; User {} }

    contentItem: Rectangle {
        color: "transparent"
        StackView {
            id: stack
            objectName: "stack"
            anchors.fill: parent
            clip: true
            initialItem: summaryComponent
            property bool firstShown: false

            onCurrentItemChanged: {
                var page = currentItem
                if (!page)
                    return
                studyCreationPopup.isSummaryCurrentComp = studyCreationPopup.titleOf(page) === qsTr("Study Review")
                if (studyCreationPopup.isSummaryCurrentComp) {
                    if (firstShown)
                        KeyboardNavigation.focusManager.popGroups()
                    firstShown = true
                } else {
                    KeyboardNavigation.focusManager.pushGroups(studyCreationPopup.groupsOf(page), page)
                }
            }
        }
    }

    // The popup as its page components are given it: inside them the page's
    // own property of that name hides the popup's id.
    QtObject {
        id: pages
        readonly property var popup: studyCreationPopup
    }
    Component {
        id: summaryComponent
        StudySummaryPage {
            studyCreationPopup: pages.popup // qmllint disable unqualified
        }
    }
    Component {
        id: sourceComponent
        SourceSelector {
            parentWindow: studyCreationPopup // qmllint disable unqualified
            newStudy: studyCreationPopup.newStudy // qmllint disable unqualified
            singleImageModality: studyCreationPopup.plugin ? studyCreationPopup.plugin.pluginSupportsImages() : false // qmllint disable unqualified
            bg: studyCreationPopup.bgComponent // qmllint disable unqualified
            Component.onCompleted: singleImageModality = studyCreationPopup.plugin.pluginSupportsImages() // qmllint disable unqualified
        }
    }
    Component {
        id: patientPageComponent
        RecordSelectionPage {
            objectName: "patientView"
            studyCreationPopup: pages.popup // qmllint disable unqualified
            kind: "patient"
            title: qsTr("Select the patient")
            addTooltip: qsTr("Add New Patient")
            moduleFile: "PatientModule.qml"
            infoText: qsTr("Select a patient in the table and go back.") + "<br>"
                      + qsTr("If you want to create a new patient, click the Add New Patient button.")
            function select(id) {
                studyCreationPopup.study.patient_id = id
                stack.pop()
            }
        }
    }
    Component {
        id: institutePageComponent
        RecordSelectionPage {
            objectName: "instituteView"
            studyCreationPopup: pages.popup // qmllint disable unqualified
            kind: "institute"
            title: qsTr("Select the institute")
            addTooltip: qsTr("Add New Institute")
            moduleFile: "InstituteModule.qml"
            infoText: qsTr("Select an institute in the table and go back.") + "<br>"
                      + qsTr("If you want to create a new institute, click the Add New Institute button.")
            function select(id) {
                studyCreationPopup.study.institute_id = id
                stack.pop()
            }
        }
    }
    Component {
        id: protocolPageComponent
        RecordSelectionPage {
            objectName: "protocolsView"
            studyCreationPopup: pages.popup // qmllint disable unqualified
            kind: "protocol"
            title: qsTr("Select protocols")
            infoText: qsTr("Select one or more protocols in the table to be associated to the study, then go back.") + "<br>"
                      + qsTr("If you want to create a new protocol, click on the Add New Protocol button.")
        }
    }

    VDXDialogWithProgressBar {
        id: studyCreationDialog
        objectName: "studyCreationDialog"
        displayedText: qsTr("Creating study ...")
        indeterminateProgressBar: true
        canBeAborted: (studyCreationPopup.transcode || studyCreationPopup.sourceType === "DICOM file"
                       || studyCreationPopup.sourceType === "DICOM files") && !studyCreationPopup.isImageFile
    }

    VDXDialog {
        id: errorCreating
        objectName: "errorCreating"
        icon: GlobalStyle.iconCritical
        title: qsTr("Error")
        text: qsTr("An error occurred while creating the study!")
    }
}
