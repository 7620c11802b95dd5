import QtQuick
import QtTest
import VDXCommon

// The date input block: impossible days, the limits (also for a calendar
// day), "no date", remove and add, typing, echoing forms, a disabled block.
TestHost {
    id: host

    Component {
        id: blockComponent
        DateInputBlock {
            x: 20
            y: 20
            property int changes: 0
            onSelectedDateChanged: changes++
        }
    }
    // A form that writes the value back on every change.
    Component {
        id: echoForm
        Item {
            property alias block: inner
            property var formValue
            DateInputBlock {
                id: inner
                x: 20
                y: 20
                property int changes: 0
                onSelectedDateChanged: { changes++; formValue = dateVal; dateVal = formValue }
            }
        }
    }

    TestCase {
        name: "DateInputBlock"
        when: windowShown

        function init() { host.resetHost(); KeyboardNavigation.enableKeyboardNavigation = false }

        function make(props) {
            var b = createTemporaryObject(blockComponent, host, props || {})
            verify(b)
            return b
        }
        function c(b, name) { return findChild(b, name) }
        function boxes(b) { return [c(b, "dayCtrl").value, c(b, "monthCtrl").value, c(b, "yearCtrl").value] }
        // Sets the boxes as a user would, one value change each.
        function enter(b, day, month, year) {
            c(b, "yearCtrl").value = year
            c(b, "monthCtrl").value = month
            c(b, "dayCtrl").value = day
        }
        function isRed(b) { return Qt.colorEqual(c(b, "dateField").color, b.wrongColor) }

        function test_createdWithoutValue() {
            var b = make()
            var now = new Date()
            compare(boxes(b), [now.getDate(), now.getMonth() + 1, now.getFullYear()])
            compare(b.validDate, true)
            compare(b.entryDate, true)
            compare(b.changes, 0)
            verify(!isRed(b))
        }

        function test_screenWritesNoDate() {
            var b = make()
            b.dateVal = new Date(NaN)
            compare(b.entryDate, false)
            verify(c(b, "noDateText").visible)
            verify(!c(b, "dayCtrl").visible)
            verify(!c(b, "calendarSelector").visible)
            compare(c(b, "dateButton").tooltipText, "Add date")
            compare(b.validDate, false)
            compare(b.changes, 0)
        }

        function test_days_data() {
            var t = new Date(); t.setDate(t.getDate() + 1)
            var t2 = new Date(); t2.setDate(t2.getDate() + 2)
            return [
                { tag: "31 April", d: 31, m: 4, y: 2023, valid: false, red: true },
                { tag: "30 April", d: 30, m: 4, y: 2023, valid: true, red: false },
                { tag: "29 February leap", d: 29, m: 2, y: 2024, valid: true, red: false },
                { tag: "29 February common", d: 29, m: 2, y: 2023, valid: false, red: true },
                { tag: "29 February 1900", d: 29, m: 2, y: 1900, valid: false, red: true },
                { tag: "1899 exists, out of range", d: 31, m: 12, y: 1899, valid: false, red: false },
                { tag: "1 January 1900", d: 1, m: 1, y: 1900, valid: true, red: false },
                { tag: "tomorrow", d: t.getDate(), m: t.getMonth() + 1, y: t.getFullYear(), valid: true, red: false },
                { tag: "the day after", d: t2.getDate(), m: t2.getMonth() + 1, y: t2.getFullYear(), valid: false, red: false },
                { tag: "year 50", d: 1, m: 1, y: 50, valid: false, red: true }
            ]
        }

        function test_days(data) {
            var b = make({ dateVal: new Date(2000, 0, 15) })
            var differing = [data.d !== 15, data.m !== 1, data.y !== 2000].filter(x => x).length
            enter(b, data.d, data.m, data.y)
            compare(b.validDate, data.valid)
            compare(DateUtils.isValidDate(b.dateVal), data.valid)
            compare(isRed(b), data.red)
            compare(b.entryDate, true)
            compare(b.changes, differing)      // one per box that changed
            if (data.valid) {
                compare(b.dateVal.getFullYear(), data.y)
                compare(b.dateVal.getMonth(), data.m - 1)
                compare(b.dateVal.getDate(), data.d)
                compare(b.dateVal.getHours(), 0)
            }
        }

        function test_monthMendsDay() {
            var b = make({ dateVal: new Date(2023, 3, 30) })
            c(b, "dayCtrl").value = 31
            compare(b.changes, 1)
            verify(isRed(b))
            c(b, "monthCtrl").value = 5
            verify(!isRed(b))
            compare(b.validDate, true)
            compare(b.dateVal.getMonth(), 4)
            compare(b.changes, 2)
        }

        function test_screenWritesOldDate() {
            var b = make()
            b.dateVal = new Date(1850, 0, 1)
            compare(boxes(b), [1, 1, 1850])
            compare(b.validDate, true)
            compare(b.changes, 0)
        }

        function test_typing() {
            var b = make({ dateVal: new Date(2020, 4, 12) })
            var day = c(b, "dayCtrl")
            mouseClick(c(day, "textValue"))
            verify(c(day, "textValue").activeFocus)
            keyClick("4")
            keyClick("5")
            compare(day.value, 31)
            compare(c(day, "textValue").text, "31")
            var year = c(b, "yearCtrl")
            var before = b.changes
            mouseClick(c(year, "textValue"))
            keyClick("1"); keyClick("9"); keyClick("9"); keyClick("5")
            compare(year.value, 1995)
            // 1, 19, 199 and 1995: every intermediate year reports.
            compare(b.changes - before, 4)
            compare(b.dateVal.getFullYear(), 1995)
        }

        function test_removeAndAdd() {
            var b = make({ dateVal: new Date(2001, 6, 4) })
            mouseClick(c(b, "dateButton"))
            compare(b.entryDate, false)
            compare(DateUtils.isValidDate(b.dateVal), false)
            compare(b.changes, 1)
            mouseClick(c(b, "dateButton"))
            compare(b.entryDate, true)
            compare(b.dateVal.getFullYear(), 2001)
            compare(boxes(b), [4, 7, 2001])
            compare(b.changes, 2)
            // A red date removed and added again gives today.
            c(b, "dayCtrl").value = 31
            c(b, "monthCtrl").value = 2
            verify(isRed(b))
            mouseClick(c(b, "dateButton"))
            mouseClick(c(b, "dateButton"))
            var now = new Date()
            compare(boxes(b), [now.getDate(), now.getMonth() + 1, now.getFullYear()])
            compare(b.validDate, true)
        }

        function test_echoKeepsBoxes() {
            var f = createTemporaryObject(echoForm, host)
            var b = f.block
            b.dateVal = new Date(2023, 3, 1)
            c(b, "dayCtrl").value = 31
            compare(b.entryDate, true)
            verify(c(b, "dayCtrl").visible)
            verify(isRed(b))
            compare(b.changes, 1)
        }

        function test_formClearsAfterEditing() {
            // A form that only notes the change, then loads a record without a date.
            var b = make({ dateVal: new Date(2023, 3, 1) })
            c(b, "dayCtrl").value = 31
            verify(isRed(b))
            b.dateVal = new Date(NaN)
            compare(b.entryDate, false)
            verify(c(b, "noDateText").visible)
            // Two impossible days in a row, then a record with a date: it loads.
            b.dateVal = new Date(2023, 3, 1)
            c(b, "dayCtrl").value = 31
            c(b, "monthCtrl").value = 6
            b.dateVal = new Date(2010, 1, 2)
            compare(boxes(b), [2, 2, 2010])
            compare(b.validDate, true)
            verify(!isRed(b))
        }

        function pickerDay(b, y, m, d) {
            var picker = c(b, "datePicker")
            var pg = findChild(picker, "daysView").itemAtIndex(y * 12 + m)
            verify(pg, "page shown")
            var grid = findChild(pg, "dayGrid")
            for (var i = 0; i < grid.children.length; ++i) {
                var cell = grid.children[i]
                if (cell.objectName === "dayCell" && cell.showsNumber && cell.date === d)
                    return cell
            }
            return null
        }

        function test_calendar_data() {
            var later = new Date(); later.setDate(later.getDate() + 7)
            return [
                { tag: "a past day", y: 1980, m: 5, d: 20, valid: true },
                { tag: "a later day is refused", y: later.getFullYear(), m: later.getMonth(),
                  d: later.getDate(), valid: false }
            ]
        }

        function test_calendar(data) {
            var b = make({ dateVal: new Date(data.y, data.m, 1) })
            mouseClick(c(b, "calendarSelector"))
            var popup = c(b, "datePickerPopup")
            tryCompare(popup, "opened", true)
            mouseClick(pickerDay(b, data.y, data.m, data.d))
            tryCompare(popup, "visible", false)
            compare(b.changes, 1)
            compare(b.validDate, data.valid)
            compare(DateUtils.isValidDate(b.dateVal), data.valid)
            compare(boxes(b), [data.d, data.m + 1, data.y])
            compare(b.entryDate, true)
        }

        function test_calendarEscapeChangesNothing() {
            var b = make({ dateVal: new Date(1999, 1, 3) })
            mouseClick(c(b, "calendarSelector"))
            var popup = c(b, "datePickerPopup")
            tryCompare(popup, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(popup, "visible", false)
            compare(b.changes, 0)
            compare(boxes(b), [3, 2, 1999])
        }

        function test_calendarKeyboard() {
            KeyboardNavigation.enableKeyboardNavigation = true
            KeyboardNavigation.keyboardActive = true
            var b = make({ dateVal: new Date(1999, 1, 3) })
            focusManager.groups = b.focusGroups
            mouseClick(c(b, "calendarSelector"))
            var popup = c(b, "datePickerPopup")
            tryCompare(popup, "opened", true)
            compare(focusManager.groupStack.length, 1)
            compare(c(b, "datePicker").calendarFocused, true)
            keyClick(Qt.Key_Escape)
            tryCompare(popup, "visible", false)
            compare(focusManager.groupStack.length, 0)
            compare(c(b, "datePicker").calendarFocused, false)
        }

        function test_disabled() {
            var b = make({ enabled: false })
            verify(!c(b, "dateButton").visible)
            verify(!c(b, "calendarSelector").visible)
            verify(!c(b, "upIndicator").visible)
            verify(!c(b, "downIndicator").visible)
            var before = boxes(b)
            mouseClick(c(b, "dayCtrl"), c(b, "dayCtrl").width - 5, 5)
            compare(boxes(b), before)
            compare(b.changes, 0)
        }

        function test_arrows() {
            var b = make({ dateVal: new Date(2000, 0, 1) })
            var day = c(b, "dayCtrl")
            compare(day.value, 1)
            verify(Qt.colorEqual(day.downColor, "transparent"))   // lowest value, valid look
            mouseMove(day, day.width - 9, day.height * 0.75)
            tryVerify(() => Qt.colorEqual(day.downColor, "black"))
            mouseMove(b, 150, 5)
            tryVerify(() => Qt.colorEqual(day.downColor, "transparent"))
            var month = c(b, "monthCtrl")
            month.value = 12
            var changes = b.changes
            mouseClick(month, month.width - 9, month.height * 0.25)
            compare(month.value, 12)
            compare(b.changes, changes)
            mouseClick(month, month.width - 9, month.height * 0.75)
            compare(month.value, 11)
        }
    }
}
