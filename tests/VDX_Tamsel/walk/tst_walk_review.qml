import QtQuick
import QtTest
import VDXCommon
import VDX_Tamsel
import "../../VDX_Common/qmlsupport/settle.js" as Settle

// The main road on to the review: a stiffness document saved by the analysis
// screen from a phantom clip is opened in its review, one heart cycle is cut,
// the results are recomputed and saved, and the archive holds the cut. The
// IMT and plaque reviews are shown with documents of their own. Screenshots
// of each step land under <build>/walk.
ReviewHost {
    id: host

    property int leaveCount: 0
    function showDashboardScreen() { leaveCount += 1; mainLoader.source = "" }

    Loader { id: mainLoader; anchors.fill: parent; z: 1 }
    SignalSpy { id: createdSpy; target: CAR; signalName: "studyCreateComplete" }

    TestCase {
        name: "ReviewWalk"
        when: windowShown

        function findNamed(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            const kids = item.data !== undefined ? item.data : (item.children !== undefined ? item.children : [])
            for (let i = 0; i < kids.length; ++i) {
                const hit = findNamed(kids[i], name)
                if (hit)
                    return hit
            }
            return null
        }

        function shot(item, name) {
            const dir = fixture.shotsDir()
            if (dir !== "") {
                let done = false
                item.grabToImage(function(r) { r.saveToFile(dir + "/" + name + ".png"); done = true })
                tryVerify(function() { return done }, 5000)
            }
            if (fixture.holdMs() > 0)
                wait(fixture.holdMs())
        }

        // The analysis screen's own road to a stored stiffness document.
        function analysedDocument() {
            const url = fixture.clip("road.mp4", 125)
            verify(url !== "", "clip not written")
            const study = fixture.newStudy()
            verify(CAR.createStudy(study, [url], true, false))
            createdSpy.wait(60000)
            compare(createdSpy.signalArguments[0][0], true)
            mainLoader.setSource(CAR.getPluginAnalysisQMLFile(),
                                 { "mainWindow": host, "processingMode": "ANALYSIS_MODE", "sourceOrigin": "VIDEOFILE",
                                   "dicom_data": null, "sourceType": "Video file" })
            tryVerify(function() { return mainLoader.status === Loader.Ready }, 10000)
            const screen = mainLoader.item
            tryCompare(screen.player, "videoResolution", Qt.size(640, 480), 20000)
            tryVerify(function() { return screen.diameterRoi !== null && screen.diameterCalibrationLine !== null }, 5000)
            tryVerify(function() { return Math.abs(CAR.fps - 25) < 0.01 }, 10000)
            verify(screen.studioSetupPanel.setCalibrationLength(20))
            screen.diameterCalibrationLine.setFromPoints(Qt.point(600, 140), Qt.point(600, 340))
            const roi = screen.diameterRoi
            roi.setData(Qt.point(320.3, 240.6), Qt.point(200, 100), 0)
            roi.visible = true
            roi.enabled = true
            roi.testValidity()
            const start = findNamed(screen, "startButton")
            const save = findNamed(screen, "saveDocumentButton")
            tryVerify(function() { return start.armed }, 5000)
            screen.systolicPressure = 120
            screen.diastolicPressure = 80
            mouseClick(start)
            tryVerify(function() { return screen.dataCollecting }, 5000)
            tryVerify(function() { return !screen.dataCollecting }, 90000, "the acquisition did not end")
            tryVerify(function() { return save.armed }, 5000)
            mouseClick(save)
            tryVerify(function() { return screen.dataSaved }, 20000, "not saved: " + screen.saveError)
            const doc = screen.lastdocsaved
            mainLoader.source = ""
            return { doc: doc, study: study }
        }

        function test_roadThroughReview() {
            const made = analysedDocument()
            const doc = made.doc
            verify(doc.id > 0)
            const validBefore = doc.pulses.filter(function(c) { return c[3] }).length
            verify(validBefore >= 2, "cycles found: " + validBefore)
            const screen = host.open("qrc:/VDX_Tamsel/qml/CAR_Review_StiffnessAndIMT.qml", doc, made.study, 0, 1, true)
            verify(screen !== null)
            tryVerify(function() { return screen.bLoadedDocument }, 20000)
            Settle.picture(this, screen)
            shot(host, "review_stiffness_open")
            verify(!screen.modifiedDocument)

            // Cut mode, then a click on the first valid cycle.
            mouseClick(findNamed(screen, "editActionButton"))
            const graph = findNamed(screen, "diameterGraph")
            const first = doc.pulses.filter(function(c) { return c[3] })[0]
            const mid = (first[0] + (first[1] === first[2] ? doc.endTime : first[2])) / 2
            let x = 0
            while (x < graph.width && graph.pxToTime(x) < mid)
                ++x
            const meanBefore = doc.meanDiameter
            mouseClick(findNamed(screen, "pulsesArea"), x, graph.height / 2)
            compare(screen.pulses.filter(function(c) { return c[3] }).length, validBefore - 1)
            verify(screen.modifiedDocument)
            verify(doc.meanDiameter !== meanBefore || validBefore === 1, "recomputed")
            shot(host, "review_stiffness_cut")

            const distensionCut = doc.distension
            mouseClick(screen.saveButton)
            verify(!screen.modifiedDocument)
            // Saving keeps the screen as it was.
            compare(screen.pulses.filter(function(c) { return c[3] }).length, validBefore - 1)
            compare(doc.distension, distensionCut)
            shot(host, "review_stiffness_saved")
            const back = fixture.document("StiffnessAndIMT", doc.id)
            compare(back.pulses.filter(function(c) { return c[3] }).length, validBefore - 1)
            fuzzyCompare(back.meanDiameter, doc.meanDiameter, 1e-12)

            // The enlarged view.
            // The enlarge button shows while the pointer is over the picture.
            mouseMove(findNamed(screen, "mediaPanel"), 100, 100)
            const enlarge = findNamed(screen, "enlargeButton")
            tryVerify(function() { return enlarge.visible }, 3000)
            mouseClick(enlarge)
            tryVerify(function() { return !findNamed(screen, "dataPanel").visible }, 3000, "data panel still shown")
            Settle.picture(this, screen)
            shot(host, "review_stiffness_enlarged")
            mouseClick(screen.closeButton)
            compare(host.reviewPopup.closeCount, 1)
        }

        function test_stillImageReviews() {
            const study = fixture.newStudy()
            const url = fixture.clip("frame.mp4", 5)
            verify(CAR.createStudy(study, [url], true, false))
            createdSpy.wait(60000)
            const file = CAR.currentStudyFile

            const imt = CAR.createPluginStudyDocument("IMT")
            imt.meanDiameter = 6.21
            imt.meanIMT = 0.642
            imt.maxIMT = 0.71
            imt.minIMT = 0.58
            imt.stdDevIMT = 0.031
            imt.diameter_CalibrationLogicalLength = 10
            imt.setDiameterCalibrationLine(Qt.point(600, 140), Qt.point(600, 240))
            imt.diameter_CalibrationValue = 10
            study.addDocument(imt)
            imt.addFile(file)
            verify(study.save())
            verify(imt.save())
            let screen = host.open("qrc:/VDX_Tamsel/qml/CAR_Review_IMT.qml", imt, study, 0, 2, true)
            tryVerify(function() { return screen.bLoadedDocument }, 20000)
            Settle.picture(this, screen)
            shot(host, "review_imt")

            const plaque = CAR.createPluginStudyDocument("Plaque")
            fixture.fillPlaque(plaque, 2)
            plaque.minDiam = 5.5
            plaque.maxDiam = 7.25
            plaque.stenosi = 33.3
            plaque.stenosiCirc = 44.4
            plaque.blackValue = 12
            plaque.whiteValue = 230
            plaque.calibrationValue = 10
            study.addDocument(plaque)
            plaque.addFile(file)
            verify(study.save())
            verify(plaque.save())
            screen = host.open("qrc:/VDX_Tamsel/qml/CAR_Review_Plaque.qml", plaque, study, 1, 2, true)
            tryVerify(function() { return screen.bLoadedDocument }, 20000)
            screen.canvas.selectPlaqueByIndex(1)
            Settle.picture(this, screen)
            shot(host, "review_plaque")
        }
    }
}
