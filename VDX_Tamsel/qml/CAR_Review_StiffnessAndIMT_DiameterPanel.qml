import QtQuick
import Velan 1.0
import VDXCommon
import "CAR_ReviewValues.js" as ReviewValues

// The stiffness review's diameter graph: the curve with the minima and maxima
// of its heart cycles, the cycles as bands while cutting, the area whose click
// cuts the cycle under the pointer or brings it back (the arrows choose a
// valid cycle and Space, Enter or Return cut it from the keyboard), the cursor
// that follows the clip, and the flash that tells a save. What a cut does to
// the document is the screen's: the panel tells which cycle was chosen.
CAR_ReviewGraphPanel {
    id: panel

    // The screen's copy of the diameter series, drawn and cut here.
    required property GraphValues values
    // The heart cycles, [start, peak, end, valid] each, and what the graph
    // shows of them: the bands with their indices and the minima and maxima.
    required property var pulses
    required property var cycleBands
    required property var cycleBandIndices
    required property var cyclePoints
    // The document's visible span and its end time, where the last,
    // incomplete cycle ends.
    required property real interval
    required property real endTime
    required property color labelsColor
    required property bool cursorMode
    required property bool keyboardMode
    // The clip whose position the cursor shows.
    required property PlayerMdk player

    property alias graph: diameterGraph
    property alias cutArea: pulsesArea
    property alias tooltip: diameterTooltip

    // A click on the graph while cutting, at `time` on its axis.
    signal cycleClicked(real time)
    // Space, Enter or Return on the cycle the arrows chose (its ordinal
    // among the valid ones).
    signal validCycleChosen(int ordinal)

    function flash() {
        diameterFlash.opacity = 1
        diameterFlashAnimation.restart()
    }

    titleText: qsTr("Diameter [mm]")
    areaFocused: pulsesArea.activeFocus || diameterTooltip.activeFocus

    GraphItem {
        id: diameterGraph
        objectName: "diameterGraph"
        anchors { fill: parent; margins: 8 }
        values: panel.values
        color: "white"
        visualize: GraphItem.ScrollingVisualize
        scaling: GraphItem.ComputedOnVisibleScaling
        interval: panel.interval
        valueLabels: true
        valueLabelsColor: panel.labelsColor
        timedIntervals: panel.cycleBands
        intervalIndices: panel.cycleBandIndices
        drawIntervals: panel.cutMode
        drawIntervalsBoundaries: panel.cutMode
        intervalsLabels: false
        intervalEvenColor: "#998888"
        intervalOddColor: "#888899"
        intervalBoundaryColor: "black"

        GraphPoints {
            objectName: "diameterPoints"
            anchors.fill: parent
            values: panel.cyclePoints
        }

        MouseArea {
            id: pulsesArea
            objectName: "pulsesArea"
            anchors.fill: parent
            enabled: panel.cutMode
            visible: enabled
            hoverEnabled: true
            cursorShape: Qt.ArrowCursor
            onPositionChanged: function(mouse) {
                diameterGraph.hoverInterval = ReviewValues.validOrdinalAt(
                            panel.pulses, diameterGraph.pxToTime(mouse.x), panel.endTime)
                diameterGraph.update()
            }
            onExited: { diameterGraph.hoverInterval = -1; diameterGraph.update() }
            onClicked: function(mouse) {
                KeyboardNavigation.keyboardActive = false
                panel.cycleClicked(diameterGraph.pxToTime(mouse.x))
            }
            Keys.onPressed: function(event) {
                if (!panel.keyboardMode)
                    return
                switch (event.key) {
                case Qt.Key_Left:
                    if (diameterGraph.hoverInterval > -1)
                        diameterGraph.hoverInterval = diameterGraph.hoverInterval - 1
                    diameterGraph.update()
                    break
                case Qt.Key_Right:
                    if (diameterGraph.hoverInterval < panel.pulses.length)
                        diameterGraph.hoverInterval = diameterGraph.hoverInterval + 1
                    diameterGraph.update()
                    break
                case Qt.Key_Space:
                case Qt.Key_Enter:
                case Qt.Key_Return:
                    panel.validCycleChosen(diameterGraph.hoverInterval)
                    break
                case Qt.Key_Tab:
                    KeyboardNavigation.focusManager.focusNextGroup()
                    KeyboardNavigation.keyboardActive = true
                    break
                case Qt.Key_Backtab:
                    KeyboardNavigation.focusManager.focusPreviousGroup()
                    KeyboardNavigation.keyboardActive = true
                    break
                case Qt.Key_Escape:
                    break
                default:
                    return
                }
                event.accepted = true
            }
        }

        GraphTooltip {
            id: diameterTooltip
            objectName: "diameterTooltip"
            anchors.fill: parent
            targetPlayer: panel.player
            enabled: panel.cursorMode
            visible: enabled
            verticalBarColor: "yellow"
            playerPointColor: "#A0FFFF00"
            playerLabelColor: "#A0FFFF00"
        }

        Rectangle {
            id: diameterFlash
            objectName: "diameterFlash"
            anchors.fill: parent
            color: "#F0FFFFFF"
            opacity: 0
            Text {
                anchors.centerIn: parent
                text: qsTr("SAVED")
                font.pixelSize: GlobalStyle.savedSize
                color: GlobalStyle.savedColor
            }
        }
        PropertyAnimation {
            id: diameterFlashAnimation
            target: diameterFlash
            property: "opacity"
            to: 0
            duration: 1000
            easing.type: Easing.OutCubic
        }
    }
}
