import QtQuick
import ROIs
import VDXCommon
import VDX_Tamsel
import "CAR_ReviewValues.js" as ReviewValues

// The review of a stored plaque document: the still image with the vessel
// borders, the centre line and the plaque outlines (read-only), the vessel
// diameters, the stenosis, the reference grey levels and the figures of the
// plaque chosen on the canvas or with the keyboard. Nothing is recomputed;
// notes and tags are the only changes.
CAR_ReviewScreen {
    id: carotidReview
    objectName: "carotidReview"

    title: qsTr("Plaque - Review")
    overlay: overlayComponent
    loadDocument: loadPage
    readyOnPosition: false
    extraFocusGroups: plaqueItems

    property var canvas: null
    property var diameterCalibrationLine: null
    property var plaqueItems: []
    property string plaqueMinDiameter: "-.--"
    property string plaqueMaxDiameter: "-.--"
    property string plaqueLinearStenosis: "-.-"
    property string plaqueAreaStenosis: "-.-"
    property string plaqueBlackValue: "---"
    property string plaqueWhiteValue: "---"
    property string plaqueNumber: ""
    property string plaqueArea: "-.-"
    property string plaquePerimeter: "-.-"
    property string plaqueMean: "-.-"
    property string plaqueStdDev: "-.-"
    property string plaqueSkewness: "-.--"
    property string plaqueKurtosis: "-.--"
    property int resultsSpacing: 20

    infoModel: [
        { section: qsTr("DIAMETER"),
          content: qsTr("Minimum and Maximum Diameter [mm]: Minimum and Maximum Diameter of the data in the ROI.") },
        { section: qsTr("STENOSIS"),
          content: qsTr("Linear stenosis [%]: percent of linear stenosis (computed on the diameter).") + "<br>"
                   + qsTr("Area stenosis [%]: percent of area stenosis (computed on the cross section area).") },
        { section: qsTr("PLAQUE"),
          content: qsTr("Area [mm<sup>2</sup>]: area of the selected plaque.") + "<br>"
                   + qsTr("Perimeter [mm]: perimeter of the selected plaque.") + "<br>"
                   + qsTr("Mean/Std dev/Skewness/Kurtosis []: Mean/Std dev/Skewness/Kurtosis value of the grey levels in the selected plaque.") }
    ]

    function loadPage(doc) {
        loadFromDocument(doc)
        plaqueMinDiameter = Number(doc.minDiam).toFixed(2)
        plaqueMaxDiameter = Number(doc.maxDiam).toFixed(2)
        if (doc.stenosi >= 0) {
            plaqueLinearStenosis = Number(doc.stenosi).toFixed(1)
            plaqueAreaStenosis = Number(doc.stenosiCirc).toFixed(1)
        }
        plaqueBlackValue = doc.blackValue === -1 ? "---" : String(doc.blackValue)
        plaqueWhiteValue = doc.whiteValue === -1 ? "---" : String(doc.whiteValue)
        if (canvas)
            canvas.setPlaquesData(doc.plaques)
    }

    function spline(name, points, color) {
        const s = canvas.createSpline()
        s.scaleFactor = 1 / mediaPanel.areaScale.xScale
        s.name = name
        if (color !== undefined)
            s.color = color
        s.setPolygon(points)
        return s
    }

    function loadFromDocument(doc) {
        if (diameterCalibrationLine) {
            diameterCalibrationLine.logicalLength = doc.calibrationLogicalLength
            diameterCalibrationLine.setFromPoints(doc.getCalibrationLineP1(), doc.getCalibrationLineP2())
            diameterCalibrationLine.value = doc.calibrationValue
        }
        if (!canvas)
            return
        canvas.reset()
        if (doc.getBorder0Size() !== 0)
            canvas.bordo0 = spline("border_0", doc.border0)
        if (doc.getBorder1Size() !== 0)
            canvas.bordo1 = spline("border_1", doc.border1)
        if (doc.getCenterLineSize() !== 0)
            canvas.centerLine = spline("centerLine", doc.centerLine, "#AA0000")
        const records = doc.plaques
        for (let i = 0; i < records.length; ++i) {
            const p = canvas.loadConstrainedSpline(canvas.bordo0, canvas.bordo1, records[i])
            if (p) {
                p.scaleFactor = 1 / mediaPanel.areaScale.xScale
                p.name = "plaque_" + canvas.numPlacche
            }
            canvas.numPlacche = canvas.numPlacche + 1
        }
        canvas.deselectAll()
        canvas.modified = false
    }

    function updatePlaqueInfos() {
        plaqueNumber = ""
        plaqueArea = "-.-"
        plaquePerimeter = "-.-"
        plaqueMean = "-.-"
        plaqueStdDev = "-.-"
        plaqueSkewness = "-.--"
        plaqueKurtosis = "-.--"
        const e = canvas ? canvas.selectedElement : null
        if (!e || String(e.name).indexOf("plaque") !== 0)
            return
        plaqueNumber = String(e.name).replace("plaque_", "")
        plaqueArea = Number(e.area).toFixed(1)
        plaquePerimeter = Number(e.perimeter).toFixed(1)
        plaqueMean = Number(e.mean).toFixed(1)
        plaqueStdDev = Number(e.stddev).toFixed(1)
        plaqueSkewness = Number(e.skewness).toFixed(2)
        plaqueKurtosis = Number(e.kurtosis).toFixed(2)
    }

    Connections {
        target: carotidReview.canvas
        function onSelectedElementChanged() { carotidReview.updatePlaqueInfos() }
    }

    Component {
        id: overlayComponent
        // The player's loader sizes its item to itself; the work area inside
        // keeps the picture's size, so the stored geometry stays in frame pixels.
        Item {
            id: pictureLayer
            readonly property CAR_Review_Plaque review: carotidReview // qmllint disable unqualified
            WorkArea {
                id: workArea
                objectName: "workArea"
                targetPlayer: pictureLayer.review.player
                targetMedia: pictureLayer.review.player.mediaContainerArea
                function ready() {
                    if (width > 0 && height > 0 && pw > 0 && ph > 0)
                        pictureLayer.review.pageReady()
                }
                onWidthChanged: ready()
                onHeightChanged: ready()
                onPwChanged: ready()
                onPhChanged: ready()

                CalibrationLine {
                    enabled: false
                    visible: value > 0
                    scaleFactor: workArea.scaleFactor
                    activeColor: pictureLayer.review.carGS.diameterCalibrationLineColor
                    inactiveColor: pictureLayer.review.carGS.diameterCalibrationLineColor
                    showLogicalValue: true
                    orientation: Qt.Vertical
                    linePosition: Qt.AlignRight
                    unitString: qsTr("mm")
                    minValue: CAR.diameterCalibrationMin
                    maxValue: CAR.diameterCalibrationMax
                    Component.onCompleted: pictureLayer.review.diameterCalibrationLine = this
                }
                CanvasManager {
                    id: plaqueCanvas
                    objectName: "plaqueCanvas"
                    anchors.fill: parent
                    editable: false
                    property var bordo0: null
                    property var bordo1: null
                    property var centerLine: null
                    property int numPlacche: 0
                    property var result: null
                    function reset() {
                        bordo0 = null
                        bordo1 = null
                        centerLine = null
                        numPlacche = 0
                        clear()
                    }
                    Component.onCompleted: pictureLayer.review.canvas = this
                }
                // One focus item per plaque; holding the keyboard selects it.
                // The repeater makes its items again when the count changes, so
                // the list is taken from it whole (and replaced, not changed in
                // place, so that the focus groups follow).
                Repeater {
                    id: plaqueFocusRepeater
                    model: plaqueCanvas.numPlacche
                    function collect() {
                        const items = []
                        for (let i = 0; i < count; ++i)
                            if (itemAt(i))
                                items.push(itemAt(i))
                        pictureLayer.review.plaqueItems = items
                    }
                    onItemAdded: collect()
                    onItemRemoved: collect()
                    Item {
                        required property int index
                        objectName: "plaqueFocus_" + index
                        width: 1; height: 1
                        activeFocusOnTab: false
                        onActiveFocusChanged: plaqueCanvas.selectPlaqueByIndex(activeFocus ? index : -1) // qmllint disable unqualified
                        Keys.onPressed: function(event) {
                            if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
                                return
                            if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                                if (event.key === Qt.Key_Tab)
                                    KeyboardNavigation.focusManager.focusNextGroup()
                                else
                                    KeyboardNavigation.focusManager.focusPreviousGroup()
                                KeyboardNavigation.keyboardActive = true
                                event.accepted = true
                            }
                        }
                    }
                }
            }
        }
    }

    CAR_ReviewSection {
        title: qsTr("DIAMETER")
        titleHeight: 20
        titleSize: 10
        Row {
            spacing: carotidReview.resultsSpacing
            ValueDisplay { width: 80; height: 60; objectName: "minDiameterValue"; label: qsTr("Min"); value: carotidReview.plaqueMinDiameter; uom: "mm" }
            ValueDisplay { width: 80; height: 60; objectName: "maxDiameterValue"; label: qsTr("Max"); value: carotidReview.plaqueMaxDiameter; uom: "mm" }
        }
    }
    CAR_ReviewSection {
        title: qsTr("STENOSIS")
        titleHeight: 20
        titleSize: 10
        Row {
            spacing: carotidReview.resultsSpacing
            ValueDisplay { width: 80; height: 60; objectName: "linearStenosisValue"; label: qsTr("Linear"); value: carotidReview.plaqueLinearStenosis; uom: "%" }
            ValueDisplay { width: 80; height: 60; objectName: "areaStenosisValue"; label: qsTr("Area"); value: carotidReview.plaqueAreaStenosis; uom: "%" }
        }
    }
    CAR_ReviewSection {
        objectName: "plaqueSection"
        title: qsTr("PLAQUE") + " " + carotidReview.plaqueNumber
        rightText: qsTr("Black") + ": " + carotidReview.plaqueBlackValue + "   " + qsTr("White") + ": " + carotidReview.plaqueWhiteValue
        titleHeight: 20
        titleSize: 10
        Row {
            spacing: carotidReview.resultsSpacing
            ValueDisplay { width: 80; height: 60; objectName: "plaqueAreaValue"; label: qsTr("Area"); value: carotidReview.plaqueArea; uom: "mm<sup>2</sup>" }
            ValueDisplay { width: 80; height: 60; objectName: "plaquePerimeterValue"; label: qsTr("Perimeter"); value: carotidReview.plaquePerimeter; uom: "mm" }
            ValueDisplay { width: 80; height: 60; objectName: "plaqueMeanValue"; label: qsTr("Mean"); value: carotidReview.plaqueMean; uom: "  " }
            ValueDisplay { width: 80; height: 60; objectName: "plaqueStdDevValue"; label: qsTr("Std Dev"); value: carotidReview.plaqueStdDev; uom: "  " }
            ValueDisplay { width: 80; height: 60; objectName: "plaqueSkewnessValue"; label: qsTr("Skewness"); value: carotidReview.plaqueSkewness; uom: "  " }
            ValueDisplay { width: 80; height: 60; objectName: "plaqueKurtosisValue"; label: qsTr("Kurtosis"); value: carotidReview.plaqueKurtosis; uom: "  " }
        }
    }
}
