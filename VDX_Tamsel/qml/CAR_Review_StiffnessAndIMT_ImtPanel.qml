import QtQuick
import Velan 1.0
import VDXCommon

// The stiffness review's IMT graph: the curve whose intervals are cut by a
// horizontal drag while cutting (with the graph's own undo and redo), and the
// cursor that follows the clip with three decimals. What a cut does to the
// results is the screen's: the panel tells that the curve was edited.
CAR_ReviewGraphPanel {
    id: panel

    // The screen's copy of the IMT series, drawn and cut here.
    required property GraphValues values
    // The document's visible span.
    required property real interval
    required property color labelsColor
    required property bool cursorMode
    // The clip whose position the cursor shows.
    required property PlayerMdk player

    property alias graph: imtGraph
    property alias tooltip: imtTooltip

    // A cut, an undo or a redo changed the curve.
    signal edited()

    titleText: qsTr("IMT [mm]")
    areaFocused: imtGraph.activeFocus || imtTooltip.activeFocus

    EditableGraphItem {
        id: imtGraph
        objectName: "imtGraph"
        anchors { fill: parent; margins: 8 }
        values: panel.values
        editingEnabled: panel.cutMode
        color: "white"
        visualize: GraphItem.ScrollingVisualize
        scaling: GraphItem.ComputedOnVisibleScaling
        interval: panel.interval
        valueLabels: true
        valueLabelsColor: panel.labelsColor
        selectionColor: Qt.rgba(1, 0, 0, 0.2)
        drawIntervals: false
        onEdited: panel.edited()

        GraphTooltip {
            id: imtTooltip
            objectName: "imtTooltip"
            anchors.fill: parent
            targetPlayer: panel.player
            decimalDigits: 3
            enabled: panel.cursorMode
            visible: enabled
            verticalBarColor: "yellow"
            playerPointColor: "#A0FFFF00"
            playerLabelColor: "#A0FFFF00"
        }
    }
}
