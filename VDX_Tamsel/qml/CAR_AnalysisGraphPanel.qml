import QtQuick
import Velan
import VDXCommon

// One live graph of the stiffness acquisition: a scrolling series over the
// acquisition time with its current value in large figures. Hovered, the
// panel shows its header and brightens the graph's value labels.
Rectangle {
    id: panel
    color: "#FF101010"

    // The analysis screen that holds the graph; untyped, as that type is made
    // of this one.
    required property var carotidAnalysis
    // The area over the graphs whose hover lets them grow; none for a graph
    // shown alone.
    property MouseArea bottomGraphsArea: null
    property string valueOnGraph: ""
    property string title: ""
    property int rootW: width
    property int rootH: height
    property int headerHeight: 34
    property int headerBottomMargin: 5
    property int sensHeightOn: 170
    property int sensHeightOff: 75
    property color linecolor: "white"
    readonly property bool hovered: hoverArea.containsMouse
    property int graphMargin: 5
    property bool blockCorner: true
    property int cornerSize: 20
    property alias graph: graphItem
    property alias values: graphItem.values
    default property alias graphContent: graphItem.data

    MouseArea {
        id: hoverArea
        objectName: "hoverArea"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: panel.bottomGraphsArea && panel.bottomGraphsArea.containsMouse ? panel.sensHeightOn : panel.sensHeightOff
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }

    Rectangle {
        id: header
        objectName: "graphHeader"
        visible: panel.hovered
        color: "black"
        height: panel.headerHeight
        anchors { left: graphZone.left; right: graphZone.right; bottom: graphZone.top
                  bottomMargin: panel.blockCorner ? 0 : panel.headerBottomMargin }
        Text {
            anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
            text: panel.title
            color: panel.carotidAnalysis.colorOn
            font.pixelSize: 13
        }
        Corners {
            visible: !panel.blockCorner
            anchors.fill: parent
            dim: panel.cornerSize
            colorTrigger: panel.hovered
        }
    }

    Item {
        id: graphZone
        width: panel.rootW
        height: panel.rootH
        anchors { left: parent.left; bottom: parent.bottom }
        Rectangle {
            anchors { fill: parent; margins: panel.graphMargin }
            color: "#AA033877"
            GraphItem {
                id: graphItem
                objectName: "graph"
                anchors.fill: parent
                visualize: GraphItem.ScrollingVisualize
                scaling: GraphItem.ComputedOnVisibleScaling
                interval: panel.carotidAnalysis.studyDuration
                color: panel.linecolor
                valueLabels: true
                valueLabelsColor: panel.hovered ? panel.carotidAnalysis.carGS.graphLabelsColorOn
                                                : panel.carotidAnalysis.carGS.graphLabelsColorOff
            }
        }
        Text {
            objectName: "valueOnGraph"
            anchors { top: parent.top; topMargin: 5; right: parent.right; rightMargin: 10 }
            text: panel.valueOnGraph
            color: panel.carotidAnalysis.carGS.graphLabelsColorOn
            font.pixelSize: 24
            opacity: panel.hovered ? 0 : 1
        }
        Corners {
            visible: !panel.blockCorner
            anchors.fill: parent
            dim: panel.cornerSize
            colorTrigger: panel.hovered
        }
    }

    Corners {
        visible: panel.blockCorner
        anchors { left: graphZone.left; right: graphZone.right; bottom: graphZone.bottom
                  top: panel.hovered ? header.top : graphZone.top }
        dim: panel.cornerSize
        colorTrigger: panel.hovered
    }

    Rectangle {
        objectName: "disabledMask"
        anchors.fill: parent
        color: "#A0000000"
        visible: !panel.enabled
    }
}
