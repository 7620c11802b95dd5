import QtQuick
import Velan 1.0

// Shades the area between the parent graph's curve and a horizontal baseline,
// one pixel column per `lineSpace`, strictly inside `areaInterval`; columns
// strictly inside `highlightInterval` take the stronger shade while
// `showHighlight`. Painted as one item; it follows the graph's series and its
// interval, min, max and translation, and its own size and settings.
Item {
    id: area
    anchors.fill: parent

    property var graph: parent
    property var areaInterval: [0, graph ? graph.width : 0]
    property var highlightInterval: [0, graph ? graph.width / 2 : 0]
    property int graphBaseline: 20
    property int lineSpace: 1
    property int lineNumber: graph ? Math.floor(graph.width / lineSpace) : 0
    property bool showHighlight: false
    property color positiveColor: "green"
    property real posAlpha: 0.4
    property color posColor: Qt.rgba(positiveColor.r, positiveColor.g, positiveColor.b, posAlpha)
    property real hlAlpha: 0.8
    property color hiColor: Qt.rgba(positiveColor.r, positiveColor.g, positiveColor.b, hlAlpha)
    property bool showPoints: false
    property color pointColor: "white"

    signal painted()

    function redraw() { shading.update() }

    // The column at pixel x: its curve row y1 (baseline - 50 for a missing
    // sample), whether it is shaded, and with which colour.
    function column(x) { return shading.column(x) }

    GraphAreaPainter {
        id: shading
        anchors.fill: parent
        graph: area.graph
        areaInterval: area.areaInterval
        highlightInterval: area.highlightInterval
        graphBaseline: area.graphBaseline
        lineSpace: area.lineSpace
        showHighlight: area.showHighlight
        posColor: area.posColor
        hiColor: area.hiColor
        showPoints: area.showPoints
        pointColor: area.pointColor
        onPainted: area.painted()
    }
}
