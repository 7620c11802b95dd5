import QtQuick
import QtTest
import VDXCommon
import VDX_Tamsel
import "../../../VDX_Sandbox/qml"

// The still-frame kinds over the real plug-in object: a plaque traced on a
// paused frame of a phantom clip is saved with the frame as a new image of the
// study; IMT and plaque documents are then analysed again on their own image,
// and a re-analysed document takes the place of the former one.
Item {
    id: host
    width: 1600
    height: 1000

    readonly property FocusManager focusManager: KeyboardNavigation.focusManager
    function showDashboardScreen() { mainLoader.source = "" }

    Loader { id: mainLoader; anchors.fill: parent }

    SignalSpy { id: createdSpy; target: CAR; signalName: "studyCreateComplete" }

    TestCase {
        name: "StillFramesWalk"
        when: windowShown

        function findNamed(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            const kids = item.children !== undefined ? item.children : []
            for (let i = 0; i < kids.length; ++i) {
                const hit = findNamed(kids[i], name)
                if (hit)
                    return hit
            }
            return null
        }

        function findData(item, name) {
            const all = item.data !== undefined ? item.data : []
            for (let i = 0; i < all.length; ++i)
                if (all[i] && all[i].objectName === name)
                    return all[i]
            return null
        }

        // The analysis kind chosen in the top bar's mode selector.
        function chooseKind(screen, kind) {
            const selector = findNamed(screen, "modeSelectorCenter")
            verify(selector !== null && selector.enabled && !selector.locked, "the kind cannot be chosen")
            selector.targetIndex = -1
            selector.targetIndex = kind
            compare(screen.currentAnalysisMode, kind)
        }

        function shot(screen, name) {
            const dir = fixture.shotsDir()
            if (dir === "")
                return
            let done = false
            screen.grabToImage(function(r) { r.saveToFile(dir + "/" + name + ".png"); done = true })
            tryVerify(function() { return done }, 5000)
        }

        function open(props) {
            const base = { "mainWindow": host, "processingMode": "ANALYSIS_MODE", "dicom_data": null, "sourceType": "Video file" }
            for (const k in props)
                base[k] = props[k]
            mainLoader.setSource(CAR.getPluginAnalysisQMLFile(), base)
            tryVerify(function() { return mainLoader.status === Loader.Ready }, 10000)
            const screen = mainLoader.item
            tryVerify(function() { return screen.diameterRoi !== null && screen.plaqueCanvasItem !== null }, 10000)
            return screen
        }

        function rows(study, type) {
            return Number(fixture.scalar("SELECT COUNT(*) FROM documents WHERE study_id = " + study.id
                                         + " AND document_type = '" + type + "'"))
        }

        function spline(canvas, name, y) {
            const s = canvas.createSpline()
            s.name = name
            s.setPolygon(fixture.wall(y))
            return s
        }

        function test_stillFrames() {
            const url = fixture.clip("still.mp4", 50)
            verify(url !== "", "clip not written")
            const study = fixture.newStudy()
            verify(CAR.createStudy(study, [url], true, false))
            createdSpy.wait(60000)
            compare(createdSpy.signalArguments[0][0], true)
            const video = CAR.currentStudyFile
            const prefix = video.namePrefix

            const screen = open({ "sourceOrigin": "VIDEOFILE" })
            tryCompare(screen.player, "videoResolution", Qt.size(640, 480), 20000)
            verify(screen.studioSetupPanel.setCalibrationLength(20))
            screen.diameterCalibrationLine.setFromPoints(Qt.point(600, 140), Qt.point(600, 340))
            fuzzyCompare(screen.diameterCalibrationLine.value, 10, 0.001)

            // Plaque kind: the canvas takes the picture, the ROI and Doppler go.
            chooseKind(screen, screen.plaqueMode)
            const canvas = screen.plaqueCanvasItem
            verify(canvas.visible)
            verify(!screen.diameterRoi.visible)
            verify(!screen.dopplerEnabled)
            const save = findNamed(screen, "saveDocumentButton")
            verify(!save.armed, "Save armed without outlines")

            // Two borders 100 px apart, 10 mm at 10 px/mm; the centre line
            // between them measures the vessel.
            canvas.bordo0 = spline(canvas, "border_0", 190)
            canvas.bordo1 = spline(canvas, "border_1", 290)
            screen.singleImagePlaquesControls.computeCenterLine()
            verify(canvas.centerLine !== null, "no centre line")
            verify(canvas.result !== null, "the vessel was not measured")
            tryVerify(function() { return save.armed }, 5000, "Save not armed with traced outlines")
            shot(screen, "still_plaque")
            mouseClick(save)
            tryVerify(function() { return rows(study, "Plaque") === 1 }, 20000, "plaque not saved: " + screen.saveError)
            const plaqueDoc = screen.lastdocsaved
            verify(!canvas.modified)
            verify(!save.armed, "Save still armed after the plaque save")
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM files WHERE study_id = " + study.id
                                          + " AND name_prefix = '" + prefix + "1' AND ext = 'jpg'")), 1)
            const storedPlaque = fixture.document("Plaque", plaqueDoc.id)
            verify(storedPlaque !== null)
            verify(storedPlaque.getBorder0Size() > 0 && storedPlaque.getCenterLineSize() > 0)
            verify(storedPlaque.minDiam > 9 && storedPlaque.maxDiam < 11,
                   "vessel " + storedPlaque.minDiam + " .. " + storedPlaque.maxDiam)
            fuzzyCompare(storedPlaque.calibrationValue, 10, 0.001)
            // An edited calibration marks the outlines changed: they can be saved again.
            screen.diameterCalibrationLine.modified()
            verify(canvas.modified)

            // IMT on the same paused frame: the frame is written as prefix + 2.
            chooseKind(screen, screen.imtMode)
            verify(!canvas.visible)
            const roi = screen.diameterRoi
            verify(roi.visible)
            roi.setData(Qt.point(320.3, 240.6), Qt.point(200, 100), 0)
            roi.enabled = true
            roi.testValidity()
            tryVerify(function() { return screen.imtMax > 0 }, 20000, "no IMT on the paused frame")
            tryVerify(function() { return save.armed }, 5000)
            mouseClick(save)
            tryVerify(function() { return rows(study, "IMT") === 1 }, 20000, "IMT not saved: " + screen.saveError)
            const imtDoc = screen.lastdocsaved
            const imtFile = imtDoc.getFile(0)
            compare(imtFile.namePrefix, prefix + "2")
            const imtValue = imtDoc.meanIMT
            mouseClick(findNamed(screen, "homeButton"))

            // The IMT document analysed again on its own image: values and
            // calibration as stored; its save links the same image and takes
            // the former row's place.
            const files = Number(fixture.scalar("SELECT COUNT(*) FROM files WHERE study_id = " + study.id))
            // The stored frames are the pictures as acquired: none of the
            // plug-in's wall marks where the IMT was measured.
            const wallArea = Qt.rect(200, 170, 240, 140)
            compare(fixture.colouredPixels(study.filePath(imtFile.computePath()), wallArea, 60), 0,
                    "marks drawn into the stored IMT frame")
            compare(fixture.colouredPixels(study.filePath(plaqueDoc.getFile(0).computePath()), wallArea, 60), 0,
                    "marks drawn into the stored plaque frame")
            const againImt = fixture.document("IMT", imtDoc.id)
            CAR.currentStudyFile = imtFile
            // The IMT measured on the stored image once the screen is set up.
            let re = null
            const measured = []
            const onMeasured = function(r) { if (re && re.reAnalizeInitDone) measured.push(r["imt"]) }
            CAR.diameterReady.connect(onMeasured)
            re = open({ "sourceOrigin": "IMAGEFILE", "reAnalizeMode": true, "docToReAnalize": againImt,
                        "docToReAnalizeID": imtDoc.id, "reAnalizeTime": 0 })
            // What the screen shows the moment it is set up, before the image
            // is analysed again.
            let shownImt = -1
            re.reAnalizeInitDoneChanged.connect(function() { shownImt = re.imt })
            tryVerify(function() { return re.reAnalizeInitDone }, 20000, "IMT re-analysis not set up")
            compare(re.currentAnalysisMode, re.imtMode)
            verify(!re.analysisModes.get(0).enabled, "stiffness offered on an image")
            fuzzyCompare(shownImt, imtValue, 1e-9)
            compare(re.diameterCalibrationLine.value, againImt.diameter_CalibrationValue)
            fuzzyCompare(re.diameterRoi.roiPosition.x, 320.3, 0.01)
            // Measured again on its own image with the stored set-up, the IMT
            // is the stored one. Only the frame analysed before the set-up
            // (the image as it was loaded) may come without one.
            const missing = function(v) { return !(v > 0 && v < 1e30) }
            tryVerify(function() { return measured.some(function(v) { return !missing(v) }) }, 20000,
                      "the stored image was not measured again: " + JSON.stringify(measured))
            CAR.diameterReady.disconnect(onMeasured)
            const firstMeasured = measured.findIndex(function(v) { return !missing(v) })
            verify(firstMeasured <= 1, "measured without the stored set-up first: " + JSON.stringify(measured))
            fuzzyCompare(measured[firstMeasured], imtValue, 1e-3)
            fuzzyCompare(re.imt, imtValue, 1e-3)
            shot(re, "still_imt_reanalysis")
            const reSave = findNamed(re, "saveDocumentButton")
            tryVerify(function() { return reSave.armed }, 5000, "Save not armed in the IMT re-analysis")
            mouseClick(reSave)
            tryVerify(function() { return re.dataSaved }, 20000, "IMT re-analysis not saved: " + re.saveError)
            verify(againImt.id > 0 && againImt.id !== imtDoc.id)
            compare(rows(study, "IMT"), 1)
            compare(Number(fixture.scalar("SELECT id FROM documents WHERE document_type = 'IMT'")), againImt.id)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM files WHERE study_id = " + study.id)), files)
            compare(Number(fixture.scalar("SELECT file_id FROM documents_files WHERE document_id = " + againImt.id)),
                    imtFile.id)
            mouseClick(findNamed(re, "homeButton"))

            // A plaque document with two plaques, analysed again: borders,
            // centre line and plaques come back by name, unchanged.
            const twoPlaques = CAR.createPluginStudyDocument("Plaque")
            fixture.fillPlaque(twoPlaques, 2)
            twoPlaques.calibrationLogicalLength = 20
            twoPlaques.calibrationValue = 10
            twoPlaques.setCalibrationLine(Qt.point(600, 140), Qt.point(600, 340))
            study.addDocument(twoPlaques)
            twoPlaques.addFile(imtFile)
            verify(twoPlaques.save())
            const rp = open({ "sourceOrigin": "IMAGEFILE", "reAnalizeMode": true, "docToReAnalize": twoPlaques,
                              "docToReAnalizeID": twoPlaques.id, "reAnalizeTime": 0 })
            tryVerify(function() { return rp.reAnalizeInitDone }, 20000, "plaque re-analysis not set up")
            compare(rp.currentAnalysisMode, rp.plaqueMode)
            const c = rp.plaqueCanvasItem
            verify(c.visible)
            compare(c.bordo0.name, "border_0")
            compare(c.bordo1.name, "border_1")
            compare(c.centerLine.name, "centerLine")
            compare(c.numPlacche, 2)
            const names = []
            for (let i = 0; i < c.numElements; ++i)
                names.push(c.getGraphicalElement(i).name)
            verify(names.indexOf("plaque_0") >= 0 && names.indexOf("plaque_1") >= 0, names.join(","))
            compare(rp.diameterCalibrationLine.value, 10)
            verify(!findNamed(rp, "saveDocumentButton").armed, "Save armed on unchanged outlines")
            shot(rp, "still_plaque_reanalysis")
            // Nothing saved here: leaving asks first.
            mouseClick(findNamed(rp, "homeButton"))
            const ask = findData(rp, "exitHomeDialog")
            tryVerify(function() { return ask.visible }, 5000, "leaving unsaved did not ask")
            ask.yes()
            compare(mainLoader.source, "")
        }
    }
}
