import QtQuick
import QtQuick.Controls.Basic
import Velan
import VDXCommon
import VendrixShell

// The archive's list of studies over `studyFilter`: sorting through the
// model, row selection with check boxes and a multi-selection mode, opening
// a study in the single-study popup (double click or Enter), its storage
// folder on Ctrl+O, and the archive's opening modes.
Item {
    id: root

    // The studies panel that holds the list: its multi-selection flag, the
    // holder of study objects, the archive's opening modes and the main
    // window; untyped, as that type is made of this one.
    required property var studiesPanel
    property alias table: list.table
    property alias model: list.model
    property alias selectionModel: list.selectionModel
    readonly property var columnRoles: ["", "patient_fullname", "patient_id_vdx", "study_type", "numdocs", "all_protocols",
        "study_creation_date", "creator_fullname", "study_modification_date", "modifier_fullname", "institute_name",
        "study_id_vdx"]
    property alias selectionCount: list.selectionCount
    property alias currentRow: list.currentRow
    readonly property bool tableFocus: list.tableFocus
    property alias headerHeight: list.headerHeight
    readonly property var header: list
    // The popup a study opens in; it is handed the window, this table and the
    // panel's document utilities.
    property url singleStudySource: Qt.resolvedUrl("SingleStudy.qml")
    property var singleStudy: null

    signal doubleClicked(real row)

    function selectStudy(study_id) {
        for (var r = 0; r < list.modelRows(); ++r) {
            if (list.model.get(r).study_id === study_id) {
                list.currentRow = r
                list.clearSelection()
                list.table.selectRow(r, false)
                list.relayout()
                return
            }
        }
    }

    function setSortBindings() {
        list.setSortBindings()
    }

    function openStudy(iRow) {
        var row = list.model.get(iRow)
        var plugin = PluginManager.getPlugin(row.plugin_uuid)
        var component = Qt.createComponent(singleStudySource)
        if (component.status !== Component.Ready) {
            console.log("single study popup error", component.errorString())
            return
        }
        var mainWindow = root.studiesPanel.mainWindow
        var popup = component.createObject(mainWindow, {
            "mainWindow": mainWindow,
            "studiesTable": root,
            "docUtils": root.studiesPanel.docUtils,
            "studies_model": list.model,
            "study_idx": iRow,
            "currentPlugin": plugin,
            "currentStudyId": row.study_id,
            "currentStudy": row,
            "x": mainWindow.x + 50,
            "y": mainWindow.y + 50
        })
        if (!popup) {
            console.log("single study popup error", component.errorString())
            return
        }
        // Made for this opening only: once closed it goes, and with it its
        // study view, the study objects it loaded and its player. Its own
        // method, not a function of this table: the popup also closes as it
        // goes with the table, when this table's scope is gone.
        popup.closed.connect(popup.destroy)
        singleStudy = popup
        popup.open()
        popup.reloadStudy()
    }

    // Ctrl+O: the selected study's storage folder, in the desktop's file manager.
    function openStudyFolder() {
        if (list.selectionCount === 0) {
            console.log("It is not possible to open the study folder: no study selected.")
            return
        }
        if (list.selectionCount > 1) {
            console.log("It is not possible to open the study folder: more than one study selected")
            return
        }
        var row = list.model.get(list.lastSelectedRow())
        var plugin = PluginManager.getPlugin(row.plugin_uuid)
        var study = plugin ? studyComponent.createObject(root.studiesPanel.viewEntity) as StudyEntity : null
        if (!study || !study.loadWithFactory(plugin, row.study_id)) {
            console.log("An error occurred loading the study.")
            if (study)
                study.destroy()
            return
        }
        var path = String(study.getStudyDirPath())
        study.destroy()
        // A study without media files has no storage folder to show.
        if (path === "") {
            console.log("It is not possible to open the study folder: the study has no stored files.")
            return
        }
        Qt.openUrlExternally(path)
        console.log("Opening the archive folder " + path)
    }

    // The archive's opening modes, once the rows are there: the newest
    // change selected, or one study selected and opened.
    function applyOpeningModes() {
        var archive = root.studiesPanel.archive
        if (archive.highlightLast) {
            list.setSorting(8, Qt.DescendingOrder)
            if (list.modelRows() > 0)
                list.table.selectRow(0, false)
            list.relayout()
            archive.highlightLast = false
        }
        if (archive.studyOpen) {
            var found = -1
            for (var r = 0; r < list.modelRows(); ++r)
                if (list.model.get(r).study_id === archive.studyToOpen)
                    found = r
            if (found >= 0) {
                list.table.selectRow(found, false)
                list.relayout()
                openStudy(found)
            }
            archive.studyOpen = false
        }
    }

    // The popup lives in this table's context: it cannot outlive it.
    Component.onDestruction: {
        if (singleStudy)
            singleStudy.destroy()
    }

    Component {
        id: studyComponent
        StudyEntity {}
    }

    // Ctrl alone with O, from anywhere inside the table.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_O && event.modifiers === Qt.ControlModifier) {
            root.openStudyFolder()
            event.accepted = true
        }
    }

    SelectableTable {
        id: list
        objectName: "studiesList"
        anchors.fill: parent
        accessibleTableName: "STUDIES TABLE"
        columnRoles: root.columnRoles
        columnTitles: ["", qsTr("Patient Name"), qsTr("Patient ID"), qsTr("Study Type"), qsTr("N° Docs"), qsTr("Protocols"),
            qsTr("Created on"), qsTr("Created by"), qsTr("Last modified on"), qsTr("Last modified by"),
            qsTr("Institute Name"), qsTr("Study ID")]
        columnWidthList: [100, 160, 160, 110, 80, 300, 160, 160, 160, 160, 160, 160]
        flagColumns: [5]
        readMultiMode: function() { return root.studiesPanel.multiSelectionEnabled_studies }
        writeMultiMode: function(on) { root.studiesPanel.multiSelectionEnabled_studies = on }
        sortColumnIndex: 6
        sortOrderValue: Qt.DescendingOrder

        cellText: function(rowData, column) {
            switch (column) {
            case 3: return rowData.study_type ? StringsManager.getFriendlyName(rowData.study_type) : ""
            // The list has no count for a study without documents; the
            // column shows that count as 0, also once the last one is deleted.
            case 4: return rowData.numdocs === undefined || rowData.numdocs === null ? "0" : textOf(rowData.numdocs)
            case 6: return formatDate(rowData.study_creation_date)
            case 8: return formatDate(rowData.study_modification_date)
            default: return textOf(rowData[root.columnRoles[column]])
            }
        }
        cellFlags: function(rowData, column) {
            var names = textOf(rowData.all_protocols)
            if (names === "")
                return []
            return names.split(",").map(function(n) { return { text: n, style: GlobalStyle.protocolFlagStyle } })
        }
        onRowActivated: (row) => root.doubleClicked(row)

        // The opening modes wait for the rows: the studies panel applies them
        // after its first query.
        Component.onCompleted: setSortBindings()
    }
}
