import QtQuick
import QtTest
import ROIs
import "../../VDX_Common/qml"
import "qrc:/VDX_Tamsel/qml"

// The carotid media panel over a 640 x 480 picture, given the analysis screen
// and the media panel as the screen gives them, with the names it reads from
// the player: registration of its objects, the pointer routing between the
// two ROIs, the canvas's own events and the mark a new calibration sets.
TestHost {
    id: host
    width: 800
    height: 600
    property bool dopplerEnabled: true
    property CAR_GlobalStyle carGS: CAR_GlobalStyle {}

    property var diameterRoi: null
    property var dopplerRoi: null
    property var roi_text: null
    property var diameterCalibrationLine: null
    property var dopplerXCalibrationLine: null
    property var dopplerYCalibrationLine: null
    property var diameterCalibrationLineSelector: null
    property var dopplerXCalibrationLineSelector: null
    property var dopplerYCalibrationLineSelector: null

    property QtObject mediaPlayer: QtObject {
        property size videoResolution: Qt.size(640, 480)
        property var mediaPanel: host.mediaPanel
    }
    property QtObject mediaPanel: QtObject {
        property var aROI_rectangleVP: null
        property var aROI_rectangleVP_doppler: null
        property var canvas: null
        property var areaZoom: Scale { xScale: 1; yScale: 1 }
        property var areaScale: Scale { xScale: 1; yScale: 1 }
        property var areaTranslate: Translate {}
    }

    Loader {
        id: panelLoader
        Component.onCompleted: setSource("qrc:/VDX_Tamsel/qml/CAR_Analysis_MediaPanel.qml",
                                         { "carotidAnalysis": host, "targetPanel": host.mediaPanel })
        // The player hands the layer it loads to itself.
        onLoaded: item.sourcePlayer = host.mediaPlayer
    }

    TestCase {
        name: "MediaPanel"
        when: windowShown && panelLoader.status === Loader.Ready

        function init() {
            for (const r of [diameterRoi, dopplerRoi]) {
                r.visible = true
                r.enabled = true
            }
            diameterRoi.setData(Qt.point(200, 200), Qt.point(200, 100), 0)
            dopplerRoi.setData(Qt.point(300, 230), Qt.point(200, 100), 0)
            for (const r of [diameterRoi, dopplerRoi])
                r.state = AbstractROI.NORMAL
            mediaPanel.canvas.visible = false
            mediaPanel.canvas.reset()
        }

        // The player's loader is three times the player and sizes its item to
        // itself each time it changes size: the layer keeps the frame's size,
        // and so do the ROIs that fill it.
        function test_keepsTheFrameSize() {
            const panel = panelLoader.item
            for (const size of [Qt.size(1920, 1440), Qt.size(2400, 1500)]) {
                panelLoader.width = size.width
                panelLoader.height = size.height
                compare(Qt.size(panel.width, panel.height), Qt.size(640, 480))
                compare(Qt.size(diameterRoi.width, diameterRoi.height), Qt.size(640, 480))
            }
            mediaPlayer.videoResolution = Qt.size(320, 240)
            compare(Qt.size(panel.width, panel.height), Qt.size(320, 240))
            compare(Qt.size(dopplerRoi.width, dopplerRoi.height), Qt.size(320, 240))
            mediaPlayer.videoResolution = Qt.size(640, 480)
            compare(Qt.size(panel.width, panel.height), Qt.size(640, 480))
        }

        function test_registration() {
            const panel = panelLoader.item
            compare(panel.width, 640)
            verify(mediaPanel.aROI_rectangleVP === diameterRoi && mediaPanel.aROI_rectangleVP_doppler === dopplerRoi)
            verify(mediaPanel.canvas !== null)
            compare(panel.rois, [diameterRoi, dopplerRoi])
            verify(roi_text !== null && diameterCalibrationLine !== null && dopplerXCalibrationLine !== null
                   && dopplerYCalibrationLine !== null)
            for (const s of [diameterCalibrationLineSelector, dopplerXCalibrationLineSelector, dopplerYCalibrationLineSelector])
                verify(s !== null && !s.enabled)
        }

        // Where the pointer is decides which ROI may take the mouse: the
        // diameter ROI wins where both lie; outside both neither can.
        function test_routing_data() {
            return [
                { tag: "both: diameter wins", at: Qt.point(250, 220), diameter: true, doppler: false },
                { tag: "Doppler only", at: Qt.point(380, 260), diameter: false, doppler: true },
                { tag: "diameter only", at: Qt.point(120, 180), diameter: true, doppler: false },
                { tag: "neither", at: Qt.point(600, 450), diameter: false, doppler: false }
            ]
        }

        function test_routing(data) {
            const panel = panelLoader.item
            mouseMove(panel, data.at.x, data.at.y)
            mouseMove(panel, data.at.x + 1, data.at.y)
            compare(diameterRoi.enabled, data.diameter)
            compare(dopplerRoi.enabled, data.doppler)
            compare(diameterRoi.z, data.diameter ? 1 : 0)
            compare(dopplerRoi.z, data.doppler ? 1 : 0)
        }

        // With the canvas shown the router lets everything through and
        // leaves the ROIs alone.
        function test_canvasPassthrough() {
            const panel = panelLoader.item
            const router = findChild(panel, "mouseRouter").children[0]
            mediaPanel.canvas.visible = true
            compare(router.acceptedButtons, Qt.NoButton)
            verify(!router.hoverEnabled)
            mouseMove(panel, 600, 450)
            verify(diameterRoi.enabled && dopplerRoi.enabled)
            mediaPanel.canvas.visible = false
            compare(router.acceptedButtons, Qt.AllButtons)
        }

        function test_abortPlaque() {
            const c = mediaPanel.canvas
            // No plaque yet: nothing removed, the state still reset.
            c.drawingPlaque = true
            const before = c.numElements
            c.abortPlaqueCreation()
            compare(c.numElements, before)
            verify(c.selectedElement === null)
            verify(!c.drawingPlaque)
            // A cancelled border clears the whole canvas.
            c.bordo0 = c.createSpline()
            c.bordo0.name = "border_0"
            c.drawingBorder1 = true
            c.abortCreation()
            verify(c.bordo0 === null)
            compare(c.numElements, 0)
            verify(!c.drawingBorder1)
        }

        function test_calibrationMarksChanged() {
            diameterRoi.testValidity()
            verify(diameterRoi.valid)
            diameterRoi.modified = false
            diameterCalibrationLine.modified()
            verify(diameterRoi.modified)
        }
    }
}
