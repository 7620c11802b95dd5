import QtQuick
import VDXCommon
import VDX_Tamsel
import "CAR_DocumentValues.js" as DocumentValues

// The live diameter graph of the stiffness acquisition with the detected
// heart cycles: a band for each cycle as it closes, and its minimum and
// maximum marked on the curve.
CAR_AnalysisGraphPanel {
    id: panel
    title: qsTr("Diameter [mm]")
    valueOnGraph: carotidAnalysis.diameterDisplay
    values: carotidAnalysis.instantDiameterGraphData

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
        values: panel.carotidAnalysis.pulses
    }

    function restore() { cyclePoints.forceRedraw() }

    // A band's colour follows the parity of its index: the bands alternate
    // between the two grey tones instead of all taking the odd one.
    function alternate() {
        const indices = []
        for (let i = 0; i < graph.timedIntervals.length; ++i)
            indices.push(i)
        graph.intervalIndices = indices
    }

    // Each new pair closes the previous cycle: one more band, never the
    // whole list again; a list too short for a cycle has none.
    function followPulses() {
        const pulses = panel.carotidAnalysis.pulses
        const n = pulses.length
        if (n > 3)
            graph.addIntervals([pulses[n - 4], pulses[n - 2]])
        else
            graph.timedIntervals = []
        alternate()
    }

    // The post-processed cycles replace the live ones at the end of a file
    // acquisition, and their feet lie a few frames off the live feet: the
    // bands are laid again on the new feet, one per closed cycle.
    function bandsFromPulses() {
        const pulses = panel.carotidAnalysis.pulses
        const bands = []
        for (let i = 0; i + 2 < pulses.length; i += 2)
            bands.push([pulses[i], pulses[i + 2]])
        graph.timedIntervals = bands
        alternate()
    }

    // Stored cycles [start, maximum, end, valid] back to the flat list of the
    // acquisition, with their bands; the last, open cycle runs to `endTime`.
    function fixIntervals(endTime) {
        graph.timedIntervals = []
        const fixed = DocumentValues.cycleBands(panel.carotidAnalysis.pulses, endTime)
        graph.timedIntervals = fixed.bands
        alternate()
        panel.carotidAnalysis.pulses = fixed.points
    }

    Connections {
        target: panel.carotidAnalysis
        function onPulsesChanged() { panel.followPulses() }
    }
    Connections {
        target: CAR
        function onSettingsChanged() { panel.restore() }
    }
}
