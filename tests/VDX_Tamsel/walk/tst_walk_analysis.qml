import QtQuick
import QtTest
import ROIs
import VDXCommon
import VDX_Tamsel
import "../../../VDX_Sandbox/qml"

// The main road over the real plug-in object: a study is created from a
// phantom clip, the analysis screen opens on it as the host loads it, the
// calibration and the ROI are set, the clip is analysed from Start to its end,
// the stiffness document is saved and found again in the archive; leaving
// the screen resets the plug-in's trackers.
Item {
    id: host
    width: 1600
    height: 1000

    readonly property FocusManager focusManager: KeyboardNavigation.focusManager
    property int leaveCount: 0
    function showDashboardScreen() { leaveCount += 1; mainLoader.source = "" }

    Loader { id: mainLoader; anchors.fill: parent }

    SignalSpy { id: createdSpy; target: CAR; signalName: "studyCreateComplete" }

    TestCase {
        name: "AnalysisWalk"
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
            if (dir !== "") {
                let done = false
                screen.grabToImage(function(r) { r.saveToFile(dir + "/" + name + ".png"); done = true })
                tryVerify(function() { return done }, 5000)
            }
            if (fixture.holdMs() > 0)
                wait(fixture.holdMs())
        }

        function test_mainRoad() {
            const url = fixture.clip("phantom.mp4", 75)
            verify(url !== "", "clip not written")
            const study = fixture.newStudy()
            verify(CAR.createStudy(study, [url], true, false))
            createdSpy.wait(60000)
            compare(createdSpy.signalArguments[0][0], true)
            verify(CAR.currentStudyFile !== null)

            // As the study creation popup hands over a new video source.
            const openScreen = function() {
                mainLoader.setSource(CAR.getPluginAnalysisQMLFile(),
                                     { "mainWindow": host, "processingMode": "ANALYSIS_MODE", "sourceOrigin": "VIDEOFILE",
                                       "dicom_data": null, "sourceType": "Video file" })
                tryVerify(function() { return mainLoader.status === Loader.Ready }, 10000,
                          "screen not loaded: " + mainLoader.sourceComponent)
                return mainLoader.item
            }
            // Nothing recorded yet: Home leaves without asking about unsaved data.
            const untouched = openScreen()
            tryCompare(untouched.player, "videoResolution", Qt.size(640, 480), 20000)
            mouseClick(findNamed(untouched, "homeButton"))
            compare(host.leaveCount, 1, "leaving a screen with nothing recorded asked first")
            const screen = openScreen()
            compare(screen.currentAnalysisMode, screen.stiffnessMode)
            tryCompare(screen.player, "videoResolution", Qt.size(640, 480), 20000)
            tryVerify(function() { return screen.diameterRoi !== null && screen.diameterCalibrationLine !== null }, 5000)
            tryVerify(function() { return Math.abs(CAR.fps - 25) < 0.01 }, 10000, "fps " + CAR.fps)

            const start = findNamed(screen, "startButton")
            const save = findNamed(screen, "saveDocumentButton")
            verify(start && save)
            verify(!start.armed, "Start armed without calibration and ROI")
            // Keyboard order: the right side of the top bar first, the
            // overlay objects after the set-up panel, the left side last.
            const groups = screen.focusGroups
            compare(groups[0], findNamed(screen, "modeSelectorCenter"))
            verify(groups.indexOf(save) < groups.indexOf(start))
            verify(groups.indexOf(start) < groups.indexOf(screen.buttonP))
            verify(groups.indexOf(screen.buttonN) < groups.indexOf(screen.diameterRoi))
            verify(groups.indexOf(screen.diameterRoi) < groups.indexOf(findNamed(screen, "homeButton")))
            compare(groups[groups.length - 1], findNamed(screen, "cancelOperation"))

            // 20 mm over 200 px: 10 px/mm, the phantom's own scale.
            verify(screen.studioSetupPanel.setCalibrationLength(20))
            screen.diameterCalibrationLine.setFromPoints(Qt.point(600, 140), Qt.point(600, 340))
            fuzzyCompare(screen.diameterCalibrationLine.value, 10, 0.001)
            const roi = screen.diameterRoi
            roi.setData(Qt.point(320.3, 240.6), Qt.point(200, 100), 0)
            roi.visible = true
            roi.enabled = true
            roi.testValidity()
            verify(roi.valid)
            tryVerify(function() { return start.armed }, 5000, "Start not armed after calibration and ROI")
            shot(screen, "analysis_setup")

            // Hidden, the set-up panel leaves the picture; shown again, it
            // ends at full size on the picture's top, the shadow lifted.
            const setupFrame = findNamed(screen, "setupPanelFrame")
            const shadow = findNamed(screen, "setupShadow")
            const media = findNamed(screen, "mediaPanel1")
            const setupButton = findNamed(screen, "setupPanelButton")
            const atRest = function() {
                return setupFrame.opacity === 1 && setupFrame.scale === 1 && setupFrame.y === media.y && shadow.opacity === 0
            }
            verify(atRest(), "the set-up panel is not in place on opening")
            mouseClick(setupButton)
            verify(!screen.viewSetupPanel)
            tryVerify(function() { return !setupFrame.visible && setupFrame.y + setupFrame.height <= media.y && shadow.opacity === 1 },
                      5000, "the hidden set-up panel stays over the picture: y " + setupFrame.y)
            mouseClick(setupButton)
            verify(screen.viewSetupPanel)
            tryVerify(atRest, 5000, "the set-up panel does not come back in place: y " + setupFrame.y + ", scale " + setupFrame.scale)

            // The presets popup gets the screen's presets; the overwrite
            // answer stores through it, and a name the preset service
            // refuses is told once, by the popup, and stores nothing.
            screen.presetInterfaceUrl = Qt.resolvedUrl("PresetInterfaceDouble.qml")
            mouseClick(findNamed(screen, "presetInterfaceButton"))
            const popup = screen.presetInterface
            verify(popup !== null, "no preset popup")
            tryVerify(function() { return popup.visible }, 5000)
            compare(popup.study_modality, "car")
            verify(popup.presets === screen.presets)
            verify(!findNamed(screen, "setupPanelFrame").opacityRule, "the set-up panel stays over the popup")
            screen.presetOverwriteDialog.newPresetName = "walk"
            screen.presetOverwriteDialog.yes()
            compare(popup.stored, ["walk"])
            verify(PresetManager.isPresetPresent("car", "walk"))
            screen.presetOverwriteDialog.newPresetName = "a/b"
            screen.presetOverwriteDialog.yes()
            compare(popup.messages, ["refused a/b"])
            verify(!PresetManager.isPresetPresent("car", "a/b"))
            verify(findData(screen, "saveErrorPopup").visible === false, "the refusal was told twice")
            screen.saveError = ""
            popup.close()

            // The pressures measured with the examination go with its document.
            screen.systolicPressure = 120
            screen.diastolicPressure = 80
            // The pointer last rested on a corner of the ROI, drawn as an
            // operator draws it, whose handles show; the ROI's size text
            // stands on its centre.
            roi.state = AbstractROI.NORMAL
            roi.funcOnHover(Qt.point(roi.roiPosition.x - roi.roiWidth / 2, roi.roiPosition.y - roi.roiHeight / 2))
            verify(roi.hovered, "the ROI's handles are not shown")
            compare(screen.roi_text.text, "(20.00x10.00)\nrot 0.0\u00B0")
            mouseClick(start)
            tryVerify(function() { return screen.dataCollecting }, 5000)
            tryVerify(function() { return screen.unfilteredDiameterData.datasize() > 20 }, 30000)
            shot(screen, "analysis_running")
            // A stiffness acquisition carries no IMT extremes: none are shown as zeros.
            const frame = findNamed(screen, "resultsFrame")
            verify(findNamed(frame, "result_Max") === null, "IMT max shown during a stiffness acquisition")
            tryVerify(function() { return screen.diameterDisplay !== "---" }, 5000)
            tryVerify(function() { return !screen.dataCollecting }, 60000, "the end of the clip did not stop the acquisition")
            verify(screen.isReviewMode())
            // Every frame of the clip analysed, its last one included: a
            // ROI stored for each of the 75 frames.
            compare(screen.unfilteredDiameterData.datasize(), 75, "frames analysed")
            for (let i = 0; i < 75; ++i)
                verify(screen.dummyList.isValid(screen.diameterRectsBuffer.at(i)), "frame " + i + " not analysed")
            compare(findNamed(screen.player, "positionText").text, findNamed(screen.player, "totalTimeText").text,
                    "the clip's end shown as its length")
            verify(screen.hasValidData)
            const mean = screen.instantDiameterData.computeAverage(0, screen.instantDiameterData.actual_length())
            verify(mean > 5.8 && mean < 6.7, "mean diameter " + mean)

            verify(save.armed, "Save not armed after a complete acquisition")
            mouseClick(save)
            tryVerify(function() { return screen.dataSaved }, 20000, "not saved: " + screen.saveError)
            const doc = screen.lastdocsaved
            verify(doc.id > 0)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents WHERE study_id = " + study.id
                                          + " AND document_type = 'StiffnessAndIMT'")), 1)
            verify(!save.armed, "Save still armed after saving")
            shot(screen, "analysis_saved")

            // The stored document, read back from the archive.
            const stored = fixture.document("StiffnessAndIMT", doc.id)
            verify(stored !== null, "document " + doc.id + " not read back")
            verify(stored.meanDiameter > 5.8 && stored.meanDiameter < 6.7, "stored mean diameter " + stored.meanDiameter)
            fuzzyCompare(stored.calibrationValue, 10, 0.001)
            compare(stored.maxDuration, screen.studyDuration)
            // Its picture, the report's card, shows what was measured: the
            // ROI's outline over the tracked walls; neither the ROI's size
            // text, white on the dark lumen at the picture's centre, nor the
            // magenta handles of its corners.
            const picture = stored.picture
            verify(fixture.pixelsNear(picture, Qt.rect(0, 0, 1, 1), "#0000ff", 40) > 300, "no ROI outline in the picture")
            compare(fixture.pixelsNear(picture, Qt.rect(0.3, 0.35, 0.4, 0.3), "white", 50), 0,
                    "the ROI's size text is in the picture")
            compare(fixture.pixelsNear(picture, Qt.rect(0, 0, 1, 1), "#ff00ff", 60), 0, "the ROI's handles are in the picture")
            compare(screen.roi_text.opacity, 1, "the size text stays hidden after the picture was taken")
            verify(stored.endTime > 2.5)

            // IMT on the paused last frame: the values of that frame, shown and
            // stored with the frame written as a new image of the study.
            chooseKind(screen, screen.imtMode)
            tryVerify(function() { return screen.imtMax > 0 && screen.imtMax < 3 && screen.imtMin > 0
                                          && screen.imtMin <= screen.imtMax }, 20000,
                      "IMT extremes " + screen.imtMin + " " + screen.imtMax)
            tryVerify(function() { return screen.imtMaxDisplay === screen.imtMax.toFixed(3) }, 5000)
            const maxRow = findNamed(findNamed(screen, "resultsFrame"), "result_Max")
            verify(maxRow !== null)
            compare(maxRow.text, "Max: " + screen.imtMax.toFixed(3))
            shot(screen, "analysis_imt")
            tryVerify(function() { return save.armed }, 5000, "Save not armed for IMT")
            const prefix = CAR.currentStudyFile.namePrefix
            mouseClick(save)
            tryVerify(function() { return screen.lastdocsaved !== doc }, 20000, "IMT not saved: " + screen.saveError)
            const imtDoc = screen.lastdocsaved
            verify(imtDoc.id > 0)
            verify(!save.armed, "Save still armed after the IMT save")
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM files WHERE study_id = " + study.id
                                          + " AND name_prefix = '" + prefix + "1' AND ext = 'jpg'")), 1)
            const storedImt = fixture.document("IMT", imtDoc.id)
            verify(storedImt !== null, "IMT document " + imtDoc.id + " not read back")
            fuzzyCompare(storedImt.maxIMT, screen.imtMax, 1e-6)
            fuzzyCompare(storedImt.minIMT, screen.imtMin, 1e-6)
            fuzzyCompare(storedImt.diameter_CalibrationValue, 10, 0.001)
            verify(storedImt.pointsDiameterLI.length > 0)

            // The study's documents from the top bar, and the tags popup; the
            // set-up panel steps aside while a popup shows.
            const reviewButton = findNamed(screen, "reviewDocumentsButton")
            compare(reviewButton.badgeValue, "2")
            mouseClick(reviewButton)
            const panel = screen.reviewDocumentsArea
            tryVerify(function() { return panel.visible }, 5000, "the documents panel did not open")
            verify(panel.plugin_ === CAR)
            compare(panel.documentCount(), 2)
            panel.close()
            mouseClick(findNamed(screen, "tagButton"))
            tryVerify(function() { return screen.tagsManager.visible }, 5000, "the tags popup did not open")
            verify(!findNamed(screen, "setupPanelFrame").opacityRule)
            compare(screen.tagsManager.documentType, "IMT")
            screen.tagsManager.close()

            // The trackers' hold on the study (the last frame's walls among
            // it) goes with the screen.
            verify(CAR.carotidResults.contourLI.length > 0, "no walls tracked")
            mouseClick(findNamed(screen, "homeButton"))
            compare(host.leaveCount, 2)
            compare(CAR.carotidResults.contourLI.length, 0)

            // The stiffness document analysed again: the screen opens on its
            // kind with the calibration and ROI recorded nearest to the start time.
            const again = fixture.document("StiffnessAndIMT", doc.id)
            mainLoader.setSource(CAR.getPluginAnalysisQMLFile(),
                                 { "mainWindow": host, "processingMode": "ANALYSIS_MODE", "sourceOrigin": "VIDEOFILE",
                                   "dicom_data": null, "sourceType": "Video file", "reAnalizeMode": true,
                                   "docToReAnalize": again, "docToReAnalizeID": doc.id, "reAnalizeTime": 1.0 })
            tryVerify(function() { return mainLoader.status === Loader.Ready }, 10000)
            const re = mainLoader.item
            tryVerify(function() { return re.reAnalizeInitDone }, 20000, "re-analysis not set up")
            compare(re.currentAnalysisMode, re.stiffnessMode)
            tryVerify(function() { return Math.abs(re.player.realPosition - 1.0) < 0.05 }, 10000,
                      "not at the re-analysis time: " + re.player.realPosition)
            fuzzyCompare(re.diameterCalibrationLine.value, 10, 0.001)
            compare(re.diameterCalibrationLine.logicalLength, 20)
            compare(re.studioSetupPanel.calibrationIndex, 3)
            fuzzyCompare(re.diameterRoi.roiPosition.x, 320.3, 0.01)
            fuzzyCompare(re.diameterRoi.roiWidth, 200, 0.01)
            verify(re.diameterRoi.visible)
            verify(re.diameterRectsBuffer === again.roisDiameter, "the document's own list is not recorded into")
            // The stored pressures are back, shown and used by the next save.
            compare(re.systolicPressure, 120)
            compare(re.diastolicPressure, 80)
            compare(findNamed(re, "systolicFieldView").textButton, "120")
            compare(findNamed(re, "diastolicFieldView").textButton, "80")
            verify(findNamed(re, "modeSelectorCenter").locked, "the kind can be changed during a re-analysis")
            verify(!findNamed(re, "openSourceButton").visible && !findNamed(re, "reviewDocumentsButton").visible)
            tryVerify(function() { return findNamed(re, "startButton").armed }, 5000, "Start not armed in re-analysis")
            shot(re, "analysis_reanalysis")

            // Analysed again and saved: the study ends with the one new
            // document, and a save that fails keeps the former one.
            const stiffnessRows = "SELECT COUNT(*) FROM documents WHERE study_id = " + study.id
                                + " AND document_type = 'StiffnessAndIMT'"
            mouseClick(findNamed(re, "startButton"))
            tryVerify(function() { return re.dataCollecting }, 5000)
            tryVerify(function() { return !re.dataCollecting }, 60000, "the re-analysis did not stop at the clip's end")
            verify(re.hasValidData)
            const reSave = findNamed(re, "saveDocumentButton")
            verify(reSave.armed, "Save not armed after the re-analysis")
            verify(fixture.exec("CREATE TRIGGER refuse_docs BEFORE INSERT ON documents "
                                + "BEGIN SELECT RAISE(ABORT, 'refused'); END"))
            ignoreWarning("The document cannot be saved")
            mouseClick(reSave)
            tryVerify(function() { return re.saveError !== "" }, 20000)
            verify(!re.dataSaved)
            compare(again.id, doc.id)
            compare(Number(fixture.scalar(stiffnessRows)), 1)
            compare(Number(fixture.scalar("SELECT id FROM documents WHERE document_type = 'StiffnessAndIMT'")), doc.id)
            verify(fixture.exec("DROP TRIGGER refuse_docs"))
            verify(re.createAndSaveDocument(), re.saveError)
            verify(re.dataSaved)
            verify(again.id > 0 && again.id !== doc.id, "stored under " + again.id)
            compare(Number(fixture.scalar(stiffnessRows)), 1)
            compare(Number(fixture.scalar("SELECT id FROM documents WHERE document_type = 'StiffnessAndIMT'")), again.id)
            const listed = CAR.currentStudy.documents.filter(function(d) {
                return d.getDocumentType() === "StiffnessAndIMT" })
            compare(listed.length, 1)
            verify(listed[0] === again, "the study does not list the re-analysed document")
            const reread = fixture.document("StiffnessAndIMT", again.id)
            verify(reread !== null)
            verify(reread.endTime > 1.5, "stored end time " + reread.endTime)
            // Saved without retyping the pressures: the elastic parameters are there.
            compare(reread.systolicPressure, 120)
            compare(reread.diastolicPressure, 80)
            verify(reread.distensibility > 0 && reread.distensibility < 1e30, "distensibility " + reread.distensibility)
            mouseClick(findNamed(re, "homeButton"))

            // A re-analysis left unsaved: the seek to its start clears what
            // the screen shares with the document, so the document is read
            // again when the screen goes.
            const recorded = reread.roisDiameter.listSize()
            verify(recorded > 0)
            mainLoader.setSource(CAR.getPluginAnalysisQMLFile(),
                                 { "mainWindow": host, "processingMode": "ANALYSIS_MODE", "sourceOrigin": "VIDEOFILE",
                                   "dicom_data": null, "sourceType": "Video file", "reAnalizeMode": true,
                                   "docToReAnalize": reread, "docToReAnalizeID": reread.id, "reAnalizeTime": 1.0 })
            tryVerify(function() { return mainLoader.status === Loader.Ready && mainLoader.item.reAnalizeInitDone }, 20000)
            tryVerify(function() { return reread.roisDiameter.listSize() === 0 }, 10000,
                      "the seek did not clear the shared lists: " + reread.roisDiameter.listSize())
            // Leaving unsaved asks first; No keeps the screen, Yes leaves it.
            const left = host.leaveCount
            mouseClick(findNamed(mainLoader.item, "homeButton"))
            const ask = findData(mainLoader.item, "exitHomeDialog")
            tryVerify(function() { return ask.visible }, 5000, "leaving unsaved did not ask")
            compare(host.leaveCount, left)
            ask.no()
            ask.close()
            compare(host.leaveCount, left)
            ask.yes()
            compare(host.leaveCount, left + 1)
            compare(reread.roisDiameter.listSize(), recorded)
            compare(Number(fixture.scalar(stiffnessRows)), 1)
        }
    }
}
