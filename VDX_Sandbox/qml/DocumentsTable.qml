import QtQuick
import Velan
import VDXCommon
import VendrixShell

// The list of analysis documents: in the archive's studies panel over
// `documentFilter`, and in a single study's view over the documents of that
// study. It keeps the current document (its id, its study and plug-in, and
// the document once loaded), which the action bar beside it works on, and
// shows the single selected row with the document's preview.
Item {
    id: root
    // The screen that holds the list (the archive's studies panel or the
    // single-study view): its multi-selection flag and the parent of the
    // study objects the list makes; untyped, as they share no type.
    required property var holder
    readonly property Item viewEntity: holder.viewEntity

    property alias table: docTable.table
    property alias model: docTable.model
    property alias selectionModel: docTable.selectionModel
    property alias selectionCount: docTable.selectionCount
    property alias currentRow: docTable.currentRow
    property bool singleStudyView: false
    property alias currentDocumentID: docTable.currentDocumentID
    property alias currentDocument: docTable.currentDocument
    property alias currentStudy: docTable.currentStudy
    property alias currentPlugin: docTable.currentPlugin
    property string currentDocumentDateID: ""
    property alias documentPreview: previewPlaceholder
    readonly property var columnRoles: [" ", "doc_patient_fullname", "doc_patient_id_vdx", "document_type", "study_type",
        "all_tags", "doc_creation_date", "doc_creator_fullname", "doc_modification_date", "doc_modifier_fullname",
        "document_id_vdx", "study_id_vdx"]
    readonly property bool tableFocus: docTable.tableFocus
    // The sort state, for callers that sort the list (`setSorting(column, order)`).
    readonly property var header: docTable
    property alias rowExpandedColor: docTable.rowExpandedColor

    signal selectedRowChanged(real row)
    signal doubleClicked()
    signal documentLoaded(var doc)

    function selectDocument(doc_id) {
        docTable.clearSelection()
        for (var r = 0; r < docTable.modelRows(); ++r) {
            if (docTable.model.get(r).document_id === doc_id) {
                docTable.currentRow = r
                docTable.table.selectRow(r, true)
                docTable.relayout()
                return
            }
        }
    }

    function setSortBindings() {
        docTable.setSortBindings()
    }

    // Picks one row alone, as a click would.
    function selectRow(row) {
        docTable.table.selectRow(row, false)
        docTable.relayout()
    }

    function loadCurrentDocument(async) {
        var previous = docTable.currentDocument
        if (previous !== undefined && previous !== null && previous.id !== docTable.currentDocumentID)
            docTable.currentDocument = null
        if (!docTable.currentStudy)
            return
        var doc = docTable.currentStudy.getDocumentFromId(docTable.currentDocumentID)
        if (!doc)
            return
        if (async === true) {
            var handler = function(loaded) {
                doc.documentLoaded.disconnect(handler)
                root.documentLoaded(loaded)
            }
            doc.documentLoaded.connect(handler)
            doc.loadStudyDocumentAsync(doc.id)
        } else {
            doc.load(doc.id)
            docTable.currentDocument = doc
        }
    }

    // One study object per study id, shared by every row of that study until
    // the list is queried again: selecting rows does not pile objects up.
    property var studyCache: ({})
    function getStudyAndPlugin(studyId) {
        var cached = studyCache[studyId]
        if (cached)
            return cached
        var row = ArchiveLists.studyFilter.getSingleStudy(studyId)
        var plugin = row && row.id !== -1 ? PluginManager.getPlugin(row.plugin_uuid) : null
        if (!row || row.id === -1 || !plugin) {
            console.log("An error occurred loading the study.")
            return null
        }
        var study = studyComponent.createObject(viewEntity)
        if (!study || !study.loadWithFactory(plugin, studyId)) {
            console.log("An error occurred loading the study.")
            if (study)
                study.destroy()
            return null
        }
        var pair = [study, plugin]
        studyCache[studyId] = pair
        cacheOrder.push(studyId)
        // Only the studies of the last few picks stay loaded.
        while (cacheOrder.length > cacheLimit) {
            var oldest = cacheOrder.shift()
            if (studyCache[oldest]) {
                retiredStudies.push(studyCache[oldest][0])
                delete studyCache[oldest]
            }
        }
        if (studyHolds === 0)
            dropRetired()
        return pair
    }
    property var cacheOrder: []
    property int cacheLimit: 32
    // A running job (an export, an open review) holds the study objects it
    // was given; they are let go only once nobody holds any.
    property int studyHolds: 0
    property var retiredStudies: []
    function holdStudies() { studyHolds += 1 }
    function releaseStudies() {
        studyHolds = Math.max(0, studyHolds - 1)
        if (studyHolds === 0)
            dropRetired()
    }
    function dropRetired() {
        var keep = []
        for (var i = 0; i < retiredStudies.length; ++i) {
            var s = retiredStudies[i]
            if (s === docTable.currentStudy)
                keep.push(s)
            else if (s)
                s.destroy()
        }
        retiredStudies = keep
    }
    function forgetStudies() {
        var retired = retiredStudies
        for (var id in studyCache)
            retired.push(studyCache[id][0])
        retiredStudies = retired
        studyCache = ({})
        cacheOrder = []
        if (studyHolds === 0)
            dropRetired()
    }

    function getSelectedDocumentsAndStudiesIds() {
        var result = {}
        var rows = docTable.selectedRows()
        console.log("selected documents:")
        for (var i = 0; i < rows.length; ++i) {
            var data = docTable.model.get(rows[i])
            var sid = data.sd_studyID
            if (result[sid] === undefined)
                result[sid] = []
            result[sid].push(data.document_id)
            console.log("document = " + data.document_id)
        }
        return result
    }

    Component {
        id: studyComponent
        StudyEntity {}
    }

    Item {
        id: previewPlaceholder
        visible: false
    }

    Connections {
        target: docTable.model
        ignoreUnknownSignals: true
        function onUpdated() { root.forgetStudies() }
    }

    onDocumentLoaded: (doc) => { docTable.currentDocument = doc }

    SelectableTable {
        id: docTable
        objectName: "documentsList"
        anchors.fill: parent
        accessibleTableName: "DOCUMENTS TABLE"
        columnRoles: root.columnRoles
        columnTitles: ["", qsTr("Patient Name"), qsTr("Patient ID"), qsTr("Document Type"), qsTr("Study Type"),
            qsTr("Tags"), qsTr("Created on"), qsTr("Created by"), qsTr("Last Modified on"), qsTr("Last Modified by"),
            qsTr("Document ID"), qsTr("Study ID")]
        columnWidthList: [100, root.singleStudyView ? 0 : 160, root.singleStudyView ? 0 : 160, 130, 160, 450,
            160, 160, 160, 160, 160, root.singleStudyView ? 0 : 160]
        flagColumns: [5]
        readMultiMode: function() { return root.holder.multiSelectionEnabled_documents }
        writeMultiMode: function(on) { root.holder.multiSelectionEnabled_documents = on }
        expandableRows: true
        expansionColumn: 4
        expansionComponent: previewComponent

        property var currentDocumentID
        property var currentStudy
        property var currentPlugin
        property var currentDocument

        function currentDocumentDefined() {
            return currentDocument !== undefined && currentDocument !== null
        }
        function currentDocumentLoaded() {
            return currentDocumentDefined() && currentDocument.id === currentDocumentID
        }
        // The stored preview text; a document without one is loaded once and its text kept.
        function getPreview() {
            var text = ArchiveLists.docPreviewsFilter.getPreview(currentDocumentID)
            if (text === "" || text === undefined || text === null) {
                root.loadCurrentDocument()
                text = ""
                if (currentDocumentLoaded()) {
                    text = currentDocument.getPreview()
                    ArchiveLists.docPreviewsFilter.addPreview(currentDocumentID, text)
                }
            }
            return text
        }

        cellText: function(rowData, column) {
            switch (column) {
            case 3: return rowData.document_type ? StringsManager.getFriendlyName(rowData.document_type) : ""
            case 4: return rowData.study_type ? StringsManager.getFriendlyName(rowData.study_type) : ""
            case 6: return formatDate(rowData.doc_creation_date)
            case 8: return formatDate(rowData.doc_modification_date)
            default: return textOf(rowData[root.columnRoles[column]])
            }
        }
        cellFlags: function(rowData, column) {
            var tags = textOf(rowData.all_tags)
            if (tags === "")
                return []
            var out = []
            var items = tags.split(",")
            for (var i = 0; i < items.length; ++i) {
                var hash = items[i].indexOf("#")
                if (hash < 0)
                    continue
                var id = parseInt(items[i].substring(0, hash))
                out.push({ text: items[i].substring(hash + 1),
                           style: id < 0 ? GlobalStyle.tagSystemFlagStyle : GlobalStyle.tagCustomFlagStyle })
            }
            return out
        }

        onRowAboutToBeSelected: (row) => {
            root.selectedRowChanged(row)
            var data = docTable.model.get(row)
            docTable.currentDocumentID = data.document_id
            var pair = root.getStudyAndPlugin(data.sd_studyID)
            docTable.currentStudy = pair ? pair[0] : null
            docTable.currentPlugin = pair ? pair[1] : null
        }
        onRowActivated: root.doubleClicked()

        // Sort by "Created on", newest first, until the operator picks another column.
        sortColumnIndex: 6
        sortOrderValue: Qt.DescendingOrder
        Component.onCompleted: setSortBindings()
    }

    Component {
        id: previewComponent
        // Spans the patient columns to the study type column, 40 below the row's top.
        Item {
            id: preview
            // The row's cell, which the loader making this preview lies in.
            readonly property var cell: parent ? parent.parent : null
            readonly property int spanLeft: docTable.widthOf(1) + docTable.widthOf(2) + docTable.widthOf(3) // qmllint disable unqualified
            x: -spanLeft
            y: 40
            width: spanLeft + (cell ? cell.width : 0)
            height: 80
            property string previewText: ""
            property var previewImage: null

            Component.onCompleted: {
                previewText = docTable.getPreview() // qmllint disable unqualified
                previewImage = docTable.currentDocumentLoaded() ? docTable.currentDocument.picture : null
                if (cell)
                    root.currentDocumentDateID = docTable.textOf(cell.rowData.document_id_vdx)
                if (cell && docTable.selectionCount === 1 && docTable.isRowSelected(cell.cellRow))
                    root.selectedRowChanged(cell.cellRow)
            }
            Component.onDestruction: {
                if (cell && docTable.selectionCount === 1 && docTable.isRowSelected(cell.cellRow)) // qmllint disable unqualified
                    root.selectedRowChanged(cell.cellRow)
            }

            Rectangle {
                anchors.fill: parent
                anchors.margins: 5
                color: "transparent"
                border.color: "white"
                border.width: 1
                Row {
                    anchors.fill: parent
                    anchors.margins: 5
                    spacing: 5
                    ImageDataItem {
                        id: previewImageItem
                        objectName: "previewImage"
                        width: 75
                        height: 75
                        image: preview.previewImage
                        visible: preview.previewImage !== null && preview.previewImage !== undefined
                    }
                    // The whole preview shows: without a picture the text
                    // takes its place too, and a preview of more lines than
                    // the area holds is set smaller instead of being cut.
                    Text {
                        objectName: "previewText"
                        width: parent.width - (previewImageItem.visible ? 85 : 0)
                        height: parent.height
                        // Styled, not rich: a rich text is never fitted.
                        textFormat: Text.StyledText
                        wrapMode: Text.WordWrap
                        fontSizeMode: Text.Fit
                        minimumPixelSize: 9
                        clip: true
                        text: preview.previewText
                        font.pixelSize: GlobalStyle.table_TextPixelSize
                        color: preview.cell && preview.cell.selected ? GlobalStyle.table_TextColorSelected : GlobalStyle.table_TextColor
                    }
                }
            }
        }
    }
}
