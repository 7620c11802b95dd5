import QtQuick

// Test double of the library's calibration line: a value in pixels per unit,
// recomputed from the drawn pixel length when the logical length changes,
// with the line's limits and its setValue/reset rules.
Item {
    id: line
    property real logicalLength: 1
    property real value: 0
    property real minValue: 0
    property real maxValue: 0
    property real pixelLength: 0
    property point p0: Qt.point(0, 0)
    property point p1: Qt.point(0, 0)
    property bool valid: value >= minValue && value <= maxValue
    property bool resizable: true
    property bool inEditing: false
    signal modified()

    function sig4(v) { return Number(v.toPrecision(4)) }
    function getBegin() { return p0 }
    function getEnd() { return p1 }
    function setFromPoints(a, b) {
        p0 = a
        p1 = b
        pixelLength = Math.hypot(b.x - a.x, b.y - a.y)
        value = sig4(pixelLength / logicalLength)
    }
    // What a drawn line of `pixels` leaves behind (the selector's release).
    function draw(pixels) {
        setFromPoints(Qt.point(100, 100), Qt.point(100, 100 + pixels))
        modified()
    }
    function setValue(v) {
        if (v <= 0)
            return
        if (v >= minValue && v <= maxValue) {
            pixelLength = v * logicalLength
            p0 = Qt.point(100, 100)
            p1 = Qt.point(100, 100 + pixelLength)
        }
        value = v
    }
    function reset() { value = 0; pixelLength = 0 }
    onLogicalLengthChanged: {
        if (pixelLength > 0) {
            value = sig4(pixelLength / logicalLength)
            modified()
        }
    }
}
