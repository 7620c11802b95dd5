import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon
import Velan 1.0
import VendrixShell

// One stored study: patient, protocols, notes, media files, documents and
// history, with the study-level actions report, export and deletion. It is
// the content of the single-study popup, which it is handed: its list and
// row, the main window, and the archive's studies table, used only where
// the popup was opened from the archive.
Rectangle {
    id: view
    objectName: "studyView"
    anchors.fill: parent
    color: "green"

    // The single-study popup the view is shown in; untyped, as that type is
    // made of this one.
    required property var singleStudyPopup
    readonly property var studies_model: singleStudyPopup.studies_model
    readonly property int study_idx: singleStudyPopup.study_idx
    readonly property var currentStudy: singleStudyPopup.currentStudy
    readonly property var tableEntities_studies: singleStudyPopup.studiesTable
    readonly property var mainWindow: singleStudyPopup.mainWindow
    readonly property var docUtils: singleStudyPopup.docUtils
    // What the media player popup reads of the view.
    readonly property alias mediaLV: mediaLV
    readonly property alias documentsSection: documentsSection
    // The parent of the study objects the documents list makes.
    readonly property Item viewEntity: view
    property StudyEntity study: null
    property var currentPlugin
    property int numChr: 0
    property var focusGroups: [previousButton, nextButton, reportButton, exportButton, deleteButton, closeButton,
                               protocolsArea, notesArea, mediaLV].concat(documentsTableButtons.focusGroups,
                                                                         [tableDocsSingleStudy.table, addButton])
    // The documents table's own multi-selection mode: the archive's table
    // around the popup keeps its mode.
    property bool multiSelectionEnabled_documents: false

    readonly property bool mayWrite: AuthenticationManager.canWriteArchives()
    readonly property bool hasStudy: study !== null && study.id !== -1
    readonly property bool archiveTableDefined: typeof tableEntities_studies !== "undefined" && tableEntities_studies !== null
    readonly property bool singleSelection: !archiveTableDefined || tableEntities_studies.selectionCount === 1
    readonly property int rowCount: studies_model ? studies_model.count : 0

    readonly property string dateCreation: study ? study.creation_date.toLocaleString(Qt.locale(), Locale.ShortFormat) : ""
    readonly property string dateCreationOperator: study && study.creator
                                                   ? study.creator.first_name + " " + study.creator.last_name : ""
    readonly property string dateModified: study ? study.modification_date.toLocaleString(Qt.locale(), Locale.ShortFormat) : ""
    readonly property string dateModifiedOperator: study && study.lastModifier
                                                   ? study.lastModifier.first_name + " " + study.lastModifier.last_name : ""

    function refreshStudy() {
        currentPlugin = study ? PluginManager.getPlugin(study.plugin_uuid) : null
        if (archiveTableDefined && tableEntities_studies.selectionCount === 1 && study)
            tableEntities_studies.selectStudy(study.id)
    }

    function unload() {
        var doc = tableDocsSingleStudy.currentDocument
        if (doc)
            doc.unload()
    }

    function clearDocumentSelection() {
        tableDocsSingleStudy.selectionModel.clearSelection()
        tableDocsSingleStudy.selectionCount = 0
    }

    // The documents buttons delete and duplicate through study objects of
    // their own: the shown study is read again, so that its report, export
    // and document count follow what is stored.
    function followStoredDocuments() {
        if (hasStudy && typeof singleStudyPopup !== "undefined" && singleStudyPopup)
            singleStudyPopup.reloadStudy()
    }

    onStudyChanged: {
        if (!study)
            return
        clearDocumentSelection()
        ArchiveLists.documentSingleStudyFilter.conditions = [{ "data_type": "single_value", "comparison_type": "equal",
                                                  "table": "documents", "table_column": "study_id",
                                                  "value": study.id }]
        ArchiveLists.documentSingleStudyFilter.refresh()
        protocolsRepeater.model = ArchiveLists.protocolsFilter.getAssociatedProtocols(study.id)
    }

    Component.onCompleted: refreshStudy()

    function fileKind(name) {
        var dot = name.lastIndexOf(".")
        var ext = dot < 0 ? "" : name.substring(dot + 1).toUpperCase()
        if (ext === "MP4" || ext === "AVI")
            return "video"
        if (ext === "PNG" || ext === "JPG" || ext === "JPEG" || ext === "BMP" || ext === "TIF")
            return "image"
        return ""
    }
    function fileIcon(name) {
        var kind = fileKind(name)
        return kind === "video" ? "qrc:/VDX_Common/images/sourceVideo.png"
             : kind === "image" ? "qrc:/VDX_Common/images/sourceImage.png" : ""
    }

    function openMedia(index) {
        if (!study || index < 0 || index >= study.files.length)
            return
        videoPlayerPopup.targetIndex = index
        videoPlayerPopup.open()
    }

    function openNotes() {
        if (mayWrite)
            studyNotesPopup.open()
    }

    // ---- report, export and deletion ----------------------------------

    function reportCheck() {
        if (!study)
            return
        var birth = DateUtils.isValidDate(study.patient ? study.patient.birthdate : undefined)
        var docs = study.documents
        var numDoc = 0
        for (var i = 0; i < docs.length; ++i) {
            var tags = ArchiveLists.tagsFilter.getAssociatedTags(docs[i].id)
            for (var j = 0; j < tags.length; ++j) {
                if (tags[j].system) {
                    numDoc += 1
                    break
                }
            }
        }
        if (numDoc === 0) {
            errorExportReport0.open()
            return
        }
        if (numDoc === docs.length && birth) {
            saveReport()
            return
        }
        var text = ""
        if (numDoc < docs.length) {
            if (numDoc === 1)
                text = qsTr("The report will include only the document of the study that is associated with a system TAG")
            else
                text = qsTr("The report will include only the") + " " + numDoc + " "
                       + qsTr("documents of the study that are associated with a system TAG")
        }
        if (!birth) {
            if (text !== "")
                text += "\n\n"
            text += qsTr("The patient birth date is not present. Some data in the report will be missing.")
        }
        errorExportReport1.text = text
        errorExportReport1.open()
    }

    function saveReport() {
        pdfDialog.filename = "R" + study.getIdDate().substring(1)
        pdfDialog.nameFilters = ["(*.pdf)"]
        FileChoice.open(pdfDialog, fileExportCompleted, GlobalStyle.iconCritical)
    }

    // The PDF report of the shown study into `fileUrl` (".pdf" added when the
    // chosen name lacks it).
    function writeReport(fileUrl) {
        var plugin = currentPlugin
        if (!plugin || !study)
            return
        var url = FileChoice.withSuffix(fileUrl, "pdf")
        var handler = function(result) {
            plugin.exportStudyReportComplete.disconnect(handler)
            if (result) {
                if (SettingsManager.getConfigSettingValue("SUCCESSFUL_EXPORT_DIALOG") === true) {
                    fileExportCompleted.icon = GlobalStyle.iconInformation
                    fileExportCompleted.text = qsTr("Export successfully completed!") + "\n" + FileChoice.savedAs(url)
                    fileExportCompleted.open()
                }
            } else {
                fileExportCompleted.icon = GlobalStyle.iconCritical
                fileExportCompleted.text = qsTr("An error occurred during export!")
                fileExportCompleted.open()
            }
        }
        plugin.exportStudyReportComplete.connect(handler)
        plugin.exportStudyReport(study, url)
    }

    function askExport() {
        exportCurrentStudyDialog.nameFilters = ["(*." + currentPlugin.getPluginStudyExtension() + ")"]
        exportCurrentStudyDialog.filename = study.getIdDate()
        FileChoice.open(exportCurrentStudyDialog, fileExportCompleted, GlobalStyle.iconCritical)
    }

    // The shown study into the exchange folder `fileUrl`, with its line of the
    // studies log beside it once the export has succeeded. The folder's name
    // gets the plug-in's ending when it lacks it: the import finds it by that.
    function exportStudyTo(chosenUrl) {
        if (!currentPlugin || !study || exportCurrentStudyDialog.exportingPlugin)
            return
        var fileUrl = FileChoice.withSuffix(chosenUrl, currentPlugin.getPluginStudyExtension())
        studySavingDialog.open()
        var plugin = currentPlugin
        exportCurrentStudyDialog.exportingPlugin = plugin
        exportCurrentStudyDialog.exportUrl = fileUrl
        plugin.studyExportComplete.connect(exportCurrentStudyDialog.exportDone)
        exportCurrentStudyDialog.log_data = study.exportLogGetData()
        if (!plugin.exportStudy(fileUrl, study))
            exportCurrentStudyDialog.exportDone(false)
    }

    function deleteStudy() {
        if (!study)
            return
        var last = !(study_idx < rowCount - 1)
        if (!study.remove()) {
            // The study stays as stored: the lists show it still.
            errorDeletingStudy.open()
            if (archiveTableDefined)
                tableEntities_studies.model.refresh()
            studies_model.refresh()
            return
        }
        if (!last) {
            studies_model.refresh()
            singleStudyPopup.reloadStudy()
            ArchiveLists.documentSingleStudyFilter.refresh()
            if (archiveTableDefined) {
                tableEntities_studies.model.refresh()
                tableEntities_studies.selectionModel.clearSelection()
                if (study)
                    tableEntities_studies.selectStudy(study.id)
            }
        } else {
            if (archiveTableDefined) {
                tableEntities_studies.model.refresh()
                tableEntities_studies.selectionModel.clearSelection()
            }
            studies_model.refresh()
            singleStudyPopup.close()
        }
    }

    function addAnalysis() {
        var plugin = study ? PluginManager.getPlugin(study.plugin_uuid) : null
        if (!plugin || !mayWrite)
            return
        var component = Qt.createComponent("StudyCreationPopup.qml")
        if (component.status !== Component.Ready) {
            console.log("Add document window error")
            return
        }
        var popup = component.createObject(mainWindow, { "mainWindow": mainWindow, "newStudy": false, "study": study,
                                                          "plugin": plugin }) as StudyCreationPopup
        if (!popup) {
            console.log("Add document window error")
            return
        }
        popup.creationCompleted.connect(function() {
            tableDocsSingleStudy.destroy()
            documentsTableButtons.destroy()
            singleStudyPopup.close()
        })
        popup.open()
    }

    function keyboardMove(event, forward) {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        if (forward)
            KeyboardNavigation.focusManager.focusNextGroup()
        else
            KeyboardNavigation.focusManager.focusPreviousGroup()
        KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }

    readonly property bool outlineOn: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive

    // ---- layout -------------------------------------------------------

    Rectangle {
        id: layer
        objectName: "studyLayer"
        anchors.fill: parent
        color: "black"
        visible: view.singleSelection && view.hasStudy

        Rectangle {
            id: sheet
            anchors.fill: parent
            color: GlobalStyle.windowColor

            // Header
            Rectangle {
                id: header
                anchors.top: parent.top
                width: parent.width
                height: GlobalStyle.scTopHeight
                color: GlobalStyle.scTopColor
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: GlobalStyle.scLineColor }

                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 40
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: GlobalStyle.archiveTopButtonSpacing
                    ButtonSet02_archive {
                        id: previousButton
                        objectName: "previousStudyButton"
                        width: GlobalStyle.archiveTopButtonDim
                        height: width
                        radius: GlobalStyle.archiveTopButtonRadius
                        imageSource: "qrc:/VDX_Common/images/previous.png"
                        tooltipText: qsTr("Go to previous study")
                        enabled: view.study_idx > 0
                        onClicked: {
                            view.clearDocumentSelection()
                            view.singleStudyPopup.previousPressed()
                            view.refreshStudy()
                        }
                    }
                    ButtonSet02_archive {
                        id: nextButton
                        objectName: "nextStudyButton"
                        width: GlobalStyle.archiveTopButtonDim
                        height: width
                        radius: GlobalStyle.archiveTopButtonRadius
                        imageSource: "qrc:/VDX_Common/images/next.png"
                        tooltipText: qsTr("Go to next study")
                        enabled: view.study_idx < view.rowCount - 1
                        onClicked: {
                            view.clearDocumentSelection()
                            view.singleStudyPopup.nextPressed()
                            view.refreshStudy()
                        }
                    }
                    Text {
                        objectName: "studyCounter"
                        anchors.verticalCenter: parent.verticalCenter
                        font.pixelSize: 13
                        color: "#777"
                        text: (view.study_idx + 1) + " / " + view.rowCount
                    }
                }

                Row {
                    anchors.centerIn: parent
                    spacing: 5
                    Image {
                        width: 30
                        height: 30
                        anchors.verticalCenter: parent.verticalCenter
                        sourceSize: Qt.size(60, 60)
                        source: view.hasStudy ? "image://plugins/" + view.study.plugin_uuid : ""
                    }
                    MultiLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        index: 4
                        text: "Study view"
                    }
                }

                Row {
                    anchors.right: parent.right
                    anchors.rightMargin: 40
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: GlobalStyle.archiveTopButtonSpacing
                    ButtonSet02_archive {
                        id: reportButton
                        objectName: "reportButton"
                        width: GlobalStyle.archiveTopButtonDim
                        height: width
                        radius: GlobalStyle.archiveTopButtonRadius
                        imageSource: "qrc:/VDX_Common/images/report.png"
                        tooltipText: qsTr("Generate study report")
                        enabled: view.currentPlugin !== null && view.currentPlugin !== undefined
                                 && view.currentPlugin.exportStudyReportAvailable()
                                 && view.study !== null && view.study.documents.length > 0
                        onClicked: view.reportCheck()
                    }
                    ButtonSet02_archive {
                        id: exportButton
                        objectName: "exportButton"
                        width: GlobalStyle.archiveTopButtonDim
                        height: width
                        radius: GlobalStyle.archiveTopButtonRadius
                        imageSource: "qrc:/VDX_Common/images/export-single.png"
                        tooltipText: qsTr("Export the study")
                        enabled: view.mayWrite && view.currentPlugin !== null && view.currentPlugin !== undefined
                        onClicked: view.askExport()
                    }
                    ButtonSet02_archive {
                        id: deleteButton
                        objectName: "deleteButton"
                        width: GlobalStyle.archiveTopButtonDim
                        height: width
                        radius: GlobalStyle.archiveTopButtonRadius
                        imageSource: "qrc:/VDX_Common/images/trash.png"
                        tooltipText: qsTr("Delete the study")
                        enabled: view.mayWrite
                        onClicked: confirmStudyDeleteDialog.open()
                    }
                    Item { width: GlobalStyle.archiveTopButtonGroupSpacing; height: 1 }
                    ButtonSet02_archive {
                        id: closeButton
                        objectName: "closeButton"
                        width: GlobalStyle.archiveTopButtonDim
                        height: width
                        radius: GlobalStyle.archiveTopButtonRadius
                        imageSource: "qrc:/VDX_Common/images/cancel.png"
                        tooltipText: qsTr("Close")
                        onClicked: view.singleStudyPopup.close()
                    }
                }
            }

            // First row: patient and protocols
            Row {
                id: firstRow
                anchors.top: header.bottom
                anchors.topMargin: 10
                x: 40
                width: parent.width - 80
                height: 65
                spacing: 10

                Item {
                    id: patientArea
                    width: (parent.width - 10) / 2
                    height: parent.height
                    Column {
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 4
                        Text {
                            objectName: "patientName"
                            width: parent.width
                            elide: Text.ElideRight
                            font.bold: true
                            font.pixelSize: 16
                            color: "#222"
                            text: {
                                var p = view.study ? view.study.patient : null
                                if (!p)
                                    return ""
                                return TextUtils.fullName(p.first_name !== "" ? p.first_name : p.id_vdx, p.middle_name,
                                                          p.last_name)
                            }
                        }
                        Item {
                            width: parent.width
                            height: birthText.implicitHeight
                            Text {
                                id: birthText
                                objectName: "patientBirth"
                                font.pixelSize: 13
                                color: "#222"
                                text: {
                                    var p = view.study ? view.study.patient : null
                                    return p && DateUtils.isValidDate(p.birthdate) ? DateUtils.toShortDate(p.birthdate) : "--.--.--"
                                }
                            }
                            Text {
                                anchors.right: parent.right
                                font.pixelSize: 13
                                color: "#222"
                                text: view.study && view.study.patient ? view.study.patient.id_vdx : ""
                            }
                        }
                    }
                }

                Rectangle {
                    id: protocolsArea
                    objectName: "protocolsArea"
                    width: (parent.width - 10) / 2
                    height: parent.height
                    radius: 5
                    color: "white"
                    border.width: activeFocus && view.outlineOn ? 3 : 1
                    border.color: border.width === 3 ? GlobalStyle.focusOutlineColor
                                  : protocolsMouse.containsMouse ? GlobalStyle.colorOn : "#d0d0d0"
                    Keys.onTabPressed: (event) => view.keyboardMove(event, true)
                    Keys.onBacktabPressed: (event) => view.keyboardMove(event, false)
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                            KeyboardNavigation.keyboardActive = true
                            protocolPopup.open()
                            event.accepted = true
                        }
                    }
                    MouseArea {
                        id: protocolsMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            KeyboardNavigation.keyboardActive = false
                            protocolPopup.open()
                        }
                    }
                    Flow {
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 5
                        clip: true
                        Repeater {
                            id: protocolsRepeater
                            model: []
                            delegate: Flag {
                                objectName: "protocolFlag"
                                required property var modelData
                                text: modelData.name
                                style: GlobalStyle.protocolFlagStyle
                                enabled: false
                            }
                        }
                    }
                    ButtonSet02 {
                        objectName: "noProtocolIcon"
                        anchors.centerIn: parent
                        width: 30
                        height: 30
                        visible: protocolsRepeater.count === 0
                        imageSource: "qrc:/VDX_Common/images/protocol.png"
                        enabled: false
                        backLightDisabledColor: "#A0A0A0"
                        borderOn: false
                        tooltipEnabled: false
                    }
                }
            }

            // Second row: notes and media files
            Row {
                id: secondRow
                anchors.top: firstRow.bottom
                anchors.topMargin: 10
                x: 40
                width: parent.width - 80
                height: 160
                spacing: 10

                Rectangle {
                    id: notesArea
                    objectName: "notesArea"
                    width: (parent.width - 10) / 2
                    height: parent.height
                    radius: 5
                    color: "white"
                    border.width: activeFocus && view.outlineOn ? 3 : 1
                    border.color: border.width === 3 ? GlobalStyle.focusOutlineColor
                                  : notesMouse.containsMouse ? GlobalStyle.colorOn : "#d0d0d0"
                    Keys.onTabPressed: (event) => view.keyboardMove(event, true)
                    Keys.onBacktabPressed: (event) => view.keyboardMove(event, false)
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                            KeyboardNavigation.keyboardActive = true
                            view.openNotes()
                            event.accepted = true
                        }
                    }
                    MouseArea {
                        id: notesMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            KeyboardNavigation.keyboardActive = false
                            view.openNotes()
                        }
                    }
                    Text {
                        objectName: "notesText"
                        anchors.fill: parent
                        anchors.margins: 10
                        font.pixelSize: 13
                        color: "#222"
                        wrapMode: Text.Wrap
                        clip: true
                        text: view.study ? view.study.notes : ""
                    }
                    ButtonSet02 {
                        objectName: "noNotesIcon"
                        anchors.centerIn: parent
                        width: 30
                        height: 30
                        visible: !view.study || view.study.notes === ""
                        imageSource: "qrc:/VDX_Common/images/note.png"
                        enabled: false
                        backLightDisabledColor: "#A0A0A0"
                        borderOn: false
                        tooltipEnabled: false
                    }
                }

                Rectangle {
                    id: mediaArea
                    objectName: "mediaArea"
                    width: (parent.width - 10) / 2
                    height: parent.height
                    radius: 5
                    color: "white"
                    border.width: 1
                    border.color: mediaMouse.containsMouse ? GlobalStyle.colorOn : "#d0d0d0"
                    MouseArea {
                        id: mediaMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: view.openMedia(0)
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: !view.study || view.study.files.length === 0
                        text: "MEDIA FILES"
                        font.pixelSize: 10
                        color: "#aaa"
                    }
                    ListView {
                        id: mediaLV
                        objectName: "mediaLV"
                        anchors.fill: parent
                        anchors.margins: 10
                        clip: true
                        spacing: 5
                        visible: view.study !== null && view.study.files.length > 0
                        model: view.study ? view.study.files : []
                        currentIndex: -1
                        Keys.onTabPressed: (event) => view.keyboardMove(event, true)
                        Keys.onBacktabPressed: (event) => view.keyboardMove(event, false)
                        delegate: Rectangle {
                            id: mediaRow
                            objectName: "mediaRow" + index
                            required property int index
                            required property var modelData
                            readonly property string fileName: modelData.computePath()
                            width: mediaLV.width // qmllint disable unqualified
                            height: 30
                            color: rowMouse.containsMouse ? GlobalStyle.colorHoverOn : "#f6f6f6"
                            border.width: activeFocus && view.outlineOn ? 3 : 0 // qmllint disable unqualified
                            border.color: GlobalStyle.focusOutlineColor
                            focus: ListView.isCurrentItem
                            Keys.onPressed: (event) => {
                                if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                                    KeyboardNavigation.keyboardActive = true
                                    view.openMedia(mediaRow.index)
                                    event.accepted = true
                                }
                            }
                            MouseArea {
                                id: rowMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                onClicked: {
                                    KeyboardNavigation.keyboardActive = false
                                    view.openMedia(mediaRow.index) // qmllint disable unqualified
                                }
                            }
                            Row {
                                anchors.fill: parent
                                anchors.leftMargin: 20
                                anchors.rightMargin: 20
                                spacing: 10
                                ButtonSet02 {
                                    objectName: "mediaIcon"
                                    width: 30
                                    height: 30
                                    enabledMA: false
                                    borderOn: false
                                    colorOn: "#888"
                                    colorNormal: rowMouse.containsMouse ? "green" : "#888"
                                    tooltipText: qsTr("...")
                                    visible: imageSource !== ""
                                    imageSource: view.fileIcon(mediaRow.fileName) // qmllint disable unqualified
                                }
                                Text {
                                    width: parent.width - 40
                                    anchors.verticalCenter: parent.verticalCenter
                                    elide: Text.ElideMiddle
                                    font.pixelSize: 13
                                    color: "#333"
                                    text: mediaRow.fileName
                                }
                            }
                        }
                    }
                }
            }

            // Documents
            Item {
                id: documentsSection
                anchors.top: secondRow.bottom
                anchors.topMargin: 10
                anchors.bottom: footer.top
                x: 40
                width: parent.width - 80

                Column {
                    id: documentsButtonsColumn
                    width: 50
                    height: parent.height
                    Item { width: 1; height: GlobalStyle.table_headerHeight - 5 }
                    DocumentsTableButtons {
                        id: documentsTableButtons
                        objectName: "documentsTableButtons"
                        holder: view
                        width: 50
                        height: 140
                        verticalLayout: true
                        documentsTable: tableDocsSingleStudy
                        onDocumentsChanged: view.followStoredDocuments()
                    }
                }

                DocumentsTable {
                    id: tableDocsSingleStudy
                    objectName: "tableDocsSingleStudy"
                    holder: view
                    anchors.left: documentsButtonsColumn.right
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 10
                    singleStudyView: true
                    model: ArchiveLists.documentSingleStudyFilter
                    onDoubleClicked: {
                        if (view.study && PluginManager.getPlugin(view.study.plugin_uuid))
                            documentsTableButtons.openCurrentDocumentReview()
                    }
                }

                AddButton {
                    id: addButton
                    objectName: "addAnalysisButton"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 20
                    tooltipText: qsTr("Add Analysis")
                    visible: view.mayWrite && view.study !== null && PluginManager.getPlugin(view.study.plugin_uuid) !== null
                    onClicked: view.addAnalysis()
                }
            }

            // Footer
            Rectangle {
                id: footer
                anchors.bottom: parent.bottom
                width: parent.width
                height: GlobalStyle.scBottomHeight
                color: GlobalStyle.scBottomColor
                Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: GlobalStyle.scLineColor }

                Item {
                    anchors.fill: parent
                    anchors.leftMargin: 40
                    anchors.rightMargin: 40
                    anchors.topMargin: 10
                    anchors.bottomMargin: 10
                    Column {
                        anchors.left: parent.left
                        width: (parent.width - 200) / 2
                        Text { text: "CREATION DATE"; font.family: "Helvetica"; font.pixelSize: 11; color: "#777" }
                        Text {
                            objectName: "creationText"
                            width: parent.width
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            color: "#222"
                            text: view.dateCreation + " by " + view.dateCreationOperator
                        }
                    }
                    Column {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 200
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: "STUDY ID"
                            font.family: "Helvetica"
                            font.pixelSize: 11
                            color: "#777"
                        }
                        TextEditCopy {
                            objectName: "studyIdText"
                            anchors.horizontalCenter: parent.horizontalCenter
                            fontPixelSize: 13
                            color: "#222"
                            textToCopy: view.currentStudy && view.currentStudy.study_id_vdx !== undefined ? view.currentStudy.study_id_vdx : ""
                        }
                    }
                    Column {
                        anchors.right: parent.right
                        width: (parent.width - 200) / 2
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignRight
                            text: "LAST MODIFIED"
                            font.family: "Helvetica"
                            font.pixelSize: 11
                            color: "#777"
                        }
                        Text {
                            objectName: "modifiedText"
                            width: parent.width
                            horizontalAlignment: Text.AlignRight
                            elide: Text.ElideLeft
                            font.pixelSize: 13
                            color: "#222"
                            text: view.dateModified + " by " + view.dateModifiedOperator
                        }
                    }
                }
            }
        }
    }

    // ---- popups -------------------------------------------------------

    VideoPlayerPopup {
        id: videoPlayerPopup
        studyView: view
        parent: sheet
    }

    Popup {
        id: studyNotesPopup
        objectName: "studyNotesPopup"
        parent: sheet
        focus: true
        width: 800
        height: 600
        anchors.centerIn: parent
        modal: true
        padding: 0
        T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }
        background: Rectangle { color: "white" }
        enter: Transition {
            NumberAnimation { property: "scale"; from: GlobalStyle.popupEnterAniZoom; to: 1; duration: GlobalStyle.popupEnterWidthAniTime; easing.type: Easing.InCubic }
        }
        exit: Transition {
            NumberAnimation { property: "scale"; from: 1; to: GlobalStyle.popupExitZoomAniTime; duration: GlobalStyle.popupExitWidthAniTime; easing.type: Easing.InCubic }
        }
        // The notes as stored when the popup opened: only a change is saved.
        property string notesAtOpen: ""
        property var focusGroups: [notesClearButton, notesCloseButton, notesEdit]

        onAboutToShow: {
            notesAtOpen = view.study ? view.study.notes : ""
            notesEdit.text = notesAtOpen
        }
        onVisibleChanged: {
            if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
                return
            if (visible)
                KeyboardNavigation.focusManager.pushGroups(focusGroups)
            else
                KeyboardNavigation.focusManager.popGroups()
        }
        onAboutToHide: {
            if (!view.study || notesEdit.text === notesAtOpen)
                return
            view.study.notes = notesEdit.text
            if (!view.study.save()) {
                view.study.notes = notesAtOpen
                errorSavingNotes.open()
            }
        }

        Connections {
            target: view.study
            function onNotesChanged() {
                if (studyNotesPopup.visible && notesEdit.text !== view.study.notes)
                    notesEdit.text = view.study.notes
            }
        }

        Rectangle {
            id: notesTop
            width: parent.width
            height: GlobalStyle.scTopHeight
            color: GlobalStyle.scTopColor
            Rectangle { visible: GlobalStyle.scTopLine; anchors.bottom: parent.bottom; width: parent.width; height: 1; color: GlobalStyle.scLineColor }
            MultiLabel {
                anchors.left: parent.left
                anchors.leftMargin: GlobalStyle.scLeftMargin
                anchors.verticalCenter: parent.verticalCenter
                index: 4
                text: qsTr("Edit Study Notes")
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: GlobalStyle.scRightMargin
                anchors.verticalCenter: parent.verticalCenter
                spacing: GlobalStyle.archiveTopButtonGroupSpacing
                ButtonSet02_archive {
                    id: notesClearButton
                    objectName: "notesClearButton"
                    width: GlobalStyle.archiveTopButtonDim
                    height: width
                    radius: GlobalStyle.archiveTopButtonRadius
                    imageSource: "qrc:/VDX_Common/images/clear.png"
                    tooltipText: qsTr("Clear")
                    enabled: view.mayWrite
                    onClicked: {
                        notesEdit.text = ""
                        if (view.study)
                            view.study.notes = ""
                    }
                }
                ButtonSet02_archive {
                    id: notesCloseButton
                    objectName: "notesCloseButton"
                    width: GlobalStyle.archiveTopButtonDim
                    height: width
                    radius: GlobalStyle.archiveTopButtonRadius
                    imageSource: "qrc:/VDX_Common/images/cancel.png"
                    tooltipText: qsTr("Close")
                    onClicked: studyNotesPopup.close()
                }
            }
        }
        Rectangle {
            anchors.top: notesTop.bottom
            anchors.bottom: notesBottom.top
            width: parent.width
            color: GlobalStyle.scContentColor
            Column {
                anchors.fill: parent
                anchors.leftMargin: GlobalStyle.scLeftMargin
                anchors.rightMargin: GlobalStyle.scRightMargin
                anchors.topMargin: GlobalStyle.scTopMargin
                anchors.bottomMargin: GlobalStyle.scBottomMargin
                spacing: 8
                Text { text: qsTr("NOTES"); font.pixelSize: 11; color: "#777" }
                Rectangle {
                    width: parent.width
                    height: 320
                    border.width: notesEdit.activeFocus && view.outlineOn ? 3 : 1
                    border.color: border.width === 3 ? GlobalStyle.focusOutlineColor : GlobalStyle.scLineColor
                    Flickable {
                        id: notesFlick
                        anchors.fill: parent
                        anchors.margins: 1
                        clip: true
                        contentWidth: width
                        contentHeight: notesEdit.implicitHeight
                        ScrollBar.vertical: ScrollBar {
                            id: notesBar
                            policy: ScrollBar.AlwaysOn
                            implicitWidth: 8
                            background: Rectangle {
                                implicitWidth: 8
                                color: "transparent"
                                Rectangle { anchors.centerIn: parent; width: 6; height: parent.height; radius: 4; color: "#e0e0e0" }
                            }
                            contentItem: Rectangle {
                                implicitWidth: 6
                                implicitHeight: 100
                                radius: width / 2
                                color: notesBar.pressed ? "#777" : notesBar.hovered ? "#888" : "#999"
                            }
                        }
                        TextArea.flickable: TextArea {
                            id: notesEdit
                            objectName: "notesEdit"
                            width: notesFlick.width - 50
                            font.pixelSize: 13
                            color: "#222"
                            padding: 5
                            wrapMode: TextEdit.Wrap
                            background: null
                            Keys.onTabPressed: (event) => view.keyboardMove(event, true)
                            Keys.onBacktabPressed: (event) => view.keyboardMove(event, false)
                            onTextChanged: {
                                if (text.length > 2000) {
                                    var at = cursorPosition
                                    text = text.substring(0, 2000)
                                    cursorPosition = Math.min(at, 2000)
                                }
                                view.numChr = text.length
                            }
                        }
                    }
                }
                Text {
                    objectName: "notesCounter"
                    font.pixelSize: 11
                    color: "#777"
                    text: 2000 - view.numChr
                }
            }
        }
        Rectangle {
            id: notesBottom
            anchors.bottom: parent.bottom
            width: parent.width
            height: GlobalStyle.scBottomHeight
            color: GlobalStyle.scBottomColor
            Rectangle { visible: GlobalStyle.scBottomLine; anchors.top: parent.top; width: parent.width; height: 1; color: GlobalStyle.scLineColor }
        }
    }

    Popup {
        id: protocolPopup
        objectName: "protocolPopup"
        parent: sheet
        focus: true
        width: 800
        height: 600
        anchors.centerIn: parent
        modal: true
        padding: 0
        T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }
        background: Rectangle { color: GlobalStyle.scContentColor }
        property var focusGroups: Array.of(protocolCloseButton).concat(pm.focusGroups)

        onVisibleChanged: {
            if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
                return
            if (visible)
                KeyboardNavigation.focusManager.pushGroups(focusGroups)
            else
                KeyboardNavigation.focusManager.popGroups()
        }
        onAboutToShow: pm.refresh()

        Rectangle {
            id: protocolTop
            width: parent.width
            height: GlobalStyle.scTopHeight
            color: GlobalStyle.scTopColor
            Rectangle { visible: GlobalStyle.scTopLine; anchors.bottom: parent.bottom; width: parent.width; height: 1; color: GlobalStyle.scLineColor }
            MultiLabel {
                anchors.left: parent.left
                anchors.leftMargin: GlobalStyle.scLeftMargin
                anchors.verticalCenter: parent.verticalCenter
                index: 4
                text: qsTr("Select Protocols")
            }
            ButtonSet02_archive {
                id: protocolCloseButton
                objectName: "protocolCloseButton"
                anchors.right: parent.right
                anchors.rightMargin: GlobalStyle.scRightMargin
                anchors.verticalCenter: parent.verticalCenter
                width: GlobalStyle.archiveTopButtonDim
                height: width
                radius: GlobalStyle.archiveTopButtonRadius
                imageSource: "qrc:/VDX_Common/images/cancel.png"
                tooltipText: qsTr("Close")
                onClicked: protocolPopup.close()
            }
        }
        Item {
            anchors.top: protocolTop.bottom
            anchors.bottom: protocolBottom.top
            width: parent.width
            ProtocolManager {
                id: pm
                objectName: "protocolManager"
                anchors.fill: parent
                anchors.leftMargin: GlobalStyle.scLeftMargin
                anchors.rightMargin: GlobalStyle.scRightMargin
                anchors.topMargin: GlobalStyle.scTopMargin
                anchors.bottomMargin: GlobalStyle.scBottomMargin
                studyID: view.study ? view.study.id : -1
                onStudyIDChanged: pm.refresh()
                onProtocolChanged: protocolsRepeater.model = ArchiveLists.protocolsFilter.getAssociatedProtocols(view.study.id)
            }
        }
        Rectangle {
            id: protocolBottom
            anchors.bottom: parent.bottom
            width: parent.width
            height: GlobalStyle.scBottomHeight
            color: GlobalStyle.scBottomColor
            Rectangle { visible: GlobalStyle.scBottomLine; anchors.top: parent.top; width: parent.width; height: 1; color: GlobalStyle.scLineColor }
        }
    }

    FileSaveDialog {
        id: pdfDialog
        objectName: "pdfDialog"
        title: qsTr("Export as PDF file")
        onAccepted: view.writeReport(fileUrl)
        onRejected: close()
    }

    FileSaveDialog {
        id: exportCurrentStudyDialog
        objectName: "exportCurrentStudyDialog"
        title: qsTr("Select Output")
        property var exportingPlugin: null
        property string log_data: ""
        property url exportUrl
        onAccepted: view.exportStudyTo(fileUrl)
        onRejected: close()

        function exportDone(result) {
            studySavingDialog.close()
            if (!exportingPlugin)
                return
            exportingPlugin.studyExportComplete.disconnect(exportDone)
            // Only an exported study goes into the studies log.
            var logged = result && exportingPlugin.exportStudiesLog(exportUrl, log_data, true)
            log_data = ""
            exportingPlugin = null
            if (!result)
                errorSavingStudy.open()
            else if (!logged)
                errorWritingLog.open()
            else {
                exportCompleted.text = qsTr("Export successfully completed!") + "\n" + FileChoice.savedAs(exportUrl)
                exportCompleted.open()
            }
        }
    }

    VDXDialogWithProgressBar {
        id: studySavingDialog
        objectName: "studySavingDialog"
        displayedText: qsTr("Saving study ...")
        indeterminateProgressBar: true
    }

    VDXDialog {
        id: fileExportCompleted
        objectName: "fileExportCompleted"
        parent: DialogLayer.overlay
        title: qsTr("Done")
    }
    VDXDialog {
        id: errorExportReport0
        objectName: "errorExportReport0"
        parent: DialogLayer.overlay
        title: qsTr("Error")
        icon: GlobalStyle.iconInformation
        text: qsTr("None of the documents is associated with a system TAG. The study report includes only documents associated with a system TAG")
    }
    VDXDialog {
        id: errorExportReport1
        objectName: "errorExportReport1"
        parent: DialogLayer.overlay
        title: qsTr("Information")
        icon: GlobalStyle.iconQuestion
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: view.saveReport()
    }
    VDXDialog {
        id: errorSavingStudy
        objectName: "errorSavingStudy"
        parent: DialogLayer.overlay
        title: qsTr("Error")
        icon: GlobalStyle.iconCritical
        text: qsTr("An error occurred while saving the study!")
    }
    VDXDialog {
        id: errorWritingLog
        objectName: "errorWritingLog"
        parent: DialogLayer.overlay
        title: qsTr("Error")
        icon: GlobalStyle.iconWarning
        text: qsTr("The study was exported, but the studies log could not be written beside it.")
    }
    VDXDialog {
        id: exportCompleted
        objectName: "exportCompleted"
        parent: DialogLayer.overlay
        title: qsTr("Done")
        icon: GlobalStyle.iconInformation
        text: qsTr("Export successfully completed!")
    }
    VDXDialog {
        id: confirmStudyDeleteDialog
        objectName: "confirmStudyDeleteDialog"
        parent: DialogLayer.overlay
        title: qsTr("Confirm study deletion")
        icon: GlobalStyle.iconQuestion
        text: qsTr("Are you sure to delete current study?")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: view.deleteStudy()
    }
    VDXDialog {
        id: errorDeletingStudy
        objectName: "errorDeletingStudy"
        parent: DialogLayer.overlay
        title: qsTr("Error")
        icon: GlobalStyle.iconCritical
        text: qsTr("The study could not be deleted; it stays in the archive.")
    }
    VDXDialog {
        id: errorSavingNotes
        objectName: "errorSavingNotes"
        parent: DialogLayer.overlay
        title: qsTr("Error")
        icon: GlobalStyle.iconCritical
        text: qsTr("The notes could not be saved; the study keeps its earlier notes.")
    }
}
