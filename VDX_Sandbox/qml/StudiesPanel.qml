import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velan
import VDXCommon
import VendrixShell

// The archive's Studies tab: the studies list or the documents list, each
// narrowed by the other, the filter chips and the search over them, and the
// study actions (import, export, delete) beside the studies list. The
// document actions are the documents list's own bar.
Rectangle {
    id: container
    color: "transparent"

    // The archive screen that holds this tab: its look, its studies tab (the
    // hand-over from the record tabs) and its main window; untyped, as that
    // type is made of this one.
    required property var archive
    readonly property var mainWindow: archive.mainWindow
    property bool showFilterGrid: true
    property int menuOpenDuration: 300
    property int menuCloseDuration: 200
    property bool showIcon: true
    property bool multiSelectionEnabled_studies: false
    property bool multiSelectionEnabled_documents: false
    property bool fully_loaded: false
    property var oldPatientConditions: []
    property var oldTagsConditions: []
    property var oldProtocolsConditions: []
    property bool shownOnce: false

    property var focusGroups: Array.of(showFiltersEditingButton).concat(filterObject.guiElements).concat([
        searchCancelButton, searchField, comboDocumentType, comboProtocols, comboTags, comboSex, comboPatients,
        comboOperators, comboInstitutes, comboAge, comboDate2, lastImportCombo,
        studiesButton, documentsButton, importStudyButton, importStudiesButton, exportStudiesButton,
        exportDocumentsButton, deleteStudiesButton]).concat(documentsTableButtons.focusGroups).concat([
        tableEntities_studies.table, tableEntities_documents.table])

    readonly property alias studiesShown: studiesPanel.visible
    // The filter area's controls, by the names the popups and the focus order use.
    property alias showFiltersEditingButton: filterArea.showFiltersEditingButton
    property alias searchCancelButton: filterArea.searchCancelButton
    property alias searchField: filterArea.searchField
    property alias filtersRow: filterArea.filtersRow
    property alias comboDocumentType: filterArea.comboDocumentType
    property alias comboProtocols: filterArea.comboProtocols
    property alias comboTags: filterArea.comboTags
    property alias comboSex: filterArea.comboSex
    property alias comboPatients: filterArea.comboPatients
    property alias comboOperators: filterArea.comboOperators
    property alias comboInstitutes: filterArea.comboInstitutes
    property alias comboAge: filterArea.comboAge
    property alias comboDate2: filterArea.comboDate2
    property alias lastImportCombo: filterArea.lastImportCombo
    readonly property bool canWrite: AuthenticationManager.canWriteArchives()
    readonly property int studiesSelected: tableEntities_studies.selectionCount
    // What the parts of the tab read of it: the filter state, the value
    // filters, the studies list and the holder of study objects.
    readonly property alias filterObject: filterObject
    readonly property alias filterObjects: filterObjects
    readonly property alias searchFilterObject: searchFilterObject
    readonly property alias filterPopups: filterPopups
    readonly property alias documentTypeFilter: documentTypeFilter
    readonly property alias filterProtocol: filterProtocol
    readonly property alias filterTag: filterTag
    readonly property alias filterSex: filterSex
    readonly property alias filterPatient: filterPatient
    readonly property alias filterOperator: filterOperator
    readonly property alias filterInstitute: filterInstitute
    readonly property alias lastImport: lastImport
    readonly property alias viewEntity: viewEntity
    readonly property alias tableEntities_studies: tableEntities_studies

    // ---- views ----------------------------------------------------------

    function showStudies() {
        tableEntities_studies.selectionCount = 0
        ArchiveLists.studyFilter.refresh()
        documentsPanel.visible = false
        studiesPanel.visible = true
        var list = filterObject.documentsConditions.slice()
        cleanSearchFilter(list)
        filterObject.setDocumentsConditions(list)
        clearSearchText()
        // The shown list too: it was narrowed through the search just dropped.
        ArchiveLists.studyFilter.refresh()
    }
    function showDocuments() {
        tableEntities_documents.selectionCount = 0
        ArchiveLists.documentFilter.refresh()
        if (tableEntities_documents.table.contentY < 0)
            tableEntities_documents.table.contentY = 0
        studiesPanel.visible = false
        documentsPanel.visible = true
        var list = filterObject.studiesConditions.slice()
        cleanSearchFilter(list)
        filterObject.setStudiesConditions(list)
        clearSearchText()
        ArchiveLists.documentFilter.refresh()
    }
    function clearSearchText() {
        searchFilterObject.quiet = true
        searchField.text = ""
        searchFilterObject.textSearchField = ""
        searchFilterObject.quiet = false
    }

    // Drops, in place, the first search condition of the list.
    function cleanSearchFilter(list) {
        for (var i = 0; i < list.length; ++i) {
            if (list[i].data_type === "custom") {
                console.log("custom search condition found")
                list.splice(i, 1)
                return list
            }
        }
        return list
    }

    // ---- study objects ----------------------------------------------------

    // The study of a row of the studies list, loaded with its plug-in, as a
    // child of `viewEntity`; null when its plug-in is missing or it cannot be read.
    function loadStudyOfRow(row) {
        var data = Object(ArchiveLists.studyFilter.get(row))
        return loadStudy(data.study_id, data.plugin_uuid)
    }
    function loadStudy(studyId, pluginUuid) {
        var plugin = PluginManager.getPlugin(pluginUuid)
        var study = plugin ? studyComponent.createObject(viewEntity) as StudyEntity : null
        if (!study || !study.loadWithFactory(plugin, studyId)) {
            console.log("An error occurred loading the study.")
            if (study)
                study.destroy()
            return null
        }
        return study
    }

    // ---- deletion ---------------------------------------------------------

    // Every study is loaded first; one that cannot be loaded stops the whole
    // deletion before anything is removed. A removal that fails is reported.
    function deleteMultipleStudy(arr) {
        var studies = []
        for (var i = 0; i < arr.length; ++i) {
            var s = loadStudyOfRow(arr[i])
            if (!s) {
                for (var k = 0; k < studies.length; ++k)
                    studies[k].destroy()
                studyDeleteError.text = qsTr("No study was deleted: a selected study cannot be loaded "
                                             + "(its analysis module may be missing).")
                studyDeleteError.open()
                return false
            }
            studies.push(s)
        }
        var failed = []
        for (var j = 0; j < studies.length; ++j) {
            var label = studies[j].getIdDate()
            if (!studies[j].remove())
                failed.push(label)
            studies[j].destroy()
            ArchiveLists.studyFilter.refresh()
            tableEntities_studies.selectionCount = 0
        }
        if (failed.length > 0) {
            studyDeleteError.text = qsTr("These studies could not be deleted:") + "\n" + failed.join("\n")
            studyDeleteError.open()
        }
        return failed.length === 0
    }
    function confirmedDeletion() {
        var rows = tableEntities_studies.selectionModel.selectedRows(0).map(function(index) { return index.row })
        deleteMultipleStudy(rows)
        tableEntities_studies.selectionCount = 0
        ArchiveLists.studyFilter.refresh()
    }

    // ---- hand-over filters ------------------------------------------------

    function handedOver(value) {
        return value !== null && value !== undefined && value !== "" && value !== 0
    }
    function detectPatientFilter() {
        if (!handedOver(container.archive.studiesTab.patientIdFilter))
            return
        filterObject.clearFilters()
        showStudies()
        filterPatient.applyFilter(container.archive.studiesTab.patientIdFilter)
        container.archive.studiesTab.patientIdFilter = null
    }
    function detectOperatorFilter() {
        if (!handedOver(container.archive.studiesTab.operatorIdFilter))
            return
        filterObject.clearFilters()
        if (container.archive.studiesTab.tableFilter === "studies")
            showStudies()
        else
            showDocuments()
        filterOperator.applyFilter(container.archive.studiesTab.operatorIdFilter, container.archive.studiesTab.tableFilter)
        container.archive.studiesTab.operatorIdFilter = null
    }
    function detectInstituteFilter() {
        if (!handedOver(container.archive.studiesTab.instituteIdFilter))
            return
        filterObject.clearFilters()
        showStudies()
        filterInstitute.applyFilter(container.archive.studiesTab.instituteIdFilter)
        container.archive.studiesTab.instituteIdFilter = null
    }
    function detectProtocolFilter() {
        if (!handedOver(container.archive.studiesTab.protocolIdFilter))
            return
        filterObject.clearFilters()
        showStudies()
        filterProtocol.applyFilter(container.archive.studiesTab.protocolIdFilter)
        container.archive.studiesTab.protocolIdFilter = null
    }
    function detectTagFilter() {
        if (!handedOver(container.archive.studiesTab.tagIdFilter))
            return
        filterObject.clearFilters()
        showDocuments()
        filterTag.applyFilter(container.archive.studiesTab.tagIdFilter)
        container.archive.studiesTab.tagIdFilter = null
    }

    function makeExport_fromStudies() {
        studyExport.makeExport_fromStudies()
    }

    // ---- filter state -----------------------------------------------------

    QtObject {
        id: filterObject
        property var guiElements: []
        property var studiesConditions: []
        property var documentsConditions: []
        property color filterColorOn: "#FFEEEEEE"
        property Component syntheticComponent: chipComponent

        // The model's own re-query on a new condition list is held back, so
        // that each change queries a list once: here when `requery`, else by
        // the caller, which re-queries both lists in the coupling's order.
        function assignConditions(model, list, requery) {
            model.disconnectRebuildQuery()
            model.conditions = list
            model.connectRebuildQuery()
            if (requery !== false)
                model.refresh()
        }
        // A list without conditions narrows the other one no more, at once.
        function setStudiesConditions(list, requery) {
            studiesConditions = list
            if (list.length === 0)
                tableEntities_documents.model.innerClause = ""
            assignConditions(tableEntities_studies.model, list, requery)
        }
        function setDocumentsConditions(list, requery) {
            documentsConditions = list
            if (list.length === 0)
                tableEntities_studies.model.innerClause = ""
            assignConditions(tableEntities_documents.model, list, requery)
        }
        // The changed list first: its query is what narrows the other one.
        function requeryFrom(table) {
            if (table === "studies") {
                ArchiveLists.studyFilter.refresh()
                ArchiveLists.documentFilter.refresh()
            } else {
                ArchiveLists.documentFilter.refresh()
                ArchiveLists.studyFilter.refresh()
            }
        }

        function addDocAndStudyFilter(text, condition, attribute, table) {
            condition.id = SettingsManager.generateId_data(new Date(), "C")
            var chip = syntheticComponent.createObject(filtersRow, {
                "text": text, "conditionId": condition.id, "attribute": attribute, "table": table,
                "filterColorOn": filterObject.filterColorOn
            }) as FilterChip
            chip.removeTrigger.connect(removeDocAndStudyFilter)
            guiElements = guiElements.concat([chip])
            if (table === "studies")
                setStudiesConditions(studiesConditions.concat([condition]), !container.fully_loaded)
            else
                setDocumentsConditions(documentsConditions.concat([condition]), !container.fully_loaded)
            if (container.fully_loaded)
                requeryFrom(table)
            return chip
        }

        function lastIndexOfCondition(list, id) {
            for (var i = list.length - 1; i >= 0; --i)
                if (list[i].id === id)
                    return i
            return -1
        }

        function removeDocAndStudyFilter(chip) {
            var chipIndex = guiElements.indexOf(chip)
            var inDocs = chip ? lastIndexOfCondition(documentsConditions, chip.conditionId) : -1
            var inStudies = chip ? lastIndexOfCondition(studiesConditions, chip.conditionId) : -1
            if (chipIndex < 0 || (inDocs < 0 && inStudies < 0)) {
                console.log("An error occurred while removing document filter", chipIndex, inDocs, inStudies)
                return
            }
            if (inDocs >= 0) {
                var d = documentsConditions.slice()
                d.splice(inDocs, 1)
                setDocumentsConditions(d, !container.fully_loaded)
            }
            if (inStudies >= 0) {
                var s = studiesConditions.slice()
                s.splice(inStudies, 1)
                setStudiesConditions(s, !container.fully_loaded)
            }
            var chips = guiElements.slice()
            chips.splice(chipIndex, 1)
            guiElements = chips
            chip.destroy()
            if (container.fully_loaded)
                requeryFrom(inStudies >= 0 ? "studies" : "documents")
        }

        function clearFilters() {
            for (var i = 0; i < guiElements.length; ++i)
                guiElements[i].destroy()
            guiElements = []
            setStudiesConditions([], false)
            setDocumentsConditions([], false)
            ArchiveLists.documentFilter.refresh()
            ArchiveLists.studyFilter.refresh()
        }
    }

    FilterObjects { id: filterObjects; filterObject: filterObject }

    // The value filters: each builds its condition and its chip text.
    QtObject {
        id: documentTypeFilter
        property string attribute: "type"
        function getText(value) { return String(value) }
        function applyFilter(type) {
            return filterObject.addDocAndStudyFilter(getText(type), { "data_type": "single_value", "table": "documents",
                "table_column": "document_type", "comparison_type": "equal", "value": type }, attribute, "documents")
        }
    }
    QtObject {
        id: filterProtocol
        property string attribute: "protocol"
        function getText(row) { return row ? qsTr(String(row.name)) : "" }
        function applyFilter(id) {
            return filterObject.addDocAndStudyFilter(getText(container.archive.studiesTab.protocolSelected), { "data_type": "single_value",
                "table": "protocols", "table_column": "id", "comparison_type": "equal", "value": id }, attribute, "studies")
        }
    }
    QtObject {
        id: filterTag
        property string attribute: "tag"
        function getText(row) { return row ? qsTr(String(row.name)) : "" }
        function applyFilter(id) {
            return filterObject.addDocAndStudyFilter(getText(container.archive.studiesTab.tagSelected), { "data_type": "single_value",
                "table": "tags", "table_column": "id", "comparison_type": "equal", "value": id }, attribute, "documents")
        }
    }
    QtObject {
        id: filterSex
        property string attribute: "sex"
        readonly property var codes: ["U", "M", "F"]
        function getText(index) { return [qsTr("Sex Unknown"), qsTr("Male"), qsTr("Female")][index] }
        function applyFilter(index) {
            return filterObject.addDocAndStudyFilter(getText(index), { "data_type": "single_value", "table": "patients",
                "table_column": "sex", "comparison_type": "equal", "value": codes[index] }, attribute, "studies")
        }
    }
    QtObject {
        id: filterPatient
        property string attribute: "patient"
        function getText(row) {
            if (!row)
                return ""
            var first = row.first_name ? String(row.first_name) : ""
            var last = row.last_name ? String(row.last_name) : ""
            return first === "" && last === "" ? String(row.id_vdx) : first + " " + last
        }
        function applyFilter(idVdx) {
            return filterObject.addDocAndStudyFilter(getText(container.archive.studiesTab.patientSelected), { "data_type": "single_value",
                "table": "patients", "table_column": "id_vdx", "comparison_type": "equal", "value": idVdx }, attribute,
                "studies")
        }
    }
    QtObject {
        id: filterOperator
        property string attribute: "operator"
        function getText(row) { return row ? String(row.first_name) + " " + String(row.last_name) : "" }
        function applyFilter(id, list) {
            return filterObject.addDocAndStudyFilter(getText(container.archive.studiesTab.operatorSelected), { "data_type": "operators",
                "table_column": "id", "value": id }, attribute, list === "studies" ? "studies" : "documents")
        }
    }
    QtObject {
        id: filterInstitute
        property string attribute: "institute"
        function getText(row) { return row ? qsTr(String(row.name)) : "" }
        function applyFilter(id) {
            return filterObject.addDocAndStudyFilter(getText(container.archive.studiesTab.instituteSelected), { "data_type": "single_value",
                "table": "institutes", "table_column": "id", "comparison_type": "equal", "value": id }, attribute,
                "studies")
        }
    }
    QtObject {
        id: lastImport
        property string attribute: "lastimport"
        property string importedStudiesList: ArchiveLists.lastImportFilter.getImport()
        function getText() { return qsTr("Last Import") }
        function applyFilter() {
            return filterObject.addDocAndStudyFilter(getText(), { "data_type": "last_import",
                "value": importedStudiesList }, attribute, "studies")
        }
        function updateFilter() {
            if (!filterObjects.retrieveFilterElement(attribute))
                applyFilter()
        }
        function removeFilter() {
            var chip = filterObjects.retrieveFilterElement(attribute)
            if (chip)
                filterObject.removeDocAndStudyFilter(chip)
        }
        // Stored in the archive too, so that the filter outlives the program.
        function clearImportedStudiesList() {
            importedStudiesList = ""
            if (!ArchiveLists.lastImportFilter.clearImport())
                console.log("The list of the last import could not be cleared")
        }
        function addImportedStudiesList(studyId) {
            importedStudiesList += (importedStudiesList !== "" ? ", " : "") + studyId
            if (!ArchiveLists.lastImportFilter.addStudy(studyId))
                console.log("The list of the last import could not be stored")
        }
    }

    // The free-text search: one condition without a chip, on the list shown.
    QtObject {
        id: searchFilterObject
        property string textSearchField: ""
        property var currentCondition: null
        property bool quiet: false
        onTextSearchFieldChanged: {
            if (!quiet)
                currentCondition = { "data_type": "custom", "pattern": textSearchField }
        }
        onCurrentConditionChanged: {
            if (!container.fully_loaded || currentCondition === null)
                return
            var onStudies = studiesPanel.visible
            var list = (onStudies ? filterObject.studiesConditions : filterObject.documentsConditions).slice()
            container.cleanSearchFilter(list)
            if (textSearchField !== "")
                list.push(currentCondition)
            if (onStudies)
                filterObject.setStudiesConditions(list, false)
            else
                filterObject.setDocumentsConditions(list, false)
            filterObject.requeryFrom(onStudies ? "studies" : "documents")
        }
    }

    Component {
        id: chipComponent
        FilterChip {
            showIcon: container.showIcon // qmllint disable unqualified
            iconSource: filterObjects.attributes[attribute] ? filterObjects.attributes[attribute][0] : "" // qmllint disable unqualified
            removeAllHovered: container.searchCancelButton.hovered // qmllint disable unqualified
        }
    }
    Component {
        id: studyComponent
        StudyEntity {}
    }

    Item {
        id: viewEntity
        objectName: "viewEntity"
        visible: false
        property var study: null
        function fillEntity(studyInfo) {
            study = container.loadStudy(studyInfo.study_id, studyInfo.plugin_uuid)
            return study
        }
    }

    // The library's document utilities (duplicate, delete, mark the copy),
    // reached by the documents bar as `docUtils`.
    property var docUtils: null
    function makeDocumentUtils() {
        try {
            docUtils = Qt.createQmlObject("import VDXCommon; DocumentUtils {}", container, "DocumentUtils")
        } catch (e) {
            console.warn("The document utilities are not available:", e)
        }
    }

    // ---- coupling of the two lists -------------------------------------------

    Connections {
        target: ArchiveLists.studyFilter
        function onQueryChanged() {
            ArchiveLists.documentFilter.innerClause = filterObject.studiesConditions.length === 0 ? ""
                                                                                      : ArchiveLists.studyFilter.getLastExecutedQuery()
        }
    }
    Connections {
        target: ArchiveLists.documentFilter
        function onQueryChanged() {
            ArchiveLists.studyFilter.innerClause = filterObject.documentsConditions.length === 0 ? ""
                                                                                     : ArchiveLists.documentFilter.getLastExecutedQuery()
        }
    }

    // ---- start-up and visibility ---------------------------------------------

    Component.onCompleted: {
        makeDocumentUtils()
        ArchiveLists.documentFilter.disconnectRebuildQuery()
        ArchiveLists.studyFilter.disconnectRebuildQuery()
        // A new visit starts from the whole archive: no narrowing is left
        // from an earlier visit without a chip to show it.
        ArchiveLists.documentFilter.conditions = []
        ArchiveLists.studyFilter.conditions = []
        ArchiveLists.documentFilter.innerClause = ""
        ArchiveLists.studyFilter.innerClause = ""
        detectPatientFilter()
        filterPopups.initDates()
        ArchiveLists.documentFilter.refresh()
        ArchiveLists.studyFilter.refresh()
        ArchiveLists.documentFilter.connectRebuildQuery()
        ArchiveLists.studyFilter.connectRebuildQuery()
        fully_loaded = true
        // After every completion handler of the archive, so that no later
        // re-query drops the selection the modes make.
        Qt.callLater(tableEntities_studies.applyOpeningModes)
    }
    Component.onDestruction: {
        if (shownOnce) {
            ArchiveLists.patientFilter.conditions = oldPatientConditions
            ArchiveLists.tagsFilter.conditions = oldTagsConditions
            ArchiveLists.protocolsFilter.conditions = oldProtocolsConditions
        }
    }
    onVisibleChanged: {
        if (visible) {
            shownOnce = true
            oldPatientConditions = ArchiveLists.patientFilter.conditions
            oldTagsConditions = ArchiveLists.tagsFilter.conditions
            oldProtocolsConditions = ArchiveLists.protocolsFilter.conditions
            ArchiveLists.patientFilter.conditions = []
            ArchiveLists.tagsFilter.conditions = []
            ArchiveLists.protocolsFilter.conditions = []
            if (ArchiveLists.studyFilter) {
                detectPatientFilter()
                detectOperatorFilter()
                detectInstituteFilter()
                detectProtocolFilter()
                detectTagFilter()
                ArchiveLists.studyFilter.refresh()
            }
            if (ArchiveLists.documentFilter)
                ArchiveLists.documentFilter.refresh()
        } else {
            ArchiveLists.patientFilter.conditions = shownOnce ? oldPatientConditions : []
            ArchiveLists.tagsFilter.conditions = shownOnce ? oldTagsConditions : []
            ArchiveLists.protocolsFilter.conditions = shownOnce ? oldProtocolsConditions : []
        }
    }

    // ---- layout -------------------------------------------------------------

    Rectangle {
        anchors.fill: parent
        color: GlobalStyle.windowColor
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: container.archive.windowPadding
        spacing: 10

        StudiesFilterArea {
            id: filterArea
            studiesPanel: container
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: 1500
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 60
            Row {
                anchors.centerIn: parent
                spacing: 0
                ViewSelectorButton {
                    id: studiesButton
                    objectName: "studiesButton"
                    colorOn: container.archive.colorOn
                    label: "Studies"
                    shown: studiesPanel.visible
                    onActivated: container.showStudies()
                }
                Rectangle { width: 1; height: 40; color: "#aaa" }
                ViewSelectorButton {
                    id: documentsButton
                    objectName: "documentsButton"
                    colorOn: container.archive.colorOn
                    label: "Documents"
                    shown: documentsPanel.visible
                    onActivated: container.showDocuments()
                }
            }
        }
        Item { Layout.preferredHeight: 10; Layout.fillWidth: true }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            RowLayout {
                id: studiesPanel
                objectName: "studiesPanel"
                anchors.fill: parent
                spacing: 5
                visible: true

                ColumnLayout {
                    Layout.preferredWidth: 50
                    Layout.fillWidth: false
                    Layout.fillHeight: true
                    spacing: 6
                    Item { Layout.preferredWidth: 40; Layout.preferredHeight: tableEntities_studies.headerHeight - 5 }
                    ButtonSet02_archive {
                        id: importStudyButton
                        objectName: "importStudyButton"
                        imageSource: "qrc:/VDX_Common/images/import-single.png"
                        tooltipText: qsTr("Import Study")
                        enabled: container.canWrite
                        onClicked: studyImport.startSingleImport()
                    }
                    ButtonSet02_archive {
                        id: importStudiesButton
                        objectName: "importStudiesButton"
                        imageSource: "qrc:/VDX_Common/images/import-multi.png"
                        tooltipText: qsTr("Import Studies")
                        enabled: container.canWrite
                        onClicked: studyImport.startFolderImport()
                    }
                    Item {
                        Layout.preferredWidth: 30
                        Layout.preferredHeight: 7
                        Rectangle { anchors.centerIn: parent; width: 30; height: 1; color: "#ccc" }
                    }
                    ButtonSet02_archive {
                        id: exportStudiesButton
                        objectName: "exportStudiesButton"
                        imageSource: container.studiesSelected <= 1 ? "qrc:/VDX_Common/images/export-single.png"
                                                                   : "qrc:/VDX_Common/images/export-multi.png"
                        tooltipText: container.studiesSelected <= 1 ? qsTr("Export selected study")
                                                                   : qsTr("Export selected studies")
                        enabled: container.studiesSelected >= 1 && container.canWrite
                        onClicked: studyExport.exportSelected()
                    }
                    ButtonSet02_archive {
                        id: exportDocumentsButton
                        objectName: "exportDocumentsButton"
                        imageSource: "qrc:/VDX_Common/images/export-document.png"
                        tooltipText: qsTr("Export Documents")
                        enabled: container.studiesSelected >= 1 && container.canWrite
                        onClicked: studyExport.openDocumentsExport()
                    }
                    ButtonSet02_archive {
                        id: deleteStudiesButton
                        objectName: "deleteStudiesButton"
                        imageSource: "qrc:/VDX_Common/images/trash.png"
                        tooltipText: container.studiesSelected === 1 ? qsTr("Delete selected study")
                                                                    : qsTr("Delete selected studies")
                        enabled: container.studiesSelected >= 1 && container.canWrite
                        onClicked: {
                            var many = container.studiesSelected > 1
                            confirmStudyDeleteTableView.title = many ? qsTr("Confirm studies deletion")
                                                                     : qsTr("Confirm study deletion")
                            confirmStudyDeleteTableView.text = many ? qsTr("Are you sure to delete all the selected studies?")
                                                                    : qsTr("Are you sure to delete the selected study?")
                            confirmStudyDeleteTableView.open()
                        }
                    }
                    Item { Layout.fillHeight: true }
                }
                StudiesTable {
                    id: tableEntities_studies
                    objectName: "tableEntities_studies"
                    studiesPanel: container
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: ArchiveLists.studyFilter
                    onDoubleClicked: (row) => tableEntities_studies.openStudy(row)
                }
            }

            RowLayout {
                id: documentsPanel
                objectName: "documentsPanel"
                anchors.fill: parent
                spacing: 5
                visible: false

                ColumnLayout {
                    Layout.preferredWidth: 50
                    Layout.fillWidth: false
                    Layout.fillHeight: true
                    spacing: 0
                    Item { Layout.preferredWidth: 50; Layout.preferredHeight: tableEntities_documents.table.y - 5 }
                    DocumentsTableButtons {
                        id: documentsTableButtons
                        objectName: "documentsTableButtons"
                        holder: container
                        Layout.preferredWidth: 50
                        Layout.fillWidth: false
                        Layout.preferredHeight: 140
                        verticalLayout: true
                        documentsTable: tableEntities_documents
                    }
                    Item { Layout.fillHeight: true }
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    radius: 4
                    color: "transparent"
                    DocumentsTable {
                        id: tableEntities_documents
                        objectName: "tableEntities_documents"
                        holder: container
                        anchors.fill: parent
                        model: ArchiveLists.documentFilter
                        onSelectedRowChanged: (row) => {
                            if (row < 0 || row >= ArchiveLists.documentFilter.rowCount())
                                return
                            var data = ArchiveLists.documentFilter.get(row)
                            tableEntities_documents.currentDocumentID = data.document_id
                            var pair = tableEntities_documents.getStudyAndPlugin(data.sd_studyID)
                            tableEntities_documents.currentStudy = pair ? pair[0] : null
                            tableEntities_documents.currentPlugin = pair ? pair[1] : null
                        }
                        onDoubleClicked: documentsTableButtons.openCurrentDocumentReview()
                    }
                }
            }
        }
    }

    StudiesFilterPopups { id: filterPopups; objectName: "filterPopups"; studiesPanel: container }
    StudyImport { id: studyImport; objectName: "studyImport" }
    StudyExport { id: studyExport; objectName: "studyExport"; studiesPanel: container }

    VDXDialog {
        id: confirmStudyDeleteTableView
        objectName: "confirmStudyDeleteTableView"
        parent: DialogLayer.overlay
        icon: GlobalStyle.iconQuestion
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: container.confirmedDeletion()
    }
    VDXDialog {
        id: studyDeleteError
        objectName: "studyDeleteError"
        parent: DialogLayer.overlay
        icon: GlobalStyle.iconCritical
        title: qsTr("Error")
    }
}
