import QtQuick
import QtQuick.Controls.Basic
import QtQml.Models
import VDXCommon

// The frame of the record lists (patients, institutes, operators, protocols,
// tags): a sortable header, one selected row at a time, keys to move and
// activate, scroll bars and the focus border. A member says which model it
// shows, its columns and what each cell reads.
Item {
    id: root

    property alias table: tableEntities
    property alias model: tableEntities.model
    property alias selectionModel: selModel
    property var columnRoles: []
    property var columnTitles: []
    property int shownColumns: columnTitles.length
    property string sortPrefix: ""
    property int defaultSortColumn: 0
    property string accessibleTableName: ""
    property bool accessibleCells: true
    // The cell-key gate: the patients list wants navigation on and accessibility off.
    property bool strictKeyGate: false
    // Unselected rows: whether the style's alternating colour applies.
    property bool plainAlternation: true
    property var cellText: function(rowData, column) { return "" }
    property real currentRow: -1
    property real selectionCount: 0
    readonly property int cHeight: tableEntities.contentHeight
    readonly property int cWidth: tableEntities.contentWidth
    readonly property bool tableFocus: KeyboardNavigation.focusManager.currentIndex >= 0
                                       && KeyboardNavigation.focusManager.groups[KeyboardNavigation.focusManager.currentIndex] === tableEntities
    property alias horizontalHeader: horizontalHeader

    signal doubleClicked(real row)

    property color headerColor: GlobalStyle.tableHeaderColor
    property int headerHeight: GlobalStyle.table_headerHeight
    property string headerFontFamily: GlobalStyle.tableHeaderFontFamily
    property int headerTextSize: GlobalStyle.table_headerTextSize
    property color headerTextColor: GlobalStyle.tableHeaderTextColor
    property bool headerBold: GlobalStyle.tableHeaderBold
    property bool headerUpperCase: GlobalStyle.tableHeaderUpperCase
    property int rowHeight: GlobalStyle.table_RowHeight
    property bool alternateRows: GlobalStyle.tableAlternateRows
    property color rowColor: GlobalStyle.table_RowColor
    property color rowColorAlt: GlobalStyle.table_RowColorAlternate
    property color rowColorSel: GlobalStyle.table_RowColorSelected
    property color rowLineColor: GlobalStyle.tableRowLineColor
    property string textFontFamily: GlobalStyle.tableTextFontFamily
    property int textSize: GlobalStyle.table_TextPixelSize
    property int textSizeSelected: GlobalStyle.table_TextPixelSizeSelected
    property color textColor: GlobalStyle.table_TextColor
    property color textColorSelected: GlobalStyle.table_TextColorSelected
    property int scrollBarSize: GlobalStyle.scrollBarSize
    property int scrollBarGap: GlobalStyle.scrollBarGap
    property int scrollBarMargin: scrollBarSize + scrollBarGap
    property color scrollBarBackground: GlobalStyle.scrollBarBackground
    property color scrollBarColor: GlobalStyle.scrollBarColor
    property color tableBorderColor: GlobalStyle.tableBorderColor

    function textOf(value) {
        return value === undefined || value === null ? "" : String(value)
    }
    function selectedRow() {
        var rows = selModel.selectedRows(0)
        return rows.length === 1 ? rows[0].row : -1
    }
    function rowCount() {
        return tableEntities.model ? tableEntities.model.rowCount() : 0
    }

    ItemSelectionModel {
        id: selModel
        model: tableEntities.model
    }
    Connections {
        target: tableEntities.model
        ignoreUnknownSignals: true
        function onUpdated() { selModel.clearSelection() }
    }

    HorizontalHeaderView {
        id: horizontalHeader
        objectName: "horizontalHeader"
        syncView: tableEntities
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: root.scrollBarMargin
        anchors.top: parent.top
        height: root.headerHeight
        clip: true
        interactive: false
        property int sortColumn: root.defaultSortColumn
        property int sortOrder: Qt.AscendingOrder
        property var columnTitles: root.columnTitles
        delegate: Rectangle {
            id: headerCell
            required property int column
            implicitHeight: root.headerHeight // qmllint disable unqualified
            implicitWidth: 20
            color: root.headerColor // qmllint disable unqualified
            readonly property int col: column
            SortArrow {
                id: arrow
                x: 5
                anchors.verticalCenter: parent.verticalCenter
                visible: headerCell.col === root.horizontalHeader.sortColumn // qmllint disable unqualified
                ascending: root.horizontalHeader.sortOrder === Qt.AscendingOrder // qmllint disable unqualified
                color: root.headerTextColor // qmllint disable unqualified
            }
            Text {
                anchors.left: arrow.visible ? arrow.right : parent.left
                anchors.leftMargin: 5
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: {
                    var t = root.horizontalHeader.columnTitles[headerCell.col] || "" // qmllint disable unqualified
                    return root.headerUpperCase ? t.toUpperCase() : t
                }
                color: root.headerTextColor // qmllint disable unqualified
                font.family: root.headerFontFamily // qmllint disable unqualified
                font.pixelSize: root.headerTextSize // qmllint disable unqualified
                font.bold: root.headerBold // qmllint disable unqualified
            }
            MouseArea {
                anchors.fill: parent
                anchors.leftMargin: 5
                anchors.rightMargin: 5
                onClicked: {
                    if (headerCell.col === root.horizontalHeader.sortColumn) // qmllint disable unqualified
                        horizontalHeader.sortOrder = horizontalHeader.sortOrder === Qt.DescendingOrder ? Qt.AscendingOrder
                                                                                                      : Qt.DescendingOrder
                    else
                        horizontalHeader.sortColumn = headerCell.col
                }
            }
        }
    }

    Rectangle {
        anchors.fill: tableEntities
        color: GlobalStyle.tableBackground
    }

    TableView {
        id: tableEntities
        objectName: "tableEntities"
        anchors.top: horizontalHeader.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: root.scrollBarMargin
        anchors.bottomMargin: root.scrollBarMargin
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Accessible.name: root.accessibleTableName
        focus: true
        // The shown columns share the width; the others take none.
        readonly property var colWidth: {
            var list = new Array()
            for (var i = 0; i < root.shownColumns; ++i)
                list.push(width / root.shownColumns)
            return list
        }
        columnWidthProvider: function(column) { return column >= root.shownColumns ? 0 : colWidth[column] }
        contentWidth: width

        function selectRow(row) {
            selModel.clearSelection()
            if (row < 0 || row >= root.rowCount())
                return
            selModel.select(model.index(row, 0), ItemSelectionModel.Select | ItemSelectionModel.Rows)
            root.selectionCount = selModel.selectedRows(0).length
            root.currentRow = row
        }
        function focusCell(row, column) {
            positionViewAtCell(Qt.point(column, row), TableView.Contain)
            Qt.callLater(function() {
                var item = itemAtCell(Qt.point(column, row))
                if (item)
                    item.forceActiveFocus()
            })
        }
        function step(delta) {
            var current = root.selectedRow()
            if (selModel.selectedRows(0).length === 0) {
                if (delta > 0 && root.rowCount() > 0) {
                    selectRow(0)
                    focusCell(0, 0)
                }
                return
            }
            var next = current + delta
            if (current >= 0 && next >= 0 && next < root.rowCount()) {
                selectRow(next)
                focusCell(next, 0)
            }
        }

        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                KeyboardNavigation.keyboardActive = true
                step(event.key === Qt.Key_Up ? -1 : 1)
                event.accepted = true
            } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
                    if (event.key === Qt.Key_Tab)
                        KeyboardNavigation.focusManager.focusNextGroup()
                    else
                        KeyboardNavigation.focusManager.focusPreviousGroup()
                    KeyboardNavigation.keyboardActive = true
                }
                event.accepted = true
            }
        }

        delegate: Rectangle {
            id: cell
            required property int row
            required property int column
            required property var model
            readonly property int cellRow: row
            readonly property int cellColumn: column
            readonly property bool selected: { selModel.selectedIndexes; return selModel.isRowSelected(cellRow) } // qmllint disable unqualified
            readonly property string shownText: cellColumn < root.shownColumns ? root.cellText(model, cellColumn) : "" // qmllint disable unqualified
            implicitHeight: root.rowHeight // qmllint disable unqualified
            implicitWidth: 20
            color: selected ? root.rowColorSel // qmllint disable unqualified
                            : (root.alternateRows && cellRow % 2 === 1 && (root.plainAlternation || tableEntities.alternatingRows)
                               ? root.rowColorAlt : (root.plainAlternation || root.alternateRows ? root.rowColor : "white"))
            Accessible.name: root.accessibleCells // qmllint disable unqualified
                             ? (horizontalHeader.columnTitles[cellColumn] || "").replace(":", " ")
                               + (shownText.length > 0 ? shownText : "unknown") : ""

            Rectangle {
                width: parent.width
                height: 1
                anchors.bottom: parent.bottom
                color: root.rowLineColor // qmllint disable unqualified
            }
            Text {
                anchors.fill: parent
                anchors.leftMargin: 5
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: cell.shownText
                font.family: root.textFontFamily // qmllint disable unqualified
                font.pixelSize: cell.selected ? root.textSizeSelected : root.textSize // qmllint disable unqualified
                color: cell.selected ? root.textColorSelected : root.textColor // qmllint disable unqualified
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (KeyboardNavigation.keyboardActive)
                        KeyboardNavigation.keyboardActive = false
                    tableEntities.selectRow(cell.cellRow) // qmllint disable unqualified
                }
                onDoubleClicked: {
                    if (KeyboardNavigation.keyboardActive)
                        KeyboardNavigation.keyboardActive = false
                    root.doubleClicked(cell.cellRow) // qmllint disable unqualified
                }
            }
            Keys.onPressed: (event) => root.cellKey(event, cell.cellRow, cell.cellColumn)
        }

        Component.onCompleted: {
            if (!model)
                return
            model.sortColumn = Qt.binding(function() { return root.sortPrefix + root.columnRoles[horizontalHeader.sortColumn] })
            model.sortOrder = Qt.binding(function() { return horizontalHeader.sortOrder })
        }
    }

    function cellKey(event, row, column) {
        if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
                if (event.key === Qt.Key_Tab)
                    KeyboardNavigation.focusManager.focusNextGroup()
                else
                    KeyboardNavigation.focusManager.focusPreviousGroup()
                KeyboardNavigation.keyboardActive = true
            }
            event.accepted = true
            return
        }
        var gate = strictKeyGate ? (KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility)
                                 : (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)
        if (!gate) {
            event.accepted = false
            return
        }
        KeyboardNavigation.keyboardActive = true
        var selected = selectedRow()
        var from = strictKeyGate || selected < 0 ? row : selected
        if (event.key === Qt.Key_Right) {
            if (column < shownColumns - 1)
                tableEntities.focusCell(row, column + 1)
            event.accepted = true
        } else if (event.key === Qt.Key_Left && column > 0) {
            tableEntities.focusCell(row, column - 1)
            event.accepted = true
        } else if (event.key === Qt.Key_Down && row < rowCount() - 1) {
            var down = selModel.selectedRows(0).length === 0 ? row : from + 1
            if (down < rowCount()) {
                tableEntities.selectRow(down)
                tableEntities.focusCell(down, column)
            }
            event.accepted = true
        } else if (event.key === Qt.Key_Up && row > 0) {
            var up = selModel.selectedRows(0).length === 0 ? row : from - 1
            if (up >= 0) {
                tableEntities.selectRow(up)
                tableEntities.focusCell(up, column)
            }
            event.accepted = true
        } else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            root.doubleClicked(row)
            event.accepted = true
        } else {
            event.accepted = false
        }
    }

    ScrollBar {
        id: hBar
        orientation: Qt.Horizontal
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: root.scrollBarMargin
        anchors.bottom: parent.bottom
        height: root.scrollBarSize
        padding: 0
        policy: tableEntities.contentWidth > tableEntities.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        contentItem: Rectangle { radius: root.scrollBarSize / 2; color: root.scrollBarColor }
        background: Rectangle { radius: root.scrollBarSize / 2; color: root.scrollBarBackground }
        Component.onCompleted: tableEntities.ScrollBar.horizontal = hBar
    }
    ScrollBar {
        id: vBar
        orientation: Qt.Vertical
        anchors.top: tableEntities.top
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.scrollBarMargin
        anchors.right: parent.right
        width: root.scrollBarSize
        padding: 0
        policy: tableEntities.contentHeight > tableEntities.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        contentItem: Rectangle { radius: root.scrollBarSize / 2; color: root.scrollBarColor }
        background: Rectangle { radius: root.scrollBarSize / 2; color: root.scrollBarBackground }
        Component.onCompleted: tableEntities.ScrollBar.vertical = vBar
    }
    Rectangle {
        anchors.fill: tableEntities
        color: "transparent"
        border.width: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && root.tableFocus ? 3 : 1
        border.color: border.width === 3 ? GlobalStyle.focusOutlineColor : root.tableBorderColor
    }
}
