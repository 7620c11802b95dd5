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
    color: "transparent"
    border.width: fmdReview.g_borderWidth
    border.color: keyboardActive && (activeFocus || (fmdReview.eyeAction && (shearRateTooltip.activeFocus
                                                                              || flowVelocityTooltip.activeFocus)))
                  ? GlobalStyle.focusOutlineColor : fmdReview.g_borderColor

    readonly property bool hovered: shearRatePanelArea.containsMouse && !keyboardActive
    property bool focused: false
    readonly property var shearTooltip: shearRateTooltip
    readonly property var velocityTooltip: flowVelocityTooltip
    readonly property var velocityIschemiaGripItem: velocityIschemiaGrip
    readonly property bool hideVelocity: settingsManager.getConfigSettingValue("HIDE_FMD_FLOW_VELOCITY") === true
    readonly property bool showInstantResults: settingsManager.getConfigSettingValue("SHOW_DOPPLER_INST_RESULTS") === true
    readonly property var maxTimeLine: fmdReview.maximumTimeDiameterLine
    readonly property bool maxTimeLineActive: maxTimeLine ? (maxTimeLine.hovered || maxTimeLine.pressed) : false
    readonly property var innerFocusItems: [buttonShearRate, buttonFlowVelocity, baselineShearLine, baselineShearLineDummy,
                                            maximumShearLine, maximumTimeDiameterLineShear, baselineVelocityLine,
                                            baselineVelocityLineDummy, maximumVelocityLine, maximumTimeDiameterLineVelocity]
    readonly property var meanGraph: fmdReview.meanDiameterGraph
    readonly property var meanVasodilationGrip: meanDiameterPanel.gripItems[2]
    // The time at the video position, for the instantaneous values.
    readonly property real playerTime: fmdReview.player ? fmdReview.player.realPosition - fmdReview.player.startAt : 0

    function showShear() {
        fmdReview.shearRateGraphVisible = true
        fmdReview.flowVelocityGraphVisible = false
    }
    function showVelocity() {
        fmdReview.flowVelocityGraphVisible = true
        fmdReview.shearRateGraphVisible = false
        buttonShearRate.forceActiveFocus()
    }
    function instant(series) {
        return (fmdReview.seriesStamp, TextUtils.valueText(series.valueAt(playerTime), 2, Values.missing, "---"))
    }

    Keys.onPressed: function (event) { fmdReview.panelKey(shearRatePanel, event, innerFocusItems) }

    Item {
        anchors { fill: parent; margins: fmdReview.g_margin }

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
                visible: fmdReview.dopplerEnabled && fmdReview.shearRateGraphVisible
                values: fmdReview.shearPosData
                color: fmdGS.shearLineColor
                visualize: GraphItem.FixedVisualize
                scaling: GraphItem.ComputedScaling
                interval: shearRatePanel.meanGraph.interval
                intervals: intervalHolder.values
                valueLabelsColor: fmdGS.graphLabelsColorOn
                intervalsLabels: fmdReview.showIntervalsGuides

                GraphArea {
                    id: areaShearRate
                    objectName: "areaShearRate"
                    areaInterval: [shearIschemiaGrip.lineX, shearVasodilationGrip.lineX]
                    highlightInterval: [shearIschemiaGrip.lineX, shearRatePanel.maxTimeLine ? shearRatePanel.maxTimeLine.lineX : 0]
                    showHighlight: !fmdReview.gtnMode && shearRatePanel.maxTimeLineActive
                    graphBaseline: baselineShearLine.lineY
                    positiveColor: fmdGS.shearLineColor
                    hlAlpha: 0.5
                    posAlpha: 0.2
                }
                GraphHorizonatalLine {
                    id: baselineShearLine
                    objectName: "baselineShearLine"
                    anchors.fill: parent
                    holder: fmdReview
                    index: "baselineShear"
                    label: qsTr("BASELINE")
                    visible: fmdReview.dopplerEnabled && !fmdReview.videoDurationFault
                    enabled: !fmdReview.toolActive
                    visualizeIntervals: [0, fmdReview.timings[0]]
                }
                GraphHorizonatalLine {
                    id: baselineShearLineDummy
                    objectName: "baselineShearLineDummy"
                    anchors.fill: parent
                    holder: fmdReview
                    index: "baselineShear"
                    label: qsTr("BASELINE2")
                    color: "red"
                    hoveredColor: "green"
                    opacity: baselineShearLine.hovered || baselineShearLine.pressed || active ? 1 : 0
                    enabled: !fmdReview.toolActive
                    visualizeIntervals: [fmdReview.timings[1], fmdReview.timings[2]]
                }
                GraphHorizonatalLine {
                    id: maximumShearLine
                    objectName: "maximumShearLine"
                    anchors.fill: parent
                    holder: fmdReview
                    index: "maximumShear"
                    label: qsTr("MAXIMUM")
                    visible: fmdReview.dopplerEnabled && !fmdReview.videoDurationFault
                    enabled: !fmdReview.toolActive
                    visualizeIntervals: Values.maximumWindow(fmdReview.timings, fmdReview.gtnMode)
                }
                GraphVerticalLine {
                    id: maximumTimeDiameterLineShear
                    objectName: "maximumTimeDiameterLineShear"
                    anchors.fill: parent
                    holder: fmdReview
                    index: "maximumTimeDiameter"
                    label: qsTr("MAXIMUM DIAMETER TIME")
                    color: "red"
                    visible: !fmdReview.gtnMode && shearRatePanel.maxTimeLineActive
                    enabled: !fmdReview.toolActive
                }
                GraphVerticalLineAd {
                    id: shearBaselineGrip
                    objectName: "shearBaselineGrip"
                    anchors.fill: parent
                    holder: intervalHolder; index: 0
                    label: qsTr("END BASELINE")
                    visible: fmdReview.showIntervalsGuides
                    enabled: true; areaOn: true
                    dummyHovering: fmdReview.baselineGripActive
                    onLineActiveChanged: fmdReview.baselineGripActive = lineActive
                    onReleased: { fmdReview.setDocumentTimes(); fmdReview.recomputeValues() }
                }
                GraphVerticalLineAd {
                    id: shearIschemiaGrip
                    objectName: "shearIschemiaGrip"
                    anchors.fill: parent
                    holder: intervalHolder; index: 1
                    label: qsTr("END ISCHEMIA")
                    visible: fmdReview.showIntervalsGuides && !fmdReview.gtnMode
                    enabled: true; areaOn: true
                    dummyHovering: fmdReview.ischemiaGripActive
                    onLineActiveChanged: fmdReview.ischemiaGripActive = lineActive
                    onReleased: { fmdReview.setDocumentTimes(); fmdReview.recomputeValues() }
                }
                GraphVerticalLineAd {
                    id: shearVasodilationGrip
                    objectName: "shearVasodilationGrip"
                    anchors.fill: parent
                    holder: intervalHolder; index: 2
                    label: qsTr("END VASODILATION")
                    visible: fmdReview.showIntervalsGuides
                    enabled: true; areaOn: true
                    dummyHovering: fmdReview.vasodilationGripActive
                    onLineActiveChanged: fmdReview.vasodilationGripActive = lineActive
                    onReleased: { fmdReview.setDocumentTimes(); fmdReview.recomputeValues() }
                }
                GraphTooltip {
                    id: shearRateTooltip
                    objectName: "shearRateTooltip"
                    anchors.fill: parent
                    targetPlayer: fmdReview.player
                    enabled: fmdReview.eyeAction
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
                visible: fmdReview.dopplerEnabled && fmdReview.flowVelocityGraphVisible
                values: fmdReview.velocityPosData
                color: fmdGS.velocityLineColor
                visualize: GraphItem.FixedVisualize
                scaling: GraphItem.ComputedScaling
                interval: shearRatePanel.meanGraph.interval
                intervals: intervalHolder.values
                valueLabelsColor: fmdGS.graphLabelsColorOn
                intervalsLabels: fmdReview.showIntervalsGuides

                GraphArea {
                    id: areaVelocity
                    objectName: "areaVelocity"
                    areaInterval: [velocityIschemiaGrip.lineX, velocityVasodilationGrip.lineX]
                    highlightInterval: [velocityIschemiaGrip.lineX, shearRatePanel.maxTimeLine ? shearRatePanel.maxTimeLine.lineX : 0]
                    showHighlight: !fmdReview.gtnMode && shearRatePanel.maxTimeLineActive
                    graphBaseline: baselineVelocityLine.lineY
                    positiveColor: fmdGS.velocityLineColor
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
                    holder: fmdReview
                    index: "baselineVelocity"
                    label: qsTr("BASELINE")
                    visible: fmdReview.dopplerEnabled && !fmdReview.videoDurationFault
                    enabled: !fmdReview.toolActive
                    visualizeIntervals: [0, fmdReview.timings[0]]
                }
                GraphHorizonatalLine {
                    id: baselineVelocityLineDummy
                    objectName: "baselineVelocityLineDummy"
                    anchors.fill: parent
                    holder: fmdReview
                    index: "baselineVelocity"
                    label: qsTr("BASELINE2")
                    color: "red"
                    hoveredColor: "green"
                    opacity: baselineVelocityLine.hovered || baselineVelocityLine.pressed || active ? 1 : 0
                    enabled: !fmdReview.toolActive
                    visualizeIntervals: [fmdReview.timings[1], fmdReview.timings[2]]
                }
                GraphHorizonatalLine {
                    id: maximumVelocityLine
                    objectName: "maximumVelocityLine"
                    anchors.fill: parent
                    holder: fmdReview
                    index: "maximumVelocity"
                    label: qsTr("MAXIMUM")
                    visible: fmdReview.dopplerEnabled && !fmdReview.videoDurationFault
                    enabled: !fmdReview.toolActive
                    visualizeIntervals: Values.maximumWindow(fmdReview.timings, fmdReview.gtnMode)
                }
                GraphVerticalLine {
                    id: maximumTimeDiameterLineVelocity
                    objectName: "maximumTimeDiameterLineVelocity"
                    anchors.fill: parent
                    holder: fmdReview
                    index: "maximumTimeDiameter"
                    label: qsTr("MAXIMUM DIAMETER TIME")
                    color: "red"
                    visible: !fmdReview.gtnMode && shearRatePanel.maxTimeLineActive
                    enabled: !fmdReview.toolActive
                }
                GraphVerticalLineAd {
                    id: velocityBaselineGrip
                    objectName: "velocityBaselineGrip"
                    anchors.fill: parent
                    holder: intervalHolder; index: 0
                    label: qsTr("END BASELINE")
                    visible: fmdReview.showIntervalsGuides
                    enabled: true; areaOn: true
                    dummyHovering: fmdReview.baselineGripActive
                    onLineActiveChanged: fmdReview.baselineGripActive = lineActive
                    onReleased: { fmdReview.setDocumentTimes(); fmdReview.recomputeValues() }
                }
                GraphVerticalLineAd {
                    id: velocityIschemiaGrip
                    objectName: "velocityIschemiaGrip"
                    anchors.fill: parent
                    holder: intervalHolder; index: 1
                    label: qsTr("END ISCHEMIA")
                    visible: fmdReview.showIntervalsGuides && !fmdReview.gtnMode
                    enabled: true; areaOn: true
                    dummyHovering: fmdReview.ischemiaGripActive
                    onLineActiveChanged: fmdReview.ischemiaGripActive = lineActive
                    onReleased: { fmdReview.setDocumentTimes(); fmdReview.recomputeValues() }
                }
                GraphVerticalLineAd {
                    id: velocityVasodilationGrip
                    objectName: "velocityVasodilationGrip"
                    anchors.fill: parent
                    holder: intervalHolder; index: 2
                    label: qsTr("END VASODILATION")
                    visible: fmdReview.showIntervalsGuides
                    enabled: true; areaOn: true
                    dummyHovering: fmdReview.vasodilationGripActive
                    onLineActiveChanged: fmdReview.vasodilationGripActive = lineActive
                    onReleased: { fmdReview.setDocumentTimes(); fmdReview.recomputeValues() }
                }
                GraphTooltip {
                    id: flowVelocityTooltip
                    objectName: "flowVelocityTooltip"
                    anchors.fill: parent
                    targetPlayer: fmdReview.player
                    enabled: fmdReview.eyeAction && flowVelocityGraph.opacity === 1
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
                    visible: fmdReview.dopplerEnabled
                    enabled: !fmdReview.shearRateGraphVisible
                    color: "black"
                    fontPixelSize: 13
                    textColorEnabled: fmdReview.colorOff
                    textColorDisabled: fmdReview.colorOn
                    hoveredSensitive: true
                    tooltipEnabled: false
                    textButton: qsTr("Shear Rate [sec<sup>-1</sup>]")
                    onClicked: shearRatePanel.showShear()
                }
                TextButton {
                    id: buttonFlowVelocity
                    objectName: "buttonFlowVelocity"
                    width: 145; height: 22
                    visible: fmdReview.dopplerEnabled && !shearRatePanel.hideVelocity
                    enabled: !fmdReview.flowVelocityGraphVisible
                    color: "black"
                    fontPixelSize: 13
                    textColorEnabled: fmdReview.colorOff
                    textColorDisabled: fmdReview.colorOn
                    hoveredSensitive: true
                    tooltipEnabled: false
                    textButton: qsTr("Flow Velocity [cm/sec]")
                    onClicked: shearRatePanel.showVelocity()
                }
            }

            Text {
                objectName: "dopplerDisabledText"
                anchors.centerIn: parent
                visible: !fmdReview.dopplerEnabled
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
        visible: fmdReview.dopplerEnabled && shearRatePanel.showInstantResults

        Column {
            anchors { fill: parent; margins: 10 }
            Repeater {
                model: [
                    { label: qsTr("Mean Pos"), series: fmdReview.velocityPosData },
                    { label: qsTr("Mean Neg"), series: fmdReview.velocityNegData },
                    { label: qsTr("Max"), series: fmdReview.velocityMaxData },
                    { label: qsTr("Min"), series: fmdReview.velocityMinData },
                    { label: qsTr("Min Pos"), series: fmdReview.velocityEdData }
                ]
                TextButton1 {
                    required property var modelData
                    required property int index
                    objectName: "instant" + index
                    width: parent.width
                    height: 16
                    label: modelData.label
                    value: shearRatePanel.instant(modelData.series)
                    unit_measure: "[cm/sec]"
                }
            }
        }
    }
}
