import QtQuick
import QtTest
import VDXCommon
import "../qml"
import "../qmlsupport/settle.js" as Settle

// The solver result popup over the real client and the real halvex: a real
// reply shown with its curves, an error reply, a refused request, the value
// texts and placeholders of fixed replies, the beat's time base, the hover
// read-out, Save and Export with their dialogs, the info panel, focus groups.
TestHost {
    id: host

    property var currentDocument: QtObject {
        property int systolicPressure: 125
        property int diastolicPressure: 78
        property int calls: 0
        function getGeneralDocumentData() { calls++; return "\"Doe; \"\"J\"\"\";2024-01-31" }
    }

    HalvexPopup { id: popup; currentDocument: host.currentDocument }

    TestCase {
        name: "HalvexPopup"
        when: windowShown

        readonly property var elevenKeys: ["age", "bpLocation", "calibration", "dbp", "diameterWave", "height",
                                           "map", "sbp", "sex", "tDiameterWave", "weight"]

        function initTestCase() {
            Halvex.start()
            tryCompare(Halvex, "state", 3, 20000)
        }

        function init() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
        }

        function cleanup() {
            closeAll()
        }

        function closeAll() {
            var dialogs = ["errorDialog", "doneDialog", "infoMessage"]
            for (var i = 0; i < dialogs.length; ++i) {
                var d = child(dialogs[i])
                if (d.visible)
                    d.close()
            }
            if (popup.visible)
                popup.close()
            tryCompare(popup, "visible", false)
        }

        function child(name) {
            var c = findChild(popup, name)
            if (!c)
                c = findChild(popup.contentItem, name)
            verify(c, name)
            return c
        }
        function text(name) { return child(name).textButton }
        function plot() { return child("plot") }

        function setInputs(heartRate, seconds, sex) {
            var w = popupFixture.wave(heartRate, seconds)
            popup.sbp = 125
            popup.dbp = 78
            popup.map = -1
            popup.age = 50
            popup.sex = sex
            popup.diameterHeight = -1
            popup.diameterWidth = -1
            popup.diameterWave = w.diameter
            popup.tDiameterWave = w.times
            popup.calibration = 2
            popup.bpLocation = 1
        }

        function openAndWait() {
            var before = host.currentDocument.calls
            popup.open()
            tryCompare(host.currentDocument, "calls", before + 1, 20000)
            tryCompare(popup, "opened", true)
        }

        // A fixed reply: every value the popup reads, the 150-sample curves.
        function reply(changes) {
            var c = [], f = []
            for (var i = 0; i < 150; ++i) {
                c.push(80 + 40 * Math.sin(Math.PI * i / 150))
                f.push(20)
            }
            var r = { hr: 75, cCurve: c, cForwardWave: f, cSBP: 118.26, cDBP: 79.94, sv: 70.05, pwv: 6.1234,
                      aix: 0.123, refMag: 0.5, pf_amp: 3.456, pb_amp: 1.234, iBP: 101.005, rp: 1.23456,
                      quality: 1, errorCode: 0 }
            for (var k in changes)
                r[k] = changes[k]
            return r
        }

        function test_realReplyShownWithItsCurves() {
            setInputs(72, 30, 2)
            openAndWait()
            verify(popup.result !== undefined)
            compare(popup.result.errorCode, 0)
            compare(Halvex.studyDocumentData, "\"Doe; \"\"J\"\"\";2024-01-31")
            verify(/^\d+\.\d$/.test(text("cSBP")), text("cSBP"))
            verify(/^\d+$/.test(text("hr")), text("hr"))
            compare(text("aix75"), "-.---")
            verify(/^Quality: (Good|Medium|Poor)$/.test(child("quality").text), child("quality").text)
            var curves = popupFixture.curves(plot())
            compare(curves.length, 3)
            compare(curves.map(function (c) { return c.title }), ["Mean wave", "Forward wave", "Backward wave"])
            var n = Math.min(Math.ceil(6000 / popup.result.hr), 149) + 1
            compare(curves[0].samples.length, n)
            compare(curves[2].samples[0][1], curves[0].samples[0][1])
            child("errorDialog").visible && fail("no error dialog for a good reply")

            // A second opening sends a second request and shows its reply.
            var first = popup.result
            popup.close()
            setInputs(60, 30, 1)
            openAndWait()
            verify(popup.result !== first)
            compare(host.currentDocument.calls >= 2, true)
            compare(popupFixture.curves(plot())[0].samples.length,
                    Math.min(Math.ceil(6000 / popup.result.hr), 149) + 1)
        }

        function test_errorReplyIsShownAsAnError() {
            setInputs(72, 30, 0) // sex not stated: the analysis refuses it
            openAndWait()
            verify(popup.result !== undefined)
            verify(popup.result.errorCode !== 0)
            var dialog = child("errorDialog")
            tryCompare(dialog, "visible", true)
            compare(dialog.text, popup.errorMessages[popup.result.errorCode])
            compare(popupFixture.curves(plot()).length, 0)
            compare(text("cSBP"), "--.-") // -1: not computed
            compare(text("hr"), "---")
        }

        function test_refusedRequestLeavesNoValuesAndNoCurves() {
            setInputs(72, 30, 2)
            openAndWait()
            compare(popupFixture.curves(plot()).length, 3)
            popup.close()
            popup.diameterWave = []
            popup.tDiameterWave = []
            openAndWait()
            compare(popup.result, undefined)
            compare(text("cSBP"), "--.-")
            compare(child("quality").text, "Quality: -.---")
            compare(popupFixture.curves(plot()).length, 0)
            tryCompare(child("errorDialog"), "visible", true)
            compare(child("errorDialog").text, "Halvex: Process failed")
            // The link stays usable: the next opening calculates again.
            child("errorDialog").close()
            popup.close()
            setInputs(72, 30, 2)
            openAndWait()
            compare(popup.result.errorCode, 0)
        }

        function test_valueTexts_data() {
            return [
                { tag: "systolic", key: "cSBP", value: 118.26, name: "cSBP", shown: "118.3" },
                { tag: "zero is a placeholder", key: "cSBP", value: 0, name: "cSBP", shown: "--.-" },
                { tag: "not computed", key: "cDBP", value: -1, name: "cDBP", shown: "--.-" },
                { tag: "missing", key: "sv", value: undefined, name: "sv", shown: "--.-" },
                { tag: "not a number", key: "sv", value: "12", name: "sv", shown: "--.-" },
                { tag: "heart rate", key: "hr", value: 75.4, name: "hr", shown: "75" },
                { tag: "pwv", key: "pwv", value: 6.1234, name: "pwv", shown: "6.123" },
                { tag: "aix as percent", key: "aix", value: 0.123, name: "aix", shown: "12.3" },
                { tag: "negative aix", key: "aix", value: -0.05, name: "aix", shown: "-5.0" },
                { tag: "reflection as percent", key: "refMag", value: 0.5, name: "refMag", shown: "50.0" },
                { tag: "forward amplitude", key: "pf_amp", value: 3.456, name: "pf_amp", shown: "3.46" },
                { tag: "backward amplitude", key: "pb_amp", value: 0, name: "pb_amp", shown: "-.--" },
                { tag: "inflection", key: "iBP", value: 101.004, name: "iBP", shown: "101.00" },
                { tag: "resistance", key: "rp", value: 1.23456, name: "rp", shown: "1.235" },
                { tag: "no rate-corrected index", key: "aix", value: 0.2, name: "aix75", shown: "-.---" }
            ]
        }

        function test_valueTexts(data) {
            var change = {}
            change[data.key] = data.value
            popup.result = reply(change)
            compare(text(data.name), data.shown)
            popup.result = undefined
            verify(/^[-.]+$/.test(text(data.name)), text(data.name))
        }

        function test_qualityText_data() {
            return [
                { tag: "good", q: 1, shown: "Quality: Good" },
                { tag: "medium", q: 2, shown: "Quality: Medium" },
                { tag: "canceled", q: 4, shown: "Quality: Canceled" },
                { tag: "zero", q: 0, shown: "Quality: " },
                { tag: "after an error", q: -1, shown: "Quality: " },
                { tag: "out of range", q: 7, shown: "Quality: " },
                { tag: "no reply", q: null, shown: "Quality: -.---" }
            ]
        }

        function test_qualityText(data) {
            popup.result = data.q === null ? undefined : reply({ quality: data.q })
            compare(child("quality").text, data.shown)
        }

        function test_beatTimeBase_data() {
            return [
                { tag: "75 per minute", hr: 75, points: 81, last: 0.80 },
                { tag: "60 per minute", hr: 60, points: 101, last: 1.00 },
                { tag: "40 per minute, cut at the last sample", hr: 40, points: 150, last: 1.49 },
                { tag: "not positive", hr: -1, points: 0, last: 0 }
            ]
        }

        function test_beatTimeBase(data) {
            popup.result = reply({ hr: data.hr })
            popup.populateGraphData()
            var curves = popupFixture.curves(plot())
            compare(curves.length, 3)
            for (var i = 0; i < 3; ++i)
                compare(curves[i].samples.length, data.points)
            if (data.points === 0)
                return
            compare(curves[0].samples[0][0], 0)
            fuzzyCompare(curves[0].samples[data.points - 1][0], data.last, 1e-12)
            var c = popup.result.cCurve, f = popup.result.cForwardWave
            compare(curves[0].samples[10][1], c[10])
            compare(curves[1].samples[10][1], f[10])
            compare(curves[2].samples[10][1], c[10] - f[10] + f[0])
            compare(curves[2].samples[0][1], curves[0].samples[0][1])
        }

        function test_hoverReadOut() {
            var c = []
            for (var i = 0; i < 150; ++i)
                c.push(60 + i * 0.2)
            c[25] = 85.1234
            setInputs(72, 30, 2)
            openAndWait()
            // The opening calculated anew; show the fixed reply's curves again.
            popup.result = reply({ hr: 75, cCurve: c })
            popup.populateGraphData()
            var label = child("hoverLabel")
            var area = child("hoverArea")
            Settle.picture(this, host)
            var p = popupFixture.pixelOf(plot(), 0.25, 85.1234)
            // The first move enters the area, the next ones move over it.
            mouseMove(area, p.x + 1, p.y)
            mouseMove(area, p.x, p.y)
            tryCompare(label, "visible", true)
            compare(child("hoverLabelText").text, "Mean wave: (0.250, 85.123)")
            var inPanel = area.mapToItem(label.parent, p.x, p.y)
            // Events carry whole pixels.
            fuzzyCompare(label.x, inPanel.x + 10, 1)
            fuzzyCompare(label.y, inPanel.y - 10, 1)
            var far = popupFixture.pixelOf(plot(), 0.05, 1000)
            mouseMove(area, far.x, Math.max(2, far.y))
            tryCompare(label, "visible", false)
            // Leaving the plot hides the read-out.
            mouseMove(area, p.x + 1, p.y)
            mouseMove(area, p.x, p.y)
            tryCompare(label, "visible", true)
            mouseMove(popup.contentItem, 5, 5)
            tryCompare(label, "visible", false)
        }

        function test_saveWritesRequestAndReply() {
            setInputs(72, 30, 2)
            openAndWait()
            var dialog = child("folderDialog")
            var opened = dialog.openCount
            mouseClick(child("saveButton"))
            compare(dialog.openCount, opened + 1)
            compare(dialog.selectFolder, true)
            compare(dialog.title, "Please select folder where you want to save json files")
            var folder = popupFixture.newFolder()
            dialog.fileUrl = folder
            dialog.accept()
            tryCompare(child("doneDialog"), "visible", true)
            compare(child("doneDialog").title, "Done")
            // The notice says where the files went.
            compare(child("doneDialog").text, "Export successfully completed!\nSaved in: " + String(folder).replace("file://", ""))
            var files = popupFixture.entries(folder)
            compare(files.length, 2)
            verify(/^_\d{15}_in\.json$/.test(files[0]), files[0])
            compare(files[1], files[0].replace("_in.json", "_out.json"))
            var request = JSON.parse(popupFixture.readText(folder + "/" + files[0]))
            compare(Object.keys(request).sort(), elevenKeys)
            compare(request.weight, -1)
            compare(request.height, -1)
            compare(request.diameterWave.length, request.tDiameterWave.length)
            compare(JSON.parse(popupFixture.readText(folder + "/" + files[1])).errorCode, popup.result.errorCode)
            child("doneDialog").close()

            // A folder that cannot be written: no reply kept, no "Done".
            dialog.fileUrl = popupFixture.newFolder() + "/missing/folder"
            dialog.accept()
            compare(popup.result, undefined)
            compare(child("doneDialog").visible, false)
            tryCompare(child("errorDialog"), "visible", true)
            compare(child("errorDialog").text, "Halvex: Save files process failed")
        }

        function test_exportWritesTheCsv() {
            setInputs(72, 30, 2)
            openAndWait()
            var dialog = child("fileDialog")
            mouseClick(child("exportButton"))
            verify(/^Halvex\d{15}$/.test(dialog.filename), dialog.filename)
            compare(dialog.nameFilters, ["(*.csv)"])
            compare(dialog.title, "Please select folder where you want to save CSV export")
            var file = popupFixture.newFolder() + "/" + dialog.filename + ".csv"
            dialog.fileUrl = file
            dialog.accept()
            tryCompare(child("doneDialog"), "visible", true)
            var csv = popupFixture.readText(file)
            verify(csv.indexOf("Aix [%]") >= 0)
            verify(csv.indexOf("\"Doe; \"\"J\"\"\";2024-01-31") >= 0)
            child("doneDialog").close()

            dialog.fileUrl = "http://127.0.0.1/out.csv"
            dialog.accept()
            compare(child("doneDialog").visible, false)
            tryCompare(child("errorDialog"), "visible", true)
            compare(child("errorDialog").text, "Halvex: Export CSV process failed")
        }

        function test_infoPanelAndFocusGroups() {
            KeyboardNavigation.enableKeyboardNavigation = true
            setInputs(72, 30, 2)
            openAndWait()
            compare(host.focusManager.groups, popup.focusGroups)
            compare(popup.focusGroups.map(function (g) { return g.objectName }),
                    ["infoButton", "saveButton", "exportButton", "closeButton"])
            mouseClick(child("infoButton"))
            var info = child("infoMessage")
            tryCompare(info, "visible", true)
            compare(info.title, "Halvex - Results")
            compare(info.infoModel[0].section, "RESULTS")
            compare(info.infoModel[0].content, "To be done.")
            compare(info.infoModel[1].section, "ABOUT Halvex")
            verify(info.infoModel[1].content.indexOf("SERIAL NUMBER: " + Halvex.serialNumber + "<br>") >= 0)
            verify(info.infoModel[1].content.indexOf("EIFU: " + Halvex.eIFU) >= 0)
            info.close()
            tryCompare(info, "visible", false)
            mouseClick(child("closeButton"))
            tryCompare(popup, "visible", false)
            compare(host.focusManager.groups.length === 0 || host.focusManager.groups !== popup.focusGroups, true)
        }
    }
}
