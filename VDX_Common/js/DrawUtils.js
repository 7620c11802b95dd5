.pragma library

// Circle drawing for the graph overlays: one path, one fill.

function drawPoints(context, radius, drawLines, points) {
    if (!context || !points || points.length === 0)
        return
    if (drawLines) {
        context.beginPath()
        context.moveTo(points[0].x, points[0].y)
        for (var i = 1; i < points.length; ++i)
            context.lineTo(points[i].x, points[i].y)
        context.stroke()
        context.closePath()
    }
    context.beginPath()
    for (var j = 0; j < points.length; ++j)
        context.ellipse(points[j].x - radius, points[j].y - radius, 2 * radius, 2 * radius)
    context.fill()
    context.closePath()
}

function drawPointsClamped(context, radius, points, clampY, y_value) {
    if (!clampY) {
        drawPoints(context, radius, false, points)
        return
    }
    context.beginPath()
    for (var i = 0; i < points.length; ++i)
        context.ellipse(points[i].x - radius, y_value - radius, 2 * radius, 2 * radius)
    context.fill()
    context.closePath()
}
