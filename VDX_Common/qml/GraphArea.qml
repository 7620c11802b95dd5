import QtQuick

// Shades the area between the parent graph's curve and a horizontal baseline,
// one pixel column per `lineSpace`, strictly inside `areaInterval`; columns
// strictly inside `highlightInterval` take the stronger shade while
// `showHighlight`. Painted as one canvas; it follows the graph's series and
// its interval, min, max and translation, and its own size and settings.
Canvas {
    id: area
    anchors.fill: parent
    renderStrategy: Canvas.Immediate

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

    function redraw() { requestPaint() }

    onAreaIntervalChanged: redraw()
    onHighlightIntervalChanged: redraw()
    onGraphBaselineChanged: redraw()
    onLineSpaceChanged: redraw()
    onShowHighlightChanged: redraw()
    onPosColorChanged: redraw()
    onHiColorChanged: redraw()
    onShowPointsChanged: redraw()
    onWidthChanged: redraw()
    onHeightChanged: redraw()

    Connections {
        target: area.graph
        function onValuesChanged() { area.redraw() }
        function onIntervalChanged() { area.redraw() }
        function onMinChanged() { area.redraw() }
        function onMaxChanged() { area.redraw() }
        function onTranslationChanged() { area.redraw() }
    }

    // The column at pixel x: its curve row y1 (baseline - 50 for a missing
    // sample), whether it is shaded, and with which colour.
    function column(x) {
        var series = graph.values
        var v = series.valueAt(graph.pxToTime(x))
        var present = v !== series.nullValue()
        var y1 = present ? graph.valueToPx(v) - 0.5 : graphBaseline - 50
        var shaded = present && y1 < graphBaseline && x > areaInterval[0] && x < areaInterval[1]
        var highlighted = showHighlight && x > highlightInterval[0] && x < highlightInterval[1]
        return { y1: y1, shaded: shaded, highlighted: highlighted }
    }

    onPaint: {
        var ctx = getContext("2d")
        ctx.clearRect(0, 0, width, height)
        if (!graph || !graph.values || lineSpace <= 0)
            return
        var y2 = graphBaseline
        for (var i = 0; i < lineNumber; ++i) {
            var x = i * lineSpace
            var c = column(x)
            if (c.shaded) {
                ctx.fillStyle = c.highlighted ? hiColor : posColor
                ctx.fillRect(x, c.y1 + 1, 1, y2 - c.y1)
            }
            if (showPoints) {
                ctx.fillStyle = pointColor
                ctx.fillRect(x, c.y1, 1, 1)
                ctx.fillRect(x, y2, 1, 1)
            }
        }
    }
}
