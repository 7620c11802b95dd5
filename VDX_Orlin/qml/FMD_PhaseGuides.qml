import QtQuick
import VDXCommon

// The phase bands' companions on a whole-examination graph: the three
// phase-end guides bound to the screen's intervals manager, the position
// cursor (also the guides' snap position) and the pointer-time line of the
// player's timeline. Placed as a child filling its graph item.
Item {
    id: guides
    // The analysis screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdAnalysis
    anchors.fill: parent
    readonly property var graph: parent
    // The guides take their parent for the graph: this layer fills the graph
    // and answers for it.
    readonly property real interval: graph ? graph.interval : 1
    function timeToPx(t) { return graph.timeToPx(t) }
    function pxToTime(x) { return graph.pxToTime(x) }
    property bool vasodilationGripEnable: true
    property bool guidesActive: true
    property bool areaOn: false
    property bool cursorVisible: true
    property bool pointerLineVisible: true
    // Where the guides snap: the position cursor, or 0 (the left edge).
    property bool snapToCursor: true
    readonly property bool anyPressed: baselineGuide.pressed || ischemiaGuide.pressed || vasodilationGuide.pressed
    readonly property real position: guides.fmdAnalysis.isProbeSource && guides.fmdAnalysis.probePanel
                                     ? guides.fmdAnalysis.probePosition : (guides.fmdAnalysis.player ? guides.fmdAnalysis.player.realPosition : 0)
    readonly property real cursorX: guides.fmdAnalysis.player && guides.fmdAnalysis.player.durationSeconds > 0 ? width * position / guides.fmdAnalysis.player.durationSeconds : 0

    Rectangle {
        id: positionCursor
        objectName: "positionCursor"
        visible: guides.cursorVisible
        x: guides.cursorX
        width: 1
        height: parent.height
        color: "#66ffff"
    }

    Item {
        objectName: "pointerTimeLine"
        visible: guides.pointerLineVisible && (guides.fmdAnalysis.player ? guides.fmdAnalysis.player.tlHovered : false)
        x: guides.fmdAnalysis.player ? guides.width * guides.fmdAnalysis.player.xPointer : 0
        height: parent.height
        Rectangle { width: 1; height: parent.height; color: "white" }
        Rectangle { x: -2; y: -4; width: 5; height: 4; color: "white" }
        Rectangle { x: -2; y: parent.height; width: 5; height: 4; color: "white" }
    }

    GraphVerticalLineAd {
        id: baselineGuide
        objectName: "endBaselineGuide"
        anchors.fill: parent
        holder: guides.fmdAnalysis.intervalHolder
        index: 0
        label: qsTr("END BASELINE")
        enabled: guides.fmdAnalysis.intervalHolder.valid && guides.guidesActive
        areaOn: guides.areaOn
        snapX: guides.snapToCursor ? guides.cursorX : 0
    }
    GraphVerticalLineAd {
        id: ischemiaGuide
        objectName: "endIschemiaGuide"
        anchors.fill: parent
        holder: guides.fmdAnalysis.intervalHolder
        index: 1
        label: qsTr("END ISCHEMIA")
        visible: guides.fmdAnalysis.isFmdAnalysisMode()
        enabled: guides.fmdAnalysis.intervalHolder.valid && guides.guidesActive
        areaOn: guides.areaOn
        snapX: guides.snapToCursor ? guides.cursorX : 0
    }
    GraphVerticalLineAd {
        id: vasodilationGuide
        objectName: "endVasodilationGuide"
        anchors.fill: parent
        holder: guides.fmdAnalysis.intervalHolder
        index: 2
        label: qsTr("END VASODILATION")
        enabled: guides.fmdAnalysis.intervalHolder.valid && guides.guidesActive && guides.vasodilationGripEnable
        areaOn: guides.areaOn
        snapX: guides.snapToCursor ? guides.cursorX : 0
    }
}
