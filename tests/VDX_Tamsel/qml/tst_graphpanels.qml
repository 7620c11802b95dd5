import QtQuick
import QtTest
import Velan
import "../../VDX_Common/qml"
import "qrc:/VDX_Tamsel/qml"
import VDXCommon

// The two live graphs of the stiffness acquisition, with what they read from
// the analysis screen: the cycle bands as pairs arrive, the stored cycles
// turned back into the acquisition's list, hovering.
TestHost {
    id: host
    property real studyDuration: 10
    property var pulses: []
    property string diameterDisplay: "6.25"
    property string imtDisplay: "0.612"
    property color colorOn: GlobalStyle.menuItemColorOn
    property CAR_GlobalStyle carGS: CAR_GlobalStyle {}
    property GraphValues instantDiameterGraphData: GraphValues { fps: 25 }
    property GraphValues imtGraphData: GraphValues { fps: 25 }

    MouseArea {
        id: graphsArea
        readonly property bool hovered: containsMouse
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 170
        hoverEnabled: true
    }

    Row {
        anchors.bottom: parent.bottom
        CAR_Analysis_InstantDiameterPanel {
            id: diameterPanel
            carotidAnalysis: host
            bottomGraphsArea: graphsArea
            width: 400
            height: 100
        }
        CAR_Analysis_ImtPanel {
            id: imtPanel
            carotidAnalysis: host
            bottomGraphsArea: graphsArea
            width: 400
            height: 100
        }
    }

    TestCase {
        name: "GraphPanels"
        when: windowShown

        function init() {
            host.pulses = []
            diameterPanel.graph.timedIntervals = []
        }

        // Flat (minimum, maximum) lists arriving one pair at a time: a band
        // for each cycle that closes, none while fewer than two pairs.
        function test_bandsFollowPairs() {
            const flat = [0.1, 0.4, 1.1, 1.4, 2.1, 2.4, 3.0, 3.3]
            for (let pairs = 1; pairs <= 4; ++pairs) {
                host.pulses = flat.slice(0, 2 * pairs)
                compare(diameterPanel.graph.timedIntervals.length, pairs - 1, pairs + " pairs")
            }
            const bands = diameterPanel.graph.timedIntervals
            compare(bands[0][0], 0.1)
            compare(bands[0][1], 1.1)
            compare(bands[2][0], 2.1)
            compare(bands[2][1], 3.0)
            // Shrinking below two pairs clears them all.
            host.pulses = [0.1, 0.4]
            compare(diameterPanel.graph.timedIntervals.length, 0)
        }

        function test_fixIntervals_data() {
            return [
                { tag: "none valid", cycles: [[0, 0.3, 1, false], [1, 1.3, 2, false]],
                  points: [], bands: [] },
                // One valid cycle: its band is cleared again by the flat list's own rule.
                { tag: "one valid", cycles: [[0, 0.3, 1, true], [1, 1.3, 2, false]],
                  points: [0, 0.3], bands: [] },
                { tag: "open last runs to the end", cycles: [[0, 0.3, 1, true], [1, 1.3, 1.3, true]],
                  points: [0, 0.3, 1, 1.3], bands: [[0, 1], [1, 4.5], [0, 1]] },
                { tag: "three valid", cycles: [[0, 0.3, 1, true], [1, 1.3, 2, true], [2, 2.3, 3, true], [3, 3.3, 3.3, true]],
                  points: [0, 0.3, 1, 1.3, 2, 2.3, 3, 3.3], bands: [[0, 1], [1, 2], [2, 3], [3, 4.5], [2, 3]] },
                { tag: "short record skipped", cycles: [[0, 0.3, 1], [1, 1.3, 2, true], [2, 2.3, 3, true]],
                  points: [1, 1.3, 2, 2.3], bands: [[1, 2], [2, 3], [1, 2]] }
            ]
        }

        function test_fixIntervals(data) {
            host.pulses = data.cycles
            diameterPanel.fixIntervals(4.5)
            compare(host.pulses, data.points)
            const bands = diameterPanel.graph.timedIntervals
            compare(bands.length, data.bands.length)
            for (let i = 0; i < bands.length; ++i)
                compare([bands[i][0], bands[i][1]], data.bands[i], "band " + i)
        }

        function test_hover() {
            const value = findChild(diameterPanel, "valueOnGraph")
            const header = findChild(diameterPanel, "graphHeader")
            const sensitive = findChild(diameterPanel, "hoverArea")
            compare(value.text, "6.25")
            compare(findChild(imtPanel, "valueOnGraph").text, "0.612")
            verify(!header.visible)
            compare(diameterPanel.graph.valueLabelsColor, carGS.graphLabelsColorOff)
            // Over the graphs' area beside the graphs, both take the taller
            // sensitive band without being hovered; away from it, the short one.
            mouseMove(host, host.width - 50, host.height - 20)
            tryVerify(function() { return graphsArea.containsMouse })
            compare(sensitive.height, diameterPanel.sensHeightOn)
            compare(findChild(imtPanel, "hoverArea").height, imtPanel.sensHeightOn)
            verify(!diameterPanel.hovered && !imtPanel.hovered)
            mouseMove(host, 10, 10)
            tryVerify(function() { return !graphsArea.containsMouse })
            compare(sensitive.height, diameterPanel.sensHeightOff)
            compare(findChild(imtPanel, "hoverArea").height, imtPanel.sensHeightOff)
            mouseMove(diameterPanel, 200, 80)
            tryVerify(function() { return diameterPanel.hovered })
            verify(header.visible)
            compare(value.opacity, 0)
            compare(diameterPanel.graph.valueLabelsColor, carGS.graphLabelsColorOn)
            verify(!imtPanel.hovered)
            diameterPanel.enabled = false
            verify(findChild(diameterPanel, "disabledMask").visible, "no mask while disabled")
            diameterPanel.enabled = true
        }
    }
}
