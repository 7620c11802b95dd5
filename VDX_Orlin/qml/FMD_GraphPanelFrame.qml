import QtQuick
import VDXCommon

// The frame the three graph panels of the analysis screen share: a sensitive
// area along the bottom (it decides `hovered`), a content block that grows a
// header band above the panel while hovered, the graph zone with its inset,
// the large value text shown at rest, and the corner marks.
Rectangle {
    id: frame
    // The analysis screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdAnalysis
    color: "#FF101010"

    property string valueOnGraph: ""
    property int valueTextSize: 24
    property bool valueHiddenWhileHovered: true
    property int headerHeight: 34
    property int headerBottomMargin: 5
    property int sensHeightOn: 140
    property int sensHeightOff: 75
    // Height of the sensitive area; the panels choose their rule.
    property real sensitiveHeight: sensHeightOff
    readonly property alias hovered: sensitiveArea.containsMouse
    property int graphMargin: 5
    property bool blockCorner: true
    property int cornerSize: 20
    property string caption: ""
    property color graphColor: "#AA033877"
    default property alias graphContent: graphRect.data
    property alias headerContent: headerControls.data
    property alias headerLeftContent: headerLeft.data
    property alias graphRect: graphRect

    MouseArea {
        id: sensitiveArea
        objectName: "sensitiveArea"
        anchors.bottom: parent.bottom
        width: parent.width
        height: frame.sensitiveHeight
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }

    Item {
        id: contentBlock
        anchors.bottom: parent.bottom
        width: parent.width
        height: frame.height + (frame.hovered ? frame.headerHeight + (frame.blockCorner ? 0 : frame.headerBottomMargin) : 0)

        Rectangle {
            id: header
            objectName: "graphHeader"
            width: parent.width
            height: frame.headerHeight
            color: "black"
            visible: frame.hovered
            Text {
                anchors.verticalCenter: parent.verticalCenter
                x: 10
                text: frame.caption
                font.pixelSize: 13
                color: frame.fmdAnalysis.colorOn
            }
            Item {
                id: headerLeft
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: childrenRect.width
                height: childrenRect.height
            }
            Item {
                id: headerControls
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: childrenRect.width
                height: childrenRect.height
            }
        }

        Item {
            id: graphZone
            anchors.bottom: parent.bottom
            width: parent.width
            height: frame.height
            Rectangle {
                id: graphRect
                anchors.fill: parent
                anchors.margins: frame.graphMargin
                color: frame.graphColor
                clip: true
            }
        }

        Text {
            objectName: "valueOnGraph"
            anchors.right: parent.right
            anchors.rightMargin: 10
            y: 5
            text: frame.valueOnGraph
            font.pixelSize: frame.valueTextSize
            color: frame.fmdAnalysis.fmdGS.graphLabelsColorOn
            opacity: frame.valueHiddenWhileHovered && frame.hovered ? 0 : 1
        }

        Corners {
            anchors.fill: parent
            visible: frame.blockCorner
            dim: frame.cornerSize
            colorTrigger: frame.hovered
        }
        Corners {
            anchors.fill: header
            visible: !frame.blockCorner && frame.hovered
            dim: frame.cornerSize
            colorTrigger: frame.hovered
        }
        Corners {
            anchors.fill: graphZone
            visible: !frame.blockCorner
            dim: frame.cornerSize
            colorTrigger: frame.hovered
        }
    }
}
