import QtQuick

// The Tags tab: the custom tags (system tags have ids below 0), a search
// over them, and their editor.
RecordPanel {
    id: tagsPanel
    tableComponent: Component { TagsTable {} }
    moduleFile: "TagModule.qml"
    addTooltip: qsTr("Add New Tag")
    sortRoleIndex: 2
    fixedConditions: [{ "table": "tags", "data_type": "single_value", "table_column": "id",
                        "comparison_type": "greater", "value": "-1" }]
    onBecameVisible: handConditions()
    function filterDocuments(item) {
        archive.studiesTab.tagSelected = item
        archive.studiesTab.tagIdFilter = item.id
        archive.studiesTab.tableFilter = "documents"
        archive.archiveTabs.setCurrentIndex(0)
    }
}
