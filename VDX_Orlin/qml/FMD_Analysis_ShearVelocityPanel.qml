import QtQuick
import Velan
import VDXCommon

// The Doppler results over the whole examination: the shear rate from the mean
// positive velocity and the diameter, or the mean positive flow velocity. Two
// header buttons switch between them; the graphs cross-fade. Each graph
// scales itself to its series.
FMD_GraphPanelFrame {
    id: doublePanel
    caption: ""
    graphColor: "#222222"
    valueOnGraph: ""
    sensitiveHeight: doublePanel.fmdAnalysis.bottomGraphs.hovered ? sensHeightOn : sensHeightOff
    state: "MeanShearRate"

    property color linecolor_shear: "white"
    property color linecolor_velocity: "white"
    property bool vasodilationGripEnable: true
    property bool shearRateGuideEnable: false
    property bool velocityFlowGuideEnable: false
    readonly property bool guideOnSR: hovered || shearGuides.anyPressed
    readonly property bool guideOnVF: hovered || velocityGuides.anyPressed
    readonly property bool flowVelocityShown: !(typeof SettingsManager !== "undefined" && SettingsManager
                                                && SettingsManager.getConfigSettingValue("HIDE_FMD_FLOW_VELOCITY") === true)
    property alias shearGraph: shearGraph
    property alias velocityGraph: velocityGraph

    function toggle() { state = state === "MeanShearRate" ? "FlowVelocity" : "MeanShearRate" }

    states: [
        State {
            name: "MeanShearRate"
            PropertyChanges { target: shearGraph; opacity: 1 }
            PropertyChanges { target: velocityGraph; opacity: 0 }
            PropertyChanges { target: doublePanel; shearRateGuideEnable: true; velocityFlowGuideEnable: false }
        },
        State {
            name: "FlowVelocity"
            PropertyChanges { target: shearGraph; opacity: 0 }
            PropertyChanges { target: velocityGraph; opacity: 1 }
            PropertyChanges { target: doublePanel; shearRateGuideEnable: false; velocityFlowGuideEnable: true }
        }
    ]
    transitions: Transition {
        NumberAnimation { properties: "opacity"; duration: 200; easing.type: Easing.InOutQuad }
    }

    headerLeftContent: Row {
        spacing: 2
        TextButton {
            objectName: "shearRateButton"
            width: 125
            height: 24
            fontPixelSize: 13
            textButton: qsTr("Shear Rate [sec<sup>-1</sup>]")
            hoveredSensitive: true
            textColorEnabled: doublePanel.fmdAnalysis.colorOff
            textColorDisabled: doublePanel.fmdAnalysis.colorOn
            tooltipEnabled: false
            enabled: doublePanel.state !== "MeanShearRate"
            onClicked: doublePanel.state = "MeanShearRate"
        }
        TextButton {
            objectName: "flowVelocityButton"
            width: 145
            height: 24
            fontPixelSize: 13
            visible: doublePanel.flowVelocityShown
            textButton: qsTr("Flow Velocity [cm/sec]")
            hoveredSensitive: true
            textColorEnabled: doublePanel.fmdAnalysis.colorOff
            textColorDisabled: doublePanel.fmdAnalysis.colorOn
            tooltipEnabled: false
            enabled: doublePanel.state !== "FlowVelocity"
            onClicked: doublePanel.state = "FlowVelocity"
        }
    }

    Image {
        anchors.fill: parent
        source: "qrc:/VDX_Common/images/diagonalStripes.jpg"
        fillMode: Image.Tile
        sourceSize: Qt.size(100, 100)
        opacity: 0.1
    }

    // Each graph is given the screen and whether the panel is hovered.
    component DopplerGraph: GraphItem {
        id: dopplerGraph
        required property var fmdAnalysis
        required property bool panelHovered
        anchors.fill: parent
        visualize: GraphItem.FixedVisualize
        scaling: GraphItem.ComputedScaling
        interval: dopplerGraph.fmdAnalysis.player ? dopplerGraph.fmdAnalysis.player.durationSeconds : 0
        intervals: dopplerGraph.fmdAnalysis.intervalHolder.values
        intervalEvenColor: "#FF252525"
        intervalOddColor: "#FF202020"
        timeLabelsSize: 12
        valueLabelsColor: dopplerGraph.panelHovered ? dopplerGraph.fmdAnalysis.fmdGS.graphLabelsColorOn : dopplerGraph.fmdAnalysis.fmdGS.graphLabelsColorOff
        timeLabelsColor: dopplerGraph.panelHovered ? dopplerGraph.fmdAnalysis.fmdGS.timeLabelsColorOn : dopplerGraph.fmdAnalysis.fmdGS.timeLabelsColorOff
    }

    DopplerGraph {
        id: shearGraph
        objectName: "shearRateGraph"
        fmdAnalysis: doublePanel.fmdAnalysis
        panelHovered: doublePanel.hovered
        values: doublePanel.fmdAnalysis.shearPosData
        color: doublePanel.linecolor_shear
        FMD_PhaseGuides {
            id: shearGuides
            fmdAnalysis: doublePanel.fmdAnalysis
            guidesActive: doublePanel.shearRateGuideEnable
            vasodilationGripEnable: doublePanel.vasodilationGripEnable
            areaOn: doublePanel.guideOnSR
            snapToCursor: false
            cursorVisible: doublePanel.enabled
            pointerLineVisible: doublePanel.enabled
        }
    }
    DopplerGraph {
        id: velocityGraph
        objectName: "flowVelocityGraph"
        fmdAnalysis: doublePanel.fmdAnalysis
        panelHovered: doublePanel.hovered
        values: doublePanel.fmdAnalysis.velocityPosData
        color: doublePanel.linecolor_velocity
        FMD_PhaseGuides {
            id: velocityGuides
            fmdAnalysis: doublePanel.fmdAnalysis
            guidesActive: doublePanel.velocityFlowGuideEnable
            vasodilationGripEnable: doublePanel.vasodilationGripEnable
            areaOn: doublePanel.guideOnVF
            snapToCursor: false
            cursorVisible: doublePanel.enabled && !doublePanel.guideOnVF
            pointerLineVisible: doublePanel.enabled
        }
    }

    Text {
        objectName: "shearValueText"
        parent: doublePanel
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: 5
        text: doublePanel.fmdAnalysis.srPosDisplay
        font.pixelSize: 24
        color: doublePanel.fmdAnalysis.fmdGS.graphLabelsColorOn
        visible: doublePanel.state === "MeanShearRate" && !doublePanel.hovered
    }
    Text {
        objectName: "velocityValueText"
        parent: doublePanel
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: 5
        text: doublePanel.fmdAnalysis.velPosDisplay
        font.pixelSize: 24
        color: doublePanel.fmdAnalysis.fmdGS.graphLabelsColorOn
        visible: doublePanel.state === "FlowVelocity" && !doublePanel.hovered
    }

    Rectangle {
        objectName: "disabledVeil"
        parent: doublePanel
        anchors.fill: parent
        color: "#A0000000"
        visible: !doublePanel.enabled
        z: 10
    }
}
