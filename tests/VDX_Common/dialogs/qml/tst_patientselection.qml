import QtQuick
import QtTest
import VDXCommon
import "../../qml"

// The patient choice over a temporary archive: an unknown DICOM patient is
// taken silently and waits, unstored, until the host stores it with the
// study; a known one is compared (DB mode), a selected patient is compared
// (selected mode), a refused store says so and changes nothing.
TestHost {
    id: host

    property QtObject study: QtObject { property int patient_id: -1 }

    Component { id: popupComponent; PatientSelection { study: host.study } }

    TestCase {
        name: "PatientSelection"
        when: windowShown

        function init() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            testArchive.clear()
            testArchive.logReadWrite()
            host.study.patient_id = -1
        }
        function c(p, name) { return findChild(p.contentItem, name) }
        function dicom(id, extra) {
            var d = { PatientID: id, PatientFirstName: "Grace", PatientMiddleName: "B",
                      PatientLastName: "Hopper", PatientBirthDate: "1906-12-09", PatientSex: "F" }
            for (var k in extra)
                d[k] = extra[k]
            return d
        }
        function patients() { return testArchive.scalar("SELECT COUNT(*) FROM patients") }

        function test_unknownIdTakenSilently() {
            var p = createTemporaryObject(popupComponent, host, { newPatientData: dicom("DCM-1") })
            p.isDicomPatientPresentInDatabase()
            compare(p.visible, false)
            // Nothing is stored before the study is.
            compare(patients(), 0)
            compare(host.study.patient_id, -1)
            verify(p.pendingPatient)
            compare(p.pendingPatient.first_name, "Grace")
            verify(p.storePendingPatient())
            compare(patients(), 1)
            var id = testArchive.scalar("SELECT id FROM patients WHERE id_vdx = 'DCM-1'")
            compare(p.pendingPatient.id, id)
            compare(testArchive.scalar("SELECT birthdate FROM patients WHERE id = " + id), "1906-12-09")
            compare(testArchive.scalar("SELECT first_name || '|' || middle_name || '|' || last_name || '|' || sex "
                                       + "FROM patients WHERE id = " + id), "Grace|B|Hopper|F")
            // Dropped before it is stored, it leaves nothing either.
            p.newPatientData = dicom("DCM-6")
            p.isDicomPatientPresentInDatabase()
            p.dropPendingPatient()
            compare(p.pendingPatient, null)
            compare(patients(), 1)
        }

        function test_knownId_data() {
            return [
                { tag: "use the archive's", button: "firstButton", newPatient: false },
                { tag: "create from DICOM", button: "secondButton", newPatient: true }
            ]
        }

        function test_knownId(data) {
            var known = testArchive.addPatient("DCM-2", "Grace", "Hopper", "1906-12-09")
            var p = createTemporaryObject(popupComponent, host, { newPatientData: dicom("DCM-2", { PatientBirthDate: "0000-00-00" }) })
            p.isDicomPatientPresentInDatabase()
            tryCompare(p, "opened", true)
            compare(p.dicomPatient_DB, true)
            compare(c(p, "firstButton").text, "Use existing from DB")
            compare(findChild(c(p, "leftCard"), "cardHeading").text, "From DB")
            compare(p.patientNames[1], "Grace B Hopper")
            compare(p.patientBirthDate, ["1906-12-09", ""])   // no year: no date
            compare(p.patientID_DB, known)
            mouseClick(c(p, data.button))
            tryCompare(p, "visible", false)
            if (data.newPatient) {
                compare(patients(), 1)
                compare(host.study.patient_id, -1)
                verify(p.storePendingPatient())
                compare(patients(), 2)
                var made = testArchive.scalar("SELECT id FROM patients WHERE id <> " + known)
                compare(p.pendingPatient.id, made)
                var idVdx = testArchive.scalar("SELECT id_vdx FROM patients WHERE id = " + made)
                verify(idVdx.indexOf("P") === 0 && idVdx !== "DCM-2", idVdx)
                compare(testArchive.scalar("SELECT birthdate IS NULL FROM patients WHERE id = " + made), 1)
            } else {
                compare(patients(), 1)
                compare(host.study.patient_id, known)
                compare(p.pendingPatient, null)
            }
        }

        function test_selectedMode() {
            var selected = testArchive.addPatient("SEL-1", "Ann", "Other", "1980-01-01")
            var known = testArchive.addPatient("DCM-3", "Grace", "Hopper", "1906-12-09")
            host.study.patient_id = selected
            var p = createTemporaryObject(popupComponent, host, {
                patientNames: ["Ann  Other", "Grace B Hopper"], patientBirthDate: ["1980-01-01", "1906-12-09"],
                patientSex: ["F", "F"], patientID_DB: selected, newPatientData: dicom("DCM-3"), dicomPatient_DB: false })
            p.refresh()
            p.open()
            tryCompare(p, "opened", true)
            compare(c(p, "firstButton").text, "Use selected patient")
            compare(findChild(c(p, "leftCard"), "cardHeading").text, "Selected patient")
            mouseClick(c(p, "secondButton"))
            // The identifier is known: the open popup turns to the archive's patient.
            compare(p.visible, true)
            compare(p.dicomPatient_DB, true)
            compare(findChild(c(p, "leftCard"), "cardHeading").text, "From DB")
            compare(p.patientID_DB, known)
            compare(c(p, "firstButton").text, "Use existing from DB")
            mouseClick(c(p, "firstButton"))
            tryCompare(p, "visible", false)
            compare(host.study.patient_id, known)
        }

        function test_useSelectedKeepsId() {
            var selected = testArchive.addPatient("SEL-2", "Ann", "Other")
            host.study.patient_id = selected
            var p = createTemporaryObject(popupComponent, host, { patientID_DB: selected, newPatientData: dicom("X") })
            p.open()
            tryCompare(p, "opened", true)
            mouseClick(c(p, "firstButton"))
            compare(host.study.patient_id, selected)
            compare(patients(), 1)
        }

        function test_refusedStore() {
            testArchive.logReadOnly()
            var keep = 77
            host.study.patient_id = keep
            var p = createTemporaryObject(popupComponent, host,
                                          { newPatientData: dicom("DCM-4", { PatientFirstName: "<b>Eve</b>" }) })
            p.isDicomPatientPresentInDatabase()
            verify(!p.storePendingPatient())
            compare(patients(), 0)
            compare(host.study.patient_id, keep)
            var error = findChild(p, "saveError")
            tryCompare(error, "visible", true)
            verify(error.text.indexOf("&lt;b&gt;Eve&lt;/b&gt;") >= 0, error.text)
            error.close()
            // A patient made from the open comparison is refused the same way.
            testArchive.logReadWrite()
            testArchive.addPatient("DCM-5", "Eve", "X")
            p.newPatientData = dicom("DCM-5")
            p.isDicomPatientPresentInDatabase()
            tryCompare(p, "opened", true)
            testArchive.logReadOnly()
            mouseClick(c(p, "secondButton"))
            tryCompare(p, "visible", false)
            verify(!p.storePendingPatient())
            compare(patients(), 1)
            compare(host.study.patient_id, keep)
            tryCompare(error, "visible", true)
            error.close()
        }

        function test_onlyButtonsClose() {
            var p = createTemporaryObject(popupComponent, host, { newPatientData: dicom("Y") })
            p.open()
            tryCompare(p, "opened", true)
            keyClick(Qt.Key_Escape)
            mouseClick(host, 3, 790)
            compare(p.visible, true)
            mouseClick(c(p, "cancelButton"))
            tryCompare(p, "visible", false)
            compare(p.enabled, false)
        }
    }
}
