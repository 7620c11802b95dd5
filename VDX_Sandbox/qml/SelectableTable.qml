import QtQuick
import QtQuick.Controls.Basic
import QtQml.Models
import VDXCommon

// The list behind the archive's studies and documents tables: a header with
// sort arrows and a tri-state check box, whole-row selection kept in the
// order the rows were picked, a multi-selection mode that the host holds,
// single clicks that wait 100 ms for a double click, and the keyboard rules
// of the archive's tables. The tables built on it say what their cells show.
Item {
    id: tableRoot

    property alias table: tableView
    property alias model: tableView.model
    property alias selectionModel: selModel
    property real selectionCount: 0
    property real currentRow: -1
    // Sort roles, titles and widths of the twelve display columns.
    property var columnRoles: []
    property var columnTitles: []
    property var columnWidthList: []
    property string accessibleTableName: ""
    readonly property bool tableFocus: KeyboardNavigation.focusManager.currentIndex >= 0
                                       && KeyboardNavigation.focusManager.groups[KeyboardNavigation.focusManager.currentIndex] === tableView

    // The header's sort state; the model follows it once the view is complete.
    property int sortColumnIndex: 6
    property int sortOrderValue: Qt.DescendingOrder

    // The host's multi-selection flag, reached through the instantiating
    // file's scope, where its name resolves.
    property var readMultiMode: function() { return false }
    property var writeMultiMode: function(on) {}

    // What a cell shows: its text, or a row of flags on the flag columns.
    property var flagColumns: []
    property var cellText: function(rowData, column) { return "" }
    property var cellFlags: function(rowData, column) { return [] }

    // A single selected row may grow to show more below its first line.
    property bool expandableRows: false
    property int expandedRowHeight: 120
    property int expansionColumn: -1
    property Component expansionComponent: null

    // Style, from the global style.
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
    property color rowExpandedColor: GlobalStyle.table_RowExpandedColor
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

    // Bumped on every selection change, so that cells re-read their state.
    property int selectionRevision: 0
    property var selectedOrder: []
    property var selectedSet: ({})

    signal rowAboutToBeSelected(real row)
    signal rowActivated(real row)
    signal selectionChangedByUser()

    readonly property bool keyboardMode: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive

    function modelRows() {
        return tableView.model ? tableView.model.rowCount() : 0
    }
    function isRowSelected(row) {
        return selectedSet[row] === true
    }
    function selectedRows() {
        return selectedOrder.slice()
    }
    function isExpanded(row) {
        return expandableRows && selectionCount === 1 && isRowSelected(row)
    }
    function lastSelectedRow() {
        return selectedOrder.length > 0 ? selectedOrder[selectedOrder.length - 1] : -1
    }
    function selectionTouched() {
        selectionCount = selectedOrder.length
        selectionRevision += 1
    }
    function clearSelection() {
        selectedOrder = []
        selectedSet = ({})
        ownChange = true
        selModel.clearSelection()
        ownChange = false
        selectionTouched()
    }
    function addRow(row) {
        if (row < 0 || row >= modelRows() || isRowSelected(row))
            return
        var order = selectedOrder
        order.push(row)
        selectedOrder = order
        selectedSet[row] = true
        ownChange = true
        selModel.select(tableView.model.index(row, 0), ItemSelectionModel.Select | ItemSelectionModel.Rows)
        ownChange = false
    }
    function relayout() {
        tableView.forceLayout()
    }

    // Picks every fetched row, fetching the rest first: a select-all means all of the list.
    function selectAll() {
        var m = tableView.model
        if (!m)
            return
        var top = m.index(-1, -1)
        while (m.canFetchMore(top))
            m.fetchMore(top)
        var n = m.rowCount()
        for (var r = 0; r < n; ++r)
            addRow(r)
        selectionTouched()
    }

    function headerCheckClicked() {
        if (selectionCount === 0 && selectedOrder.length === 0) {
            selectAll()
        } else {
            clearSelection()
            writeMultiMode(false)
        }
        relayout()
    }

    function headerClicked(column) {
        if (column === 0)
            return
        selectionCount = 0
        if (column === sortColumnIndex)
            sortOrderValue = sortOrderValue === Qt.AscendingOrder ? Qt.DescendingOrder : Qt.AscendingOrder
        else
            sortColumnIndex = column
    }

    // The header's sort, as a caller sets it (a duplicated document is shown
    // by sorting its column).
    function setSorting(column, order) {
        sortColumnIndex = column
        sortOrderValue = order
    }

    function setSortBindings() {
        if (!tableView.model)
            return
        tableView.model.sortColumn = Qt.binding(function() { return tableRoot.columnRoles[tableRoot.sortColumnIndex] })
        tableView.model.sortOrder = Qt.binding(function() { return tableRoot.sortOrderValue })
    }

    // The row's check box: the first extra row switches the multi-selection mode on.
    function checkBoxClicked(row) {
        if (KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = false
        var multi = readMultiMode()
        if (isRowSelected(row)) {
            tableView.deselectRow(row)
            if (multi && selectionCount === 1)
                writeMultiMode(false)
        } else {
            addRow(row)
            selectionTouched()
            if (!multi && selectionCount > 1)
                writeMultiMode(true)
        }
        currentRowAfterCheck(row)
        selectionChangedByUser()
    }
    function currentRowAfterCheck(row) {
        if (isRowSelected(row))
            currentRow = row
    }

    function singleClick(row, column) {
        if (column === 0) {
            checkBoxClicked(row)
        } else {
            var multi = readMultiMode()
            if (isRowSelected(row) && multi) {
                tableView.deselectRow(row)
                if (selectionCount === 1)
                    writeMultiMode(false)
            } else {
                tableView.selectRow(row, multi)
            }
            selectionChangedByUser()
        }
        relayout()
    }

    function doubleClick(row, column) {
        clickTimer.stop()
        if (KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = false
        if (column === 0)
            return
        writeMultiMode(false)
        tableView.selectRow(row, false)
        relayout()
        activateTimer.row = row
        activateTimer.restart()
    }

    // Space, Enter or Return on a focused cell: with Ctrl the row's pick is
    // toggled, without it the row alone is picked and opened.
    function activateKey(row, column, ctrl) {
        var current = lastSelectedRow()
        if (current < 0)
            return
        if (ctrl) {
            if (isRowSelected(row))
                tableView.deselectRow(current)
            else
                addRow(current)
            selectionTouched()
        } else {
            tableView.selectRow(current, false)
            rowActivated(current)
        }
        relayout()
        tableView.focusCell(current, column)
    }

    Timer {
        id: clickTimer
        interval: 100
        property int row: -1
        property int column: -1
        onTriggered: tableRoot.singleClick(row, column)
    }
    Timer {
        id: activateTimer
        interval: 100
        property int row: -1
        onTriggered: tableRoot.rowActivated(row)
    }

    // Kept in step with the ordered pick list; a caller that changes the
    // selection model itself (clearing it, say) is followed here.
    property bool ownChange: false
    ItemSelectionModel {
        id: selModel
        model: tableView.model
        onSelectionChanged: {
            if (tableRoot.ownChange)
                return
            var order = tableRoot.selectedOrder.filter(function(r) { return selModel.isRowSelected(r) })
            var set = {}
            for (var i = 0; i < order.length; ++i)
                set[order[i]] = true
            var rows = selModel.selectedRows()
            for (var j = 0; j < rows.length; ++j) {
                if (set[rows[j].row] !== true) {
                    order.push(rows[j].row)
                    set[rows[j].row] = true
                }
            }
            tableRoot.selectedOrder = order
            tableRoot.selectedSet = set
            tableRoot.selectionTouched()
        }
    }

    Connections {
        target: tableView.model
        ignoreUnknownSignals: true
        // New rows: nothing picked of the old ones applies to them. The
        // count follows, so that no action works on rows no longer shown.
        function onUpdated() {
            tableRoot.clearSelection()
            tableRoot.relayout()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: GlobalStyle.tableBackground
    }

    Rectangle {
        id: expandedBackground
        visible: tableRoot.expandableRows
        x: tableView.x
        y: tableView.y
        width: tableView.width
        height: Math.min(tableView.height, tableView.contentHeight)
        color: tableRoot.rowExpandedColor
    }

    HorizontalHeaderView {
        id: header
        objectName: "tableHeader"
        syncView: tableView
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: tableRoot.scrollBarMargin
        anchors.top: parent.top
        height: tableRoot.headerHeight
        clip: true
        interactive: false
        delegate: Rectangle {
            id: headerCell
            required property int column
            implicitHeight: tableRoot.headerHeight // qmllint disable unqualified
            implicitWidth: 20
            color: tableRoot.headerColor // qmllint disable unqualified
            readonly property int col: column
            readonly property bool sortedHere: col === tableRoot.sortColumnIndex && col !== 0 // qmllint disable unqualified

            CheckBoxRow {
                objectName: "headerCheckBox"
                visible: headerCell.col === 0
                anchors.centerIn: parent
                tristate: true
                label: tableRoot.selectionCount + "/" + (tableView.model ? tableView.model.count : 0) // qmllint disable unqualified
                labelSize: tableRoot.headerTextSize // qmllint disable unqualified
                labelColor: tableRoot.headerTextColor // qmllint disable unqualified
                selection: tableRoot.selectionCount // qmllint disable unqualified
                total: tableView.model ? tableView.model.count : 0 // qmllint disable unqualified
                onClicked: tableRoot.headerCheckClicked() // qmllint disable unqualified
            }
            SortArrow {
                id: sortArrow
                visible: headerCell.sortedHere
                x: 5
                anchors.verticalCenter: parent.verticalCenter
                ascending: tableRoot.sortOrderValue === Qt.AscendingOrder // qmllint disable unqualified
                color: tableRoot.headerTextColor // qmllint disable unqualified
            }
            Text {
                visible: headerCell.col !== 0
                anchors.left: sortArrow.visible ? sortArrow.right : parent.left
                anchors.leftMargin: 5
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: {
                    var t = tableRoot.columnTitles[headerCell.col] || "" // qmllint disable unqualified
                    return tableRoot.headerUpperCase ? t.toUpperCase() : t
                }
                font.family: tableRoot.headerFontFamily // qmllint disable unqualified
                font.pixelSize: tableRoot.headerTextSize // qmllint disable unqualified
                font.bold: tableRoot.headerBold // qmllint disable unqualified
                color: tableRoot.headerTextColor // qmllint disable unqualified
            }
            MouseArea {
                anchors.fill: parent
                enabled: headerCell.col !== 0
                onClicked: tableRoot.headerClicked(headerCell.col) // qmllint disable unqualified
            }
        }
    }

    TableView {
        id: tableView
        objectName: "tableView"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: tableRoot.scrollBarMargin
        anchors.bottomMargin: tableRoot.scrollBarMargin
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: tableRoot.contentWidthOf(tableRoot.columnWidthList)
        focus: true
        Accessible.name: tableRoot.accessibleTableName

        columnWidthProvider: function(column) { return tableRoot.widthOf(column) }
        rowHeightProvider: function(row) {
            return tableRoot.isExpanded(row) ? tableRoot.expandedRowHeight : tableRoot.rowHeight
        }

        function selectRow(row, multipleSelection) {
            if (!multipleSelection)
                tableRoot.clearSelection()
            tableRoot.rowAboutToBeSelected(row)
            tableRoot.addRow(row)
            tableRoot.selectionTouched()
            tableRoot.currentRow = row
        }
        function deselectRow(row) {
            if (!tableRoot.isRowSelected(row))
                return
            var order = tableRoot.selectedOrder.filter(function(r) { return r !== row })
            tableRoot.selectedOrder = order
            delete tableRoot.selectedSet[row]
            tableRoot.ownChange = true
            selModel.select(tableView.model.index(row, 0), ItemSelectionModel.Deselect | ItemSelectionModel.Rows)
            tableRoot.ownChange = false
            tableRoot.selectionTouched()
        }
        function focusCell(row, column) {
            tableView.positionViewAtCell(Qt.point(column, row), TableView.Contain)
            Qt.callLater(function() {
                var item = tableView.itemAtCell(Qt.point(column, row))
                if (item)
                    item.forceActiveFocus()
            })
        }
        function stepTo(row) {
            tableView.selectRow(row, false)
            tableRoot.relayout()
            focusCell(row, 0)
        }

        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Up) {
                KeyboardNavigation.keyboardActive = true
                if (tableRoot.selectionCount === 1 && tableRoot.lastSelectedRow() > 0)
                    stepTo(tableRoot.lastSelectedRow() - 1)
                event.accepted = true
            } else if (event.key === Qt.Key_Down) {
                KeyboardNavigation.keyboardActive = true
                if (tableRoot.selectedOrder.length === 0 && tableRoot.modelRows() > 0)
                    stepTo(0)
                else if (tableRoot.selectionCount === 1 && tableRoot.lastSelectedRow() < tableRoot.modelRows() - 1)
                    stepTo(tableRoot.lastSelectedRow() + 1)
                event.accepted = true
            } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                if (tableRoot.keyboardMode) {
                    if (event.key === Qt.Key_Tab)
                        KeyboardNavigation.focusManager.focusNextGroup()
                    else
                        KeyboardNavigation.focusManager.focusPreviousGroup()
                    KeyboardNavigation.keyboardActive = true
                    event.accepted = true
                }
            }
        }

        delegate: Rectangle {
            id: cell
            required property int row
            required property int column
            required property var model
            readonly property int cellRow: row
            readonly property int cellColumn: column
            readonly property var rowData: model
            readonly property bool selected: { tableRoot.selectionRevision; return tableRoot.isRowSelected(cellRow) } // qmllint disable unqualified
            readonly property bool expanded: { tableRoot.selectionRevision; return tableRoot.isExpanded(cellRow) } // qmllint disable unqualified
            readonly property string shownText: cellColumn === 0 || tableRoot.flagColumns.indexOf(cellColumn) >= 0 // qmllint disable unqualified
                                                ? "" : tableRoot.cellText(rowData, cellColumn)
            implicitHeight: expanded ? tableRoot.expandedRowHeight : tableRoot.rowHeight // qmllint disable unqualified
            implicitWidth: 20
            color: "transparent"
            Accessible.name: (tableRoot.columnTitles[cellColumn] || "").replace(/:/g, " ") // qmllint disable unqualified
                             + (shownText.length > 0 ? shownText : "unknown")

            Rectangle {
                id: rowBack
                width: parent.width
                height: tableRoot.rowHeight // qmllint disable unqualified
                color: cell.selected ? tableRoot.rowColorSel // qmllint disable unqualified
                                     : (tableRoot.alternateRows && cell.cellRow % 2 === 1 ? tableRoot.rowColorAlt
                                                                                         : tableRoot.rowColor)
            }
            Rectangle {
                width: parent.width
                height: 1
                anchors.bottom: parent.bottom
                color: tableRoot.rowLineColor // qmllint disable unqualified
            }
            CheckBoxRow {
                visible: cell.cellColumn === 0
                x: (parent.width - width) / 2
                y: (tableRoot.rowHeight - height) / 2 // qmllint disable unqualified
                label: ""
                checked: cell.selected
            }
            Text {
                visible: cell.shownText.length > 0
                x: 5
                width: parent.width - 10
                height: tableRoot.rowHeight // qmllint disable unqualified
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: cell.shownText
                font.family: tableRoot.textFontFamily // qmllint disable unqualified
                font.pixelSize: cell.selected ? tableRoot.textSizeSelected : tableRoot.textSize // qmllint disable unqualified
                color: cell.selected ? tableRoot.textColorSelected : tableRoot.textColor // qmllint disable unqualified
            }
            Item {
                id: flagBox
                visible: tableRoot.flagColumns.indexOf(cell.cellColumn) >= 0 // qmllint disable unqualified
                x: 5
                width: parent.width - 10
                height: tableRoot.rowHeight // qmllint disable unqualified
                clip: true
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    Repeater {
                        model: flagBox.visible ? tableRoot.cellFlags(cell.rowData, cell.cellColumn) : [] // qmllint disable unqualified
                        Flag {
                            required property var modelData
                            text: modelData.text
                            style: modelData.style
                            height: 20
                        }
                    }
                }
            }
            MouseArea {
                // Above the check box: its clicks too wait for a possible double click.
                anchors.fill: rowBack
                z: 1
                cursorShape: cell.cellColumn === 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: {
                    if (KeyboardNavigation.keyboardActive)
                        KeyboardNavigation.keyboardActive = false
                    clickTimer.row = cell.cellRow // qmllint disable unqualified
                    clickTimer.column = cell.cellColumn
                    clickTimer.restart()
                }
                onDoubleClicked: tableRoot.doubleClick(cell.cellRow, cell.cellColumn) // qmllint disable unqualified
            }
            Loader {
                active: cell.expanded && tableRoot.expansionComponent !== null // qmllint disable unqualified
                        && cell.cellColumn === tableRoot.expansionColumn
                sourceComponent: tableRoot.expansionComponent // qmllint disable unqualified
            }

            Keys.onPressed: (event) => tableRoot.cellKey(event, cell.cellRow, cell.cellColumn)
        }
    }

    function cellKey(event, row, column) {
        if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            if (keyboardMode) {
                if (event.key === Qt.Key_Tab)
                    KeyboardNavigation.focusManager.focusNextGroup()
                else
                    KeyboardNavigation.focusManager.focusPreviousGroup()
                KeyboardNavigation.keyboardActive = true
                event.accepted = true
            }
            return
        }
        if (!KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)
            return
        var current = lastSelectedRow()
        if (current < 0)
            return
        var ctrl = (event.modifiers & Qt.ControlModifier) !== 0
        var lastColumn = tableView.columns - 1
        var handled = true
        if (event.key === Qt.Key_Right && column < lastColumn) {
            tableView.focusCell(current, column + 1)
        } else if (event.key === Qt.Key_Left && column > 0) {
            tableView.focusCell(current, column - 1)
        } else if (event.key === Qt.Key_Down && current < modelRows() - 1) {
            tableView.selectRow(current + 1, ctrl)
            relayout()
            tableView.focusCell(current + 1, column)
        } else if (event.key === Qt.Key_Up && current > 0) {
            tableView.selectRow(current - 1, ctrl)
            relayout()
            tableView.focusCell(current - 1, column)
        } else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            activateKey(row, column, ctrl)
        } else {
            handled = false
        }
        if (handled) {
            KeyboardNavigation.keyboardActive = true
            event.accepted = true
        }
    }

    // Column 0 is always 100 wide, columns past the twelfth take no room; a
    // width the operator set beyond 100 replaces the list's entry.
    function widthOf(column) {
        if (column === 0)
            return 100
        if (column > 11)
            return 0
        var w = columnWidthList[column]
        return w === undefined ? 0 : w
    }
    function setColumnWidth(column, width) {
        if (column < 1 || column > 11 || width <= 100)
            return
        var list = columnWidthList.slice()
        list[column] = width
        columnWidthList = list
        relayout()
    }
    function contentWidthOf(list) {
        var sum = 0
        for (var i = 0; i < 12; ++i)
            sum += (list[i] === undefined ? 0 : list[i])
        return sum + 40
    }

    ScrollBar {
        id: hBar
        orientation: Qt.Horizontal
        anchors.left: tableView.left
        anchors.right: tableView.right
        anchors.top: tableView.bottom
        anchors.topMargin: tableRoot.scrollBarGap / 2
        height: tableRoot.scrollBarSize
        policy: tableView.contentWidth > tableView.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        visible: tableView.contentWidth > tableView.width
        contentItem: Rectangle { radius: tableRoot.scrollBarSize / 2; color: tableRoot.scrollBarColor }
        background: Rectangle { radius: tableRoot.scrollBarSize / 2; color: tableRoot.scrollBarBackground }
        Component.onCompleted: tableView.ScrollBar.horizontal = hBar
    }
    ScrollBar {
        id: vBar
        orientation: Qt.Vertical
        anchors.top: tableView.top
        anchors.bottom: tableView.bottom
        anchors.left: tableView.right
        anchors.leftMargin: tableRoot.scrollBarGap / 2
        width: tableRoot.scrollBarSize
        policy: tableView.contentHeight > tableView.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        visible: tableView.contentHeight > tableView.height
        contentItem: Rectangle { radius: tableRoot.scrollBarSize / 2; color: tableRoot.scrollBarColor }
        background: Rectangle { radius: tableRoot.scrollBarSize / 2; color: tableRoot.scrollBarBackground }
        Component.onCompleted: tableView.ScrollBar.vertical = vBar
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: tableRoot.outlineShown && tableRoot.tableFocus ? 3 : 1
        border.color: tableRoot.outlineShown && tableRoot.tableFocus ? GlobalStyle.focusOutlineColor : tableRoot.tableBorderColor
    }

    // Dates of the lists come as ISO texts; shown in the locale's short form.
    function formatDate(value) {
        if (value === undefined || value === null || value === "")
            return ""
        var d = value instanceof Date ? value : new Date(String(value).replace(" ", "T"))
        if (isNaN(d.getTime()))
            return ""
        return d.toLocaleString(Qt.locale(), Locale.ShortFormat)
    }
    function textOf(value) {
        return value === undefined || value === null ? "" : String(value)
    }
}
