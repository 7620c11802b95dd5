import QtQuick
import VDXCommon
import "CAR_DocumentValues.js" as DocumentValues

// The live diameter graph of the stiffness acquisition with the detected
// heart cycles: a band for each cycle as it closes, and its minimum and
// maximum marked on the curve.
CAR_AnalysisGraphPanel {
    id: panel
    title: qsTr("Diameter [mm]")
    valueOnGraph: diameterDisplay
    values: instantDiameterGraphData

    Component.onCompleted: {
        graph.drawIntervals = true
        graph.drawIntervalsBoundaries = true
        graph.intervalsLabels = false
        graph.intervalEvenColor = "darkGray"
        graph.intervalOddColor = "gray"
    }

    GraphPoints {
        id: cyclePoints
        objectName: "cyclePoints"
        values: pulses
    }

    function restore() { cyclePoints.forceRedraw() }

    // Each new pair closes the previous cycle: one more band, never the
    // whole list again; a list too short for a cycle has none.
    function followPulses() {
        const n = pulses.length
        if (n > 3)
            graph.addIntervals([pulses[n - 4], pulses[n - 2]])
        else
            graph.timedIntervals = []
    }

    // Stored cycles [start, maximum, end, valid] back to the flat list of the
    // acquisition, with their bands; the last, open cycle runs to `endTime`.
    function fixIntervals(endTime) {
        graph.timedIntervals = []
        const fixed = DocumentValues.cycleBands(pulses, endTime)
        graph.timedIntervals = fixed.bands
        pulses = fixed.points
    }

    Connections {
        target: carotidAnalysis
        function onPulsesChanged() { panel.followPulses() }
    }
    Connections {
        target: CAR
        function onSettingsChanged() { panel.restore() }
    }
}
