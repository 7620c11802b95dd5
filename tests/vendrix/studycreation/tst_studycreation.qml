import QtQuick
import QtTest
import VDXCommon
import Velan 1.0
import "../../../VDX_Sandbox/qml"
import "../../VDX_Common/qmlsupport/settle.js" as Settle

// The study creation popup over a fresh archive with the scripted plug-in:
// refusal, failure, abort and success; the hand-over to the analysis screen;
// last institute and protocols; the summary's rows; the record pages; the
// source page's choices and the merge order.
StudyHost {
    id: host

    property var popup: null
    property int completed: 0
    property int patientA: -1
    property int patientB: -1
    property int instituteA: -1
    property int instituteB: -1
    property int protocolA: -1
    property int protocolB: -1

    Component {
        id: popupComponent
        StudyCreationPopup { mainWindow: host }
    }

    SignalSpy { id: completedSpy; signalName: "creationCompleted" }

    TestCase {
        name: "StudyCreation"
        when: windowShown

        function initTestCase() {
            patientA = fixture.addPatient("PA-1", "Ada", "Lovelace", "F", "1960-04-02")
            patientB = fixture.addPatient("PB-2", "Bob", "Brown", "X", "")
            instituteA = fixture.addInstitute("North Clinic")
            instituteB = fixture.addInstitute("South Clinic")
            protocolA = fixture.addProtocol("Carotid screening")
            protocolB = fixture.addProtocol("Follow-up")
            verify(patientA > 0 && patientB > 0 && instituteA > 0 && protocolB > 0)
            scriptedPlugin.analysisFile = Qt.resolvedUrl("StandInAnalysis.qml")
        }

        function init() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            scriptedPlugin.mode = "succeed"
            scriptedPlugin.images = true
            mainLoader.source = ""
            host.loads = 0
        }

        function cleanup() {
            if (popup) {
                popup.close()
                tryCompare(popup, "visible", false)
                popup = null
            }
        }

        function openPopup(properties) {
            var props = properties || {}
            props["plugin"] = scriptedPlugin
            popup = popupComponent.createObject(host, props)
            verify(popup)
            completedSpy.target = popup
            completedSpy.clear()
            popup.open()
            tryCompare(popup, "opened", true)
            return popup
        }

        function item(name, root) {
            var found = findChild(root || popup.contentItem, name)
            verify(found, "no item " + name)
            return found
        }

        // A chosen file as the source page leaves it.
        function chooseFile(url, type) {
            scriptedPlugin.currentStudyFile = popup.study.createStudyFile(url)
            popup.sourceType = type
            popup.sourceFilenames = [url]
        }

        function readyPopup() {
            openPopup()
            popup.study.patient_id = patientA
            popup.study.institute_id = instituteA
            chooseFile(fixture.video("clip.mp4"), "Video file")
            tryCompare(popup, "readyToGo", true)
        }

        function test_a_refusal_shows_the_number_and_keeps_the_choice() {
            readyPopup()
            scriptedPlugin.mode = "refuse"
            mouseClick(item("goButton"))
            var dialog = popupError()
            tryCompare(dialog, "visible", true)
            compare(dialog.text, "ERROR 21: The file does not exist")
            verify(popup.visible)
            compare(completedSpy.count, 0)
            compare(popup.sourceType, "Video file")
            compare(popup.patient.id, patientA)
            // A second start that works completes once and loads once.
            dialog.close()
            tryCompare(dialog, "visible", false)
            tryCompare(popupProgress(), "visible", false)
            Settle.picture(this, host)
            scriptedPlugin.mode = "succeed"
            var calls = scriptedPlugin.createCalls
            mouseClick(item("goButton"))
            tryCompare(scriptedPlugin, "createCalls", calls + 1)
            tryCompare(host, "loads", 1)
            compare(completedSpy.count, 1)
        }

        // A picture of the window when the suite runs with a shots folder.
        function shot(name) {
            var dir = fixture.shotsDir()
            if (dir === "")
                return
            wait(400)
            grabImage(host.Window.window.contentItem).save(dir + "/studycreation_" + name + ".png")
        }

        function popupError() {
            for (var i = 0; i < popup.contentData.length; ++i)
                if (popup.contentData[i].objectName === "errorCreating")
                    return popup.contentData[i]
            return null
        }
        function popupProgress() {
            for (var i = 0; i < popup.contentData.length; ++i)
                if (popup.contentData[i].objectName === "studyCreationDialog")
                    return popup.contentData[i]
            return null
        }

        function test_b_failed_job_data() {
            return [
                { tag: "conversion fails", mode: "fail", text: "ERROR 44: Video conversion error" },
                { tag: "operator cancels", mode: "abort", text: "ERROR 45: Video conversion canceled" }
            ]
        }
        function test_b_failed_job(data) {
            readyPopup()
            scriptedPlugin.mode = data.mode
            var progress = popupProgress()
            verify(progress.canBeAborted) // transcoding is on by default
            mouseClick(item("goButton"))
            tryCompare(progress, "visible", true)
            if (data.mode === "abort") {
                var cancel = findChild(progress.contentItem, "cancelButton")
                verify(cancel && cancel.visible)
                mouseClick(cancel)
            }
            var dialog = popupError()
            tryCompare(dialog, "visible", true)
            compare(dialog.text, data.text)
            tryCompare(progress, "visible", false)
            compare(completedSpy.count, 0)
            compare(host.loads, 0)
            verify(popup.visible)
        }

        function test_c_cancel_only_where_it_can_abort_data() {
            return [
                { tag: "video, transcoding", type: "Video file", file: "clip.mp4", transcode: true, abort: true },
                { tag: "video, no transcoding", type: "Video file", file: "clip.mp4", transcode: false, abort: false },
                { tag: "DICOM file", type: "DICOM file", file: "one.dcm", transcode: false, abort: true },
                { tag: "image file", type: "Image file", file: "pic.png", transcode: true, abort: false }
            ]
        }
        function test_c_cancel_only_where_it_can_abort(data) {
            openPopup({ "transcode": data.transcode })
            chooseFile("file:///tmp/" + data.file, data.type)
            compare(popupProgress().canBeAborted, data.abort)
        }

        function test_d_hand_over_data() {
            return [
                { tag: "video file", type: "Video file", file: "clip.mp4", origin: "VIDEOFILE", dicom: null },
                { tag: "image file", type: "Image file", file: "pic.png", origin: "IMAGEFILE", dicom: null },
                { tag: "DICOM single image", type: "DICOM file", file: "one.dcm", origin: "IMAGEFILE",
                  dicom: { "single_image": true } },
                { tag: "DICOM clip", type: "DICOM file", file: "clip.dcm", origin: "VIDEOFILE",
                  dicom: { "single_image": false } },
                { tag: "probe", type: "Probe", live: "CLARIUS", origin: "PROBE" },
                { tag: "capture device", type: "Video Grabber", live: "", origin: "GRABBER" }
            ]
        }
        function test_d_hand_over(data) {
            openPopup()
            popup.study.patient_id = patientA
            popup.study.institute_id = instituteA
            var device = { "friendlyName": "Capture One" }
            if (data.live !== undefined) {
                popup.live = true
                popup.grabDevice = data.live === "" ? device : data.live
                popup.liveDevice = data.live
                popup.sourceType = data.type
                popup.sourceFilenames = [data.live === "" ? "Capture One" : data.live]
            } else {
                var url = data.file === "clip.mp4" ? fixture.video("clip.mp4")
                        : (data.file === "pic.png" ? fixture.picture("pic.png") : "file:///tmp/" + data.file)
                chooseFile(url, data.type)
                popup.dicom_data = data.dicom
            }
            mouseClick(item("goButton"))
            tryCompare(host, "loads", 1)
            compare(completedSpy.count, 1)
            var screen = mainLoader.item
            compare(screen.sourceOrigin, data.origin)
            compare(screen.processingMode, "ANALYSIS_MODE")
            if (data.live !== undefined) {
                compare(scriptedPlugin.lastFileNames.length, 0)
                compare(screen.sourceType, undefined)
                if (data.live === "")
                    compare(screen.grabberDevice.friendlyName, "Capture One")
                else
                    compare(screen.grabberDevice, "CLARIUS")
            } else {
                compare(screen.sourceType, data.type)
                compare(screen.dicom_data === null, data.dicom === null)
                compare(scriptedPlugin.lastIsImage, data.type === "Image file")
            }
            verify(scriptedPlugin.currentStudy !== null)
            popup = null
        }

        function test_e_last_institute_and_protocols() {
            SettingsManager.saveLastInstitute(String(instituteB))
            var general = SettingsManager.getGeneralSettings()
            general["remember_last_used_protocol"] = true
            SettingsManager.setGeneralSettings(general)
            SettingsManager.clearLastProtocols()
            readyPopup()
            popup.study.institute_id = instituteB
            compare(popup.institute.name, "South Clinic")
            compare(popup.protocolsList.length, 0)
            popup.protocolsList = [{ "id": String(protocolB), "name": "Follow-up" }, { "id": String(protocolA), "name": "Carotid screening" }]
            mouseClick(item("goButton"))
            tryCompare(host, "loads", 1)
            var studyId = scriptedPlugin.currentStudy.id
            verify(studyId > 0)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM studies_protocols WHERE study_id = " + studyId)), 2)
            var last = SettingsManager.retrieveLastProtocols()
            compare(last.length, 2)
            popup = null
            // The next new study starts with the last institute and those protocols.
            openPopup()
            compare(popup.institute.id, instituteB)
            compare(popup.protocolsList.length, 2)
            general["remember_last_used_protocol"] = false
            SettingsManager.setGeneralSettings(general)
        }

        function test_e_live_source_links_its_protocols_when_stored() {
            openPopup()
            popup.study.patient_id = patientA
            popup.study.institute_id = instituteA
            popup.live = true
            popup.grabDevice = "CLARIUS"
            popup.liveDevice = "CLARIUS"
            popup.sourceType = "Probe"
            popup.sourceFilenames = ["CLARIUS"]
            popup.protocolsList = [{ "id": String(protocolA), "name": "Carotid screening" }]
            mouseClick(item("goButton"))
            tryCompare(host, "loads", 1)
            var study = scriptedPlugin.currentStudy
            compare(study.id, -1)
            compare(study.pendingProtocols.length, 1)
            // The analysis screen stores the study later.
            verify(study.save(false))
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM studies_protocols WHERE study_id = " + study.id)), 1)
            compare(study.pendingProtocols.length, 0)
            popup = null
        }

        function test_e_stored_file_that_cannot_be_saved() {
            openPopup()
            popup.study.patient_id = patientA
            popup.study.institute_id = instituteA
            popup.sourceType = "Stored video file"
            popup.sourceFilenames = ["file:///data/stored.mp4"]
            fixture.logAs(1)
            mouseClick(item("goButton"))
            fixture.logAs(15)
            var dialog = popupError()
            tryCompare(dialog, "visible", true)
            compare(dialog.text, "ERROR 22: Study save error")
            compare(host.loads, 0)
            compare(completedSpy.count, 0)
        }

        function test_f_summary_rows_data() {
            return [
                { tag: "one file", files: 1, single: true, column: 0, more: false },
                { tag: "three files", files: 3, single: false, column: 3, more: false },
                { tag: "five files", files: 5, single: false, column: 3, more: true }
            ]
        }
        function test_f_summary_rows(data) {
            SettingsManager.deleteLastInstitute(String(instituteA))
            SettingsManager.deleteLastInstitute(String(instituteB))
            openPopup()
            var summary = popup.contentItem.children[0].currentItem
            compare(summary.title, "Study Review")
            // Pointing at the start shows crosses on what is missing, never on protocols.
            mouseMove(item("startArea"), 10, 10)
            tryCompare(summary, "startPointed", true)
            var rows = ["sourceRow", "patientRow", "protocolRow", "instituteRow"]
            var crosses = rows.map(function(r) { return item(r).check.fail })
            compare(crosses, [true, true, false, true])
            compare(item("goButton").enabled, false)
            var files = []
            for (var i = 0; i < data.files; ++i)
                files.push("file:///data/my%20clip" + i + ".mp4")
            popup.sourceType = data.files > 1 ? "Video files" : "Video file"
            popup.sourceFilenames = files
            compare(item("sourceSingle").visible, data.single)
            compare(item("sourceColumn").visible, !data.single)
            if (data.single)
                compare(item("sourceSingle").text, "/data/my clip0.mp4")
            compare(item("sourceMore").visible, data.more)
            compare(item("sourceRow").check.fail, false)
            compare(item("footerStudyId").visible, false)
        }

        function test_g_stored_study_footer() {
            var stored = Qt.createQmlObject("import Velan 1.0; StudyEntity {}", host)
            stored.patient_id = patientB
            stored.institute_id = instituteA
            stored.plugin_uuid = scriptedPlugin.getPluginUUID()
            stored.creator_id = AuthenticationManager.getLoggedUser().id
            verify(stored.save(false))
            openPopup({ "newStudy": false, "study": stored })
            compare(item("summaryTitle").text, "Add Analysis")
            compare(item("patientRow").active, false)
            compare(item("footerStudyId").value, stored.id_vdx)
            verify(item("footerCreation").value.indexOf(" by Tess Ter") > 0)
            compare(item("patientSex").value, "")
            compare(item("patientBirth").value, "-")
            // Only the source row reacts.
            mouseClick(item("patientRow"))
            compare(popup.isSummaryCurrentComp, true)
        }

        function stackOf() {
            return findChild(popup.contentItem, "stack")
        }

        function recordCell(table, row) {
            table.table.forceLayout()
            var c = table.table.itemAtCell(Qt.point(0, row))
            verify(c, "no cell in row " + row)
            return c
        }
        function rowOfRecord(table, id) {
            for (var r = 0; r < table.model.rowCount(); ++r)
                if (Number(table.model.get(r).id) === id)
                    return r
            return -1
        }

        function test_h_record_pages() {
            openPopup()
            var stack = stackOf()
            // Back after a single click chooses nothing.
            mouseClick(item("patientRow"))
            tryCompare(stack, "busy", false)
            var page = stack.currentItem
            compare(page.objectName, "patientView")
            var table = findChild(page, "patientsTable")
            verify(table)
            tryVerify(function() { return table.model.rowCount() >= 2 })
            mouseClick(recordCell(table, 1))
            compare(table.selectedRow(), 1)
            mouseClick(findChild(page, "backButton"))
            tryCompare(popup, "isSummaryCurrentComp", true)
            compare(popup.study.patient_id, -1)
            // A double click chooses and returns.
            tryCompare(stack, "busy", false)
            Settle.picture(this, host)
            mouseClick(item("patientRow"))
            tryVerify(function() { return stack.currentItem && stack.currentItem.objectName === "patientView" && !stack.busy })
            page = stack.currentItem
            table = findChild(page, "patientsTable")
            tryVerify(function() { return table.model.rowCount() >= 2 })
            mouseDoubleClickSequence(recordCell(table, rowOfRecord(table, patientA)))
            tryCompare(popup, "isSummaryCurrentComp", true)
            compare(popup.study.patient_id, patientA)
            compare(item("patientName").text, "Ada Lovelace")
            compare(item("patientSex").value, "Female")
            compare(item("patientRow").check.check, true)
        }

        // A record added on its page comes first and selected, newest first,
        // and is not chosen until it is double-clicked.
        function test_h_record_pages_add_data() {
            return [
                { tag: "patient", row: "patientRow", page: "patientView", table: "patientsTable",
                  button: "patientAddButton", tooltip: "Add New Patient", field: "last_name", value: "Added",
                  column: "patient_id", count: "SELECT COUNT(*) FROM patients" },
                { tag: "institute", row: "instituteRow", page: "instituteView", table: "instituteTable",
                  button: "instituteAddButton", tooltip: "Add New Institute", field: "name", value: "Added Clinic",
                  column: "institute_id", count: "SELECT COUNT(*) FROM institutes" }
            ]
        }
        function test_h_record_pages_add(data) {
            openPopup()
            var stack = stackOf()
            var chosenBefore = popup.study[data.column]
            mouseClick(item(data.row))
            tryVerify(function() { return stack.currentItem && stack.currentItem.objectName === data.page && !stack.busy })
            var page = stack.currentItem
            var table = findChild(page, data.table)
            var add = findChild(page, data.button)
            verify(add.visible)
            compare(add.tooltipText, data.tooltip)
            compare(page.focusGroups[page.focusGroups.length - 1], add)
            compare(page.focusGroups[3], table.table)
            var before = Number(fixture.scalar(data.count))
            mouseClick(add)
            var mm = page.mm
            tryCompare(mm, "opened", true)
            compare(mm.mode, mm.addMode)
            findChild(mm.module, data.field).text = data.value
            mm.saveItem()
            tryCompare(mm, "visible", false)
            compare(Number(fixture.scalar(data.count)), before + 1)
            var newest = Number(fixture.scalar(data.count.replace("COUNT(*)", "MAX(id)")))
            compare(table.model.sortColumn, "id")
            compare(table.model.sortOrder, Qt.DescendingOrder)
            compare(Number(table.model.get(0).id), newest)
            compare(table.selectedRow(), 0)
            compare(popup.study[data.column], chosenBefore)
            // Chosen like any other record.
            mouseDoubleClickSequence(recordCell(table, 0))
            tryCompare(popup, "isSummaryCurrentComp", true)
            compare(popup.study[data.column], newest)
        }

        function test_h_record_pages_keys_and_protocols() {
            openPopup()
            var stack = stackOf()
            var page, table
            // Enter on a focused cell of the institutes chooses as a double click does.
            mouseClick(item("instituteRow"))
            tryVerify(function() { return stack.currentItem && stack.currentItem.objectName === "instituteView" && !stack.busy })
            page = stack.currentItem
            table = findChild(page, "instituteTable")
            tryVerify(function() { return table.model.rowCount() >= 2 })
            var chosen = Number(table.model.get(0).id)
            // The table's keys work with keyboard navigation on.
            KeyboardNavigation.enableKeyboardNavigation = true
            recordCell(table, 0).forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(popup, "isSummaryCurrentComp", true)
            compare(popup.study.institute_id, chosen)
            // Two protocols chosen in the manager and one removed leave one,
            // in the popup's list only.
            tryCompare(stack, "busy", false)
            mouseClick(item("protocolRow"))
            tryVerify(function() { return stack.currentItem && stack.currentItem.objectName === "protocolsView" && !stack.busy })
            page = stack.currentItem
            var manager = page.pManager
            verify(manager)
            compare(manager.studyID, -1)
            var remaining = findChild(manager, "remainingList")
            var chosen = findChild(manager, "chosenList")
            tryVerify(function() { return remaining.count >= 2 })
            var all = remaining.count
            var links = Number(fixture.scalar("SELECT COUNT(*) FROM studies_protocols"))
            mouseClick(remaining.itemAtIndex(0))
            tryCompare(remaining, "count", all - 1)
            mouseClick(remaining.itemAtIndex(0))
            tryCompare(remaining, "count", all - 2)
            compare(popup.protocolsList.length, 2)
            tryCompare(chosen, "count", 2)
            mouseClick(chosen.itemAtIndex(0))
            tryCompare(chosen, "count", 1)
            compare(popup.protocolsList.length, 1)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM studies_protocols")), links)
            // Cancel on a page closes the whole popup.
            mouseClick(findChild(page, "cancelButton"))
            tryCompare(popup, "visible", false)
            popup = null
        }

        function test_h_info_popups_data() {
            return [
                { tag: "summary", row: "", popupName: "infoSummaryMessage", text: "Select the PATIENT.<br>" },
                { tag: "source page", row: "sourceRow", popupName: "infoSourceMessage", text: "<br>NEW FILE: a new video or image file" },
                { tag: "patient page", row: "patientRow", popupName: "infoMessage", text: "Select a patient in the table and go back.<br>If you want to create a new patient, click the Add New Patient button." },
                { tag: "institute page", row: "instituteRow", popupName: "infoMessage", text: "Select an institute in the table and go back.<br>If you want to create a new institute, click the Add New Institute button." },
                { tag: "protocol page", row: "protocolRow", popupName: "infoMessage", text: "<br>If you want to create a new protocol" }
            ]
        }
        function test_h_info_popups(data) {
            openPopup()
            var stack = stackOf()
            var root = popup.contentItem
            var button = "infoSummary"
            if (data.row !== "") {
                mouseClick(item(data.row))
                tryVerify(function() { return !popup.isSummaryCurrentComp && !stack.busy })
                root = stack.currentItem
                button = "infoButton"
            }
            mouseClick(item(button, root))
            var info = fixture.findObject(root, data.popupName)
            verify(info)
            tryCompare(info, "opened", true)
            compare(info.message, "INFO")
            compare(info.info, true)
            verify(info.content.indexOf(data.text) >= 0, info.content)
            info.close()
            tryCompare(info, "visible", false)
        }

        function openSource() {
            openPopup()
            mouseClick(item("sourceRow"))
            var stack = stackOf()
            tryCompare(stack, "busy", false)
            compare(popup.editingSource, true)
            return stack.currentItem
        }

        function test_i_source_classification_data() {
            return [
                { tag: "capital AVI", path: "/data/Clip.AVI", type: "Video file" },
                { tag: "no extension in a dotted folder", path: "/data/my.dir/scan", type: "DICOM file" },
                { tag: "dcm", path: "/data/one.DCM", type: "DICOM file" },
                { tag: "png", path: "/data/pic.png", type: "Image file" },
                { tag: "pdf refused", path: "/data/report.pdf", type: "" }
            ]
        }
        function test_i_source_classification(data) {
            var page = openSource()
            compare(page.title, "Select the source")
            var ok = page.fileAccepted("file://" + data.path)
            if (data.type === "") {
                verify(!ok)
                var dialog = popupError()
                tryCompare(dialog, "visible", true)
                compare(dialog.text, "ERROR: Invalid DICOM file extension.")
                compare(popup.sourceType, undefined)
                compare(popup.sourceFilenames.length, 0)
                compare(stackOf().currentItem, page)
                return
            }
            verify(ok)
            compare(popup.sourceType, data.type)
            compare(popup.sourceFilenames.length, 1)
            tryCompare(popup, "isSummaryCurrentComp", true)
            compare(popup.editingSource, false)
            compare(popup.isImageFile, data.type === "Image file")
        }

        function test_j_dicom_settings_off_keep_the_map() {
            var general = SettingsManager.getGeneralSettings()
            var saved = {}
            var keys = ["use_dicom_patient_data", "use_dicom_bmode_calibration", "use_dicom_doppler_calibration"]
            keys.forEach(function(k) { saved[k] = general[k]; general[k] = false })
            SettingsManager.setGeneralSettings(general)
            var page = openSource()
            var marker = { "PatientID": "" }
            popup.dicom_data = marker
            verify(page.fileAccepted(fixture.dicom("off.dcm", 3, "ID-9", "Doe^Jane", "19700101", "F")))
            compare(popup.dicom_data, marker)
            keys.forEach(function(k) { general[k] = saved[k] })
            SettingsManager.setGeneralSettings(general)
        }

        function patientChoice() {
            for (var i = 0; i < popup.contentData.length; ++i)
                if (popup.contentData[i].objectName === "patientSelectionDialog")
                    return popup.contentData[i]
            return null
        }

        function test_k_dicom_patient_becomes_the_study_patient() {
            var page = openSource()
            verify(page.fileAccepted(fixture.dicom("new.dcm", 3, "DCM-77", "Curie^Marie", "19671107", "F")))
            tryCompare(popup, "isSummaryCurrentComp", true)
            compare(popup.dicom_data["PatientID"], "DCM-77")
            // An unknown identifier is taken without asking, and shown; it is
            // stored only with the study.
            tryCompare(popup.patient, "last_name", "Curie")
            compare(patientChoice().visible, false)
            compare(popup.patient.id_vdx, "DCM-77")
            verify(popup.patientValid)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM patients WHERE id_vdx = 'DCM-77'")), 0)
            popup.study.institute_id = instituteA
            tryCompare(popup, "readyToGo", true)
            tryCompare(stackOf(), "busy", false)
            mouseClick(item("goButton"))
            tryCompare(host, "loads", 1)
            var first = Number(fixture.scalar("SELECT id FROM patients WHERE id_vdx = 'DCM-77'"))
            verify(first > 0)
            compare(scriptedPlugin.currentStudy.patient_id, first)
            popup = null
            // The same identifier again offers the stored patient; taking it
            // writes no second row.
            page = openSource()
            verify(page.fileAccepted(fixture.dicom("new.dcm", 3, "DCM-77", "Curie^Marie", "19671107", "F")))
            var choice = patientChoice()
            tryCompare(choice, "opened", true)
            compare(choice.dicomPatient_DB, true)
            mouseClick(findChild(choice.contentItem, "firstButton"))
            tryCompare(choice, "visible", false)
            compare(popup.patient.id, first)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM patients WHERE id_vdx = 'DCM-77'")), 1)
        }

        // A DICOM file the creation refuses leaves its patient out of the
        // archive; the choice stays for another file, with which the patient
        // is stored once.
        function test_k_refused_dicom_file_stores_no_patient() {
            var page = openSource()
            verify(page.fileAccepted(fixture.brokenDicom("broken clip.dcm", "DCM-90", "Hopper^Grace")))
            tryCompare(popup, "isSummaryCurrentComp", true)
            tryCompare(popup.patient, "first_name", "Grace")
            popup.study.institute_id = instituteA
            tryCompare(popup, "readyToGo", true)
            tryCompare(stackOf(), "busy", false)
            scriptedPlugin.mode = "real"
            mouseClick(item("goButton"))
            var dialog = popupError()
            tryCompare(dialog, "visible", true, 20000)
            verify(dialog.text.indexOf("ERROR 41: The DICOM file seems to be invalid<br>broken clip.dcm: ") === 0,
                   dialog.text)
            shot("refused_dicom_file")
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM patients WHERE id_vdx = 'DCM-90'")), 0)
            compare(popup.patient.first_name, "Grace")
            compare(popup.patient.id, -1)
            verify(popup.patientValid)
            dialog.close()
            tryCompare(popupProgress(), "visible", false)
            // The file of the same patient that works: one row, the study's.
            tryCompare(stackOf(), "busy", false)
            mouseClick(item("sourceRow"))
            tryVerify(function() { return stackOf().currentItem.objectName === "sourceSelector" && !stackOf().busy })
            verify(stackOf().currentItem.fileAccepted(fixture.dicom("good clip.dcm", 3, "DCM-90", "Hopper^Grace",
                                                                    "19061209", "F")))
            tryCompare(popup, "isSummaryCurrentComp", true)
            tryCompare(popup.patient, "first_name", "Grace")
            tryCompare(stackOf(), "busy", false)
            mouseClick(item("goButton"))
            tryCompare(host, "loads", 1, 20000)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM patients WHERE id_vdx = 'DCM-90'")), 1)
            compare(scriptedPlugin.currentStudy.patient_id,
                    Number(fixture.scalar("SELECT id FROM patients WHERE id_vdx = 'DCM-90'")))
            popup = null
        }

        function test_k_dicom_patient_against_the_chosen_one() {
            var page = openSource()
            popup.study.patient_id = patientA
            // The file's patient is the chosen one: nothing to ask.
            verify(page.fileAccepted(fixture.dicom("same.dcm", 3, "PA-1", "Lovelace^Ada", "19600402", "F")))
            tryCompare(popup, "isSummaryCurrentComp", true)
            var choice = patientChoice()
            Settle.picture(this, host) // nothing more comes of it
            compare(choice.visible, false)
            // Another patient in the file: the operator keeps the chosen one.
            tryCompare(stackOf(), "busy", false)
            mouseClick(item("sourceRow"))
            tryVerify(function() { return stackOf().currentItem.objectName === "sourceSelector" && !stackOf().busy })
            verify(stackOf().currentItem.fileAccepted(fixture.dicom("other.dcm", 3, "DCM-78", "Noether^Emmy", "", "F")))
            tryCompare(choice, "opened", true)
            compare(choice.dicomPatient_DB, false)
            compare(choice.patientNames, ["Ada Lovelace", "Emmy Noether"])
            compare(choice.patientBirthDate, ["1960-04-02", ""])
            mouseClick(findChild(choice.contentItem, "firstButton"))
            tryCompare(choice, "visible", false)
            compare(popup.study.patient_id, patientA)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM patients WHERE id_vdx = 'DCM-78'")), 0)
        }

        function test_l_capture_devices_and_probes() {
            var page = openSource()
            tryCompare(page.devicesModel, "count", 2)
            compare(page.devicesModel.get(0).name, "Capture One")
            page.probesArrived([])
            compare(page.probesModel.count, 0)
            page.probesArrived(["CLARIUS", "INTERSON", "TELEMED", "TELEMED"])
            compare(page.probesModel.count, 4)
            compare(page.probesModel.get(1).type, "PROBE")
            // An earlier DICOM choice decides nothing for a live source.
            popup.dicom_data = { "single_image": true }
            var devices = findChild(page, "devicesSection").list
            tryVerify(function() { return devices.itemAtIndex(0) !== null })
            devices.itemAtIndex(0).b1Clicked()
            tryCompare(popup, "isSummaryCurrentComp", true)
            compare(popup.sourceType, "Video Grabber")
            compare(popup.live, true)
            compare(popup.liveDevice, "")
            compare(popup.grabDevice.friendlyName, "Capture One")
            compare(popup.dicom_data, null)
        }

        function test_m_merge_reorder_by_mouse() {
            var page = openSource()
            var dialog = findChild(page, "mergeDialog")
            mouseClick(findChild(page, "mergeTile").box)
            tryCompare(dialog, "opened", true)
            page.multipleFiles = true
            var names = ["A.mp4", "B.mp4", "C.mp4"]
            names.forEach(function(n) { verify(dialog.addAccepted("file:///data/" + n)) })
            compare(popup.sourceType, "Video files")
            var list = findChild(dialog.contentItem, "mergeList")
            tryCompare(list, "count", 3)
            tryVerify(function() { return list.itemAtIndex(2) !== null }, 5000, "the third row is not laid out")
            // Drag C by its handle above A.
            var rowC = list.itemAtIndex(2)
            var handle = findChild(rowC, "dragHandle")
            var start = handle.mapToItem(list, 20, 20)
            // The moves carry the held button: without it they are hovers.
            mousePress(list, start.x, start.y)
            for (var y = start.y; y >= 5; y -= 10)
                mouseMove(list, start.x, y, 10, Qt.LeftButton)
            mouseMove(list, start.x, 5, 10, Qt.LeftButton)
            mouseRelease(list, start.x, 5)
            mouseClick(findChild(dialog.contentItem, "mergeOk"))
            tryCompare(popup, "isSummaryCurrentComp", true)
            var order = popup.sourceFilenames.map(function(u) { return String(u).replace("file:///data/", "") })
            compare(order, ["C.mp4", "A.mp4", "B.mp4"])
            compare(popup.sourceType, "Video files")
        }

        function test_n_merge_remove_and_cancel() {
            var page = openSource()
            var dialog = findChild(page, "mergeDialog")
            dialog.open()
            page.multipleFiles = true
            verify(dialog.addAccepted("file:///data/A.mp4"))
            verify(dialog.addAccepted("file:///data/B.mp4"))
            dialog.removeFile("/data/A.mp4")
            compare(popup.sourceType, "Video file")
            compare(popup.sourceFilenames.length, 1)
            dialog.cancel()
            compare(popup.sourceType, "")
            compare(popup.sourceFilenames.length, 0)
            compare(popup.sourceDefined, false)
        }
    }
}
