import QtQuick
import QtTest
import ROIs
import Velan
import VDX_Tamsel
import "../../VDX_Common/qml"
import "qrc:/VDX_Tamsel/qml"

TestHost {
    id: host

    Item {
        id: image
        width: 800
        height: 600
        ROI_Rectangle { id: bRoi; anchors.fill: parent; minWidth: 40; minHeight: 30; maxWidth: 400; maxHeight: 400 }
        CalibrationLineDouble { id: bLine; minValue: 1; maxValue: 100 }
    }

    CAR_AnalysisResults {
        id: screen
        player: QtObject { property real videoFps: 25 }
        diameterRoi: bRoi
        diameterCalibrationLine: bLine
        sourceOrigin: "VIDEOFILE"
        processingMode: "ANALYSIS_MODE"
        currentAnalysisMode: 0
    }

    TestCase {
        name: "ResultsIntake"
        when: windowShown

        function init() {
            CAR.resetStandIn()
            screen.setBuffersFps(25)
            screen.currentAnalysisMode = 0
            screen.processingMode = "ANALYSIS_MODE"
            screen.dataCollecting = false
            screen.studyDuration = 10
            screen.dataSaved = true
            screen.clearRecordedData()
            bRoi.setData(Qt.point(400, 300), Qt.point(100, 60), 0)
            bLine.setFromPoints(Qt.point(10, 10), Qt.point(10, 310))
            bLine.logicalLength = 30
        }

        function feed(times, diameters, imts, extra) {
            for (let i = 0; i < times.length; ++i)
                CAR.diameterReady(CAR.diameterMap(times[i], diameters[i], imts[i], extra ? extra[i] : undefined))
        }

        function test_missingSamples_data() {
            return [
                { tag: "zero diameter", d: 0, imt: 0.6, dValid: false, imtValid: true },
                { tag: "negative diameter", d: -1, imt: 0.6, dValid: false, imtValid: true },
                { tag: "zero imt", d: 6.5, imt: 0, dValid: true, imtValid: false },
                { tag: "both valid", d: 6.5, imt: 0.6, dValid: true, imtValid: true },
            ]
        }

        function test_missingSamples(data) {
            screen.dataCollecting = true
            feed([0.04], [data.d], [data.imt])
            compare(screen.instantDiameterData.datasize(), 2)
            compare(screen.dummyGraph.isValid(screen.instantDiameterData.valueAt(0.04)), data.dValid)
            compare(screen.dummyGraph.isValid(screen.unfilteredDiameterData.valueAt(0.04)), data.dValid)
            compare(screen.dummyGraph.isValid(screen.instantDiameterGraphData.valueAt(0.04)), data.dValid)
            compare(screen.dummyGraph.isValid(screen.imtData.valueAt(0.04)), data.imtValid)
            if (data.dValid)
                compare(screen.instantDiameterData.valueAt(0.04), data.d)
            verify(!screen.dataVoid)
            verify(!screen.dataSaved)
        }

        function test_recordsPerFrame() {
            screen.dataCollecting = true
            feed([0, 0.04, 0.08], [6.1, 6.2, 6.3], [0.6, 0.61, 0.62])
            compare(screen.instantDiameterData.datasize(), 3)
            compare(screen.instantDiameterData.valueAt(0.08), 6.3)
            verify(screen.dummyList.isValid(screen.diameterRectsBuffer.at(2)))
            compare(screen.diameterCalibrationLinesBuffer.at(1)["value"], 10)
            compare(screen.diameterCalibrationLinesBuffer.at(1)["logicalLength"], 30)
            compare(screen.centerPointsBuffer.at(0)["point0"], Qt.point(50, 60))
            compare(screen.diameterPointsLIBuffer.at(0).length, 2)
            verify(!screen.dummyList.isValid(screen.diameterPointsMABuffer.at(0)))   // an empty contour is stored as missing
            compare(screen.instantDiameter, 6.3)
        }

        function test_hasValidDataNeedsTwoSamples() {
            screen.dataCollecting = true
            feed([0], [6.1], [0])
            verify(!screen.hasValidData)
            feed([0.04], [0], [0])
            verify(!screen.hasValidData)
            feed([0.08], [6.2], [0])
            verify(screen.hasValidData)
        }

        function test_pulses_data() {
            return [
                { tag: "recorded", avail: true, tmin: 0.2, pulses: [0.2, 0.5] },
                { tag: "min at 0", avail: true, tmin: 0, pulses: [0, 0.5] },
                { tag: "negative min", avail: true, tmin: -1, pulses: [] },
                { tag: "not available", avail: false, tmin: 0.2, pulses: [] },
            ]
        }

        function test_pulses(data) {
            screen.dataCollecting = true
            feed([0.6], [6], [0.6], [{ "distensibilityAvailable": data.avail, "timeLocalMin": data.tmin, "timeLocalMax": 0.5 }])
            compare(screen.pulses, data.pulses)
        }

        function test_ignoredResults_data() {
            return [
                { tag: "plaque", mode: 2, processing: "ANALYSIS_MODE", collecting: true },
                { tag: "stiffness review", mode: 0, processing: "REVIEW_MODE", collecting: true },
                { tag: "stiffness not collecting", mode: 0, processing: "ANALYSIS_MODE", collecting: false },
            ]
        }

        function test_ignoredResults(data) {
            screen.currentAnalysisMode = data.mode
            screen.processingMode = data.processing
            screen.dataCollecting = data.collecting
            screen.instantDiameter = 1
            feed([0.04], [6.5], [0.6])
            CAR.dopplerReady(CAR.dopplerMap(0.04, 30))
            compare(screen.instantDiameterData.datasize(), 0)
            compare(screen.velocityPosData.datasize(), 0)
            compare(screen.pwVelocityBuffer.datasize(), 0)
            verify(screen.dataVoid)
            // Only a stiffness analysis that is not collecting still shows the values.
            compare(screen.instantDiameter, data.mode === 0 && data.processing === "ANALYSIS_MODE" ? 6.5 : 1)
        }

        function test_imtKindKeepsTheFrame() {
            screen.currentAnalysisMode = 1
            feed([0.04], [6.5], [0.6])
            compare(screen.instantDiameter, 6.5)
            compare(screen.imtMax, 0.7)
            compare(screen.centerPointsBuffer.at(1)["point1"], Qt.point(50, 20))
            verify(!screen.dataSaved)
            compare(screen.instantDiameterData.datasize(), 0)
        }

        function test_doppler() {
            screen.dataCollecting = true
            CAR.dopplerReady(CAR.dopplerMap(0.04, 30))
            CAR.dopplerReady(CAR.dopplerMap(0.08, 0))
            compare(screen.velocityPosData.valueAt(0.04), 30)
            compare(screen.velocityPosData.valueAt(0.08), 0)          // stored as it comes
            compare(screen.velocityNegData.valueAt(0.04), -30)
            compare(screen.pwVelocityBuffer.datasize(), 4)
            compare(screen.pwVelocityExtraBuffer.datasize(), 1)
            compare(screen.pwVelocityExtraBuffer.valueAtPosition(0), 2)
            compare(screen.pwVelocityStartTime, 0.04)
            compare(screen.pwVelocityEndTime, 0.08)
            compare(screen.zeroLinesBuffer.at(1).length, 2)
            verify(!screen.dummyList.isValid(screen.updateLinesBuffer.at(1)))
        }

        function test_clearing() {
            screen.dataCollecting = true
            feed([0, 0.04], [6.1, 6.2], [0.6, 0.6], [{}, { "distensibilityAvailable": true, "timeLocalMin": 0, "timeLocalMax": 0.02 }])
            CAR.dopplerReady(CAR.dopplerMap(0.04, 30))
            screen.dataSaved = true
            const restarts = CAR.restarts
            screen.clearRecordedData()
            compare(CAR.restarts, restarts + 1)
            compare(screen.instantDiameterData.datasize(), 0)
            compare(screen.diameterRectsBuffer.listSize(), 0)
            compare(screen.pwVelocityBuffer.datasize(), 0)
            compare(screen.pwVelocityStartTime, -1)
            compare(screen.pulses, [])
            verify(screen.dataVoid)
            verify(!screen.hasValidData)
            verify(screen.dataSaved)                    // left as it was
        }

        function test_displayEvery400ms() {
            screen.currentAnalysisMode = 1
            screen.instantDiameter = 5
            screen.refreshDisplay()
            feed([0.04], [6.456], [0.6234])
            compare(screen.diameterDisplay, "5.00")      // strings follow the timer, not each frame
            tryCompare(screen, "diameterDisplay", "6.46", 1000)
            compare(screen.imtDisplay, "0.623")
            compare(screen.imtStdDisplay, "0.010")
            screen.instantDiameter = screen.dummyGraph.nullValue()
            screen.imt = screen.dummyGraph.nullValue()
            screen.refreshDisplay()
            compare(screen.diameterDisplay, "-.--")
            compare(screen.imtDisplay, "-.---")
        }

        function test_reviewReadBack() {
            screen.dataCollecting = true
            const times = [], ds = [], imts = []
            for (let i = 0; i <= 50; ++i) { times.push(i / 25); ds.push(6 + i / 100); imts.push(0.6) }
            feed(times, ds, imts)
            // The calibration saved at the end of the acquisition serves frames without a record.
            screen.diameterCalibrationLinesBuffer.insert(screen.dummyList.nullValue(), 1.0)
            screen.calibValueTemp = { "p0": Qt.point(5, 5), "p1": Qt.point(5, 205), "logicalLength": 20, "value": 10 }
            screen.dataCollecting = false
            screen.processingMode = "REVIEW_MODE"
            bRoi.setData(Qt.point(300, 200), Qt.point(80, 50), 0)
            screen.readDataFromTheBuffers(1.0)
            compare(screen.instantDiameterGraphData.datasize(), 26)
            compare(screen.imtGraphData.datasize(), 26)
            compare(bRoi.roiPosition, Qt.point(400, 300))
            compare(bLine.logicalLength, 20)
            compare(bLine.getEnd(), Qt.point(5, 205))
            screen.readDataFromTheBuffers(0.4)
            compare(bLine.logicalLength, 30)
            compare(screen.instantDiameterGraphData.datasize(), 11)
            verify(screen.hasValidData)
            verify(!screen.dataSaved)
        }

        // A saved document stays saved while the review reads the same
        // stretch again (a late notice of the player's position at the frame
        // it stands on); a move to another frame or another length is a new
        // stretch, and a new acquisition starts afresh.
        function test_reviewSavedUntilTheStretchMoves_data() {
            return [
                { tag: "the same frame again", to: 1.0, duration: 10, saved: true },
                { tag: "within the same frame", to: 1.01, duration: 10, saved: true },
                { tag: "the next frame", to: 1.04, duration: 10, saved: false },
                { tag: "an earlier frame", to: 0.4, duration: 10, saved: false },
                { tag: "another length", to: 1.0, duration: 1, saved: false },
            ]
        }

        function test_reviewSavedUntilTheStretchMoves(data) {
            screen.dataCollecting = true
            const times = [], ds = [], imts = []
            for (let i = 0; i <= 50; ++i) { times.push(i / 25); ds.push(6 + i / 100); imts.push(0.6) }
            feed(times, ds, imts)
            screen.dataCollecting = false
            screen.processingMode = "REVIEW_MODE"
            screen.readDataFromTheBuffers(1.0)
            verify(!screen.dataSaved, "a stretch read for the first time is not saved")
            screen.dataSaved = true
            screen.studyDuration = data.duration
            screen.readDataFromTheBuffers(data.to)
            compare(screen.dataSaved, data.saved)
            screen.clearRecordedData()
            screen.dataSaved = true
            screen.studyDuration = 10
            screen.readDataFromTheBuffers(1.0)
            verify(!screen.dataSaved, "the first stretch after new data is not saved")
        }

        function test_reviewValidityOverLastStudyDuration() {
            screen.dataCollecting = true
            feed([0, 0.04, 2.0], [6.1, 6.2, 0], [0, 0, 0])
            screen.dataCollecting = false
            screen.processingMode = "REVIEW_MODE"
            screen.studyDuration = 1
            screen.readDataFromTheBuffers(2.0)
            verify(!screen.hasValidData)               // nothing valid in the last second
            screen.readDataFromTheBuffers(0.5)
            verify(screen.hasValidData)
        }

        function test_probeRateForEveryBuffer() {
            screen.setBuffersFps(30)
            for (const s of screen.recordedSeries)
                compare(s.fps, 30)
            compare(screen.velocityEdData.fps, 30)
            for (const l of screen.recordedLists)
                compare(l.fps, 30)
        }
    }
}
