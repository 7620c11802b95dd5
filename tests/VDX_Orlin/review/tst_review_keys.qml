import QtQuick
import QtTest
import VDXCommon

// The pointer and keyboard paths: a cut dragged on the graph, and the panel
// keyboard pattern with keyboard navigation on and off.
ReviewHost {
    id: host

    ReviewCase {
        name: "ReviewKeys"

        function test_dragCutsTheCurve() {
            var s = open({})
            var graph = s.meanDiameterGraph
            mouseClick(item("editActionButton"))
            var from = graph.timeToPx(419), to = graph.timeToPx(421)
            mouseDrag(graph, from, graph.height / 2, to - from, 0)
            compare(graph.history.length, 1)
            verify(graph.history[0][0] < 420 && graph.history[0][1] > 420)
            fuzzyCompare(s.maximumDiameter, 4.1, 1e-9)
            verify(item("saveButton").enabled)
        }

        function test_heldLineWhitensItsField() {
            var s = open({})
            var line = item("maximumDiameterLine")
            var field = item("maximumDisplay")
            var x = s.meanDiameterGraph.timeToPx(400)
            mousePress(line, x, line.lineY)
            verify(field.held)
            compare(String(field.labelColor), String(Qt.color("white")))
            mouseRelease(line, x, line.lineY)
            verify(!field.held)
        }

        function test_panelKeys_data() {
            return [ { tag: "navigation on", nav: true }, { tag: "navigation off", nav: false } ]
        }
        function test_panelKeys(data) {
            var s = open({})
            KeyboardNavigation.enableKeyboardNavigation = data.nav
            host.focusManager.groups = s.focusGroups
            var panel = item("meanDiameterPanel")
            panel.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(panel.focused, data.nav)
            if (data.nav) {
                compare(host.focusManager.groups, panel.innerFocusItems)
                verify(KeyboardNavigation.keyboardActive)
                keyClick(Qt.Key_Escape)
                verify(!panel.focused)
                compare(host.focusManager.groups, s.focusGroups)
            } else {
                compare(host.focusManager.groups, s.focusGroups)
            }
        }

        function test_focusGroupsInOrder() {
            var s = open({})
            var names = s.focusGroups.map(function (g) { return g.objectName })
            compare(names, ["previousButton", "nextButton", "tagButton", "notesButton", "appIcon", "infoButton",
                            "exportButton", "deleteButton", "saveButton", "reAnalyzeButton", "closeButton",
                            "meanDiameterPanel", "editActionButton", "undoButton", "redoButton", "restoreButton",
                            "recomputeButton", "cursorButton", "timelineButton", "shearRatePanel", "videoSection",
                            "baselineFaultButton", "baselineAlertButton", "maximumFaultButton", "recoveryFaultButton",
                            "recoveryAlertButton", "noValidCalibrationSet", "noValidCalibrationDopplerXSet",
                            "noValidCalibrationDopplerYSet", "bloodPressureSettingsArea", "videoFaultButton"])
        }
    }
}
