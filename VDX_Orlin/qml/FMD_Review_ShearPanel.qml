import QtQuick
import Velan 1.0
import VDXCommon
import "FMD_ReviewValues.js" as Values

// The Doppler results of the document: the positive shear rate or the
// positive mean flow velocity, each with its baseline and maximum levels (and
// their mirrors over the vasodilation), the shaded area above the baseline,
// the phase grips, a cursor and the instantaneous values box.
Rectangle {
    id: shearRatePanel
    objectName: "shearRatePanel"
    // The review screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdReview
    // The review's mean diameter panel, whose vasodilation grip this panel follows.
    required property FMD_Review_MeanDiameterPanel meanDiameterPanel
    color: "transparent"
    border.width: shearRatePanel.fmdReview.g_borderWidth
    border.color: KeyboardNavigation.keyboardActive && (activeFocus || (shearRatePanel.fmdReview.eyeAction && (shearRateTooltip.activeFocus
                                                                              || flowVelocityTooltip.activeFocus)))
                  ? GlobalStyle.focusOutlineColor : shearRatePanel.fmdReview.g_borderColor

    readonly property bool hovered: shearRatePanelArea.containsMouse && !KeyboardNavigation.keyboardActive
    property bool focused: false
    readonly property var shearTooltip: shearRateTooltip
    readonly property var velocityTooltip: flowVelocityTooltip
    readonly property var velocityIschemiaGripItem: velocityIschemiaGrip
    readonly property bool hideVelocity: SettingsManager.getConfigSettingValue("HIDE_FMD_FLOW_VELOCITY") === true
    readonly property bool showInstantResults: SettingsManager.getConfigSettingValue("SHOW_DOPPLER_INST_RESULTS") === true
    readonly property var maxTimeLine: shearRatePanel.fmdReview.maximumTimeDiameterLine
    readonly property bool maxTimeLineActive: maxTimeLine ? (maxTimeLine.hovered || maxTimeLine.pressed) : false
    readonly property var innerFocusItems: [buttonShearRate, buttonFlowVelocity, baselineShearLine, baselineShearLineDummy,
                                            maximumShearLine, maximumTimeDiameterLineShear, baselineVelocityLine,
                                            baselineVelocityLineDummy, maximumVelocityLine, maximumTimeDiameterLineVelocity]
    readonly property var meanGraph: shearRatePanel.fmdReview.meanDiameterGraph
    readonly property var meanVasodilationGrip: shearRatePanel.meanDiameterPanel.gripItems[2]
    // The time at the video position, for the instantaneous values.
    readonly property real playerTime: shearRatePanel.fmdReview.player ? shearRatePanel.fmdReview.player.realPosition - shearRatePanel.fmdReview.player.startAt : 0

    function showShear() {
        shearRatePanel.fmdReview.shearRateGraphVisible = true
        shearRatePanel.fmdReview.flowVelocityGraphVisible = false
    }
    function showVelocity() {
        shearRatePanel.fmdReview.flowVelocityGraphVisible = true
        shearRatePanel.fmdReview.shearRateGraphVisible = false
        buttonShearRate.forceActiveFocus()
    }
    function instant(series) {
        return (shearRatePanel.fmdReview.seriesStamp, TextUtils.valueText(series.valueAt(playerTime), 2, Values.missing, "---"))
    }

    Keys.onPressed: function (event) { shearRatePanel.fmdReview.panelKey(shearRatePanel, event, innerFocusItems) }

    Item {
        anchors { fill: parent; margins: shearRatePanel.fmdReview.g_margin }

        Image {
            anchors.fill: parent
            source: "qrc:/VDX_Common/images/diagonalStripes.jpg"
            sourceSize { width: 100; height: 100 }
            fillMode: Image.Tile
        }
        Rectangle { anchors.fill: parent; color: "black"; opacity: 0.65 }

        MouseArea {
            id: shearRatePanelArea
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton

            GraphItem {
                id: shearRateGraph
                objectName: "shearRateGraph"
                anchors.fill: parent
                visible: shearRatePanel.fmdReview.dopplerEnabled && shearRatePanel.fmdReview.shearRateGraphVisible
                values: shearRatePanel.fmdReview.shearPosData
                color: shearRatePanel.fmdReview.fmdGS.shearLineColor
                visualize: GraphItem.FixedVisualize
                scaling: GraphItem.ComputedScaling
                interval: shearRatePanel.meanGraph.interval
                intervals: shearRatePanel.fmdReview.intervalHolder.values
                valueLabelsColor: shearRatePanel.fmdReview.fmdGS.graphLabelsColorOn
                intervalsLabels: shearRatePanel.fmdReview.showIntervalsGuides

                GraphArea {
                    id: areaShearRate
                    objectName: "areaShearRate"
                    areaInterval: [shearIschemiaGrip.lineX, shearVasodilationGrip.lineX]
                    highlightInterval: [shearIschemiaGrip.lineX, shearRatePanel.maxTimeLine ? shearRatePanel.maxTimeLine.lineX : 0]
                    showHighlight: !shearRatePanel.fmdReview.gtnMode && shearRatePanel.maxTimeLineActive
                    graphBaseline: baselineShearLine.lineY
                    positiveColor: shearRatePanel.fmdReview.fmdGS.shearLineColor
                    hlAlpha: 0.5
                    posAlpha: 0.2
                }
                GraphHorizonatalLine {
                    id: baselineShearLine
                    objectName: "baselineShearLine"
                    anchors.fill: parent
                    holder: shearRatePanel.fmdReview
                    index: "baselineShear"
                    label: qsTr("BASELINE")
                    visible: shearRatePanel.fmdReview.dopplerEnabled && !shearRatePanel.fmdReview.videoDurationFault
                    enabled: !shearRatePanel.fmdReview.toolActive
                    visualizeIntervals: [0, shearRatePanel.fmdReview.timings[0]]
                }
                GraphHorizonatalLine {
                    id: baselineShearLineDummy
                    objectName: "baselineShearLineDummy"
                    anchors.fill: parent
                    holder: shearRatePanel.fmdReview
                    index: "baselineShear"
                    label: qsTr("BASELINE2")
                    color: "red"
                    hoveredColor: "green"
                    opacity: baselineShearLine.hovered || baselineShearLine.pressed || active ? 1 : 0
                    enabled: !shearRatePanel.fmdReview.toolActive
                    visualizeIntervals: [shearRatePanel.fmdReview.timings[1], shearRatePanel.fmdReview.timings[2]]
                }
                GraphHorizonatalLine {
                    id: maximumShearLine
                    objectName: "maximumShearLine"
                    anchors.fill: parent
                    holder: shearRatePanel.fmdReview
                    index: "maximumShear"
                    label: qsTr("MAXIMUM")
                    visible: shearRatePanel.fmdReview.dopplerEnabled && !shearRatePanel.fmdReview.videoDurationFault
                    enabled: !shearRatePanel.fmdReview.toolActive
                    visualizeIntervals: Values.maximumWindow(shearRatePanel.fmdReview.timings, shearRatePanel.fmdReview.gtnMode)
                }
                GraphVerticalLine {
                    id: maximumTimeDiameterLineShear
                    objectName: "maximumTimeDiameterLineShear"
                    anchors.fill: parent
                    holder: shearRatePanel.fmdReview
                    index: "maximumTimeDiameter"
                    label: qsTr("MAXIMUM DIAMETER TIME")
                    color: "red"
                    visible: !shearRatePanel.fmdReview.gtnMode && shearRatePanel.maxTimeLineActive
                    enabled: !shearRatePanel.fmdReview.toolActive
                }
                GraphVerticalLineAd {
                    id: shearBaselineGrip
                    objectName: "shearBaselineGrip"
                    anchors.fill: parent
                    holder: shearRatePanel.fmdReview.intervalHolder; index: 0
                    label: qsTr("END BASELINE")
                    visible: shearRatePanel.fmdReview.showIntervalsGuides
                    enabled: true; areaOn: true
                    dummyHovering: shearRatePanel.fmdReview.baselineGripActive
                    onLineActiveChanged: shearRatePanel.fmdReview.baselineGripActive = lineActive
                    onReleased: { shearRatePanel.fmdReview.setDocumentTimes(); shearRatePanel.fmdReview.recomputeValues() }
                }
                GraphVerticalLineAd {
                    id: shearIschemiaGrip
                    objectName: "shearIschemiaGrip"
                    anchors.fill: parent
                    holder: shearRatePanel.fmdReview.intervalHolder; index: 1
                    label: qsTr("END ISCHEMIA")
                    visible: shearRatePanel.fmdReview.showIntervalsGuides && !shearRatePanel.fmdReview.gtnMode
                    enabled: true; areaOn: true
                    dummyHovering: shearRatePanel.fmdReview.ischemiaGripActive
                    onLineActiveChanged: shearRatePanel.fmdReview.ischemiaGripActive = lineActive
                    onReleased: { shearRatePanel.fmdReview.setDocumentTimes(); shearRatePanel.fmdReview.recomputeValues() }
                }
                GraphVerticalLineAd {
                    id: shearVasodilationGrip
                    objectName: "shearVasodilationGrip"
                    anchors.fill: parent
                    holder: shearRatePanel.fmdReview.intervalHolder; index: 2
                    label: qsTr("END VASODILATION")
                    visible: shearRatePanel.fmdReview.showIntervalsGuides
                    enabled: true; areaOn: true
                    dummyHovering: shearRatePanel.fmdReview.vasodilationGripActive
                    onLineActiveChanged: shearRatePanel.fmdReview.vasodilationGripActive = lineActive
                    onReleased: { shearRatePanel.fmdReview.setDocumentTimes(); shearRatePanel.fmdReview.recomputeValues() }
                }
                GraphTooltip {
                    id: shearRateTooltip
                    objectName: "shearRateTooltip"
                    anchors.fill: parent
                    targetPlayer: shearRatePanel.fmdReview.player
                    enabled: shearRatePanel.fmdReview.eyeAction
                    visible: enabled
                    decimalDigits: 2
                    verticalBarColor: "yellow"
                    playerPointColor: "#A0FFFF00"
                    playerLabelColor: "#A0FFFF00"
                    xMaxLimit: shearVasodilationGrip.lineX
                }
            }

            GraphItem {
                id: flowVelocityGraph
                objectName: "flowVelocityGraph"
                anchors.fill: parent
                visible: shearRatePanel.fmdReview.dopplerEnabled && shearRatePanel.fmdReview.flowVelocityGraphVisible
                values: shearRatePanel.fmdReview.velocityPosData
                color: shearRatePanel.fmdReview.fmdGS.velocityLineColor
                visualize: GraphItem.FixedVisualize
                scaling: GraphItem.ComputedScaling
                interval: shearRatePanel.meanGraph.interval
                intervals: shearRatePanel.fmdReview.intervalHolder.values
                valueLabelsColor: shearRatePanel.fmdReview.fmdGS.graphLabelsColorOn
                intervalsLabels: shearRatePanel.fmdReview.showIntervalsGuides

                GraphArea {
                    id: areaVelocity
                    objectName: "areaVelocity"
                    areaInterval: [velocityIschemiaGrip.lineX, velocityVasodilationGrip.lineX]
                    highlightInterval: [velocityIschemiaGrip.lineX, shearRatePanel.maxTimeLine ? shearRatePanel.maxTimeLine.lineX : 0]
                    showHighlight: !shearRatePanel.fmdReview.gtnMode && shearRatePanel.maxTimeLineActive
                    graphBaseline: baselineVelocityLine.lineY
                    positiveColor: shearRatePanel.fmdReview.fmdGS.velocityLineColor
                }
                Rectangle {
                    id: velocityBlackLayer
                    objectName: "velocityBlackLayer"
                    x: shearRatePanel.meanVasodilationGrip.lineX
                    width: Math.max(0, parent.width - x)
                    height: parent.height
                    color: "black"
                    opacity: 0.6
                }
                GraphHorizonatalLine {
                    id: baselineVelocityLine
                    objectName: "baselineVelocityLine"
                    anchors.fill: parent
                    holder: shearRatePanel.fmdReview
                    index: "baselineVelocity"
                    label: qsTr("BASELINE")
                    visible: shearRatePanel.fmdReview.dopplerEnabled && !shearRatePanel.fmdReview.videoDurationFault
                    enabled: !shearRatePanel.fmdReview.toolActive
                    visualizeIntervals: [0, shearRatePanel.fmdReview.timings[0]]
                }
                GraphHorizonatalLine {
                    id: baselineVelocityLineDummy
                    objectName: "baselineVelocityLineDummy"
                    anchors.fill: parent
                    holder: shearRatePanel.fmdReview
                    index: "baselineVelocity"
                    label: qsTr("BASELINE2")
                    color: "red"
                    hoveredColor: "green"
                    opacity: baselineVelocityLine.hovered || baselineVelocityLine.pressed || active ? 1 : 0
                    enabled: !shearRatePanel.fmdReview.toolActive
                    visualizeIntervals: [shearRatePanel.fmdReview.timings[1], shearRatePanel.fmdReview.timings[2]]
                }
                GraphHorizonatalLine {
                    id: maximumVelocityLine
                    objectName: "maximumVelocityLine"
                    anchors.fill: parent
                    holder: shearRatePanel.fmdReview
                    index: "maximumVelocity"
                    label: qsTr("MAXIMUM")
                    visible: shearRatePanel.fmdReview.dopplerEnabled && !shearRatePanel.fmdReview.videoDurationFault
                    enabled: !shearRatePanel.fmdReview.toolActive
                    visualizeIntervals: Values.maximumWindow(shearRatePanel.fmdReview.timings, shearRatePanel.fmdReview.gtnMode)
                }
                GraphVerticalLine {
                    id: maximumTimeDiameterLineVelocity
                    objectName: "maximumTimeDiameterLineVelocity"
                    anchors.fill: parent
                    holder: shearRatePanel.fmdReview
                    index: "maximumTimeDiameter"
                    label: qsTr("MAXIMUM DIAMETER TIME")
                    color: "red"
                    visible: !shearRatePanel.fmdReview.gtnMode && shearRatePanel.maxTimeLineActive
                    enabled: !shearRatePanel.fmdReview.toolActive
                }
                GraphVerticalLineAd {
                    id: velocityBaselineGrip
                    objectName: "velocityBaselineGrip"
                    anchors.fill: parent
                    holder: shearRatePanel.fmdReview.intervalHolder; index: 0
                    label: qsTr("END BASELINE")
                    visible: shearRatePanel.fmdReview.showIntervalsGuides
                    enabled: true; areaOn: true
                    dummyHovering: shearRatePanel.fmdReview.baselineGripActive
                    onLineActiveChanged: shearRatePanel.fmdReview.baselineGripActive = lineActive
                    onReleased: { shearRatePanel.fmdReview.setDocumentTimes(); shearRatePanel.fmdReview.recomputeValues() }
                }
                GraphVerticalLineAd {
                    id: velocityIschemiaGrip
                    objectName: "velocityIschemiaGrip"
                    anchors.fill: parent
                    holder: shearRatePanel.fmdReview.intervalHolder; index: 1
                    label: qsTr("END ISCHEMIA")
                    visible: shearRatePanel.fmdReview.showIntervalsGuides && !shearRatePanel.fmdReview.gtnMode
                    enabled: true; areaOn: true
                    dummyHovering: shearRatePanel.fmdReview.ischemiaGripActive
                    onLineActiveChanged: shearRatePanel.fmdReview.ischemiaGripActive = lineActive
                    onReleased: { shearRatePanel.fmdReview.setDocumentTimes(); shearRatePanel.fmdReview.recomputeValues() }
                }
                GraphVerticalLineAd {
                    id: velocityVasodilationGrip
                    objectName: "velocityVasodilationGrip"
                    anchors.fill: parent
                    holder: shearRatePanel.fmdReview.intervalHolder; index: 2
                    label: qsTr("END VASODILATION")
                    visible: shearRatePanel.fmdReview.showIntervalsGuides
                    enabled: true; areaOn: true
                    dummyHovering: shearRatePanel.fmdReview.vasodilationGripActive
                    onLineActiveChanged: shearRatePanel.fmdReview.vasodilationGripActive = lineActive
                    onReleased: { shearRatePanel.fmdReview.setDocumentTimes(); shearRatePanel.fmdReview.recomputeValues() }
                }
                GraphTooltip {
                    id: flowVelocityTooltip
                    objectName: "flowVelocityTooltip"
                    anchors.fill: parent
                    targetPlayer: shearRatePanel.fmdReview.player
                    enabled: shearRatePanel.fmdReview.eyeAction && flowVelocityGraph.opacity === 1
                    visible: enabled && flowVelocityGraph.visible
                    decimalDigits: 2
                    verticalBarColor: "yellow"
                    playerPointColor: "#A0FFFF00"
                    playerLabelColor: "#A0FFFF00"
                    xMaxLimit: velocityVasodilationGrip.lineX
                }
            }

            Row {
                anchors { left: parent.left; top: parent.top }
                spacing: 2
                TextButton {
                    id: buttonShearRate
                    objectName: "buttonShearRate"
                    width: 125; height: 22
                    visible: shearRatePanel.fmdReview.dopplerEnabled
                    enabled: !shearRatePanel.fmdReview.shearRateGraphVisible
                    color: "black"
                    fontPixelSize: 13
                    textColorEnabled: shearRatePanel.fmdReview.colorOff
                    textColorDisabled: shearRatePanel.fmdReview.colorOn
                    hoveredSensitive: true
                    tooltipEnabled: false
                    textButton: qsTr("Shear Rate [sec<sup>-1</sup>]")
                    onClicked: shearRatePanel.showShear()
                }
                TextButton {
                    id: buttonFlowVelocity
                    objectName: "buttonFlowVelocity"
                    width: 145; height: 22
                    visible: shearRatePanel.fmdReview.dopplerEnabled && !shearRatePanel.hideVelocity
                    enabled: !shearRatePanel.fmdReview.flowVelocityGraphVisible
                    color: "black"
                    fontPixelSize: 13
                    textColorEnabled: shearRatePanel.fmdReview.colorOff
                    textColorDisabled: shearRatePanel.fmdReview.colorOn
                    hoveredSensitive: true
                    tooltipEnabled: false
                    textButton: qsTr("Flow Velocity [cm/sec]")
                    onClicked: shearRatePanel.showVelocity()
                }
            }

            Text {
                objectName: "dopplerDisabledText"
                anchors.centerIn: parent
                visible: !shearRatePanel.fmdReview.dopplerEnabled
                text: qsTr("Doppler disabled")
                font.pixelSize: 30
                color: "#888"
            }
        }
    }

    Rectangle {
        id: dopplerResults
        objectName: "dopplerResults"
        width: 200; height: 100
        anchors { right: parent.right; bottom: parent.bottom; margins: 8 }
        color: "#A0000000"
        visible: shearRatePanel.fmdReview.dopplerEnabled && shearRatePanel.showInstantResults

        Column {
            anchors { fill: parent; margins: 10 }
            Repeater {
                model: [
                    { label: qsTr("Mean Pos"), series: shearRatePanel.fmdReview.velocityPosData },
                    { label: qsTr("Mean Neg"), series: shearRatePanel.fmdReview.velocityNegData },
                    { label: qsTr("Max"), series: shearRatePanel.fmdReview.velocityMaxData },
                    { label: qsTr("Min"), series: shearRatePanel.fmdReview.velocityMinData },
                    { label: qsTr("Min Pos"), series: shearRatePanel.fmdReview.velocityEdData }
                ]
                TextButton1 {
                    required property var modelData
                    required property int index
                    objectName: "instant" + index
                    width: parent.width
                    height: 16
                    label: modelData.label
                    value: shearRatePanel.instant(modelData.series) // qmllint disable unqualified
                    unit_measure: "[cm/sec]"
                }
            }
        }
    }
}
