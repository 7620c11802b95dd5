import QtQuick
import ROIs
import VDXCommon
import VDX_Tamsel

// The measuring objects of the carotid analysis in frame pixels, loaded by the
// active player over its picture. At creation each object is registered in
// the analysis screen and in the player's media panel, where the screen and
// the set-up panels find them.
AnalysisWorkArea {
    id: workArea

    // The analysis screen and the media panel of the player that shows the
    // layer, given by the screen that loads it; untyped, as the screen's type
    // is made of this one.
    required property var carotidAnalysis
    required property var targetPanel

    ROI_Rectangle {
        id: bRoi
        objectName: "diameterRoi"
        z: 0
        visible: false
        anchors.fill: parent
        scaleFactor: workArea.scaleFactor
        minWidth: CAR.diameterRoiMinWidth
        minHeight: CAR.diameterRoiMinHeight
        maxWidth: CAR.diameterRoiMaxWidth
        maxHeight: CAR.diameterRoiMaxHeight
        defaultColor: workArea.carotidAnalysis.carGS.diameterROIstillColor
        modificationColor: workArea.carotidAnalysis.carGS.diameterROIresizeColor
        inactiveColor: workArea.carotidAnalysis.carGS.diameterROInactiveColor
        keyboardActivated: KeyboardNavigation.keyboardActive
        keyboardControlEnabled: KeyboardNavigation.enableKeyboardNavigation && KeyboardNavigation.keyboardActive && activeFocus
        onTabNavigation: function(forward) { workArea.tabOut(forward) }
    }

    ROI_Rectangle {
        id: dRoi
        objectName: "dopplerRoi"
        z: 1
        visible: false
        anchors.fill: parent
        scaleFactor: workArea.scaleFactor
        rotationEnabled: false
        enabled: workArea.carotidAnalysis.dopplerEnabled
        minWidth: CAR.dopplerRoiMinWidth
        minHeight: CAR.dopplerRoiMinHeight
        maxWidth: CAR.dopplerRoiMaxWidth
        maxHeight: CAR.dopplerRoiMaxHeight
        defaultColor: workArea.carotidAnalysis.carGS.dopplerROIstillColor
        modificationColor: workArea.carotidAnalysis.carGS.dopplerROIresizeColor
        keyboardActivated: KeyboardNavigation.keyboardActive
        keyboardControlEnabled: KeyboardNavigation.enableKeyboardNavigation && KeyboardNavigation.keyboardActive && activeFocus
        onTabNavigation: function(forward) { workArea.tabOut(forward) }
    }

    Text {
        id: roiText
        objectName: "roiText"
        color: "white"
        font.pixelSize: 14
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        scale: workArea.scaleFactor
        x: bRoi.roiPosition.x - width / 2
        y: bRoi.roiPosition.y - bRoi.roiSize.y / 2 - height * workArea.scaleFactor - 4
        visible: bRoi.valid && bRoi.visible
    }

    // Lets every event through; it only chooses which ROI may take it.
    Rectangle {
        id: mouseRouter
        objectName: "mouseRouter"
        z: 5
        anchors.fill: parent
        color: "transparent"
        MouseArea {
            anchors.fill: parent
            acceptedButtons: canvas.visible ? Qt.NoButton : Qt.AllButtons
            hoverEnabled: !canvas.visible
            propagateComposedEvents: true
            onPressed: function(mouse) {
                if (KeyboardNavigation.keyboardActive)
                    KeyboardNavigation.keyboardActive = false
                mouse.accepted = false
            }
            onReleased: function(mouse) { mouse.accepted = false }
            onClicked: function(mouse) { mouse.accepted = false }
            onDoubleClicked: function(mouse) { mouse.accepted = false }
            onPressAndHold: function(mouse) { mouse.accepted = false }
            onPositionChanged: function(mouse) {
                if (!canvas.visible)
                    workArea.arbitrate(Qt.point(mouse.x, mouse.y))
                mouse.accepted = false
            }
        }
    }

    CanvasManager {
        id: canvas
        objectName: "plaqueCanvas"
        visible: false
        anchors.fill: parent
        scaleFactor: workArea.scaleFactor

        property bool drawingBorder0: false
        property bool drawingBorder1: false
        property bool drawingPlaque: false
        property var bordo0: null
        property var bordo1: null
        property var centerLine: null
        property int numPlacche: 0
        property bool plaqueSelected: false
        property var result: null

        function reset() {
            bordo0 = null
            bordo1 = null
            centerLine = null
            result = null
            numPlacche = 0
            clear()
            drawingBorder0 = false
            drawingBorder1 = false
            drawingPlaque = false
        }

        // The plaque being traced is the last one named "plaque_": its number
        // is the count of plaques less one, as the count grows only when a
        // tracing completes.
        function abortPlaqueCreation() {
            let n = 0
            for (let i = 0; i < numElements; ++i) {
                const e = getGraphicalElement(i)
                if (e && e.name.startsWith("plaque"))
                    n += 1
            }
            selectedElement = null
            if (n > 0)
                removeElementByName("plaque_" + (n - 1))
            drawingPlaque = false
            update()
        }

        onAbortCreation: {
            if (drawingBorder0 || drawingBorder1)
                reset()
            if (drawingPlaque)
                abortPlaqueCreation()
            if (KeyboardNavigation.enableKeyboardNavigation && KeyboardNavigation.keyboardActive)
                KeyboardNavigation.focusManager.focusGroup(KeyboardNavigation.focusManager.currentIndex)
        }
        onSelectedElementChanged: plaqueSelected = selectedElement !== null && selectedElement.name.startsWith("plaque")
        onActiveFocusChanged: onFocusReceived(KeyboardNavigation.enableKeyboardNavigation && KeyboardNavigation.keyboardActive && activeFocus)
        onKeyboardControlEnabledChanged: if (KeyboardNavigation.enableKeyboardNavigation) KeyboardNavigation.keyboardActive = keyboardControlEnabled
        onTabNavigation: function(forward) { workArea.tabOut(forward) }
    }

    CalibrationLine {
        id: bLine
        objectName: "diameterCalibrationLine"
        z: 10
        scaleFactor: workArea.scaleFactor
        activeColor: workArea.carotidAnalysis.carGS.diameterCalibrationActiveLineColor
        inactiveColor: workArea.carotidAnalysis.carGS.diameterCalibrationInactiveLineColor
        showLogicalValue: true
        linePosition: Qt.AlignRight
        unitString: qsTr("mm")
        minValue: CAR.diameterCalibrationMin
        maxValue: CAR.diameterCalibrationMax
        // A new calibration changes what was measured: the ROI and the
        // outlines count as changed, so their analysis can be saved again.
        onModified: {
            if (bRoi.valid)
                bRoi.modified = true
            if (canvas.centerLine)
                canvas.modified = true
        }
    }
    CalibrationLineSelector { id: bSelector; z: 10; enabled: false; targetLine: bLine }

    DopplerXCalibrationLine {
        id: xLine
        enabled: workArea.carotidAnalysis.dopplerEnabled
        scaleFactor: workArea.scaleFactor
        lineColor: workArea.carotidAnalysis.carGS.dopplerCalibrationLineColor
        minValue: CAR.dopplerCalibrationXMin
        maxValue: CAR.dopplerCalibrationXMax
    }
    CalibrationLineSelector { id: xSelector; z: 11; enabled: false; targetLine: xLine }

    DopplerYCalibrationLine {
        id: yLine
        enabled: workArea.carotidAnalysis.dopplerEnabled
        scaleFactor: workArea.scaleFactor
        lineColor: workArea.carotidAnalysis.carGS.dopplerCalibrationLineColor
        minValue: CAR.dopplerCalibrationYMin
        maxValue: CAR.dopplerCalibrationYMax
    }
    CalibrationLineSelector { id: ySelector; z: 12; enabled: false; targetLine: yLine }

    Component.onCompleted: {
        rois = [bRoi, dRoi]
        targetPanel.canvas = canvas
        targetPanel.aROI_rectangleVP = bRoi
        targetPanel.aROI_rectangleVP_doppler = dRoi
        carotidAnalysis.diameterRoi = bRoi
        carotidAnalysis.dopplerRoi = dRoi
        carotidAnalysis.roi_text = roiText
        carotidAnalysis.diameterCalibrationLine = bLine
        carotidAnalysis.dopplerXCalibrationLine = xLine
        carotidAnalysis.dopplerYCalibrationLine = yLine
        carotidAnalysis.diameterCalibrationLineSelector = bSelector
        carotidAnalysis.dopplerXCalibrationLineSelector = xSelector
        carotidAnalysis.dopplerYCalibrationLineSelector = ySelector
    }
}
