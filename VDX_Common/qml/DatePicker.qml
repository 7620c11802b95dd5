import QtQuick
import Qt5Compat.GraphicalEffects
import VDXCommon

// The calendar: one day picked from a month page, a year's months or a block
// of twelve years, by mouse or entirely by keyboard inside the focus-group
// navigation. It refuses no date. Only the page in view exists: every page is
// wider than its view and the cache is one pixel, so neighbours are never built.
Rectangle {
    id: picker
    width: 280
    height: 280

    property alias selectedDate: listView.selectedDate
    property int year: 0
    property int month: 0
    property int day: 0
    property int selectedDelegate: 0
    property bool darkMode: false
    property color headerColor: darkMode ? "#2b2b2b" : "#eee"
    property color headerTextColor: darkMode ? "white" : "black"
    property var today: new Date()
    property var months: ["January", "February", "March", "April", "May", "June", "July", "August",
                          "September", "October", "November", "December"]
    property bool calendarFocused: false
    property bool popupMode: false
    property var focusGroups: []

    // Kept for the screens that set them; the calendar limits nothing.
    property var noDate
    property var minAllowedDate: new Date(1900, 0, 1)
    property var maxAllowedDate: tomorrow()
    property color dayBackgroundColor: "transparent"
    property color selectedDayBackground: "steelblue"
    property color selectedDayTextColor: "white"

    signal updated()
    signal clicked()

    readonly property bool keysAllowed: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    readonly property int pageCountDays: 36000
    readonly property int pageCountMonths: 3000
    readonly property int pageCountYears: 250

    color: darkMode ? "#252525" : "white"
    border.width: showsFocus(picker) ? 3 : 1
    border.color: showsFocus(picker) ? GlobalStyle.focusOutlineColor : "#aaa"
    activeFocusOnTab: false

    function showsFocus(item) {
        return KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && item.activeFocus
    }
    function markKeyboard() { if (!KeyboardNavigation.keyboardActive) KeyboardNavigation.keyboardActive = true }
    function markMouse() { if (KeyboardNavigation.keyboardActive) KeyboardNavigation.keyboardActive = false }

    function isDate(d) {
        return Object.prototype.toString.call(d) === "[object Date]" && !isNaN(d.getTime())
    }
    // A local date at midnight; years 0 to 99 stay themselves (the Date
    // constructor would read them as 1900 to 1999). Out-of-range days roll over.
    function makeDate(y, m, d) {
        var dt = new Date(2000, 0, 1)
        dt.setFullYear(y, m, d)
        dt.setHours(0, 0, 0, 0)
        return dt
    }
    function sameDay(a, y, m, d) {
        return isDate(a) && a.getFullYear() === y && a.getMonth() === m && a.getDate() === d
    }
    function clampIndex(i, count) { return Math.max(0, Math.min(count - 1, i)) }

    function tomorrow() {
        var t = new Date()
        t.setDate(t.getDate() + 1)
        return t
    }

    function setDate(date) {
        if (date && typeof date.setHours === "function")
            date.setHours(0, 0, 0)
        selectedDelegate = 0
        listView.setDate(date)
        if (isDate(date)) {
            year = date.getFullYear()
            month = date.getMonth()
            day = date.getDate() - 1
        }
        updated()
    }

    // The height of a row of days: the months and years grids start as far
    // below their headers.
    property real dayRowHeight: 30

    // What the pages ask of the other views.
    function showMonthsOf(y) { monthsView.setYear(y) }
    function showYearsBlock(i) { yearsView.setView(i) }
    function pickMonth(y, m) { monthsView.setMonth(y, m) }

    // A page reports its header controls when it is made.
    function pageCreated(groups) {
        focusGroups = groups
        if (calendarFocused)
            KeyboardNavigation.focusManager.updateCurrentGroups(focusGroups)
    }

    onCalendarFocusedChanged: {
        if (calendarFocused)
            KeyboardNavigation.focusManager.updateCurrentGroups(focusGroups)
        else if (!popupMode)
            KeyboardNavigation.focusManager.popGroups()
    }
    onVisibleChanged: {
        if (!visible && calendarFocused && keysAllowed)
            calendarFocused = false
    }

    Keys.onPressed: (event) => {
        if (!keysAllowed)
            return
        if (event.key === Qt.Key_Escape) {
            markKeyboard()
            if (!popupMode && calendarFocused) {
                calendarFocused = false
                event.accepted = true
            }
            return
        }
        if (!picker.activeFocus)
            return
        if (event.key === Qt.Key_Tab) {
            KeyboardNavigation.focusManager.focusNextGroup()
        } else if (event.key === Qt.Key_Backtab) {
            KeyboardNavigation.focusManager.focusPreviousGroup()
        } else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
            calendarFocused = true
        } else {
            return
        }
        markKeyboard()
        event.accepted = true
    }

    // One control of a page header: previous, next, title or TODAY.
    component HeaderControl: Rectangle {
        id: control
        property var owner
        signal activated()
        signal tabbed()
        property bool tabOverride: false
        readonly property bool drawn: owner.showsFocus(control)
        color: (hoverArea.containsMouse || drawn) ? "#22000000" : "transparent"
        border.width: drawn ? 2 : 1
        border.color: drawn ? GlobalStyle.focusOutlineColor : "transparent"
        Keys.onPressed: (event) => {
            if (!owner.keysAllowed)
                return
            if (event.key === Qt.Key_Tab) {
                if (tabOverride)
                    control.tabbed()
                else
                    KeyboardNavigation.focusManager.focusNextGroup()
            } else if (event.key === Qt.Key_Backtab) {
                KeyboardNavigation.focusManager.focusPreviousGroup()
            } else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                control.activated()
            } else {
                return
            }
            owner.markKeyboard()
            event.accepted = true
        }
        MouseArea {
            id: hoverArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: { control.owner.markMouse(); control.activated() }
        }
    }

    component ArrowControl: HeaderControl {
        property string source
        property color tint
        width: 20
        height: 20
        Image {
            id: arrow
            anchors.centerIn: parent
            width: 14
            height: 14
            sourceSize.width: 28
            sourceSize.height: 28
            source: parent.source
            visible: false
        }
        ColorOverlay {
            anchors.fill: arrow
            source: arrow
            color: parent.tint
        }
    }

    // The header strip of every page; `gridFirst` focuses the page's first cell.
    component PageHeader: Rectangle {
        id: header
        property var owner
        property string title
        property alias previousControl: previousButton
        property alias nextControl: nextButton
        property alias titleControl: titleButton
        property alias todayControl: todayButton
        signal previous()
        signal next()
        signal titleActivated()
        signal gridFirst()

        width: parent.width
        height: 30
        color: owner.headerColor

        Row {
            id: headerRow
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: 1

            ArrowControl {
                id: previousButton
                objectName: "previousButton"
                owner: header.owner
                source: "qrc:/VDX_Common/images/previous.png"
                tint: header.owner.headerTextColor
                onActivated: header.previous()
            }
            ArrowControl {
                id: nextButton
                objectName: "nextButton"
                owner: header.owner
                source: "qrc:/VDX_Common/images/next.png"
                tint: header.owner.headerTextColor
                onActivated: header.next()
            }
            Item { width: 3; height: 20 }
            HeaderControl {
                id: titleButton
                objectName: "titleButton"
                owner: header.owner
                height: 20
                width: headerRow.width - 20 - 20 - 3 - todayButton.width - 10 - 4 * headerRow.spacing
                onActivated: header.titleActivated()
                Text {
                    objectName: "titleText"
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: header.title
                    font.pixelSize: 16
                    color: header.owner.headerTextColor
                }
            }
            HeaderControl {
                id: todayButton
                objectName: "todayButton"
                owner: header.owner
                height: 20
                width: todayText.implicitWidth + 6
                tabOverride: true
                onActivated: header.owner.setDate(header.owner.today)
                onTabbed: header.gridFirst()
                Text {
                    id: todayText
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 4
                    text: "TODAY"
                    font.pixelSize: 9
                    color: header.owner.headerTextColor
                }
            }
            Item { width: 10; height: 20 }
        }
    }

    // A month or year cell of the 3 x 4 grids.
    component GridCell: Rectangle {
        id: cell
        property var owner
        property int cellIndex
        property string label
        property bool underlined: false
        property bool bordered: true
        property var cells
        signal chosen()
        readonly property bool drawn: owner.showsFocus(cell)
        color: "transparent"
        border.width: bordered ? 1 : 0
        border.color: "#f0f0f0"

        function move(step) {
            var target = cellIndex + step
            if (target >= 0 && target < 12)
                cells.itemAt(target).forceActiveFocus(Qt.TabFocusReason)
        }

        Keys.onPressed: (event) => {
            switch (event.key) {
            case Qt.Key_Left: move(-1); break
            case Qt.Key_Right: move(1); break
            case Qt.Key_Up: move(-3); break
            case Qt.Key_Down: move(3); break
            case Qt.Key_Space: case Qt.Key_Enter: case Qt.Key_Return: cell.chosen(); break
            case Qt.Key_Tab:
            case Qt.Key_Backtab:
                if (!owner.keysAllowed)
                    return
                owner.markKeyboard()
                if (event.key === Qt.Key_Tab)
                    KeyboardNavigation.focusManager.focusNextGroup()
                else
                    cell.parent.todayControl().forceActiveFocus(Qt.TabFocusReason)
                break
            default:
                return
            }
            event.accepted = true
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: 5
            color: (cellArea.containsMouse || cell.drawn) ? "#88b0c4de" : "transparent"
            border.width: cell.drawn ? 2 : 0
            border.color: GlobalStyle.focusOutlineColor
        }
        Text {
            id: cellText
            anchors.centerIn: parent
            text: cell.label
            font.pixelSize: 13
            color: cell.owner.headerTextColor
        }
        Rectangle {
            objectName: "underline"
            visible: cell.underlined
            width: cellText.implicitWidth
            height: 2
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            color: "steelblue"
        }
        MouseArea {
            id: cellArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: { cell.owner.markMouse(); cell.chosen() }
        }
    }

    // The strip above the months and years grids, as tall as a row of days,
    // so that those grids start where the day rows start.
    component SpacerStrip: Rectangle {
        property var owner
        width: parent.width
        color: owner.headerColor
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#aaa" }
    }

    // ---- days ----
    ListView {
        id: listView
        objectName: "daysView"
        property var selectedDate: new Date()

        function setDate(date) {
            selectedDate = new Date(date ? date.getTime() : NaN)
            if (picker.isDate(date))
                positionViewAtIndex(picker.clampIndex(date.getFullYear() * 12 + date.getMonth(),
                                                      picker.pageCountDays), ListView.Center)
        }

        anchors.fill: parent
        anchors.margins: 2
        visible: picker.selectedDelegate === 0
        orientation: ListView.Horizontal
        clip: true
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 1
        currentIndex: -1
        keyNavigationEnabled: false
        model: picker.pageCountDays

        delegate: Item {
            id: dayPage
            objectName: "dayPage"
            required property int index
            readonly property var owner: picker // qmllint disable unqualified
            readonly property int pageIndex: index
            readonly property int year: Math.floor(index / 12)
            readonly property int month: index % 12
            readonly property int firstDay: owner.makeDate(year, month, 1).getDay()
            readonly property var delegateFocusGroups: [header.previousControl, header.nextControl,
                                                        header.titleControl, header.todayControl]
            width: 280
            height: 280

            function todayControl() { return header.todayControl }
            // Whether a cell of the grid shows a number (the items a Repeater
            // makes are plain items to the tools: the cell is untyped).
            function focusable(cell) { return cell.isFocusable() }
            function focusFirstCell() {
                for (var i = 7; i < 49; ++i) {
                    if (focusable(cells.itemAt(i))) {
                        cells.itemAt(i).forceActiveFocus(Qt.TabFocusReason)
                        return
                    }
                }
            }
            // The first cell that shows a number, scanning from `from` by `step`.
            function scan(from, step) {
                for (var i = from; i >= 0 && i < 49; i += step) {
                    if (focusable(cells.itemAt(i))) {
                        cells.itemAt(i).forceActiveFocus(Qt.TabFocusReason)
                        return
                    }
                }
            }

            Component.onCompleted: owner.pageCreated(delegateFocusGroups)

            PageHeader {
                id: header
                owner: dayPage.owner
                title: dayPage.owner.months[dayPage.month] + " " + dayPage.year
                onPrevious: if (dayPage.pageIndex > 0)
                                dayPage.ListView.view.positionViewAtIndex(dayPage.pageIndex - 1, ListView.Center)
                onNext: if (dayPage.pageIndex < dayPage.owner.pageCountDays - 1)
                            dayPage.ListView.view.positionViewAtIndex(dayPage.pageIndex + 1, ListView.Center)
                onTitleActivated: {
                    dayPage.owner.showMonthsOf(dayPage.year)
                    dayPage.owner.month = dayPage.month
                    dayPage.owner.selectedDelegate = 1
                }
                onGridFirst: dayPage.focusFirstCell()
            }

            Grid {
                id: grid
                objectName: "dayGrid"
                anchors.top: header.bottom
                width: parent.width
                height: parent.height - header.height
                columns: 7
                rows: 7
                spacing: 0
                readonly property real rowHeight: height / 7
                onRowHeightChanged: dayPage.owner.dayRowHeight = rowHeight
                Component.onCompleted: dayPage.owner.dayRowHeight = rowHeight

                Repeater {
                    id: cells
                    model: 49

                    DayCell {
                        page: dayPage // qmllint disable unqualified
                    }
                }
            }
        }
    }

    // One cell of a month page: a weekday name in the first row, then a day
    // of the month or nothing.
    component DayCell: Rectangle {
        id: dayCell
        objectName: "dayCell"
        required property int index
        // The month page the cell lies in.
        required property var page
        readonly property var owner: page.owner
        readonly property int cellIndex: index
        readonly property int day: index - 7
        readonly property int date: day - page.firstDay + 1
        readonly property bool showsNumber: day >= 0
                                            && owner.makeDate(page.year, page.month, date).getMonth() === page.month
        readonly property bool selected: showsNumber
                                         && owner.sameDay(owner.selectedDate, page.year, page.month, date)
        readonly property bool isToday: showsNumber
                                        && owner.sameDay(owner.today, page.year, page.month, date)
        readonly property bool drawn: owner.showsFocus(dayCell)
        readonly property string weekday: ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"][index] || ""
        function isFocusable() { return showsNumber }
        function choose() {
            owner.setDate(owner.makeDate(page.year, page.month, date))
            owner.clicked()
        }

        width: parent.width / 7
        height: parent.height / 7
        color: day < 0 ? owner.headerColor : "transparent"
        border.width: 1
        border.color: "#f0f0f0"

        Keys.onPressed: (event) => {
            switch (event.key) {
            case Qt.Key_Left: dayCell.page.scan(dayCell.index - 1, -1); break
            case Qt.Key_Right: dayCell.page.scan(dayCell.index + 1, 1); break
            case Qt.Key_Up: dayCell.page.scan(dayCell.index - 7, -1); break
            case Qt.Key_Down: dayCell.page.scan(dayCell.index + 7, 1); break
            case Qt.Key_Space: case Qt.Key_Enter: case Qt.Key_Return:
                dayCell.choose()
                if (dayCell.owner.keysAllowed && !dayCell.owner.popupMode && dayCell.owner.calendarFocused)
                    dayCell.owner.calendarFocused = false
                break
            case Qt.Key_Tab:
            case Qt.Key_Backtab:
                if (!dayCell.owner.keysAllowed)
                    return
                dayCell.owner.markKeyboard()
                if (event.key === Qt.Key_Tab)
                    KeyboardNavigation.focusManager.focusNextGroup()
                else
                    dayCell.page.todayControl().forceActiveFocus(Qt.TabFocusReason)
                break
            default:
                return
            }
            event.accepted = true
        }

        Rectangle {
            id: inner
            anchors.fill: parent
            anchors.margins: 4
            color: dayCell.showsNumber && (dayArea.containsMouse || dayCell.drawn) ? "#88b0c4de"
                                                                                    : "transparent"
            border.width: dayCell.drawn ? 2 : 0
            border.color: GlobalStyle.focusOutlineColor
        }
        Rectangle {
            objectName: "selectionCircle"
            visible: dayCell.selected
            anchors.centerIn: inner
            width: Math.min(inner.width, inner.height) - 2
            height: width - 2
            radius: width / 2
            color: "steelblue"
        }
        Text {
            objectName: "dayText"
            anchors.centerIn: parent
            text: dayCell.day < 0 ? dayCell.weekday : (dayCell.showsNumber ? dayCell.date : "")
            font.pixelSize: dayCell.day < 0 ? 12 : 13
            color: dayCell.selected ? (dayCell.owner.darkMode ? "black" : "white")
                                    : (dayCell.owner.darkMode ? "white" : "black")
        }
        Rectangle {
            objectName: "todayBar"
            visible: dayCell.isToday
            width: 12
            height: 2
            anchors.horizontalCenter: inner.horizontalCenter
            anchors.bottom: inner.bottom
            anchors.bottomMargin: 6
            color: dayCell.selected ? "white" : "steelblue"
        }
        Rectangle {
            visible: dayCell.day < 0
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: "#aaa"
        }
        MouseArea {
            id: dayArea
            anchors.fill: parent
            enabled: dayCell.showsNumber
            hoverEnabled: true
            onClicked: { dayCell.owner.markMouse(); dayCell.choose() }
        }
    }

    // ---- months of one year ----
    ListView {
        id: monthsView
        objectName: "monthsView"

        // Passing by a page two away forces the target page to be made anew,
        // so that its header becomes the focus groups.
        function setYear(y) {
            var target = picker.clampIndex(y, picker.pageCountMonths)
            var detour = target + 2 < picker.pageCountMonths ? target + 2 : target - 2
            positionViewAtIndex(detour, ListView.Center)
            positionViewAtIndex(target, ListView.Center)
        }
        function setMonth(y, m) {
            picker.setDate(picker.makeDate(y, m, 1))
            picker.selectedDelegate = 0
        }

        anchors.fill: parent
        anchors.margins: 2
        visible: picker.selectedDelegate === 1
        orientation: ListView.Horizontal
        clip: true
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 1
        currentIndex: -1
        keyNavigationEnabled: false
        model: picker.pageCountMonths

        delegate: Item {
            id: monthPage
            objectName: "monthPage"
            required property int index
            readonly property var owner: picker // qmllint disable unqualified
            readonly property int pageIndex: index
            readonly property int year: index
            readonly property Repeater cells: monthCells
            readonly property var delegateFocusGroups: [header2.previousControl, header2.nextControl,
                                                        header2.titleControl, header2.todayControl]
            width: 280
            height: 280
            Component.onCompleted: owner.pageCreated(delegateFocusGroups)

            PageHeader {
                id: header2
                owner: monthPage.owner
                title: "" + monthPage.year
                onPrevious: if (monthPage.pageIndex > 0)
                                monthPage.ListView.view.positionViewAtIndex(monthPage.pageIndex - 1, ListView.Center)
                onNext: if (monthPage.pageIndex < monthPage.owner.pageCountMonths - 1)
                            monthPage.ListView.view.positionViewAtIndex(monthPage.pageIndex + 1, ListView.Center)
                onTitleActivated: {
                    monthPage.owner.showYearsBlock(Math.floor(monthPage.year / 12))
                    monthPage.owner.year = monthPage.year
                    monthPage.owner.selectedDelegate = 2
                }
                onGridFirst: monthCells.itemAt(0).forceActiveFocus(Qt.TabFocusReason)
            }
            SpacerStrip { id: strip2; owner: monthPage.owner; height: monthPage.owner.dayRowHeight; anchors.top: header2.bottom }
            Grid {
                id: monthGrid
                objectName: "monthGrid"
                anchors.top: strip2.bottom
                width: parent.width
                height: parent.height - header2.height - strip2.height
                columns: 3
                function todayControl() { return header2.todayControl }
                Repeater {
                    id: monthCells
                    model: 12
                    GridCell {
                        id: monthCell
                        objectName: "monthCell"
                        required property int index
                        readonly property var page: monthPage // qmllint disable unqualified
                        owner: page.owner
                        cells: page.cells
                        cellIndex: index
                        width: parent.width / 3
                        height: parent.height / 4
                        label: owner.months[index]
                        underlined: owner.year === page.year && owner.month === index
                        onChosen: monthCell.owner.pickMonth(monthCell.page.year, monthCell.index)
                    }
                }
            }
        }
    }

    // ---- blocks of twelve years ----
    ListView {
        id: yearsView
        objectName: "yearsView"

        function setView(i) {
            var target = picker.clampIndex(i, picker.pageCountYears)
            var detour = target + 2 < picker.pageCountYears ? target + 2 : target - 2
            positionViewAtIndex(detour, ListView.Center)
            positionViewAtIndex(target, ListView.Center)
        }

        anchors.fill: parent
        anchors.margins: 2
        visible: picker.selectedDelegate === 2
        orientation: ListView.Horizontal
        clip: true
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 1
        currentIndex: -1
        keyNavigationEnabled: false
        model: picker.pageCountYears

        delegate: Item {
            id: yearPage
            objectName: "yearPage"
            required property int index
            readonly property var owner: picker // qmllint disable unqualified
            readonly property int currentIndex: index
            readonly property Repeater cells: yearCells
            readonly property var delegateFocusGroups: [header3.previousControl, header3.nextControl,
                                                        header3.titleControl, header3.todayControl]
            width: 280
            height: 280
            Component.onCompleted: owner.pageCreated(delegateFocusGroups)

            PageHeader {
                id: header3
                owner: yearPage.owner
                title: (12 * yearPage.currentIndex) + "-" + (12 * yearPage.currentIndex + 11)
                onPrevious: if (yearPage.currentIndex > 0)
                                yearPage.ListView.view.positionViewAtIndex(yearPage.currentIndex - 1, ListView.Center)
                onNext: if (yearPage.currentIndex < yearPage.owner.pageCountYears - 1)
                            yearPage.ListView.view.positionViewAtIndex(yearPage.currentIndex + 1, ListView.Center)
                onGridFirst: yearCells.itemAt(0).forceActiveFocus(Qt.TabFocusReason)
            }
            SpacerStrip { id: strip3; owner: yearPage.owner; height: yearPage.owner.dayRowHeight; anchors.top: header3.bottom }
            Grid {
                id: yearGrid
                objectName: "yearGrid"
                anchors.top: strip3.bottom
                width: parent.width
                height: parent.height - header3.height - strip3.height
                columns: 3
                function todayControl() { return header3.todayControl }
                Repeater {
                    id: yearCells
                    model: 12
                    GridCell {
                        id: yearCell
                        objectName: "yearCell"
                        required property int index
                        readonly property var page: yearPage // qmllint disable unqualified
                        readonly property int cellYear: 12 * page.currentIndex + index
                        owner: page.owner
                        cells: page.cells
                        cellIndex: index
                        bordered: false
                        width: parent.width / 3
                        height: parent.height / 4
                        label: "" + cellYear
                        underlined: owner.year === cellYear
                        onChosen: {
                            yearCell.owner.showMonthsOf(yearCell.cellYear)
                            yearCell.owner.selectedDelegate = 1
                        }
                    }
                }
            }
        }
    }
}
