import QtQuick

// The live IMT graph of the stiffness acquisition.
CAR_AnalysisGraphPanel {
    id: panel
    title: qsTr("IMT [mm]")
    valueOnGraph: carotidAnalysis.imtDisplay
    values: carotidAnalysis.imtGraphData

    // Nothing of its own to redraw after a document is restored.
    function restore() {}
}
