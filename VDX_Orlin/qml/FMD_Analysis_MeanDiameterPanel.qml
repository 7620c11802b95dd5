import QtQuick
import Velan
import VDXCommon
import "FMD_AnalysisLogic.js" as Logic

// The mean diameter over the whole examination on its phase bands: the main
// graph of the examination. The operator moves and zooms its scale, drags the
// phase ends and sees where the video or the recording stands.
FMD_GraphPanelFrame {
    id: panel
    valueOnGraph: panel.fmdAnalysis.diameterDisplay
    caption: qsTr("Mean diameter [mm]")
    graphColor: "#222222"
    sensitiveHeight: panel.fmdAnalysis.bottomGraphs.hovered ? height + headerHeight : 0

    property color linecolor: "white"
    property bool vasodilationGripEnable: true
    property int buttonDim: 24
    property alias graph: meanDiameterGraph

    function restore() { meanDiameterGraph.resetVisualization() }

    headerContent: Row {
        spacing: 2
        enabled: panel.enabled
        ButtonSet02 { objectName: "moveDownButton"; width: panel.buttonDim; height: panel.buttonDim; imageSource: "qrc:/VDX_Common/images/MD-Down.png"; tooltipText: qsTr("Move down"); onClicked: meanDiameterGraph.moveDown() }
        ButtonSet02 { objectName: "moveUpButton"; width: panel.buttonDim; height: panel.buttonDim; imageSource: "qrc:/VDX_Common/images/MD-Up.png"; tooltipText: qsTr("Move up"); onClicked: meanDiameterGraph.moveUp() }
        ButtonSet02 { objectName: "zoomInButton"; width: panel.buttonDim; height: panel.buttonDim; imageSource: "qrc:/VDX_Common/images/MD-ZoomIn.png"; tooltipText: qsTr("Zoom in"); onClicked: meanDiameterGraph.zoomIn() }
        ButtonSet02 { objectName: "zoomOutButton"; width: panel.buttonDim; height: panel.buttonDim; imageSource: "qrc:/VDX_Common/images/MD-ZoomOut.png"; tooltipText: qsTr("Zoom out"); onClicked: meanDiameterGraph.zoomOut() }
        ButtonSet02 { objectName: "restoreButton"; width: panel.buttonDim; height: panel.buttonDim; imageSource: "qrc:/VDX_Common/images/MD-Restore.png"; tooltipText: qsTr("Restore"); onClicked: meanDiameterGraph.resetVisualization() }
    }

    Image {
        anchors.fill: parent
        source: "qrc:/VDX_Common/images/diagonalStripes.jpg"
        fillMode: Image.Tile
        sourceSize: Qt.size(100, 100)
        opacity: 0.1
    }

    GraphItem {
        id: meanDiameterGraph
        objectName: "meanDiameterGraph"
        anchors.fill: parent
        values: panel.fmdAnalysis.meanDiameterData
        visualize: GraphItem.FixedVisualize
        scaling: GraphItem.FixedScaling
        min: 1
        max: 2
        interval: panel.fmdAnalysis.player ? panel.fmdAnalysis.player.durationSeconds : 0
        intervals: panel.fmdAnalysis.intervalHolder.values
        intervalEvenColor: "#FF252525"
        intervalOddColor: "#FF202020"
        timeLabelsSize: 12
        color: panel.linecolor
        valueLabelsColor: panel.hovered ? panel.fmdAnalysis.fmdGS.graphLabelsColorOn : panel.fmdAnalysis.fmdGS.graphLabelsColorOff
        timeLabelsColor: panel.hovered ? panel.fmdAnalysis.fmdGS.timeLabelsColorOn : panel.fmdAnalysis.fmdGS.timeLabelsColorOff

        readonly property real zoomStep: 0.8

        function applyRange(r) {
            min = r[0]
            max = r[1]
        }
        function resetVisualization(pivot) {
            if (pivot === undefined || pivot === 0)
                pivot = panel.fmdAnalysis.meanDiameterData.getFirstValidValue()
            translation = 0
            applyRange(Logic.resetRange(pivot, panel.fmdAnalysis.meanDiameterData.isValid(pivot)))
        }
        function zoomIn() { applyRange(Logic.zoomInRange(min, max)) }
        function zoomOut() { applyRange(Logic.zoomOutRange(min, max)) }
        function moveUp() { applyRange(Logic.moveUpRange(min, max)) }
        function moveDown() { applyRange(Logic.moveDownRange(min, max)) }

        Connections {
            target: panel.fmdAnalysis.meanDiameterData
            function onFirstValueInserted(value) { meanDiameterGraph.resetVisualization(value) }
        }

        FMD_PhaseGuides {
            fmdAnalysis: panel.fmdAnalysis
            vasodilationGripEnable: panel.vasodilationGripEnable
            areaOn: panel.hovered
        }
    }

    Rectangle {
        objectName: "disabledVeil"
        anchors.fill: parent
        color: "#A0000000"
        visible: !panel.enabled
    }
}
