import QtQuick
import QtTest
import VDXCommon

// The calendar: month grids, marks, paging at the ends, the three views,
// TODAY, the keyboard paths and calendar mode; and the date texts.
TestHost {
    id: host

    Rectangle { id: before; objectName: "before"; width: 10; height: 10; y: 700 }
    Rectangle { id: after; objectName: "after"; width: 10; height: 10; y: 700; x: 20 }
    Component { id: pickerComponent; DatePicker { x: 100; y: 100 } }
    Item {
        id: sink
        width: 600
        height: 600
        property int escapes: 0
        Keys.onEscapePressed: (event) => { escapes++; event.accepted = true }
    }

    TestCase {
        name: "DatePicker"
        when: windowShown

        function init() { host.resetHost(); sink.escapes = 0 }

        function make(props) {
            var p = createTemporaryObject(pickerComponent, sink, props || {})
            verify(p)
            return p
        }
        function view(p, name) { return findChild(p, name) }
        // The one page a view has made: the one in view.
        function page(p, viewName) {
            var v = view(p, viewName)
            for (var i = 0; i < v.contentItem.children.length; ++i) {
                var c = v.contentItem.children[i]
                if (c.objectName !== "" && c.visible !== false && c.width === 280)
                    return c
            }
            return null
        }
        function pageAt(p, viewName, index) { return view(p, viewName).itemAtIndex(index) }
        function dayCells(pg) {
            var grid = findChild(pg, "dayGrid")
            var out = []
            for (var i = 0; i < grid.children.length; ++i)
                if (grid.children[i].objectName === "dayCell")
                    out.push(grid.children[i])
            out.sort((a, b) => a.cellIndex - b.cellIndex)
            return out
        }
        function cellOfDay(pg, d) { return dayCells(pg).find(c => c.showsNumber && c.date === d) }
        function gridCells(pg, gridName) {
            var grid = findChild(pg, gridName)
            var out = []
            for (var i = 0; i < grid.children.length; ++i)
                if (grid.children[i].cellIndex !== undefined)
                    out.push(grid.children[i])
            out.sort((a, b) => a.cellIndex - b.cellIndex)
            return out
        }
        function headerControl(pg, name) { return findChild(pg, name) }

        function test_monthGrid_data() {
            return [
                { tag: "February 2024 (leap)", y: 2024, m: 1, days: 29, first: 4, rows: 5 },
                { tag: "February 2100 (common)", y: 2100, m: 1, days: 28, first: 1, rows: 5 },
                { tag: "September 2024 starts on Sunday", y: 2024, m: 8, days: 30, first: 0, rows: 5 },
                { tag: "March 2024: 31 days from a Friday", y: 2024, m: 2, days: 31, first: 5, rows: 6 },
                { tag: "June 2024: 30 days from a Saturday", y: 2024, m: 5, days: 30, first: 6, rows: 6 },
                { tag: "February 2026: 28 days from a Sunday", y: 2026, m: 1, days: 28, first: 0, rows: 4 },
                { tag: "January of year 0 (no 1900 shift)", y: 0, m: 0, days: 31, first: 6, rows: 6 }
            ]
        }

        function test_monthGrid(data) {
            var p = make()
            p.setDate(p.makeDate(data.y, data.m, 15))
            var pg = pageAt(p, "daysView", data.y * 12 + data.m)
            verify(pg)
            compare(pg.firstDay, data.first)
            var cells = dayCells(pg)
            compare(cells.length, 49)
            compare(cells.slice(0, 7).map(c => findChild(c, "dayText").text),
                    ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"])
            var shown = cells.filter(c => c.showsNumber)
            compare(shown.length, data.days)
            compare(shown[0].cellIndex, 7 + data.first)
            compare(findChild(shown[0], "dayText").text, "1")
            var rows = {}
            shown.forEach(c => rows[Math.floor(c.cellIndex / 7)] = true)
            compare(Object.keys(rows).length, data.rows)
            compare(findChild(pg, "titleText").text, p.months[data.m] + " " + data.y)
        }

        function test_setDateAndMarks() {
            var p = make()
            var updates = 0, clicks = 0
            p.updated.connect(() => updates++)
            p.clicked.connect(() => clicks++)
            var d = new Date(2024, 0, 31, 17, 45, 30, 250)
            p.setDate(d)
            compare([d.getHours(), d.getMinutes(), d.getSeconds(), d.getMilliseconds()], [0, 0, 0, 250])
            compare([p.year, p.month, p.day], [2024, 0, 30])
            compare(updates, 1)
            compare(clicks, 0)
            verify(p.selectedDate !== d)             // a copy
            var jan = pageAt(p, "daysView", 2024 * 12)
            verify(cellOfDay(jan, 31).selected)
            compare(dayCells(jan).filter(c => c.selected).length, 1)
            // Paging to February shows no mark in the weekday row or the blank cells.
            mouseClick(headerControl(jan, "nextButton"))
            var feb = pageAt(p, "daysView", 2024 * 12 + 1)
            verify(feb)
            compare(dayCells(feb).filter(c => findChild(c, "selectionCircle").visible).length, 0)
            compare(p.selectedDelegate, 0)
            compare([p.year, p.month], [2024, 0])    // paging changes only the page
        }

        function test_todayOfCreation() {
            // A picker made before midnight and used after it still picks its own today.
            var made = new Date(2023, 11, 31, 23, 59, 0)
            var p = make({ today: made })
            p.setDate(new Date(2024, 5, 10))
            var pg = pageAt(p, "daysView", 2024 * 12 + 5)
            mouseClick(headerControl(pg, "todayButton"))
            compare(p.selectedDate.getFullYear(), 2023)
            compare(p.selectedDate.getMonth(), 11)
            compare(p.selectedDate.getDate(), 31)
            var dec = pageAt(p, "daysView", 2023 * 12 + 11)
            var cell = cellOfDay(dec, 31)
            verify(findChild(cell, "todayBar").visible)
            compare(findChild(cell, "todayBar").color, "#ffffff")   // selected: the bar turns white
            verify(!findChild(cellOfDay(dec, 30), "todayBar").visible)
        }

        function test_pagingEnds_data() {
            return [
                { tag: "days first", view: "daysView", last: false, date: [0, 0, 5], index: 0 },
                { tag: "days last", view: "daysView", last: true, date: [2999, 11, 5], index: 35999 },
                { tag: "months first", view: "monthsView", last: false, year: 0, index: 0 },
                { tag: "months last", view: "monthsView", last: true, year: 2999, index: 2999 },
                { tag: "years first", view: "yearsView", last: false, block: 0, index: 0 },
                { tag: "years last", view: "yearsView", last: true, block: 249, index: 249 }
            ]
        }

        function test_pagingEnds(data) {
            var p = make()
            if (data.view === "daysView") {
                p.setDate(p.makeDate(data.date[0], data.date[1], data.date[2]))
            } else if (data.view === "monthsView") {
                view(p, "monthsView").setYear(data.year)
                p.selectedDelegate = 1
            } else {
                view(p, "yearsView").setView(data.block)
                p.selectedDelegate = 2
            }
            var v = view(p, data.view)
            var pg = v.itemAtIndex(data.index)
            verify(pg)
            var contentX = v.contentX
            mouseClick(headerControl(pg, data.last ? "nextButton" : "previousButton"))
            compare(v.contentX, contentX)
            verify(v.itemAtIndex(data.index))
        }

        function test_views() {
            var p = make()
            p.setDate(new Date(2020, 6, 4))
            var updates = 0, clicks = 0
            p.updated.connect(() => updates++)
            p.clicked.connect(() => clicks++)
            // Title of a day page: that year's months, month taken from the page.
            var jul = pageAt(p, "daysView", 2020 * 12 + 6)
            mouseClick(headerControl(jul, "nextButton"))
            var aug = pageAt(p, "daysView", 2020 * 12 + 7)
            mouseClick(headerControl(aug, "titleButton"))
            compare(p.selectedDelegate, 1)
            compare(p.month, 7)
            var months2020 = pageAt(p, "monthsView", 2020)
            verify(months2020)
            compare(findChild(months2020, "titleText").text, "2020")
            var mcells = gridCells(months2020, "monthGrid")
            compare(mcells.map(c => c.underlined), [false, false, false, false, false, false, false,
                                                    true, false, false, false, false])
            // Title of a months page: the block of years.
            mouseClick(headerControl(months2020, "titleButton"))
            compare(p.selectedDelegate, 2)
            var block = pageAt(p, "yearsView", 168)
            verify(block)
            compare(findChild(block, "titleText").text, "2016-2027")
            var ycells = gridCells(block, "yearGrid")
            compare(ycells.filter(c => c.underlined).map(c => c.cellYear), [2020])
            // A year cell opens its months page without changing `year`.
            mouseClick(ycells[7])                       // 2023
            compare(p.selectedDelegate, 1)
            compare(p.year, 2020)
            var months2023 = pageAt(p, "monthsView", 2023)
            verify(months2023)
            compare(gridCells(months2023, "monthGrid").filter(c => c.underlined).length, 0)
            // A month cell selects its 1st: updated, not clicked.
            mouseClick(gridCells(months2023, "monthGrid")[1])
            compare(p.selectedDelegate, 0)
            compare(p.selectedDate.getFullYear(), 2023)
            compare(p.selectedDate.getMonth(), 1)
            compare(p.selectedDate.getDate(), 1)
            compare(updates, 1)
            compare(clicks, 0)
            // A day click: updated then clicked.
            mouseClick(cellOfDay(pageAt(p, "daysView", 2023 * 12 + 1), 14))
            compare(updates, 2)
            compare(clicks, 1)
            compare(p.selectedDate.getDate(), 14)
        }

        function test_dayKeys_data() {
            // February 2024: the 1st is a Thursday, the 29th a Thursday.
            return [
                { tag: "Left on the 1st", from: 1, key: Qt.Key_Left, to: 1 },
                { tag: "Right on the last", from: 29, key: Qt.Key_Right, to: 29 },
                { tag: "Up in the first week", from: 3, key: Qt.Key_Up, to: 3 },
                { tag: "Down in the last week", from: 27, key: Qt.Key_Down, to: 27 },
                { tag: "Right crosses the row", from: 3, key: Qt.Key_Right, to: 4 },
                { tag: "Down a week", from: 10, key: Qt.Key_Down, to: 17 },
                { tag: "Up a week", from: 10, key: Qt.Key_Up, to: 3 },
                { tag: "Down to the last day", from: 22, key: Qt.Key_Down, to: 29 }
            ]
        }

        function test_dayKeys(data) {
            KeyboardNavigation.enableKeyboardNavigation = false   // the cells' arrows act whatever the flags
            var p = make()
            p.setDate(new Date(2024, 1, 10))
            var pg = pageAt(p, "daysView", 2024 * 12 + 1)
            cellOfDay(pg, data.from).forceActiveFocus(Qt.TabFocusReason)
            keyClick(data.key)
            verify(cellOfDay(pg, data.to).activeFocus)
        }

        function test_monthCellKeys() {
            var p = make()
            view(p, "monthsView").setYear(2000)
            p.selectedDelegate = 1
            var cells = gridCells(pageAt(p, "monthsView", 2000), "monthGrid")
            cells[0].forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Left)
            verify(cells[0].activeFocus)
            keyClick(Qt.Key_Down)
            verify(cells[3].activeFocus)
            keyClick(Qt.Key_Right)
            verify(cells[4].activeFocus)
            cells[11].forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Down)
            verify(cells[11].activeFocus)
            keyClick(Qt.Key_Return)
            compare(p.selectedDelegate, 0)
            compare(p.selectedDate.getMonth(), 11)
        }

        function test_calendarMode() {
            var p = make()
            p.setDate(new Date(2024, 1, 10))
            focusManager.groups = [before, p, after]
            KeyboardNavigation.keyboardActive = true      // the keyboard brought the user here
            focusManager.focusGroupItem(p)
            verify(p.activeFocus)
            verify(p.border.width === 3)
            keyClick(Qt.Key_Space)
            compare(p.calendarFocused, true)
            compare(focusManager.groupStack.length, 1)
            var pg = pageAt(p, "daysView", 2024 * 12 + 1)
            var order = ["previousButton", "nextButton", "titleButton", "todayButton"]
            // The push's own 10 ms focus step.
            tryVerify(function() { return headerControl(pg, "previousButton").activeFocus }, 3000)
            for (var i = 1; i < 4; ++i) {
                keyClick(Qt.Key_Tab)
                verify(headerControl(pg, order[i]).activeFocus, order[i])
            }
            keyClick(Qt.Key_Tab)                        // from TODAY into the grid: day 1
            verify(cellOfDay(pg, 1).activeFocus)
            keyClick(Qt.Key_Backtab)                    // a cell's Backtab returns to TODAY
            verify(headerControl(pg, "todayButton").activeFocus)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)                        // from a cell: the next group wraps to previous
            verify(headerControl(pg, "previousButton").activeFocus)
            // Space on next keeps paging and keeps the keyboard on next.
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Space)
            var mar = pageAt(p, "daysView", 2024 * 12 + 2)
            verify(mar)
            tryVerify(() => headerControl(mar, "nextButton").activeFocus, 1000)
            keyClick(Qt.Key_Space)
            var apr = pageAt(p, "daysView", 2024 * 12 + 3)
            tryVerify(() => headerControl(apr, "nextButton").activeFocus, 1000)
            // Choosing a day by key leaves calendar mode and gives the focus back.
            keyClick(Qt.Key_Tab); keyClick(Qt.Key_Tab); keyClick(Qt.Key_Tab)
            verify(cellOfDay(apr, 1).activeFocus)
            var clicks = 0
            p.clicked.connect(() => clicks++)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(clicks, 1)
            compare(p.selectedDate.getDate(), 2)
            compare(p.calendarFocused, false)
            compare(focusManager.groupStack.length, 0)
            tryVerify(() => p.activeFocus, 1000)
        }

        function test_escape_data() {
            return [
                { tag: "popup mode: left for the popup", popup: true, reached: 1, stays: true },
                { tag: "embedded: leaves calendar mode", popup: false, reached: 0, stays: false }
            ]
        }

        function test_escape(data) {
            var p = make({ popupMode: data.popup })
            p.setDate(new Date(2024, 1, 10))
            focusManager.groups = [before, p, after]
            focusManager.focusGroupItem(p)
            if (data.popup) {
                focusManager.pushGroups(p.focusGroups)
                p.calendarFocused = true
            } else {
                keyClick(Qt.Key_Space)
            }
            var pg = pageAt(p, "daysView", 2024 * 12 + 1)
            tryVerify(() => headerControl(pg, "previousButton").activeFocus, 1000)
            var selected = p.selectedDate.getTime()
            keyClick(Qt.Key_Escape)
            compare(sink.escapes, data.reached)
            compare(p.calendarFocused, data.stays)
            compare(p.selectedDate.getTime(), selected)
            if (data.popup)
                focusManager.popGroups()
        }

        function test_dateUtils_data() {
            return [
                { tag: "date", value: new Date(2024, 2, 10), valid: true },
                { tag: "invalid date", value: new Date(NaN), valid: false },
                { tag: "string", value: "2024-03-10", valid: false },
                { tag: "number", value: 1710028800000, valid: false },
                { tag: "null", value: null, valid: false },
                { tag: "undefined", value: undefined, valid: false }
            ]
        }

        function test_dateUtils(data) {
            compare(DateUtils.isValidDate(data.value), data.valid)
        }

        function test_dateTexts() {
            var d = new Date(2024, 2, 10)
            var shortText = DateUtils.toShortDate(d)
            compare(shortText, d.toLocaleDateString(Qt.locale(), Locale.ShortFormat))
            verify(shortText.indexOf("10") >= 0)
            compare(DateUtils.toLongDate(d), d.toLocaleDateString(Qt.locale(), Locale.LongFormat))
        }
    }
}
