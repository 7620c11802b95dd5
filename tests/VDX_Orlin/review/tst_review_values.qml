import QtQuick
import QtTest

// Opening FMD and GTN documents: titles, invalid data, layout states, the
// values the screen derives and recomputes, and Restore.
ReviewHost {
    id: host

    ReviewCase {
        name: "ReviewValues"

        function test_titles_data() {
            return [
                { tag: "FMD", type: "FMD", title: "FMD - Review", mode: "FMD" },
                { tag: "GTN", type: "Vasodilation", title: "Vasodilation - Review", mode: "GTN" }
            ]
        }
        function test_titles(data) {
            var s = open({ type: data.type })
            compare(s.title, data.title)
            compare(s.analysisMode, data.mode)
            compare(item("reviewTitle").text, data.title)
            compare(item("recoveryDisplay").parent.visible, data.mode === "FMD")
        }

        function test_newerFileShowsInvalidData() {
            var s = open({ newer: true })
            verify(!s.hasValidData)
            var dialog = item("invalidDataDialog")
            tryVerify(function () { return dialog.visible })
            dialog.yes()
            compare(host.reviewPopup.closed, 1)
        }

        function test_enlargedLayout() {
            var s = open({})
            var right = item("rightColumn")
            tryCompare(right, "width", 450)
            verify(item("dataPanel").visible)
            s.state = "enlarged"
            verify(!item("dataPanel").visible)
            tryVerify(function () { return right.width > 450 })
            s.state = "default"
            tryCompare(right, "width", 450)
        }

        function test_results_data() {
            return [
                { tag: "FMD", recipe: {}, fmd: (4.28 - 4.0) / 4.0, fmdr: (4.28 - 4.05) / 4.05, shown: "7.00 %" },
                { tag: "baseline 0", recipe: { base: 0 }, fmd: missing, shown: "-.--" },
                { tag: "GTN", recipe: { type: "Vasodilation" }, fmd: (4.28 - 4.0) / 4.0, fmdr: 0, shown: "7.00 %" }
            ]
        }
        function test_results(data) {
            var s = open(data.recipe)
            if (data.fmd === missing)
                compare(s.fmd, missing)
            else
                fuzzyCompare(s.fmd, data.fmd, 1e-9)
            if (data.fmdr !== undefined)
                fuzzyCompare(s.fmdr, data.fmdr, 1e-9)
            compare(item("fmdValue").text, data.shown)
            if (s.gtnMode)
                verify(s.recoveryFault)
        }

        function test_maximumTimeWindow_data() {
            return [
                { tag: "after the window", value: 700, expected: 480 },
                { tag: "before vasodilation", value: 100, expected: 360 },
                { tag: "inside", value: 400, expected: 400 },
                { tag: "missing", value: missing, expected: missing }
            ]
        }
        function test_maximumTimeWindow(data) {
            var s = open({ b: 60, i: 300, v: 240 })
            s.maximumTimeDiameter = data.value
            compare(s.maximumTimeDiameter, data.expected)
        }

        function test_noVasodilationMeansNoAreas() {
            var s = open({ v: 0, doppler: true })
            compare(s.areaVasodilationShear, missing)
            compare(s.areaVasodilationToMaxShear, missing)
            compare(s.areaVasodilationVelocity, missing)
            compare(s.areaVasodilationToMaxVelocity, missing)
        }

        function test_shortExaminationRaisesEveryFlag() {
            var s = open({ b: 60, i: 300, v: 240 })
            s.intervalHolder.values = [3, 3, 3]
            s.setDocumentTimes()
            s.recomputeValues()
            verify(s.baselineAlert && s.baselineFault && s.maximumFault && s.recoveryAlert && s.recoveryFault)
            compare(s.baselineDiameter, missing)
            compare(s.maximumDiameter, missing)
            compare(item("fmdValue").text, "-.--")
            compare(item("baselineDisplay").textButton, "-.---")
        }

        function test_recomputeKeepsAnUnchangedDocument() {
            var s = open({ doppler: true })
            var before = [s.baselineDiameter, s.maximumDiameter, s.recoveryDiameter, s.maximumTimeDiameter,
                          s.baselineShear, s.maximumShear, s.fmd, s.areaVasodilationShear]
            s.recomputeValues()
            compare([s.baselineDiameter, s.maximumDiameter, s.recoveryDiameter, s.maximumTimeDiameter,
                     s.baselineShear, s.maximumShear, s.fmd, s.areaVasodilationShear], before)
            verify(!s.modifiedDocument)
        }

        function test_restore() {
            var s = open({ b: 60, i: 300, v: 240 })
            var graph = s.meanDiameterGraph
            s.editAction = true
            graph.deleteInterval([420, 421])
            graph.deleteInterval([10, 20])
            s.editAction = false
            s.intervalHolder.updateValueFromGuide(0, 100)
            s.setDocumentTimes()
            s.recomputeValues()
            compare(s.intervalHolder.values, [100, 260, 240])
            s.restoreDocument()
            compare(s.intervalHolder.values, [60, 300, 240])
            compare(graph.getAppliedHistory(), [])
            fuzzyCompare(s.baselineDiameter, 4.0, 1e-9)
            fuzzyCompare(s.maximumDiameter, 4.28, 1e-9)
            compare(s.currentDocument.baselineDuration, 60)
        }
    }
}
