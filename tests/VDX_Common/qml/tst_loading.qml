import QtQuick
import QtTest
import VDXCommon

// The loading windows, the date field with spin parts and the circular
// progress popup.
TestHost {
    id: host

    Component { id: loadingComponent; LoadingDialog {} }
    Component { id: determinateComponent; DeterminateLoadingDialog {} }
    Component { id: fieldComponent; DateField2 { width: 300 } }
    Component { id: ringComponent; CustomProgressBar { timerInterval: 2 } }

    TestCase {
        name: "Loading"
        when: windowShown

        function test_loadingWindow_data() {
            return [
                { tag: "abortable", abort: true, height: 150 },
                { tag: "busy", abort: false, height: 120 }
            ]
        }

        function test_loadingWindow(data) {
            var w = createTemporaryObject(loadingComponent, host, { canBeAborted: data.abort })
            w.show()
            compare(w.width, 400)
            compare(w.height, data.height)
            compare(w.minimumHeight, data.height)
            compare(w.maximumHeight, data.height)
            compare(w.modality, Qt.WindowModal)
            compare(findChild(w.contentItem, "cancelButton").visible, data.abort)
            w.init()
            w.setProgress(50, 90000)
            var bar = findChild(w.contentItem, "loadingBar")
            compare(bar.indeterminate, false)
            compare(bar.position, 0.5)
            if (data.abort)
                tryCompare(findChild(w.contentItem, "remainingText"), "text", "- 01:30", 1500)
            var aborts = 0
            w.onAbort.connect(() => aborts++)
            if (data.abort) {
                findChild(w.contentItem, "cancelButton").clicked()
                compare(aborts, 1)
                compare(w.visible, true)
            }
            w.closeProgressDialog()
            compare(w.visible, false)
            compare(w.timestring, "")
        }

        function test_loadingWithoutInit() {
            var w = createTemporaryObject(loadingComponent, host, { canBeAborted: true })
            w.show()
            w.setProgress(10, 5000)
            wait(1200)
            compare(findChild(w.contentItem, "remainingText").text, "")
            w.close()
        }

        function test_determinate() {
            var w = createTemporaryObject(determinateComponent, host)
            w.show()
            verify(w.flags & Qt.FramelessWindowHint)
            var bar = findChild(w.contentItem, "loadingBar")
            w.setValue(0.5)
            compare(bar.position, 0.5)
            w.setMaximum(10)
            w.setValue(5)
            compare(bar.position, 0.5)
            w.setLabelText("Merging")
            compare(findChild(w.contentItem, "loadingLabel").text, "Merging")
            w.close()
        }

        function test_dateField() {
            var f = createTemporaryObject(fieldComponent, host, { dateVal: new Date(2023, 0, 31, 10, 20) })
            var changes = 0
            f.selectedDateChanged.connect(() => changes++)
            var day = findChild(f, "dayField"), month = findChild(f, "monthField"), year = findChild(f, "yearField")
            compare([day.value, month.value, year.value], [31, 1, 2023])
            month.value = 4                      // 31 April: red, nothing reported, date kept
            verify(Qt.colorEqual(f.fieldColor, f.wrongColor))
            compare(changes, 0)
            compare(f.dateVal.getMonth(), 0)
            day.value = 30                       // now a date: 30 April, the month shown
            verify(Qt.colorEqual(f.fieldColor, f.yesColor))
            compare(changes, 1)
            compare([f.dateVal.getDate(), f.dateVal.getMonth(), f.dateVal.getFullYear()], [30, 3, 2023])
            compare(f.dateVal.getHours(), 10)
            f.setDate(new Date(2024, 1, 1))
            day.value = 29
            compare(f.dateVal.getDate(), 29)     // leap year
            year.value = 2023
            verify(Qt.colorEqual(f.fieldColor, f.wrongColor))
            compare(f.dateVal.getFullYear(), 2024)
            f.dateVal = new Date(NaN)            // an invalid date leaves the fields alone
            compare([day.value, month.value, year.value], [29, 2, 2023])
        }

        function test_ring() {
            var r = createTemporaryObject(ringComponent, host)
            r.open()
            tryCompare(r, "opened", true)
            r.status = r.saved
            compare(findChild(r.contentItem, "stateText").text, "SAVED")
            verify(!findChild(r.contentItem, "waitingMark").visible)
            verify(!findChild(r.contentItem, "okArea").visible)
            // The first turn ends, then the green ring fills (11 steps of 50 ms).
            tryCompare(r, "drawStyle", 2, 20000)
            tryVerify(() => findChild(r.contentItem, "okArea").visible, 20000)
            r.list = ["document saved", "tags linked"]
            compare(findChild(r.contentItem, "listLine").text, "DOCUMENT SAVED")
            mouseClick(findChild(r.contentItem, "okArea"))
            tryCompare(r, "visible", false)
            compare(r.list.length, 0)
            compare(r.waitingLoops, 2)
            compare(r.status, r.waiting)
            // Reopened: two full turns before a final state shows.
            r.open()
            r.status = r.error
            wait(150)
            compare(r.drawStyle, 1)
            tryCompare(r, "drawStyle", 3, 20000)
            compare(r.waitingLoops, 0)
            tryVerify(() => findChild(r.contentItem, "okArea").visible, 20000)
            r.close()
        }
    }
}
