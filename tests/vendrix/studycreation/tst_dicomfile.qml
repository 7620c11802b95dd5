import QtQuick
import QtTest
import VDXCommon
import Velan 1.0
import "../../../VDX_Sandbox/qml"
import "../../VDX_Common/qmlsupport/settle.js" as Settle

// The DICOM file choice of the source page against a real archive server
// (Orthanc on 127.0.0.1) holding three instances: the rows, the selection
// that follows its instance, download and hand-back into the study being
// created, Select and Cancel without a choice, the chips and the manager's
// filters, the date range, reload, a failed download and a lost connection.
StudyHost {
    id: host

    property var popup: null
    property var filePopup: null
    property int port: 0
    property string uploadedC: ""

    Component {
        id: popupComponent
        StudyCreationPopup { mainWindow: host }
    }

    TestCase {
        name: "DicomFile"
        when: windowShown

        function initTestCase() {
            port = fixture.startArchiveServer()
            if (port < 0)
                skip("Orthanc is not installed (make deps)")
            verify(port > 0, "the archive server did not start")
            verify(fixture.addArchiveInstance({ "patientName": "Doe^Jane", "patientId": "P1", "studyUid": "1.2.3.1",
                                                "sopUid": "1.2.3.1.1", "studyDate": "20240315", "studyTime": "093015",
                                                "description": "Carotid left", "physician": "Who^Doctor",
                                                "modality": "US" }) !== "")
            verify(fixture.addArchiveInstance({ "patientName": "<i>Evil</i>^Eve", "patientId": "P2", "studyUid": "1.2.3.2",
                                                "sopUid": "1.2.3.2.1", "studyDate": "20231201", "studyTime": "141500",
                                                "description": "<b>bold</b> text", "physician": "",
                                                "modality": "OT" }) !== "")
            uploadedC = fixture.addArchiveInstance({ "studyUid": "1.2.3.3", "sopUid": "1.2.3.3.1", "modality": "US" })
            verify(uploadedC !== "")
            DicomManager.ipAddress = "http://127.0.0.1"
            DicomManager.port = port
            DicomManager.username = fixture.archiveUser()
            DicomManager.password = fixture.archivePassword()
            DicomManager.save()
            verify(DicomManager.hasConfiguration)
            scriptedPlugin.analysisFile = Qt.resolvedUrl("StandInAnalysis.qml")
        }

        function cleanupTestCase() {
            fixture.stopArchiveServer()
        }

        function init() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            scriptedPlugin.mode = "succeed"
            scriptedPlugin.images = true
            mainLoader.source = ""
        }

        function cleanup() {
            if (filePopup && filePopup.visible) {
                filePopup.filters.clearFilters()
                filePopup.close()
            }
            filePopup = null
            DicomManager.sortAscending = false
            if (popup) {
                popup.close()
                tryCompare(popup, "visible", false)
                popup = null
            }
        }

        // A picture of the window when the suite runs with a shots folder
        // (under Xvfb: offscreen draws no tinted icons).
        function shot(name) {
            var dir = fixture.shotsDir()
            if (dir === "")
                return
            Settle.picture(this, host.Window.window.contentItem)
            grabImage(host.Window.window.contentItem).save(dir + "/dicomfile_" + name + ".png")
        }

        function stackOf() {
            return findChild(popup.contentItem, "stack")
        }

        // An item of the popup's own content (the dialogs hold buttons of the same names).
        function control(name) {
            var found = findChild(filePopup.contentItem, name)
            verify(found, "no item " + name)
            return found
        }

        function object(root, name) {
            var found = fixture.findObject(root, name)
            verify(found, "no object " + name)
            return found
        }

        // The creation popup on its source page, the DICOM tile clicked: the
        // connection test answers and the file popup opens with the list.
        function openFilePopup(count) {
            popup = popupComponent.createObject(host, { "plugin": scriptedPlugin })
            verify(popup)
            popup.open()
            tryCompare(popup, "opened", true)
            mouseClick(findChild(popup.contentItem, "sourceRow"))
            tryCompare(stackOf(), "busy", false)
            var page = stackOf().currentItem
            compare(page.objectName, "sourceSelector")
            filePopup = object(page, "selectDicomFilePopup")
            mouseClick(findChild(page, "dicomTile").box)
            tryCompare(filePopup, "opened", true, 10000)
            compare(filePopup.selectedIndex, -1)
            tryCompare(DicomManager, "hasPendingReplies", false, 10000)
            tryCompare(view(), "count", count === undefined ? 3 : count)
            verify(DicomManager.checkConnection)
            return page
        }

        function view() {
            return findChild(filePopup.contentItem, "studiesView")
        }

        function row(i) {
            view().positionViewAtIndex(i, ListView.Contain)
            var r = view().itemAtIndex(i)
            verify(r, "no row " + i)
            return r
        }

        function localFile(sop, study) {
            return fixture.dataDir() + "/dicom/" + study + "/" + sop + ".dcm"
        }

        function test_a_row_texts_data() {
            return [
                { tag: "date and five-digit time", date: 20240315, time: 93015, text: "15/03/24 09:30:15" },
                { tag: "six-digit time", date: 20231201, time: 141500, text: "01/12/23 14:15:00" },
                { tag: "no date, no time", date: 0, time: 0, text: "-" },
                { tag: "date only", date: 20240315, time: 0, text: "15/03/24" },
                { tag: "short date and time unchanged", date: 2024, time: 1234, text: "2024 1234" },
                { tag: "long time cut to six digits", date: 20240315, time: 1234567, text: "15/03/24 12:34:56" }
            ]
        }
        function test_a_row_texts(data) {
            if (!filePopup) {
                openFilePopup()
            }
            compare(filePopup.dateTimeText(data.date, data.time), data.text)
        }

        function test_b_rows_from_the_server() {
            openFilePopup()
            // Newest first; the instance without date and time last.
            var a = row(0), b = row(1), c = row(2)
            compare(a.sop, "1.2.3.1.1")
            compare(a.patientLine, "Patient: <b>Jane Doe</b> (ID: P1)")
            compare(a.dateLine, "15/03/24 09:30:15")
            compare(a.detailLines, ["Study Instance UID: 1.2.3.1", "SOP Instance UID: 1.2.3.1.1",
                                    "Study Description: Carotid left", "Referring Physician: Who^Doctor",
                                    "Modality: US"])
            // A name is text, never markup.
            compare(b.patientLine, "Patient: <b>Eve &lt;i&gt;Evil&lt;/i&gt;</b> (ID: P2)")
            compare(b.detailLines[2], "Study Description: <b>bold</b> text")
            compare(b.detailLines[3], "Referring Physician: Unknown")
            compare(c.patientLine, "Patient: <b>Unknown</b>")
            compare(c.dateLine, "-")
            compare(filePopup.patientText("", "X9"), "Patient: <b>Unknown</b> (ID: X9)")
            compare(filePopup.patientText("Ann", ""), "Patient: <b>Ann</b>")
            mouseClick(b)
            shot("list")
        }

        function test_c_download_and_hand_back() {
            var page = openFilePopup()
            var path = localFile("1.2.3.1.1", "1.2.3.1")
            fixture.removeFile(path)
            mouseClick(row(0))
            compare(filePopup.selectedIndex, 0)
            verify(String(filePopup.fileUrl).indexOf("/dicom/1.2.3.1/1.2.3.1.1.dcm") > 0, filePopup.fileUrl)
            mouseClick(control("confirmButton"))
            tryCompare(popup, "editingSource", false, 10000)
            verify(!filePopup.visible)
            compare(popup.sourceType, "DICOM file")
            compare(popup.sourceFilenames.length, 1)
            compare(String(popup.sourceFilenames[0]), filePopup.fileUrl)
            verify(scriptedPlugin.currentStudyFile)
            verify(popup.sourceDefined)
            verify(!popup.live)
            // The DICOM settings are on: the file's patient data is read.
            verify(popup.dicom_data !== null && popup.dicom_data !== undefined)
            compare(popup.dicom_data.PatientID, "P1")
            var bytes = fixture.fileBytes(path)
            verify(bytes.byteLength > 132, "file " + path + " holds " + bytes.byteLength + " bytes")
            tryVerify(function() { return stackOf().currentItem.objectName !== "sourceSelector" && !stackOf().busy })
        }

        function test_d_present_file_hands_back_during_the_click() {
            openFilePopup()
            verify(fixture.fileExists(localFile("1.2.3.1.1", "1.2.3.1")))
            mouseClick(row(0))
            var timer = object(filePopup, "downloadTimer")
            var downloading = object(filePopup, "dicomDownloadingDialog")
            mouseClick(control("confirmButton"))
            // No wait: the file was there, the hand-back ran inside the click
            // and stopped the timer that would open the downloading dialog.
            verify(!filePopup.visible)
            verify(!timer.running)
            verify(!downloading.visible)
            compare(popup.sourceType, "DICOM file")
            compare(popup.editingSource, false)
        }

        function test_e_select_and_cancel_without_choice_data() {
            return [
                { tag: "select without a row", button: "confirmButton", firstKept: true },
                { tag: "cancel", button: "cancelButton", firstKept: false }
            ]
        }
        function test_e_select_and_cancel_without_choice(data) {
            var page = openFilePopup()
            popup.sourceType = "Video file"
            popup.sourceFilenames = ["file:///tmp/x.mp4"]
            page.fileNames = ["file:///tmp/x.mp4"]
            page.firstFileChosen = true
            mouseClick(control(data.button))
            verify(!filePopup.visible)
            compare(popup.sourceType, "")
            compare(popup.sourceFilenames.length, 0)
            compare(popup.sourceDefined, false)
            compare(page.fileNames.length, 0)
            compare(page.firstFileChosen, data.firstKept)
            compare(popup.editingSource, true)
            verify(!DicomManager.checkConnection)
        }

        function test_f_selection_follows_its_instance() {
            openFilePopup()
            mouseClick(row(1))
            compare(row(1).sop, "1.2.3.2.1")
            var url = filePopup.fileUrl
            // Oldest first: the same instance is now the first row.
            mouseClick(control("sortArea"))
            verify(DicomManager.sortAscending)
            compare(filePopup.selectedIndex, 0)
            compare(row(0).sop, "1.2.3.2.1")
            verify(row(0).selected)
            // Filtered out, it shows as no selection; back, it is selected again.
            DicomManager.usOnly = true
            compare(view().count, 2)
            compare(filePopup.selectedIndex, -1)
            DicomManager.usOnly = false
            compare(filePopup.selectedIndex, 0)
            compare(filePopup.fileUrl, url)
            // Space on the selected row does nothing.
            KeyboardNavigation.enableKeyboardNavigation = true
            row(0).forceActiveFocus()
            keyClick(Qt.Key_Space)
            verify(filePopup.visible)
            // Double click on another row takes it at once.
            KeyboardNavigation.enableKeyboardNavigation = false
            fixture.removeFile(localFile("1.2.3.1.1", "1.2.3.1"))
            mouseDoubleClickSequence(row(1))
            tryCompare(popup, "editingSource", false, 10000)
            verify(String(popup.sourceFilenames[0]).indexOf("1.2.3.1.1.dcm") > 0)
        }

        function chips() {
            return filePopup.filters.guiElements
        }

        function openGrid() {
            mouseClick(control("showFiltersEditingButton"))
            tryCompare(control("filterGridArea"), "visible", true)
        }

        function test_g_us_only_and_patient_chips() {
            openFilePopup()
            openGrid()
            var us = control("comboUsOnly")
            for (var i = 0; i < 2; ++i) {
                mouseClick(us)
                tryCompare(us.popup, "visible", false)
            }
            compare(chips().length, 1)
            compare(chips()[0].text, "US only")
            verify(DicomManager.usOnly)
            compare(view().count, 2)
            verify(!control("searchCancelButton").visible)

            // A patient from the picker: chip, manager selection, picker without him.
            var patients = control("comboPatients")
            mouseClick(patients)
            tryCompare(patients.popup, "opened", true)
            compare(DicomManager.patientModel.rowCount(), 2)
            var first = DicomManager.patientModel.get(0)
            compare(first.first_name, "Jane")
            patients.activated(0)
            patients.popup.close()
            compare(chips().length, 2)
            compare(chips()[1].text, "Jane Doe")
            compare(chips()[1].key, first.key)
            compare(view().count, 1)
            compare(DicomManager.patientModel.rowCount(), 1)
            verify(control("searchCancelButton").visible)
            shot("chips")
            // Over the remove-all button every chip turns red and shows its own remove button.
            mouseMove(control("searchCancelButton"))
            for (var k = 0; k < chips().length; ++k) {
                tryCompare(chips()[k].border, "color", Qt.color("red"))
                compare(findChild(chips()[k], "removeButton").opacity, 1)
            }
            mouseMove(view())
            compare(chips()[0].border.color, Qt.color("darkgrey"))
            // The chips join the focus groups after the filter button.
            compare(filePopup.focusGroups[1], chips()[0])
            compare(filePopup.focusGroups[2], chips()[1])
            compare(filePopup.focusGroups[3], control("searchCancelButton"))

            // Removing the patient chip gives the patient back to the picker.
            mouseClick(chips()[1])
            tryCompare(chips(), "length", 1)
            tryVerify(function() { return DicomManager.patientModel.rowCount() === 2 }, 5000,
                      "patients offered " + DicomManager.patientModel.rowCount())
            compare(view().count, 2)
            // Removing the US chip lifts the filter.
            mouseClick(chips()[0])
            tryVerify(function() { return chips().length === 0 })
            verify(!DicomManager.usOnly)
            compare(view().count, 3)
            // A patient without names gets his ID as chip text.
            compare(filePopup.filters.patientChipText({ "first_name": "", "last_name": "", "id_vdx": "P7" }), "P7")
        }

        function test_h_search_reaches_the_manager_after_a_pause() {
            openFilePopup()
            var field = control("instanceSearchField")
            field.text = "caro"
            field.changed()
            field.text = "carotid"
            compare(DicomManager.searchText, "")
            tryCompare(DicomManager, "searchText", "carotid", 3000)
            compare(view().count, 1)
            // Reload drops every chip and the search text, then fetches again.
            filePopup.filters.addFilter("US only", "modality")
            DicomManager.usOnly = true
            mouseClick(control("refreshButton"))
            compare(chips().length, 0)
            compare(field.text, "")
            compare(DicomManager.searchText, "")
            verify(!DicomManager.usOnly)
            tryCompare(DicomManager, "hasPendingReplies", false, 10000)
            tryCompare(view(), "count", 3)
        }

        function test_i_date_range() {
            openFilePopup()
            openGrid()
            var range = filePopup.dateRangePopup
            mouseClick(control("comboDate"))
            tryCompare(range, "opened", true)
            var from = object(range, "datePickerFrom")
            var to = object(range, "datePickerTo")
            // The default: one year ago to tomorrow.
            var today = new Date()
            var tomorrow = new Date(today.getFullYear(), today.getMonth(), today.getDate() + 1)
            compare(Qt.formatDate(to.selectedDate, "yyyyMMdd"), Qt.formatDate(tomorrow, "yyyyMMdd"))
            // A start after the end moves the end, an end before the start the start.
            from.setDate(new Date(2030, 0, 5))
            compare(Qt.formatDate(to.selectedDate, "yyyyMMdd"), "20300105")
            to.setDate(new Date(2020, 1, 2))
            compare(Qt.formatDate(from.selectedDate, "yyyyMMdd"), "20200202")
            // 1 January 1900 to today sets nothing and stays open.
            from.setDate(new Date(1900, 0, 1))
            to.setDate(new Date(today.getFullYear(), today.getMonth(), today.getDate()))
            range.applyDateRangeFilter()
            verify(range.visible)
            compare(chips().length, 0)
            compare(DicomManager.studyDateFrom, 0)

            from.setDate(new Date(2023, 10, 1))
            to.setDate(new Date(2024, 0, 1))
            shot("date_range")
            mouseClick(object(range, "dataRangeSubmit"))
            tryCompare(range, "visible", false)
            compare(DicomManager.studyDateFrom, 20231101)
            compare(DicomManager.studyDateTo, 20240101)
            compare(chips().length, 1)
            compare(chips()[0].text, "From 01/11/23 to 01/01/24")
            compare(view().count, 1)
            // A second range replaces the chip.
            mouseClick(control("comboDate"))
            tryCompare(range, "opened", true)
            from.setDate(new Date(2023, 0, 1))
            to.setDate(new Date(2024, 11, 31))
            range.applyDateRangeFilter()
            compare(chips().length, 1)
            compare(chips()[0].text, "From 01/01/23 to 31/12/24")
            compare(view().count, 2)
            // Removing the date chip opens both bounds.
            mouseClick(chips()[0])
            compare(DicomManager.studyDateFrom, 0)
            compare(DicomManager.studyDateTo, 0)
            compare(view().count, 3)
            // Calendars changed and closed without submitting: the last ready-made range comes back.
            mouseClick(control("comboDate"))
            tryCompare(range, "opened", true)
            mouseClick(range.rangeItems[1])
            var weekAgo = new Date(today.getFullYear(), today.getMonth(), today.getDate() - 7)
            compare(Qt.formatDate(from.selectedDate, "yyyyMMdd"), Qt.formatDate(weekAgo, "yyyyMMdd"))
            from.setDate(new Date(2001, 0, 1))
            mouseClick(object(range, "cancelButtonS"))
            tryCompare(range, "visible", false)
            compare(chips().length, 0)
            mouseClick(control("comboDate"))
            tryCompare(range, "opened", true)
            compare(Qt.formatDate(from.selectedDate, "yyyyMMdd"), Qt.formatDate(weekAgo, "yyyyMMdd"))
            range.close()
        }

        function test_j_ready_made_starts_data() {
            return [
                { tag: "today", index: 0, today: new Date(2026, 2, 31), start: "20260331" },
                { tag: "last week across a month", index: 1, today: new Date(2026, 2, 3), start: "20260224" },
                { tag: "last month from the 31st", index: 2, today: new Date(2026, 2, 31), start: "20260228" },
                { tag: "last 2 month into a leap February", index: 3, today: new Date(2024, 3, 30), start: "20240229" },
                { tag: "last 2 month across the year", index: 3, today: new Date(2026, 0, 15), start: "20251115" },
                { tag: "last year from 29 February", index: 4, today: new Date(2024, 1, 29), start: "20230228" }
            ]
        }
        function test_j_ready_made_starts(data) {
            if (!filePopup)
                openFilePopup()
            var range = filePopup.dateRangePopup
            compare(Qt.formatDate(range.rangeStart(data.index, data.today), "yyyyMMdd"), data.start)
        }

        function test_k_failed_download_keeps_the_source() {
            openFilePopup()
            popup.sourceType = "Video file"
            popup.sourceFilenames = ["file:///tmp/x.mp4"]
            // The instance is gone from the server after the list was fetched.
            verify(fixture.deleteArchiveInstance(uploadedC))
            fixture.removeFile(localFile("1.2.3.3.1", "1.2.3.3"))
            mouseClick(row(2))
            compare(row(2).sop, "1.2.3.3.1")
            mouseClick(control("confirmButton"))
            var failed = object(filePopup, "downloadFailedDialog")
            tryCompare(failed, "visible", true, 10000)
            // The manager's reason comes with the message.
            verify(failed.text.indexOf("The server answered HTTP 404") > 0, failed.text)
            shot("download_failed")
            verify(!object(filePopup, "dicomDownloadingDialog").visible)
            verify(filePopup.visible)
            compare(popup.sourceType, "Video file")
            compare(popup.editingSource, true)
            verify(!fixture.fileExists(localFile("1.2.3.3.1", "1.2.3.3")))
            failed.close()
        }

        function test_k_keyboard_groups_follow_the_popup() {
            KeyboardNavigation.enableKeyboardNavigation = true
            openFilePopup(2) // one instance was deleted on the server above
            var depth = focusManager.groupStack.length
            compare(focusManager.groups, filePopup.focusGroups)
            compare(focusManager.groups[0], control("showFiltersEditingButton"))
            compare(focusManager.groups[focusManager.groups.length - 1], control("cancelButton"))
            mouseClick(control("cancelButton"))
            compare(focusManager.groupStack.length, depth - 1)
            verify(focusManager.groups !== filePopup.focusGroups)
        }

        function test_l_connection_lost_and_back() {
            openFilePopup(2)
            popup.sourceType = "Video file"
            popup.sourceFilenames = ["file:///tmp/x.mp4"]
            var reconnect = object(filePopup, "reconnectDialog")
            var lost = object(filePopup, "connectionLostDialog")
            fixture.stopArchiveServer()
            tryCompare(reconnect, "visible", true, 15000)
            verify(port === fixture.startArchiveServer(), "the archive server did not come back")
            tryCompare(reconnect, "visible", false, 15000)
            verify(!lost.visible)
            verify(filePopup.visible)
            // Not back within the time: the lost dialog names the address; OK closes the popup.
            var timer = object(filePopup, "reconnectTimer")
            timer.interval = 300
            fixture.stopArchiveServer()
            tryCompare(reconnect, "visible", true, 15000)
            tryCompare(lost, "visible", true, 5000)
            tryCompare(reconnect, "visible", false)
            verify(lost.text.indexOf("(http://127.0.0.1)") > 0, lost.text)
            lost.yes()
            tryCompare(filePopup, "visible", false)
            compare(popup.sourceType, "Video file")
            timer.interval = 30000
            verify(port === fixture.startArchiveServer())
        }

        // A search that fails says why where the list would be.
        function test_m_failed_search_says_why() {
            openFilePopup(2)
            // No periodic check: its lost-connection dialog is not what is looked at here.
            DicomManager.checkConnection = false
            fixture.stopArchiveServer()
            mouseClick(control("refreshButton"))
            var reason = control("searchError")
            tryVerify(function() { return reason.visible }, 15000)
            verify(reason.text.indexOf("Connection refused") >= 0, reason.text)
            shot("search_failed")
            verify(port === fixture.startArchiveServer())
            mouseClick(control("refreshButton"))
            tryCompare(view(), "count", 2, 15000)
            verify(!reason.visible)
            DicomManager.checkConnection = true
        }
    }
}
