import QtQuick
import Velan 1.0
import "DrawUtils.js" as DrawUtils

// Marks sample times on the parent graph's curve: even positions of `values`
// in one colour, odd ones in another (drawn over the even ones). A time
// without a sample is drawn above the canvas, unseen.
Canvas {
    id: points
    anchors.fill: parent
    contextType: "2d"

    property real pointRadius: 3
    property color evenPointColor: "blue"
    property color oddPointColor: "red"
    property var values: []
    readonly property var graph: parent

    function forceRedraw() { requestPaint() }

    Connections {
        target: points.graph
        function onValuesChanged() { points.requestPaint() }
    }

    onPaint: {
        var even = []
        var odd = []
        var series = graph ? graph.values : null
        for (var i = 0; series && values && i < values.length; ++i) {
            var t = values[i]
            var v = series.valueAt(t)
            var p = { x: graph.timeToPx(t, graph.width), y: v === series.nullValue() ? -100 : graph.valueToPx(v) }
            if (i % 2 === 0)
                even.push(p)
            else
                odd.push(p)
        }
        var ctx = getContext("2d")
        ctx.clearRect(0, 0, width, height)
        ctx.fillStyle = evenPointColor
        DrawUtils.drawPoints(ctx, pointRadius, false, even)
        ctx.fillStyle = oddPointColor
        DrawUtils.drawPoints(ctx, pointRadius, false, odd)
    }
}
