import QtQuick
import VDXCommon

// Four corner marks outlining a panel: brackets on the edge, or cut marks outside it.
Rectangle {
    id: container
    color: "transparent"
    width: 2 * dim
    height: 2 * dim

    property int dim: 20
    property bool colorTrigger: false
    property bool editingTrigger: false
    property color colorOn: GlobalStyle.menuItemColorOn
    property color colorOff: GlobalStyle.menuItemColorOff
    property color lineColor: colorTrigger ? colorOn : colorOff
    property color editingLineColor: colorOn
    property bool cutMode: false

    Item {
        id: normalForm
        anchors.fill: parent
        visible: !container.cutMode
        CornerMark { id: topLeft; anchors.top: parent.top; anchors.left: parent.left; dim: container.dim; lineColor: container.lineColor; atTop: true; atLeft: true }
        CornerMark { id: topRight; anchors.top: parent.top; anchors.right: parent.right; dim: container.dim; lineColor: container.lineColor; atTop: true; atLeft: false }
        CornerMark { id: bottomRight; anchors.bottom: parent.bottom; anchors.right: parent.right; dim: container.dim; lineColor: container.lineColor; atTop: false; atLeft: false }
        CornerMark { id: bottomLeft; anchors.bottom: parent.bottom; anchors.left: parent.left; dim: container.dim; lineColor: container.lineColor; atTop: false; atLeft: true }
    }

    Item {
        id: cutForm
        anchors.fill: parent
        visible: container.cutMode
        CornerMark { id: topLeftCutMode; anchors.top: parent.top; anchors.left: parent.left; dim: container.dim; lineColor: container.lineColor; atTop: true; atLeft: true; outside: true }
        CornerMark { id: topRightCutMode; anchors.top: parent.top; anchors.right: parent.right; dim: container.dim; lineColor: container.lineColor; atTop: true; atLeft: false; outside: true }
        CornerMark { id: bottomRightCutMode; anchors.bottom: parent.bottom; anchors.right: parent.right; dim: container.dim; lineColor: container.lineColor; atTop: false; atLeft: false; outside: true }
        CornerMark { id: bottomLeftCutMode; anchors.bottom: parent.bottom; anchors.left: parent.left; dim: container.dim; lineColor: container.lineColor; atTop: false; atLeft: true; outside: true }
    }

    Rectangle {
        objectName: "editBorder"
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: container.editingLineColor
        visible: container.editingTrigger
    }
}
