import QtQuick
import QtTest

// The copies and the stored edit history, the mean-diameter graph's range
// and zoom, the command bar and the guides while a tool is on.
ReviewHost {
    id: host

    ReviewCase {
        name: "ReviewGraph"

        function test_neverReviewedTakesItsDurationsAsOriginals() {
            var s = open({ b: 50, i: 250, v: 200 })
            compare(s.intervalHolder.originalValues, [50, 250, 200])
            compare(s.currentDocument.originalIschemiaDuration, 250)
            s.intervalHolder.updateValueFromGuide(0, 70)
            s.setDocumentTimes()
            s.restoreDocument()
            compare(s.intervalHolder.values, [50, 250, 200])
        }

        function test_storedHistory() {
            var s = open({ edits: [[10, 12], [30, 31]] })
            var graph = s.meanDiameterGraph
            // After the second load (the video's) the history is still the stored one.
            compare(graph.history.length, 2)
            compare(graph.insertIndex, 2)
            verify(graph.canUndo)
            verify(!graph.canRedo)
            compare(s.meanDiameterData.valueAt(11), missing)
            compare(s.meanDiameterData.valueAt(30.5), missing)
            fuzzyCompare(s.meanDiameterData.valueAt(20), 4.0, 1e-9)
            verify(!s.modifiedDocument)
        }

        function test_nestedIntervalIsDropped() {
            var s = open({ edits: [[10, 20], [12, 14]] })
            compare(s.meanDiameterGraph.getAppliedHistory(), [[10, 20]])
            s.saveToDocument(s.currentDocument)
            compare(s.currentDocument.meanDiameterEditing, [[10, 20]])
        }

        function test_exportWritesIntoTheObjectOnly() {
            var s = open({ b: 60, i: 300, v: 240 })
            var id = s.currentDocument.id
            s.intervalHolder.updateValueFromGuide(0, 100)
            s.saveToDocument(s.currentDocument)
            compare(s.currentDocument.baselineDuration, 100)
            compare(fixture.storedDocument("FMD", id).baselineDuration, 60)
        }

        function test_ranges_data() {
            return [
                { tag: "stored range", recipe: { chart: [3.9, 4.6] }, min: 3.9, max: 4.6 },
                { tag: "stored 0", recipe: { chart: [0, 4.6] }, min: 4.0, max: 4.6 },
                { tag: "no sample", recipe: { validBaseline: 0, base: 4, plateau: 0, peak: 0, recovery: 0, b: 60, i: 0, v: 0 }, min: 1, max: 2 }
            ]
        }
        function test_ranges(data) {
            var s = open(data.recipe)
            var g = s.meanDiameterGraph
            fuzzyCompare(g.min, data.min, 1e-9)
            fuzzyCompare(g.max, data.max, 1e-9)
            verify(!s.modified_meanDiameterGraph, "the first reset leaves the document unmodified")
        }

        function test_zoomRoundTripAndReset() {
            var s = open({ chart: [3.9, 4.6] })
            var g = s.meanDiameterGraph
            g.zoomIn()
            verify(g.max - g.min < 0.7 - 1e-6)
            g.zoomOut()
            fuzzyCompare(g.min, 3.9, 1e-9)
            fuzzyCompare(g.max, 4.6, 1e-9)
            g.moveUp()
            g.moveDown()
            fuzzyCompare(g.min, 3.9, 1e-9)
            verify(s.modified_meanDiameterGraph)
            s.resetModifications()
            g.resetVisualization(false)
            fuzzyCompare(g.min, 4.0, 1e-9)
            fuzzyCompare(g.max, 4.6, 1e-9)
            verify(s.modifiedDocument, "a reset by the operator modifies")
            s.saveToDocument(s.currentDocument)
            fuzzyCompare(s.currentDocument.maxMeanDiameterChartValue, 4.6, 1e-9)
        }

        function test_commandBar() {
            var s = open({})
            var undo = item("undoButton"), redo = item("redoButton")
            verify(!undo.enabled && !redo.enabled)
            mouseClick(item("editActionButton"))
            verify(s.editAction)
            s.meanDiameterGraph.deleteInterval([100, 110])
            verify(undo.enabled)
            mouseClick(undo)
            verify(redo.enabled && !undo.enabled)
            mouseClick(redo)
            verify(undo.enabled && !redo.enabled)
            // Tools exclude each other; guides are locked while one is on.
            mouseClick(item("cursorButton"))
            verify(s.eyeAction && !s.editAction)
            verify(!item("baselineDiameterLine").enabled)
            verify(!item("maximumTimeDiameterLine").enabled)
            verify(!item("baselineShearLine").enabled)
            mouseClick(item("cursorButton"))
            verify(!s.toolActive)
            verify(item("baselineDiameterLine").enabled)
            mouseClick(item("timelineButton"))
            verify(s.showIntervalsGuides)
            verify(item("diameterBaselineGrip").visible && item("diameterBaselineGrip").enabled)
            verify(!item("maximumDiameterLine").enabled)
        }

        function test_cutRecomputes() {
            var s = open({})
            s.editAction = true
            // The peak at 420 s goes: the maximum falls to the plateau.
            s.meanDiameterGraph.deleteInterval([419.9, 420.1])
            fuzzyCompare(s.maximumDiameter, 4.1, 1e-9)
            verify(s.modifiedDocument)
            compare(s.currentDocument.meanDiameterEditing, [[419.9, 420.1]])
        }

        function test_maximumTimeOnMissingSampleKeepsTheMaximum() {
            var s = open({ edits: [[450, 460]] })
            var before = s.maximumDiameter
            s.maximumTimeDiameter = 455
            compare(s.maximumTimeDiameter, 455)
            compare(s.maximumDiameter, before)
            s.maximumTimeDiameter = 400
            fuzzyCompare(s.maximumDiameter, 4.1, 1e-9)
        }

        function test_gtnGraph() {
            var s = open({ type: "Vasodilation", b: 60, v: 300 })
            verify(!item("recoveryDiameterLine").visible)
            s.showIntervalsGuides = true
            verify(!item("diameterIschemiaGrip").visible)
            compare(item("maximumDiameterLine").visualizeIntervals, [60, 360])
            s.maximumTimeDiameter = 350
            compare(s.maximumTimeDiameter, 350)
        }
    }
}
