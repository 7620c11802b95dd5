import QtQuick
import QtTest
import VDXCommon
import "../qml"
import "../qmlsupport/settle.js" as Settle

// The patient-data popup: values taken from the document and the form on
// showing, the pressure tiles and fields, the RUN limits (pressures, sex, age
// to the patient record's creation, an impossible date), Close and RUN.
TestHost {
    id: host

    property var currentDocument: QtObject {
        property int systolicPressure: 120
        property int diastolicPressure: 0
    }
    property var currentStudy: QtObject {
        property var patient: QtObject {
            property var creation_date: new Date(2024, 4, 10, 9, 30, 0)
        }
    }

    Component {
        id: popupComponent
        HalvexDataCompletePopup {
            currentDocument: host.currentDocument
            currentStudy: host.currentStudy
            property int completions: 0
            onDataCompleted: completions++
        }
    }

    TestCase {
        name: "HalvexDataCompletePopup"
        when: windowShown

        function init() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            host.currentDocument.systolicPressure = 120
            host.currentDocument.diastolicPressure = 0
            host.currentStudy.patient.creation_date = new Date(2024, 4, 10, 9, 30, 0)
        }

        function make(props) {
            var p = createTemporaryObject(popupComponent, host, props || {})
            verify(p)
            return p
        }
        function c(p, name) {
            var item = findChild(p.contentItem, name)
            verify(item, name)
            return item
        }
        function show(p) {
            p.open()
            tryCompare(p, "opened", true)
        }
        function chooseSex(p, index) {
            var combo = c(p, "sexCombo")
            combo.currentIndex = index
            combo.activated(index)
        }
        function typeInto(p, row, keys) {
            mouseClick(c(p, row + "Tile"))
            var field = c(p, row + "Field")
            tryCompare(field, "visible", true)
            tryVerify(function () { return field.defaultFocusItem.activeFocus })
            for (var i = 0; i < keys.length; ++i)
                keyClick(keys[i])
        }
        function enterDate(p, day, month, year) {
            var block = c(p, "dateBlock")
            findChild(block, "yearCtrl").value = year
            findChild(block, "monthCtrl").value = month
            findChild(block, "dayCtrl").value = day
        }

        function test_valuesFromTheDocumentAndTheForm() {
            var p = make({ newSbpValue: 99, newDbpValue: 99, newSexValue: 1,
                           birthdate: new Date(1970, 2, 15) })
            show(p)
            // Taken from the form on showing, replacing what the opener set.
            compare(p.newSbpValue, 120)
            compare(p.newDbpValue, 0)
            compare(p.newSexValue, 1)
            compare(p.newAgeValue, 54)
            compare(c(p, "sbpTile").textButton, "120")
            compare(c(p, "dbpTile").textButton, "---")
            compare(c(p, "runButton").enabled, false)

            typeInto(p, "dbp", "80")
            compare(p.newDbpValue, 80)
            compare(c(p, "runButton").enabled, true)
            // Leaving the field shows the tile with the typed value.
            mouseClick(c(p, "sbpTile"))
            tryCompare(c(p, "dbpTile"), "visible", true)
            compare(c(p, "dbpTile").textButton, "80")
            compare(c(p, "dbpField").fieldMin, 0)
            compare(c(p, "dbpField").fieldMax, 255)
            compare(c(p, "sbpField").fieldMin, 45)
            compare(c(p, "sbpField").fieldMax, 300)
        }

        function test_runLimits_data() {
            return [
                { tag: "systolic 69", sbp: 69, dbp: 80, sex: 1, born: [1994, 0, 1], run: false },
                { tag: "systolic 70", sbp: 70, dbp: 80, sex: 1, born: [1994, 0, 1], run: true },
                { tag: "diastolic 49", sbp: 120, dbp: 49, sex: 2, born: [1994, 0, 1], run: false },
                { tag: "diastolic 50", sbp: 120, dbp: 50, sex: 2, born: [1994, 0, 1], run: true },
                { tag: "sex not stated", sbp: 120, dbp: 80, sex: 0, born: [1994, 0, 1], run: false },
                { tag: "17 the day before", sbp: 120, dbp: 80, sex: 1, born: [2006, 4, 11], run: false },
                { tag: "18 on the birthday", sbp: 120, dbp: 80, sex: 1, born: [2006, 4, 10], run: true },
                { tag: "no birth date: 1 January 1900", sbp: 120, dbp: 80, sex: 2, born: null, run: true }
            ]
        }

        function test_runLimits(data) {
            host.currentDocument.systolicPressure = data.sbp
            host.currentDocument.diastolicPressure = data.dbp
            var props = { newSexValue: data.sex }
            if (data.born)
                props.birthdate = new Date(data.born[0], data.born[1], data.born[2])
            var p = make(props)
            show(p)
            compare(c(p, "runButton").enabled, data.run)
            if (!data.born) {
                var block = c(p, "dateBlock")
                compare([findChild(block, "dayCtrl").value, findChild(block, "monthCtrl").value,
                         findChild(block, "yearCtrl").value], [1, 1, 1900])
                compare(p.newAgeValue, 124)
            }
        }

        function test_ageCountsToThePatientRecordsCreation() {
            host.currentStudy.patient.creation_date = new Date(2024, 4, 9, 23, 0, 0)
            var p = make({ newSexValue: 1, birthdate: new Date(2006, 4, 10) })
            host.currentDocument.diastolicPressure = 80
            show(p)
            compare(p.newAgeValue, 17)
            compare(c(p, "runButton").enabled, false)
            enterDate(p, 9, 5, 2006)
            compare(p.newAgeValue, 18)
            compare(c(p, "runButton").enabled, true)
            // An impossible day: no age, no RUN.
            enterDate(p, 31, 2, 2000)
            compare(p.newAgeValue, -1)
            compare(c(p, "runButton").enabled, false)
            // Without a creation date there is no age either.
            host.currentStudy.patient.creation_date = undefined
            enterDate(p, 1, 3, 1980)
            compare(p.newAgeValue, -1)
        }

        function test_typedValueCountsEvenWhenOutOfRange() {
            host.currentDocument.diastolicPressure = 80
            var p = make({ newSexValue: 2, birthdate: new Date(1980, 0, 1) })
            show(p)
            compare(c(p, "runButton").enabled, true)
            typeInto(p, "sbp", "40") // below the field's valid range
            compare(p.newSbpValue, 40)
            compare(c(p, "sbpField").valid, false)
            compare(c(p, "runButton").enabled, false)
            // Typed values stay in the form for the next showing.
            p.close()
            tryCompare(p, "visible", false)
            show(p)
            compare(p.newSbpValue, 40)
        }

        function test_closeEmitsNothingRunCloses() {
            host.currentDocument.diastolicPressure = 80
            var p = make({ birthdate: new Date(1980, 0, 1) })
            show(p)
            chooseSex(p, 2)
            compare(p.newSexValue, 2)
            mouseClick(c(p, "closeButton"))
            tryCompare(p, "visible", false)
            compare(p.completions, 0)
            show(p)
            compare(p.newSexValue, 2)
            mouseClick(c(p, "runButton"))
            tryCompare(p, "visible", false)
            compare(p.completions, 1)
        }

        function test_focusGroups() {
            KeyboardNavigation.enableKeyboardNavigation = true
            host.currentDocument.systolicPressure = 130
            var p = make()
            show(p)
            compare(host.focusManager.groups, p.focusGroups)
            // A tile hands the focus to its field through the focus manager.
            Settle.picture(this, host)
            typeInto(p, "sbp", "95")
            compare(p.newSbpValue, 95)
            var names = p.focusGroups.map(function (g) { return g.objectName })
            compare(names.slice(0, 6), ["closeButton", "sbpTile", "sbpField", "dbpTile", "dbpField", "sexCombo"])
            compare(names.slice(6, 11), ["dayCtrl", "monthCtrl", "yearCtrl", "dateButton", "calendarSelector"])
            compare(names[11], "runButton")
            p.close()
            tryCompare(p, "visible", false)
            verify(host.focusManager.groups !== p.focusGroups)
        }
    }
}
