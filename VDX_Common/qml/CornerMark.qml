import QtQuick

// One corner's two strokes: on the square's outer edges, or continued outside them after a 5 px gap.
Item {
    id: mark
    width: dim
    height: dim

    property int dim: 20
    property color lineColor: "white"
    property bool atTop: true
    property bool atLeft: true
    property bool outside: false

    Rectangle {
        objectName: "horizontal"
        width: mark.dim
        height: 1
        color: mark.lineColor
        y: mark.atTop ? 0 : mark.dim - 1
        x: !mark.outside ? 0 : (mark.atLeft ? -5 - mark.dim : mark.dim + 5)
    }
    Rectangle {
        objectName: "vertical"
        width: 1
        height: mark.dim
        color: mark.lineColor
        x: mark.atLeft ? 0 : mark.dim - 1
        y: !mark.outside ? 0 : (mark.atTop ? -5 - mark.dim : mark.dim + 5)
    }
}
