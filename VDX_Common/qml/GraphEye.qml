import QtQuick

// A marker on the parent graph's curve at `time`, grey where there is no sample.
Item {
    id: eye
    width: 0
    height: 0

    readonly property var graph: parent
    property real time: -100
    property real outerSize: 9
    property real innerSize: 3
    property var val: graph && graph.values ? graph.values.valueAt(time) : NaN
    readonly property bool missing: !graph || !graph.values || val === graph.values.nullValue()
    property string outerColor: missing ? "#60000000" : "#60FFFF00"
    property string innerColor: missing ? "darkgray" : "yellow"

    x: graph ? (graph.interval, graph.translation, graph.timeToPx(time, graph.width)) : 0
    y: graph ? (missing ? graph.height / 2 : (graph.min, graph.max, graph.valueToPx(val, graph.height))) : 0

    Rectangle {
        visible: eye.enabled
        width: 2 * eye.outerSize
        height: width
        radius: eye.outerSize
        x: -eye.outerSize
        y: -eye.outerSize
        color: eye.outerColor
        Rectangle {
            anchors.centerIn: parent
            width: 2 * eye.innerSize
            height: width
            radius: eye.innerSize
            color: eye.innerColor
        }
    }
}
