import QtQuick
import Velan

// The instant diameter of the last 8 seconds as a sweeping trace, so the
// operator sees the wall tracking at work while setting up, recording or
// playing a video.
FMD_GraphPanelFrame {
    id: graphContainer
    valueOnGraph: qsTr("value on graph")
    valueTextSize: 36
    caption: qsTr("Instant diameter [mm]")
    sensitiveHeight: graphContainer.fmdAnalysis.bottomGraphs.hovered ? sensHeightOn : sensHeightOff

    property alias graph: instantGraph

    GraphItem {
        id: instantGraph
        objectName: "instantDiameterGraph"
        anchors.fill: parent
        values: graphContainer.fmdAnalysis.instantDiameterVizData
        visualize: GraphItem.WrappedVisualize
        scaling: GraphItem.ComputedOnVisibleScaling
        interval: 8.0
        marker: true
        markerColor: "white"
        color: graphContainer.fmdAnalysis.fmdGS.istantDiameterLineColor
        valueLabelsColor: graphContainer.hovered ? graphContainer.fmdAnalysis.fmdGS.graphLabelsColorOn : graphContainer.fmdAnalysis.fmdGS.graphLabelsColorOff
        timeLabelsColor: graphContainer.hovered ? graphContainer.fmdAnalysis.fmdGS.timeLabelsColorOn : graphContainer.fmdAnalysis.fmdGS.timeLabelsColorOff
    }
}
