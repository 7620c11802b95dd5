import QtQuick
import VDXCommon
import Velan 1.0
import VendrixShell

// The analysis documents of the shown study: the buttons that duplicate,
// export and delete the selected ones, the documents table, whose double
// click opens a document's review where the study's plug-in is loaded, and
// the button that adds an analysis.
Item {
    id: panel

    // The study view the table and its buttons work for (its window, its
    // document tools, the parent of their study objects); untyped, as that
    // type is made of this one.
    required property var holder
    required property StudyEntity study
    required property bool mayWrite
    readonly property alias tableDocsSingleStudy: tableDocsSingleStudy
    readonly property alias documentsTableButtons: documentsTableButtons
    readonly property alias addButton: addButton
    readonly property var focusGroups: documentsTableButtons.focusGroups.concat([tableDocsSingleStudy.table, addButton])

    // The buttons changed the stored documents.
    signal documentsChanged()
    signal addAnalysisClicked()

    Column {
        id: documentsButtonsColumn
        width: 50
        height: parent.height
        Item { width: 1; height: GlobalStyle.table_headerHeight - 5 }
        DocumentsTableButtons {
            id: documentsTableButtons
            objectName: "documentsTableButtons"
            holder: panel.holder
            width: 50
            height: 140
            verticalLayout: true
            documentsTable: tableDocsSingleStudy
            onDocumentsChanged: panel.documentsChanged()
        }
    }

    DocumentsTable {
        id: tableDocsSingleStudy
        objectName: "tableDocsSingleStudy"
        holder: panel.holder
        anchors.left: documentsButtonsColumn.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        singleStudyView: true
        model: ArchiveLists.documentSingleStudyFilter
        onDoubleClicked: {
            if (panel.study && PluginManager.getPlugin(panel.study.plugin_uuid))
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
        visible: panel.mayWrite && panel.study !== null && PluginManager.getPlugin(panel.study.plugin_uuid) !== null
        onClicked: panel.addAnalysisClicked()
    }
}
