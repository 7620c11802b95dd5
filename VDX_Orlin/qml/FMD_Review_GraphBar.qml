import QtQuick
import VDXCommon

// The bar between the two graphs: the three graph tools (cut, cursor,
// timeline; one at a time) and the edit history and recomputation commands.
MouseArea {
    id: graphBar
    objectName: "graphBar"
    // The review screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdReview
    // The review's graph panels, whose focus items, tooltips and grips this
    // part follows.
    required property FMD_Review_MeanDiameterPanel meanDiameterPanel
    required property FMD_Review_ShearPanel shearRatePanel
    hoverEnabled: true
    acceptedButtons: Qt.NoButton

    readonly property var focusItems: [editActionButton, undoButton, redoButton, restoreButton, recomputeButton,
                                       cursorButton, timelineButton]
    readonly property int dim: GlobalStyle.topBarButtonDim
    readonly property var graph: graphBar.fmdReview.meanDiameterGraph

    // Turns one tool on or off; the other two go off. The focus follows the
    // tool's own items while it is on.
    function toggleTool(name, groups) {
        var on = !graphBar.fmdReview[name]
        graphBar.fmdReview.editAction = false
        graphBar.fmdReview.eyeAction = false
        graphBar.fmdReview.showIntervalsGuides = false
        graphBar.fmdReview[name] = on
        if (on)
            KeyboardNavigation.focusManager.pushGroups(groups)
        else
            KeyboardNavigation.focusManager.popGroups()
    }

    Row {
        anchors { left: parent.left; leftMargin: 5; verticalCenter: parent.verticalCenter }
        spacing: 5

        ButtonSet02 {
            id: editActionButton
            objectName: "editActionButton"
            width: graphBar.dim; height: graphBar.dim
            imageSource: "qrc:/VDX_Common/images/cut.png"
            invertMask: graphBar.fmdReview.editAction
            tooltipText: qsTr("Cut")
            onClicked: graphBar.toggleTool("editAction", [graphBar.graph, editActionButton])
        }
        ButtonSet02 {
            id: undoButton
            objectName: "undoButton"
            width: graphBar.dim; height: graphBar.dim
            imageSource: "qrc:/VDX_Common/images/undo.png"
            enabled: graphBar.graph.canUndo
            tooltipText: qsTr("Undo")
            onClicked: { graphBar.graph.undo(); graphBar.fmdReview.recomputeValues() }
        }
        ButtonSet02 {
            id: redoButton
            objectName: "redoButton"
            width: graphBar.dim; height: graphBar.dim
            imageSource: "qrc:/VDX_Common/images/redo.png"
            enabled: graphBar.graph.canRedo
            tooltipText: qsTr("Redo")
            onClicked: { graphBar.graph.redo(); graphBar.fmdReview.recomputeValues() }
        }
        ButtonSet02 {
            id: restoreButton
            objectName: "restoreButton"
            width: graphBar.dim; height: graphBar.dim
            imageSource: "qrc:/VDX_Common/images/restore.png"
            tooltipText: qsTr("Restore")
            onClicked: graphBar.fmdReview.restoreDocument()
        }
        Item { width: graphBar.dim / 2; height: graphBar.dim / 2 }
        ButtonSet02 {
            id: recomputeButton
            objectName: "recomputeButton"
            width: graphBar.dim; height: graphBar.dim
            imageSource: "qrc:/VDX_Common/images/recompute.png"
            tooltipText: qsTr("Recompute")
            onClicked: graphBar.fmdReview.recomputeValues()
        }
        Item { width: graphBar.dim / 2; height: graphBar.dim / 2 }
        ButtonSet02 {
            id: cursorButton
            objectName: "cursorButton"
            width: graphBar.dim; height: graphBar.dim
            imageSource: "qrc:/VDX_Common/images/cursor.png"
            invertMask: graphBar.fmdReview.eyeAction
            tooltipText: qsTr("Cursor")
            onClicked: graphBar.toggleTool("eyeAction", [graphBar.meanDiameterPanel.tooltip, graphBar.shearRatePanel.shearTooltip,
                                                        graphBar.shearRatePanel.velocityTooltip, cursorButton])
        }
        ButtonSet02 {
            id: timelineButton
            objectName: "timelineButton"
            width: graphBar.dim; height: graphBar.dim
            imageSource: "qrc:/VDX_Common/images/clock.png"
            invertMask: graphBar.fmdReview.showIntervalsGuides
            tooltipText: qsTr("Timeline")
            onClicked: graphBar.toggleTool("showIntervalsGuides", [...graphBar.meanDiameterPanel.gripItems, timelineButton])
        }
    }
}
