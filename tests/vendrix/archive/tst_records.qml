import QtQuick
import QtTest
import VDXCommon
import "../../../VDX_Sandbox/qml"
import "../../VDX_Common/qmlsupport/settle.js" as Settle

// The record tabs over a seeded archive: the record tables' cells, sorting
// and keys, the editor popup's modes and its linked-records strip, the
// patient identifier proposal, the operator's class and rights, and the
// hand-over of a record to the studies tab.
ArchiveHost {
    id: host

    Component {
        id: archiveComponent
        Archive { mainWindow: host }
    }

    TestCase {
        id: tc
        name: "Records"
        when: windowShown

        property var ids
        property var archive: null
        // Records the editor showed; a var property turns null when its
        // object is destroyed.
        property var held: null
        property var other: null

        function initTestCase() {
            ids = fixture.seed()
        }
        function init() {
            fixture.logAs(15, fixture.admin())
            archive = createTemporaryObject(archiveComponent, host)
            verify(archive)
        }
        function cleanup() {
            var mm = ["patients", "operators", "institutes", "protocols", "tags"]
            for (var i = 0; i < mm.length; ++i) {
                var popup = panel(mm[i]).mm
                if (popup.visible)
                    popup.close()
            }
            archive = null
        }
        function obj(root, name) {
            var o = fixture.findObject(root, name)
            verify(o, name)
            return o
        }
        function panel(name) { return obj(archive, name) }
        function showTab(index) {
            obj(archive, "archiveTabs").currentIndex = index
            Settle.picture(tc, host)
        }
        function cellText(table, row, column) {
            table.table.forceLayout()
            var item = table.table.itemAtCell(Qt.point(column, row))
            return item ? item.shownText : undefined
        }
        function rowOfUser(name) {
            for (var r = 0; r < ArchiveLists.userModel.rowCount(); ++r)
                if (ArchiveLists.userModel.get(r).username === name)
                    return r
            return -1
        }

        function test_01_operator_cells_data() {
            return [
                { tag: "admin", user: "admin", klass: "ADMIN", status: "ACTIVE" },
                { tag: "user", user: "user1", klass: "USER", status: "ACTIVE" },
                { tag: "read-only", user: "reader", klass: "READ-ONLY USER", status: "ACTIVE" },
            ]
        }
        function test_01_operator_cells(data) {
            showTab(2)
            var table = panel("operators").tableEntities
            var row = rowOfUser(data.user)
            verify(row >= 0)
            compare(cellText(table, row, 3), data.klass)
            compare(cellText(table, row, 4), data.status)
        }

        function test_02_disabled_operator_and_empty_class() {
            fixture.exec("UPDATE operators SET active = 0, permissions = 0 WHERE username = 'reader'")
            showTab(2)
            var table = panel("operators").tableEntities
            table.model.refresh()
            var row = rowOfUser("reader")
            compare(cellText(table, row, 4), "DISABLED")
            compare(cellText(table, row, 3), "")
            fixture.exec("UPDATE operators SET active = 1, permissions = 4 WHERE username = 'reader'")
        }

        function test_03_patient_sex_dash_and_sort() {
            fixture.exec("UPDATE patients SET sex = 'U' WHERE id_vdx = 'P000000000000003'")
            showTab(1)
            var table = panel("patients").tableEntities
            table.model.refresh()
            compare(ArchiveLists.patientFilter.sortColumn, "patients.id_vdx")
            compare(cellText(table, 2, 3), "-")
            compare(cellText(table, 0, 3), "M")
            // A click on the sorted title flips the order; another keeps it.
            var header = table.horizontalHeader
            header.sortOrder = Qt.DescendingOrder
            compare(ArchiveLists.patientFilter.sortOrder, Qt.DescendingOrder)
            compare(cellText(table, 0, 0), "P000000000000003")
            header.sortColumn = 2
            compare(ArchiveLists.patientFilter.sortColumn, "patients.last_name")
            compare(ArchiveLists.patientFilter.sortOrder, Qt.DescendingOrder)
            fixture.exec("UPDATE patients SET sex = 'M' WHERE id_vdx = 'P000000000000003'")
        }

        function test_04_protocols_open_sorted_by_id_without_arrow() {
            showTab(4)
            var table = panel("protocols").tableEntities
            compare(ArchiveLists.protocolsFilter.sortColumn, "id")
            compare(table.horizontalHeader.sortColumn, 2)
        }

        function test_05_keys_move_and_activate() {
            showTab(1)
            var table = panel("patients").tableEntities
            var spy = createTemporaryObject(spyComponent, tc, { target: table, signalName: "doubleClicked" })
            table.table.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(table.selectedRow(), 0)
            keyClick(Qt.Key_Up) // on the first row nothing moves
            compare(table.selectedRow(), 0)
            table.table.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(table.selectedRow(), 1)
            tryVerify(function() { return table.table.itemAtCell(Qt.point(0, 1)).activeFocus }, 1000)
            keyClick(Qt.Key_Return)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], 1)
            panel("patients").mm.close()
            table.model.refresh()
            compare(table.selectedRow(), -1) // a re-query drops the selection
        }

        function test_06_editor_modes_and_linked_studies() {
            showTab(1)
            var p = panel("patients")
            var row = 0 // P...001: two studies
            p.openRow(row)
            var mm = p.mm
            verify(mm.visible)
            compare(mm.mode, mm.viewMode)
            compare(mm.title, "Patient - View")
            compare(mm.module.relatedStudies, 2)
            var strip = obj(mm, "relatedRecords")
            verify(strip.text.indexOf("LINKED STUDIES: <a href='fStudies'>2</a>") >= 0, strip.text)
            verify(!obj(mm, "previousButton").enabled)
            verify(obj(mm, "nextButton").enabled)
            mm.viewToEdit()
            verify(strip.visible)
            verify(strip.text.indexOf("CANNOT BE DELETED BECAUSE THERE ARE") >= 0)
            verify(!obj(mm, "deleteButton").visible)
            // Close in edit mode drops the change and shows the stored record.
            obj(mm.module, "first_name").text = "Changed"
            mm.cancel(mm.mode)
            compare(mm.mode, mm.viewMode)
            compare(obj(mm.module, "first_name").text, "Mario")
            mm.nextEvent()
            compare(p.currentIndex, 1)
            compare(mm.module.patient.id_vdx, "P000000000000002")
        }

        function test_07_new_patient_gets_an_id_and_is_stored() {
            showTab(1)
            var p = panel("patients")
            p.mm.add()
            var idField = obj(p.mm.module, "id_vdx")
            verify(/^P[0-9]{15}$/.test(idField.text), idField.text)
            idField.text = ""
            p.mm.saveItem()
            compare(p.mm.mode, p.mm.addMode)
            compare(idField.error_text, "PLEASE ENTER THE ID")
            idField.text = "PNEW0001"
            obj(p.mm.module, "last_name").text = "  Neri  "
            var before = Number(fixture.scalar("SELECT COUNT(*) FROM patients"))
            p.mm.saveItem()
            compare(p.mm.mode, p.mm.viewMode)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM patients")), before + 1)
            compare(fixture.scalar("SELECT last_name FROM patients WHERE id_vdx = 'PNEW0001'"), "Neri")
            compare(p.currentIndex, 0)
            // Deletable: no study uses it.
            p.mm.viewToEdit()
            verify(obj(p.mm, "deleteButton").visible)
            p.mm.deleteItem()
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM patients")), before)
        }

        function test_08_operator_classes_write_their_rights_data() {
            return [
                { tag: "ADMIN", index: 0, bits: 15 },
                { tag: "USER", index: 1, bits: 14 },
                { tag: "READ-ONLY USER", index: 2, bits: 4 },
            ]
        }
        function test_08_operator_classes_write_their_rights(data) {
            showTab(2)
            var p = panel("operators")
            p.mm.add()
            var m = p.mm.module
            compare(obj(m, "o_comboClass").currentIndex, 2) // a new account starts read-only
            compare(obj(m, "statusSwitch").on, true)
            var name = "newop" + data.index
            obj(m, "o_username").text = name
            obj(m, "o_first_name").text = "New"
            obj(m, "o_last_name").text = "Operator"
            obj(m, "o_password").text = "Abcdef1!"
            obj(m, "o_password2").text = "Abcdef1!"
            obj(m, "o_comboClass").currentIndex = data.index
            p.mm.saveItem()
            compare(m.errorList, [])
            compare(p.mm.mode, p.mm.viewMode)
            compare(Number(fixture.scalar("SELECT permissions FROM operators WHERE username = '" + name + "'")), data.bits)
            compare(Number(fixture.scalar("SELECT active FROM operators WHERE username = '" + name + "'")), 1)
            compare(m.getOperatorClassIndex(m.operator), data.index)
            p.mm.close()
            // The next new account starts read-only again.
            p.mm.add()
            compare(obj(p.mm.module, "o_comboClass").currentIndex, 2)
        }

        function test_09_operator_validation_names_what_failed() {
            showTab(2)
            var p = panel("operators")
            p.mm.add()
            var m = p.mm.module
            obj(m, "o_username").text = ""
            obj(m, "o_password").text = "abcdefgh"
            obj(m, "o_password2").text = "abcdefgh"
            verify(!m.validate())
            verify(m.errorList.indexOf("PLEASE ENTER THE USERNAME") >= 0)
            verify(m.errorList.indexOf("MUST CONTAIN AT LEAST 5 CHARACTERS") >= 0)
            compare(obj(m, "o_username").error_text, "MUST CONTAIN AT LEAST 5 CHARACTERS")
            compare(obj(m, "o_password").error_text, "MUST CONTAIN AT LEAST ONE UPPERCASE LETTER")
            obj(m, "o_username").text = "reader"
            verify(!m.validate())
            verify(m.errorList.indexOf("USERNAME ALREADY EXISTS") >= 0)
        }

        function test_10_own_account_rights_are_locked() {
            showTab(2)
            var p = panel("operators")
            var row = rowOfUser("admin")
            p.openRow(row)
            p.mm.viewToEdit()
            verify(!obj(p.mm.module, "o_comboClass").enabled)
            verify(!obj(p.mm.module, "statusSwitch").enabled)
            verify(obj(p.mm, "passwordButton").visible)
            p.mm.close()
            // A user on their own account: may edit, no password button.
            fixture.logAs(14, fixture.user())
            p.openRow(rowOfUser("user1"))
            verify(obj(p.mm, "editButton").visible)
            p.mm.viewToEdit()
            verify(!obj(p.mm, "passwordButton").visible)
            p.mm.close()
            // ... and not on another one.
            p.openRow(rowOfUser("reader"))
            verify(!obj(p.mm, "editButton").visible)
        }

        function test_11_hand_over_shows_the_patients_studies() {
            showTab(1)
            var p = panel("patients")
            p.openRow(0)
            var strip = obj(p.mm, "relatedRecords")
            strip.linkActivated("fStudies")
            compare(obj(archive, "archiveTabs").currentIndex, 0)
            tryCompare(ArchiveLists.studyFilter, "count", 2, 2000)
            var chips = obj(archive, "filtersRow").children
            compare(chips.length, 1)
            compare(chips[0].text, "Mario Rossi")
            compare(obj(archive, "studiesTab").patientIdFilter, null)
        }

        function test_12_institute_picture_kept_when_closed_unsaved() {
            showTab(3)
            var p = panel("institutes")
            p.openRow(0)
            p.mm.viewToEdit()
            var box = obj(p.mm.module, "instituteImage")
            var stored = String(box.imageSource)
            compare(stored, "image://provider/institutes/" + ids.institute)
            box.chooseFile("file:///tmp/not-saved.png")
            p.mm.close()
            p.openRow(0)
            compare(String(obj(p.mm.module, "instituteImage").imageSource), stored)
            compare(fixture.scalar("SELECT picture IS NULL FROM institutes WHERE id = " + ids.institute), 1)
        }

        function test_14_add_right_after_close_starts_empty() {
            showTab(2)
            var p = panel("operators")
            p.openRow(rowOfUser("reader"))
            p.mm.close()
            p.mm.add() // while the popup is still closing
            compare(obj(p.mm.module, "o_username").text, "")
            compare(obj(p.mm.module, "o_first_name").text, "")
            compare(p.mm.module.id, -1)
        }

        function closeEditor(p) {
            p.mm.close()
            tryVerify(function() { return !p.mm.visible }, 3000, "editor not closed")
        }
        // The record shown last before a close, after a first close has
        // given the editor a record of its own making.
        function shownAndClosed(p, row) {
            p.openRow(row)
            closeEditor(p)
            p.openRow(row)
            return p.mm.module.item
        }

        function test_15_a_closed_editor_drops_its_record_data() {
            return [
                { tag: "patients", tab: 1 },
                { tag: "operators", tab: 2 },
                { tag: "institutes", tab: 3 },
                { tag: "protocols", tab: 4 },
                { tag: "tags", tab: 5 },
            ]
        }
        function test_15_a_closed_editor_drops_its_record(data) {
            showTab(data.tab)
            var p = panel(data.tag)
            held = shownAndClosed(p, 0)
            verify(held)
            closeEditor(p)
            tryCompare(tc, "held", null, 3000, "the record replaced on close is still alive")
        }

        function test_16_a_handed_over_record_stays_with_the_studies_tab() {
            showTab(1)
            var p = panel("patients")
            held = shownAndClosed(p, 0)
            obj(p.mm, "relatedRecords").linkActivated("fStudies")
            tryVerify(function() { return !p.mm.visible }, 3000, "editor not closed")
            showTab(1)
            other = shownAndClosed(p, 1)
            closeEditor(p)
            // Deferred deletions run in order: once the later record is gone,
            // the handed one would be gone too.
            tryCompare(tc, "other", null, 3000)
            verify(held !== null, "the handed-over record was destroyed")
            compare(obj(archive, "studiesTab").patientSelected, held)
        }

        function test_13_tags_search_keeps_the_fixed_condition() {
            showTab(5)
            var p = panel("tags")
            compare(ArchiveLists.tagsFilter.conditions[0].comparison_type, "greater")
            compare(ArchiveLists.tagsFilter.conditions[1].data_type, "custom")
            p.searchField.text = "Follow"
            tryVerify(function() { return ArchiveLists.tagsFilter.conditions.length > 1 && ArchiveLists.tagsFilter.conditions[1].pattern === "Follow" }, 3000)
            compare(ArchiveLists.tagsFilter.conditions[0].value, "-1")
        }
    }

    Component { id: spyComponent; SignalSpy {} }
}
