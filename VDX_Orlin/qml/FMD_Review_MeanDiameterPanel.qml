import QtQuick
import Velan 1.0
import VDXCommon
import "FMD_ReviewValues.js" as Values

// The mean diameter over the whole video with the phase bands: cuts with
// their history, the baseline, maximum and recovery levels, the maximum time,
// the phase grips, a cursor bound to the video and the vertical range.
Rectangle {
    id: meanDiameterPanel
    objectName: "meanDiameterPanel"
    // The review screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdReview
    color: "transparent"
    border.width: meanDiameterPanel.fmdReview.g_borderWidth
    border.color: {
        if (KeyboardNavigation.keyboardActive && ((diameterTooltip.activeFocus && meanDiameterPanel.fmdReview.eyeAction)
                               || (meanDiameterGraph.activeFocus && meanDiameterPanel.fmdReview.editAction) || activeFocus))
            return GlobalStyle.focusOutlineColor
        if (meanDiameterPanel.fmdReview.editAction && !KeyboardNavigation.keyboardActive)
            return meanDiameterPanel.fmdReview.g_editColor
        return meanDiameterPanel.fmdReview.g_borderColor
    }

    readonly property bool hovered: meanDiameterPanelArea.containsMouse && !KeyboardNavigation.keyboardActive
    property bool focused: false
    property alias graph: meanDiameterGraph
    property alias maximumTimeLine: maximumTimeDiameterLine
    readonly property var innerFocusItems: [moveDownButton, moveUpButton, zoomInButton, zoomOutButton, resetGraphButton,
                                            baselineDiameterLine, maximumDiameterLine, recoveryDiameterLine,
                                            maximumTimeDiameterLine]
    readonly property var gripItems: [diameterBaselineGrip, diameterIschemiaGrip, diameterVasodilationGrip]
    readonly property var tooltip: diameterTooltip

    Keys.onPressed: function (event) { meanDiameterPanel.fmdReview.panelKey(meanDiameterPanel, event, innerFocusItems) }

    Item {
        anchors { fill: parent; margins: meanDiameterPanel.fmdReview.g_margin }

        Image {
            anchors.fill: parent
            source: "qrc:/VDX_Common/images/diagonalStripes.jpg"
            sourceSize { width: 100; height: 100 }
            fillMode: Image.Tile
        }
        Rectangle { anchors.fill: parent; color: "black"; opacity: 0.65 }

        MouseArea {
            id: meanDiameterPanelArea
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton

            GraphTitle {
                id: graphTitle
                anchors { left: parent.left; right: parent.right; top: parent.top }
                text: qsTr("Mean diameter [mm]")

                Row {
                    anchors { right: parent.right; rightMargin: 5; verticalCenter: parent.verticalCenter }
                    spacing: 5
                    visible: meanDiameterPanel.hovered || meanDiameterPanel.focused || meanDiameterPanel.activeFocus
                    ButtonSet02 {
                        id: moveDownButton
                        objectName: "moveDownButton"
                        width: meanDiameterPanel.fmdReview.controlButtonDim; height: meanDiameterPanel.fmdReview.controlButtonDim
                        imageSource: "qrc:/VDX_Common/images/MD-Down.png"
                        tooltipText: qsTr("Move down")
                        onClicked: meanDiameterGraph.moveDown()
                    }
                    ButtonSet02 {
                        id: moveUpButton
                        objectName: "moveUpButton"
                        width: meanDiameterPanel.fmdReview.controlButtonDim; height: meanDiameterPanel.fmdReview.controlButtonDim
                        imageSource: "qrc:/VDX_Common/images/MD-Up.png"
                        tooltipText: qsTr("Move up")
                        onClicked: meanDiameterGraph.moveUp()
                    }
                    ButtonSet02 {
                        id: zoomInButton
                        objectName: "zoomInButton"
                        width: meanDiameterPanel.fmdReview.controlButtonDim; height: meanDiameterPanel.fmdReview.controlButtonDim
                        imageSource: "qrc:/VDX_Common/images/MD-ZoomIn.png"
                        tooltipText: qsTr("Zoom in")
                        onClicked: meanDiameterGraph.zoomIn()
                    }
                    ButtonSet02 {
                        id: zoomOutButton
                        objectName: "zoomOutButton"
                        width: meanDiameterPanel.fmdReview.controlButtonDim; height: meanDiameterPanel.fmdReview.controlButtonDim
                        imageSource: "qrc:/VDX_Common/images/MD-ZoomOut.png"
                        tooltipText: qsTr("Zoom out")
                        onClicked: meanDiameterGraph.zoomOut()
                    }
                    ButtonSet02 {
                        id: resetGraphButton
                        objectName: "resetGraphButton"
                        width: meanDiameterPanel.fmdReview.controlButtonDim; height: meanDiameterPanel.fmdReview.controlButtonDim
                        imageSource: "qrc:/VDX_Common/images/MD-Restore.png"
                        tooltipText: qsTr("Reset graph visualization")
                        onClicked: meanDiameterGraph.resetVisualization(false)
                    }
                }
            }

            EditableGraphItem {
                id: meanDiameterGraph
                objectName: "meanDiameterGraph"
                anchors { left: parent.left; right: parent.right; top: graphTitle.bottom; bottom: parent.bottom }
                editingEnabled: meanDiameterPanel.fmdReview.editAction
                selectionColor: Qt.rgba(1, 0, 0, 0.2)
                visualize: GraphItem.FixedVisualize
                scaling: GraphItem.FixedScaling
                min: 1
                max: 2
                interval: Math.floor(meanDiameterPanel.fmdReview.player ? meanDiameterPanel.fmdReview.player.durationSeconds : 0)
                intervals: meanDiameterPanel.fmdReview.intervalHolder.values
                color: meanDiameterPanel.fmdReview.fmdGS.meanDiameterLineColor
                valueLabelsColor: meanDiameterPanel.fmdReview.fmdGS.graphLabelsColorOn
                intervalsLabels: meanDiameterPanel.fmdReview.showIntervalsGuides
                values: meanDiameterPanel.fmdReview.meanDiameterData
                readonly property real zoomStep: 0.8

                function resetVisualization(firstTime, pivot) {
                    if (pivot === undefined)
                        pivot = values.getFirstValidValue()
                    translation = 0
                    meanDiameterPanel.fmdReview.modified_meanDiameterGraph = !firstTime
                    if (!Values.isValid(pivot)) {
                        min = 1
                        max = 2
                        return
                    }
                    if (firstTime && meanDiameterPanel.fmdReview.minMeanDiameterChartValue > 0 && meanDiameterPanel.fmdReview.maxMeanDiameterChartValue > 0) {
                        min = meanDiameterPanel.fmdReview.minMeanDiameterChartValue
                        max = meanDiameterPanel.fmdReview.maxMeanDiameterChartValue
                        return
                    }
                    min = pivot
                    max = 1.15 * pivot
                }
                function zoomIn() {
                    var c = (min + max) / 2
                    var top = max * zoomStep + c * (1 - zoomStep)
                    var bottom = (min - c) * zoomStep + c
                    max = top
                    min = bottom
                    meanDiameterPanel.fmdReview.modified_meanDiameterGraph = true
                }
                function zoomOut() {
                    var c = (min + max) / 2
                    var top = max / zoomStep + c * (1 - 1 / zoomStep)
                    var bottom = min / zoomStep + c * (1 - 1 / zoomStep)
                    max = top
                    min = bottom
                    meanDiameterPanel.fmdReview.modified_meanDiameterGraph = true
                }
                function moveUp() {
                    var step = (max - min) / 8
                    min = min - step
                    max = max - step
                    meanDiameterPanel.fmdReview.modified_meanDiameterGraph = true
                }
                function moveDown() {
                    var step = (max - min) / 8
                    max = max + step
                    min = min + step
                    meanDiameterPanel.fmdReview.modified_meanDiameterGraph = true
                }

                onEdited: {
                    meanDiameterPanel.fmdReview.modified_meanDiameterGraph = true
                    if (meanDiameterPanel.fmdReview.editAction)
                        meanDiameterPanel.fmdReview.recomputeValues()
                }
                Keys.onEscapePressed: function (event) {
                    if ((KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) && meanDiameterPanel.focused) {
                        meanDiameterPanel.focused = false
                        KeyboardNavigation.focusManager.popGroups()
                        event.accepted = true
                    }
                }

                GraphHorizonatalLine {
                    id: baselineDiameterLine
                    objectName: "baselineDiameterLine"
                    anchors.fill: parent
                    holder: meanDiameterPanel.fmdReview
                    index: "baselineDiameter"
                    label: qsTr("BASELINE")
                    visible: !meanDiameterPanel.fmdReview.baselineFault
                    enabled: !meanDiameterPanel.fmdReview.toolActive
                    visualizeIntervals: [0, meanDiameterPanel.fmdReview.timings[0]]
                }
                GraphHorizonatalLine {
                    id: maximumDiameterLine
                    objectName: "maximumDiameterLine"
                    anchors.fill: parent
                    holder: meanDiameterPanel.fmdReview
                    index: "maximumDiameter"
                    label: qsTr("MAXIMUM")
                    visible: !meanDiameterPanel.fmdReview.maximumFault
                    enabled: !meanDiameterPanel.fmdReview.toolActive
                    visualizeIntervals: Values.maximumWindow(meanDiameterPanel.fmdReview.timings, meanDiameterPanel.fmdReview.gtnMode)
                }
                GraphHorizonatalLine {
                    id: recoveryDiameterLine
                    objectName: "recoveryDiameterLine"
                    anchors.fill: parent
                    holder: meanDiameterPanel.fmdReview
                    index: "recoveryDiameter"
                    label: qsTr("RECOVERY")
                    visible: !meanDiameterPanel.fmdReview.recoveryFault
                    enabled: !meanDiameterPanel.fmdReview.toolActive
                    visualizeIntervals: Values.recoveryWindow(meanDiameterPanel.fmdReview.timings)
                }
                GraphVerticalLine {
                    id: maximumTimeDiameterLine
                    objectName: "maximumTimeDiameterLine"
                    anchors.fill: parent
                    holder: meanDiameterPanel.fmdReview
                    index: "maximumTimeDiameter"
                    label: qsTr("MAXIMUM DIAMETER TIME")
                    visible: !meanDiameterPanel.fmdReview.videoDurationFault && !meanDiameterPanel.fmdReview.maximumFault
                    enabled: !meanDiameterPanel.fmdReview.toolActive
                }
                Rectangle {
                    id: pointMaxDiameter
                    objectName: "pointMaxDiameter"
                    width: 5; height: 5; radius: 2.5
                    color: "white"
                    x: maximumTimeDiameterLine.lineX - 2
                    y: maximumDiameterLine.lineY - 2
                }
                GraphVerticalLineAd {
                    id: diameterBaselineGrip
                    objectName: "diameterBaselineGrip"
                    anchors.fill: parent
                    holder: meanDiameterPanel.fmdReview.intervalHolder
                    index: 0
                    label: qsTr("END BASELINE")
                    visible: meanDiameterPanel.fmdReview.showIntervalsGuides
                    enabled: true
                    areaOn: true
                    dummyHovering: meanDiameterPanel.fmdReview.baselineGripActive
                    onLineActiveChanged: meanDiameterPanel.fmdReview.baselineGripActive = lineActive
                    onReleased: { meanDiameterPanel.fmdReview.setDocumentTimes(); meanDiameterPanel.fmdReview.recomputeValues() }
                }
                GraphVerticalLineAd {
                    id: diameterIschemiaGrip
                    objectName: "diameterIschemiaGrip"
                    anchors.fill: parent
                    holder: meanDiameterPanel.fmdReview.intervalHolder
                    index: 1
                    label: qsTr("END ISCHEMIA")
                    visible: meanDiameterPanel.fmdReview.showIntervalsGuides && !meanDiameterPanel.fmdReview.gtnMode
                    enabled: true
                    areaOn: true
                    dummyHovering: meanDiameterPanel.fmdReview.ischemiaGripActive
                    onLineActiveChanged: meanDiameterPanel.fmdReview.ischemiaGripActive = lineActive
                    onReleased: { meanDiameterPanel.fmdReview.setDocumentTimes(); meanDiameterPanel.fmdReview.recomputeValues() }
                }
                GraphVerticalLineAd {
                    id: diameterVasodilationGrip
                    objectName: "diameterVasodilationGrip"
                    anchors.fill: parent
                    holder: meanDiameterPanel.fmdReview.intervalHolder
                    index: 2
                    label: qsTr("END VASODILATION")
                    visible: meanDiameterPanel.fmdReview.showIntervalsGuides
                    enabled: true
                    areaOn: true
                    dummyHovering: meanDiameterPanel.fmdReview.vasodilationGripActive
                    onLineActiveChanged: meanDiameterPanel.fmdReview.vasodilationGripActive = lineActive
                    onReleased: { meanDiameterPanel.fmdReview.setDocumentTimes(); meanDiameterPanel.fmdReview.recomputeValues() }
                }
                GraphTooltip {
                    id: diameterTooltip
                    objectName: "diameterTooltip"
                    anchors.fill: parent
                    targetPlayer: meanDiameterPanel.fmdReview.player
                    enabled: meanDiameterPanel.fmdReview.eyeAction && !meanDiameterPanel.fmdReview.editAction
                    visible: enabled
                    decimalDigits: 3
                    verticalBarColor: "yellow"
                    playerPointColor: "#A0FFFF00"
                    playerLabelColor: "#A0FFFF00"
                    xMaxLimit: diameterVasodilationGrip.lineX
                }
            }
        }
    }
}
