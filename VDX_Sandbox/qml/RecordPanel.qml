import QtQuick
import QtQuick.Layouts
import VDXCommon

// A record tab of the archive: a search over its list, the list itself, an
// add button for operators who may create such records, and the record
// editor popup `mm` in which a record is viewed, browsed, edited, created and
// deleted. A member names its table, its editor and what differs.
Rectangle {
    id: panel
    color: "transparent"

    // The archive screen that holds this tab: its look, its studies tab and
    // its main window; untyped, as that type is made of this one.
    required property var archive
    property int currentIndex: -1
    property Component tableComponent: null
    property string moduleFile: ""
    property bool addVisible: AuthenticationManager.canWriteArchives()
    property string addTooltip: ""
    property bool searchEnabled: true
    // Where the search condition sits in the list's conditions, after the fixed ones.
    property var fixedConditions: []
    property int sortRoleIndex: 0
    property bool scrollAfterMoves: true
    property Component filterContent: null
    readonly property RecordTable tableEntities: tableLoader.item
    readonly property Item table: tableLoader.item
    property alias mm: mm
    property alias searchField: searchField
    property var extraFocusGroups: []
    property var focusGroups: extraFocusGroups.concat([searchField, tableEntities ? tableEntities.table : null, addButton])
                                              .filter(function(g) { return g !== null })

    signal becameVisible()

    // What a record's links to its studies and documents do; a tab with
    // such links says so.
    function filterStudies(item) {}
    function filterDocuments(item) {}

    QtObject {
        id: filterObject
        property string textSearchField: ""
        property var extraConditions: []
        readonly property var currentConditions: {
            var list = panel.fixedConditions.slice()
            list.push({ "data_type": "custom", "pattern": textSearchField })
            return list.concat(extraConditions)
        }
        onCurrentConditionsChanged: panel.handConditions()
    }
    property alias panelFilter: filterObject

    function handConditions() {
        if (tableEntities && searchEnabled)
            tableEntities.model.conditions = filterObject.currentConditions
    }

    function openRow(row) {
        currentIndex = row
        mm.view(tableEntities.model.get(row).id)
    }
    function move(delta) {
        currentIndex += delta
        var item = tableEntities.model.get(currentIndex)
        mm.view(item.id)
        if (scrollAfterMoves)
            tableEntities.table.positionViewAtRow(currentIndex, TableView.Contain)
        tableEntities.table.selectRow(currentIndex)
    }
    // After a save the newest record leads the list and stays selected.
    function afterSave() {
        var model = tableEntities.model
        model.refresh()
        var role = tableEntities.columnRoles[sortRoleIndex]
        model.sortColumn = Qt.binding(function() { return role })
        model.sortOrder = Qt.binding(function() { return Qt.DescendingOrder })
        if (scrollAfterMoves)
            tableEntities.table.positionViewAtRow(0, TableView.Contain)
        tableEntities.table.selectRow(0)
        currentIndex = 0
    }

    onVisibleChanged: {
        if (visible && tableEntities && tableEntities.model) {
            becameVisible()
            tableEntities.model.refresh()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: GlobalStyle.windowColor
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: panel.archive.windowPadding
        spacing: 10

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: filterColumn.implicitHeight + 20
            radius: 2
            color: panel.archive.filterAreaBackground
            ColumnLayout {
                id: filterColumn
                anchors.fill: parent
                anchors.margins: 10
                spacing: 5
                RowLayout {
                    spacing: 20
                    Loader {
                        id: filterLoader
                        Layout.fillWidth: true
                        Layout.preferredHeight: item ? (item as Item).implicitHeight : 40
                        sourceComponent: panel.filterContent
                    }
                    SearchField {
                        id: searchField
                        objectName: "searchField"
                        Layout.preferredHeight: 40
                        enabled: panel.searchEnabled
                        placeHolderText: panel.searchEnabled ? qsTr("search...") : ""
                        onChanged: {
                            if (!searchTimer.running)
                                searchTimer.start()
                        }
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Loader {
                id: tableLoader
                anchors.fill: parent
                sourceComponent: panel.tableComponent
                onLoaded: panel.handConditions()
            }
            Connections {
                target: tableLoader.item
                ignoreUnknownSignals: true
                function onDoubleClicked(row) { panel.openRow(row) }
            }
            AddButton {
                id: addButton
                objectName: "addButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 20
                z: 2
                visible: panel.addVisible
                tooltipText: panel.addTooltip
                onClicked: mm.add()
            }
        }
    }

    Timer {
        id: searchTimer
        objectName: "searchTimer"
        interval: 1000
        repeat: false
        onTriggered: filterObject.textSearchField = searchField.text
    }

    ModuleManager {
        id: mm
        objectName: "mm"
        parent: DialogLayer.overlay
        mainWindow: panel.archive.mainWindow
        table: panel.tableEntities
        moduleSource: panel.moduleFile
        modelCount: panel.tableEntities && panel.tableEntities.model ? panel.tableEntities.model.count : -1
        idx: panel.currentIndex
        onPreviousEvent: panel.move(-1)
        onNextEvent: panel.move(1)
        onSaveEvent: panel.afterSave()
        onStudiesAsked: (item) => panel.filterStudies(item)
        onDocumentsAsked: (item) => panel.filterDocuments(item)
    }
}
