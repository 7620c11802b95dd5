import QtQuick
import VDXCommon
import ROIs

// "BORDERS AND PLAQUES": trace the two vessel borders on a still frame, get the
// centre line between them, draw up to three plaques, select and delete them.
// After every change the vessel and the plaques are measured and the result
// strings of the analysis screen are written.
CAR_SetupSection {
    id: section

    title: qsTr("Borders and plaques")
    width: 350
    hoverTracked: enabled

    // The analysis screen that holds the section; untyped, as that type is
    // made of this one.
    required property var carotidAnalysis
    property var canvas: null
    property var calibration: 0
    readonly property bool keyboardInUse: KeyboardNavigation.enableKeyboardNavigation && KeyboardNavigation.keyboardActive
    readonly property int maxPlaques: 3

    focusGroups: [buttonBorders, buttonPlaques, buttonClearPlaque]

    DataProcessor { id: dataProcessor }

    function scaled(element) {
        element.scaleFactor = 1.0 / section.carotidAnalysis.mediaPanel.areaScale.xScale
        return element
    }

    function traceBorder0() {
        if (canvas.centerLine)
            canvas.reset()
        canvas.enableKeyboardCreation(keyboardInUse)
        if (canvas.bordo0 === null) {
            canvas.drawingBorder0 = true
            const b = scaled(canvas.createSpline())
            b.name = "border_0"
            canvas.bordo0 = b
            b.creationCompleted.connect(traceBorder1)
            b.editingDone.connect(function() { computeCenterLine(); performComputation() })
        }
    }

    function traceBorder1() {
        canvas.drawingBorder0 = false
        if (canvas.bordo1 === null) {
            canvas.drawingBorder1 = true
            const b = scaled(canvas.createSpline())
            b.name = "border_1"
            canvas.bordo1 = b
            b.creationCompleted.connect(function() {
                canvas.enableKeyboardCreation(false)
                if (keyboardInUse)
                    buttonBorders.forceActiveFocus()
                computeCenterLine()
            })
            b.editingDone.connect(function() { computeCenterLine(); performComputation() })
        }
    }

    function computeCenterLine() {
        if (!canvas)
            return
        if (canvas.centerLine)
            canvas.removeElement(canvas.centerLine)
        canvas.drawingBorder1 = false
        const line = dataProcessor.computeCenterLine(canvas.bordo0, canvas.bordo1)
        canvas.centerLine = line
        if (line) {
            scaled(line)
            line.color = "#AA0000"
            line.name = "centerLine"
            canvas.addElement(line)
            line.editingDone.connect(performComputation)
        }
        canvas.deselectAll()
        performComputation()
    }

    function performComputation() {
        if (!canvas || !canvas.bordo0 || !canvas.bordo1 || !canvas.centerLine)
            return
        const screen = section.carotidAnalysis
        const image = screen.getCurrentImage()
        if (canvas.result)
            canvas.removeElement(canvas.result)
        const normalized = screen.currentSettings["grayLevelNormalization"] === true
        dataProcessor.clearGraphicalElements()
        for (let i = 0; i < canvas.numElements; ++i)
            dataProcessor.fillGraphicalElements(canvas.getGraphicalElement(i))
        const result = dataProcessor.startComputation(image, calibration, normalized)
        canvas.result = result
        if (result) {
            scaled(result)
            canvas.addElement(result)
            canvas.image = result.getImage()
        }
        canvas.update()
        updatePlaqueInfos()
        canvas.drawingPlaque = false
        if (!result)
            return
        screen.plaqueMinDiameter = result.getDiameterMin().toFixed(2)
        screen.plaqueMaxDiameter = result.getDiameterMax().toFixed(2)
        screen.plaqueLinearStenosis = "-.-"
        screen.plaqueAreaStenosis = "-.-"
        if (result.getStenosi() >= 0) {
            screen.plaqueLinearStenosis = result.getStenosi().toFixed(1)
            screen.plaqueAreaStenosis = result.getStenosiCirc().toFixed(1)
        }
        screen.plaqueBlackValue = result.getBlackValue() === -1 ? "---" : String(result.getBlackValue())
        screen.plaqueWhiteValue = result.getWhiteValue() === -1 ? "---" : String(result.getWhiteValue())
    }

    function updatePlaqueInfos() {
        const screen = section.carotidAnalysis
        screen.plaqueNumber = ""
        screen.plaqueArea = "-.-"
        screen.plaquePerimeter = "-.-"
        screen.plaqueMean = "-.-"
        screen.plaqueStdDev = "-.-"
        screen.plaqueSkewness = "-.--"
        screen.plaqueKurtosis = "-.--"
        const el = canvas ? canvas.selectedElement : null
        if (el && el.name.startsWith("plaque")) {
            screen.plaqueNumber = el.name.replace("plaque_", "")
            screen.plaqueArea = el.area.toFixed(1)
            screen.plaquePerimeter = el.perimeter.toFixed(1)
            screen.plaqueMean = el.mean.toFixed(1)
            screen.plaqueStdDev = el.stddev.toFixed(1)
            screen.plaqueSkewness = el.skewness.toFixed(2)
            screen.plaqueKurtosis = el.kurtosis.toFixed(2)
        }
    }

    function newPlaque() {
        canvas.drawingPlaque = true
        const placca = scaled(canvas.addConstrainedSpline(canvas.bordo0, canvas.bordo1))
        placca.setCanvas(canvas)
        placca.name = "plaque_" + canvas.numPlacche
        canvas.enableKeyboardCreation(keyboardInUse)
        placca.creationCompleted.connect(function() {
            canvas.numPlacche += 1
            canvas.enableKeyboardCreation(false)
            if (keyboardInUse) {
                if (canvas.numPlacche < maxPlaques)
                    buttonPlaques.forceActiveFocus()
                else
                    buttonClearPlaque.forceActiveFocus()
            }
            performComputation()
        })
        placca.editingDone.connect(performComputation)
    }

    function deletePlaque() {
        const el = canvas.selectedElement
        if (el && el.name.startsWith("plaque_")) {
            canvas.selectedElement = null
            const n = Number(el.name.substring(7))
            for (let i = n + 1; i < canvas.numPlacche; ++i)
                canvas.renameElementByName("plaque_" + i, "plaque_" + (i - 1))
            canvas.removeElement(el)
            canvas.numPlacche -= 1
            performComputation()
        }
        if (keyboardInUse) {
            if (canvas.numPlacche > 0)
                buttonClearPlaque.forceActiveFocus()
            else
                buttonPlaques.forceActiveFocus()
        }
    }

    Connections {
        target: section.carotidAnalysis.diameterCalibrationLine
        ignoreUnknownSignals: true
        function onModified() { section.performComputation() }
    }
    Connections {
        target: section.canvas
        ignoreUnknownSignals: true
        function onSelectedElementChanged() { section.updatePlaqueInfos() }
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: 10
        ButtonSet02 {
            id: buttonBorders
            objectName: "buttonBorders"
            width: 50
            height: 50
            imageSource: "qrc:/VDX_Common/images/borders.png"
            tooltipText: qsTr("Trace the borders")
            onClicked: {
                if (!section.canvas)
                    return
                if (section.canvas.numPlacche === 0)
                    section.traceBorder0()
                else
                    cancelBorderDialog.open()
            }
        }
        ButtonSet02 {
            id: buttonPlaques
            objectName: "buttonPlaques"
            width: 50
            height: 50
            imageSource: "qrc:/VDX_Common/images/plaques.png"
            tooltipText: qsTr("Trace the plaques")
            disarmed: !(section.canvas && section.canvas.centerLine && section.canvas.numPlacche < section.maxPlaques)
            onClicked: section.newPlaque()
        }
        Item {
            width: parent.width - 3 * 50 - 3 * parent.spacing
            height: 1
        }
        ButtonSet02 {
            id: buttonClearPlaque
            objectName: "buttonClearPlaque"
            width: 50
            height: 50
            imageSource: "qrc:/VDX_Common/images/trash.png"
            tooltipText: qsTr("Delete the selected plaque")
            enabled: section.canvas ? (section.keyboardInUse ? section.canvas.numPlacche > 0
                                                             : section.canvas.plaqueSelected) : false
            onClicked: {
                if (section.keyboardInUse && section.canvas.numPlacche > 0) {
                    section.canvas.deletePlaque.connect(section.deletePlaque)
                    section.canvas.enablePlaqueKeyboardDeletion()
                } else {
                    section.deletePlaque()
                }
            }
        }
    }

    VDXDialog {
        id: cancelBorderDialog
        objectName: "cancelBorderDialog"
        title: qsTr("Delete the borders")
        icon: GlobalStyle.iconWarning
        text: qsTr("Redrawing the borders will result in deleting also the plaques") + ".<br>"
              + qsTr("Are you sure you want to proceed?")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: {
            section.canvas.deselectAll()
            section.canvas.reset()
            section.traceBorder0()
        }
    }
}
