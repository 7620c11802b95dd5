import QtQuick

// The live IMT graph of the stiffness acquisition.
CAR_AnalysisGraphPanel {
    id: panel
    title: qsTr("IMT [mm]")
    valueOnGraph: imtDisplay
    values: imtGraphData

    // Nothing of its own to redraw after a document is restored.
    function restore() {}
}
