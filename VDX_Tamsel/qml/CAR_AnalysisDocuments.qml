import QtQuick
import ROIs
import VDXCommon
import VDX_Tamsel
import "CAR_DocumentValues.js" as DocumentValues

// The documents of the carotid analysis screen: filling a stiffness, IMT or
// plaque document from what the screen holds, storing it with the analysed
// frame, and putting a saved document back on the screen to analyse it again.
CAR_AnalysisSetup {
    id: documents

    property bool reAnalizeMode: false
    property var docToReAnalize: null
    property int docToReAnalizeID: -1
    property real reAnalizeTime: 0
    property var lastdocsaved: null
    property int frameNumber: 0
    property int systolicPressure: 0
    property int diastolicPressure: 0
    property var singleImagePlaquesControls: null
    property var instantDiameterPanel: null
    property var imtPanel: null
    // The last failure of a save, shown to the operator; empty after a good one.
    property string saveError: ""
    property var saveErrorPopup: null
    // The player's own seek to the start of a newly opened file may end
    // after the seek to the re-analysis time: for a short while after the
    // set-up, a seek that ends elsewhere is followed by the seek to that time.
    property bool reAnalizeSeekPending: false

    // The active media panel: the probe panel's while the probe player is
    // active, else the file player's.
    property var mediaPanel: null
    readonly property var plaqueCanvasItem: mediaPanel ? mediaPanel.canvas : null

    signal documentSaved(var doc)

    function isProbePlayerActive() { return isProbeSource && isAnalysisMode() }
    function isFilePlayerActive() { return !isProbePlayerActive() }

    function getCurrentDocumentType() {
        if (isImtAnalysis())
            return CAR.documentTypeCarotidIMT()
        if (isPlaqueAnalysis())
            return CAR.documentTypeCarotidPlaque()
        return CAR.documentTypeCarotidStiffnessAndIMT()
    }

    // The frame as acquired, without the tracking marks: the probe panel
    // shows its frames with the marks drawn in, so a probe frame comes from
    // the plug-in's own copy; the file player keeps a clean copy itself.
    function getCurrentImage() {
        return isProbePlayerActive() && probePanel ? CAR.receivedFrame() : player.getImage()
    }

    function plaqueCanvas() { return plaqueCanvasItem }
    function plaqueCanvasReady() {
        const c = plaqueCanvas()
        return c !== null && c.modified === true && c.centerLine !== undefined && c.centerLine !== null
    }

    function computeValidPulses(list, tstart, tend) { return DocumentValues.validPulses(list, tstart, tend) }

    function computeCalibrationValue(doc, lines) {
        const records = []
        for (let i = 0; i < lines.listSize(); ++i)
            records.push(lines.at(i))
        return CalibrationUtils.overallCalibration(records, doc.nullValue())
    }

    function pulsesList() {
        const flat = []
        for (let i = 0; i < postProcPulses.listSize(); ++i) {
            const p = postProcPulses.at(i)
            if (p !== undefined && p !== null)
                flat.push(p)
        }
        return flat
    }

    // The picture of a document shows what was measured: the frame with its
    // tracking and the ROIs' outlines. The ROI's size text and the handles
    // of a ROI the pointer last rested on only serve its editing: they are
    // left out of the grab and the size text comes back once it is taken.
    function grabMeasuredView(area, size, taken) {
        const text = roi_text
        const textOpacity = text ? text.opacity : 1
        if (text)
            text.opacity = 0
        for (const roi of [diameterRoi, dopplerRoi]) {
            if (roi)
                roi.funcOnHover(Qt.point(-100000, -100000))
        }
        area.grabToImage(function(result) {
            if (text)
                text.opacity = textOpacity
            taken(result)
        }, size)
    }

    // The stiffness picture of a w x h frame, cut around the diameter ROI
    // when there is one.
    function storeStiffnessPicture(image, w, h) {
        if (diameterRoi && diameterRoi.valid)
            player.storeImage(image, w, h, true, diameterRoi.roiPosition.x - diameterRoi.roiWidth / 2,
                              diameterRoi.roiPosition.y - diameterRoi.roiHeight / 2, diameterRoi.roiWidth,
                              diameterRoi.roiHeight)
        else
            player.storeImage(image, w, h, false, 0, 0, 0, 0)
    }

    function storeAnalysisImage() {
        // A live probe's acquisition is pictured by the probe's own image,
        // its walls marked: the file player, hidden meanwhile, gives no grab.
        if (isStiffnessAnalysis() && isProbePlayerActive() && probePanel) {
            storeStiffnessPicture(probePanel.storeImage(), Math.max(1, probePanel.videoResolutionWidth),
                                  Math.max(1, probePanel.videoResolutionHeight))
            return
        }
        const w0 = Math.max(1, player.videoResolution.width), h0 = Math.max(1, player.videoResolution.height)
        const area = player.mediaContainerArea
        const w1 = Math.max(1, area.width), h1 = Math.max(1, area.height)
        const r0 = w0 / w1, r1 = h0 / h1
        const size = r0 > r1 ? Qt.size(w0, h1 * r0) : Qt.size(w1 * r1, h0)
        grabMeasuredView(area, size, function(result) {
            if (isStiffnessAnalysis()) {
                storeStiffnessPicture(result.image, w0, h0)
                return
            }
            player.storeImage(isProbePlayerActive() && probePanel ? probePanel.storeImage() : result.image,
                              w0, h0, false, 0, 0, 0, 0)
            // An error thrown here would be lost with the grab's callback.
            try {
                createAndSaveDocument()
            } catch (e) {
                fail(qsTr("The document cannot be saved") + ": " + e)
            }
        })
    }

    function fail(text) {
        saveError = text
        console.warn(text)
        if (saveErrorPopup) {
            saveErrorPopup.content = text
            saveErrorPopup.open()
        }
        return false
    }

    function fillStiffnessDocument(doc) {
        doc.maxDuration = studyDuration
        const endTime = instantDiameterGraphData.actual_length()
        doc.endTime = endTime
        CAR.postProcDiameter(unfilteredDiameterData, postProcDiameterData, postProcPulses)
        const series = [[doc.instantDiameter, postProcDiameterData], [doc.unfilteredDiameter, unfilteredDiameterData],
                        [doc.imt, imtData], [doc.velocityPositive, velocityPosData],
                        [doc.velocityNegative, velocityNegData], [doc.velocityMax, velocityMaxData],
                        [doc.velocityMin, velocityMinData], [doc.velocityEd, velocityEdData]]
        for (const s of series) {
            s[0].copyFrom(s[1])
            s[0].resizeWithDuration(endTime)
        }
        doc.dopplerEnabled = dopplerEnabled
        const at = player.realPosition
        const lists = [[doc.roisDiameter, diameterRectsBuffer], [doc.roisDoppler, dopplerRectsBuffer],
                       [doc.calibrationLines, diameterCalibrationLinesBuffer],
                       [doc.dopplerX_CalibrationLines, dopplerX_CalibrationLinesBuffer],
                       [doc.dopplerY_CalibrationLines, dopplerY_CalibrationLinesBuffer],
                       [doc.pointsDiameterLI, diameterPointsLIBuffer], [doc.pointsDiameterMA, diameterPointsMABuffer],
                       [doc.centerPoints, centerPointsBuffer], [doc.pointsDoppler, dopplerPointsBuffer],
                       [doc.posPeakPointsDoppler, dopplerPosPeakPointsBuffer],
                       [doc.negPeakPointsDoppler, dopplerNegPeakPointsBuffer],
                       [doc.edPeakPointsDoppler, dopplerEDPeakPointsBuffer],
                       [doc.zeroLines, zeroLinesBuffer], [doc.updateLines, updateLinesBuffer]]
        for (const l of lists)
            l[0].copyFromInterval(l[1], at, studyDuration)
        doc.systolicPressure = systolicPressure
        doc.diastolicPressure = diastolicPressure
        doc.picture = player.getStoredImage()
        doc.pulses = computeValidPulses(pulsesList(), 0, endTime)
        doc.computeImplicitValues()
        doc.computeResults()
        doc.calibrationValue = computeCalibrationValue(doc, doc.calibrationLines)
        doc.calibrationValueDopplerX = computeCalibrationValue(doc, doc.dopplerX_CalibrationLines)
        doc.calibrationValueDopplerY = computeCalibrationValue(doc, doc.dopplerY_CalibrationLines)
        doc.pwVelBuffer.copyFrom(pwVelocityBuffer)
        for (let i = 0; i < pwVelocityExtraBuffer.datasize(); ++i)
            doc.pwVelBuffer.append(pwVelocityExtraBuffer.valueAtPosition(i))
    }

    // An IMT document holds the values and the geometry of the frame at the
    // player's position. Answers an error text, empty when filled.
    function fillImtDocument(doc) {
        const at = player.realPosition
        const centre = centerPointsBuffer.at(centerPointsBuffer.frameFromTime(at))
        if (!dummyList.isValid(centre) || !centre)
            return qsTr("There is no IMT result for this frame")
        doc.meanDiameter = instantDiameter
        doc.meanIMT = imt
        doc.maxIMT = imtMax
        doc.minIMT = imtMin
        doc.stdDevIMT = imtStd
        if (dopplerEnabled) {
            doc.meanPosVel = velocityPos
            doc.meanNegVel = velocityNeg
            doc.maxVel = maxVelocity
            doc.minVel = minVelocity
            doc.edVel = edVelocity
        }
        doc.dopplerEnabled = dopplerEnabled
        if (diameterRoi)
            doc.roiDiameter = diameterRoi.getRectExt()
        const entry = function(list) { const v = list.at(list.frameFromTime(at)); return dummyList.isValid(v) && v ? v : [] }
        doc.pointsDiameterLI = entry(diameterPointsLIBuffer)
        doc.pointsDiameterMA = entry(diameterPointsMABuffer)
        doc.centerPoint0 = centre["point0"]
        doc.centerPoint1 = centre["point1"]
        doc.setDiameterCalibrationLine(diameterCalibrationLine.getBegin(), diameterCalibrationLine.getEnd())
        doc.diameter_CalibrationLogicalLength = diameterCalibrationLine.logicalLength
        doc.diameter_CalibrationValue = diameterCalibrationLine.value
        if (dopplerEnabled) {
            if (dopplerRoi)
                doc.roiDoppler = dopplerRoi.getRectExt()
            doc.pointsDoppler = entry(dopplerPointsBuffer)
            doc.posPeakPointsDoppler = entry(dopplerPosPeakPointsBuffer)
            doc.negPeakPointsDoppler = entry(dopplerNegPeakPointsBuffer)
            doc.edPeakPointsDoppler = entry(dopplerEDPeakPointsBuffer)
            doc.dopplerX_CalibrationLineP0 = dopplerXCalibrationLine.getBegin()
            doc.dopplerX_CalibrationLineP1 = dopplerXCalibrationLine.getEnd()
            doc.dopplerX_CalibrationLogicalLength = dopplerXCalibrationLine.logicalLength
            doc.dopplerX_CalibrationValue = dopplerXCalibrationLine.value
            doc.dopplerY_CalibrationLineP0 = dopplerYCalibrationLine.getBegin()
            doc.dopplerY_CalibrationLineP1 = dopplerYCalibrationLine.getEnd()
            doc.dopplerY_CalibrationLogicalLength = dopplerYCalibrationLine.logicalLength
            doc.dopplerY_CalibrationValue = dopplerYCalibrationLine.value
            doc.zeroline = entry(zeroLinesBuffer)
            doc.updateline = entry(updateLinesBuffer)
            if (diameterRoi)
                diameterRoi.modified = false
        }
        return ""
    }

    // A plaque document holds the outlines drawn on the frame and their results.
    function fillPlaqueDocument(doc) {
        const c = plaqueCanvas()
        if (!c)
            return qsTr("There are no plaque outlines to save")
        if (singleImagePlaquesControls)
            singleImagePlaquesControls.performComputation()
        doc.setCalibrationLine(diameterCalibrationLine.getBegin(), diameterCalibrationLine.getEnd())
        doc.calibrationLogicalLength = diameterCalibrationLine.logicalLength
        doc.calibrationValue = diameterCalibrationLine.value
        doc.border0 = c.bordo0.polygon()
        doc.border1 = c.bordo1.polygon()
        doc.centerLine = c.centerLine.polygon()
        doc.minDiam = c.result.getDiameterMin()
        doc.maxDiam = c.result.getDiameterMax()
        doc.stenosi = c.result.getStenosi()
        doc.stenosiCirc = c.result.getStenosiCirc()
        doc.blackValue = c.result.getBlackValue()
        doc.whiteValue = c.result.getWhiteValue()
        doc.plaques = c.plaquesData()
        return ""
    }

    // Fills the document of the current kind and stores it with the study. A refused save keeps the results on screen (dataSaved stays
    // false); in a re-analysis the former row goes only once the new one is in.
    function createAndSaveDocument() {
        saveError = ""
        const study = CAR.currentStudy
        if (!study)
            return fail(qsTr("No study is open"))
        const doc = reAnalizeMode && docToReAnalize ? docToReAnalize
                                                     : CAR.createPluginStudyDocument(getCurrentDocumentType())
        if (!doc)
            return fail(qsTr("The document cannot be created"))
        if (isStiffnessAnalysis()) {
            fillStiffnessDocument(doc)
        } else {
            const filled = isImtAnalysis() ? fillImtDocument(doc) : fillPlaqueDocument(doc)
            if (filled !== "")
                return fail(filled)
            doc.picture = getCurrentImage()
        }
        const options = { "reanalysis": !!(reAnalizeMode && docToReAnalize) }
        // A still frame analysed from a live source or a clip is kept as a
        // study file of its own; an image file is the study file already.
        if (!isStiffnessAnalysis() && !isImageFileSource) {
            frameNumber += 1
            const calibration = {}
            initializeCalDataNewStudyFile(calibration)
            options.frame = getCurrentImage()
            options.frameName = (isFileSource && CAR.currentStudyFile ? CAR.currentStudyFile.namePrefix : "grab")
                              + frameNumber + ".jpg"
            options.frameCalibration = calibration
        } else if (CAR.currentStudyFile) {
            options.sourceFile = CAR.currentStudyFile
        }
        const outcome = study.storeDocument(doc, options)
        if (!outcome.stored)
            return fail(outcome.error)
        if (outcome.error !== "")
            fail(outcome.error)
        if (isPlaqueAnalysis())
            plaqueCanvas().modified = false
        else
            dataSaved = true
        lastdocsaved = doc
        if (typeof tagsManager !== "undefined" && tagsManager)
            tagsManager.saveAssociation(doc.id)
        documentSaved(doc)
        return true
    }

    // The entry of a timed list nearest to a time: the frame of that time (the
    // last frame past the list's end), else the nearest present entry before
    // it, else the nearest after it. Undefined when the list holds none.
    function nearestEntry(list, time) {
        if (!list || list.actual_length() <= 0)
            return undefined
        const n = list.listSize()
        const at = time < list.actual_length() ? Math.min(list.frameFromTime(time), n - 1) : n - 1
        const present = function(i) { const v = list.at(i); return dummyList.isValid(v) && v ? v : undefined }
        if (present(at) !== undefined)
            return present(at)
        for (let i = at - 1; i >= 0; --i)
            if (present(i) !== undefined)
                return present(i)
        for (let i = at + 1; i < n; ++i)
            if (present(i) !== undefined)
                return present(i)
        return undefined
    }

    function showRoi(roi, rect) {
        roi.setRectExt(rect)
        roi.update()
        roi.visible = true
        roi.enabled = true
        roi.state = AbstractROI.NORMAL
    }

    // The set-up panel's length choice follows a restored line, so that the
    // panel does not offer another length than the line measures with.
    function showCalibrationLength(length) {
        const i = studioSetupPanel.findIndexByValue(studioSetupPanel.calibrationLengthModel, "length", length)
        if (i >= 0)
            studioSetupPanel.calibrationIndex = i
    }

    function setRoisAndCalibrationLines(time) {
        const rect = nearestEntry(diameterRectsBuffer, time)
        if (rect !== undefined && diameterRoi)
            showRoi(diameterRoi, rect)
        const cal = nearestEntry(diameterCalibrationLinesBuffer, time)
        applyCalibrationRecord(diameterCalibrationLine, cal)
        if (cal !== undefined)
            showCalibrationLength(cal["logicalLength"])
        if (!dopplerEnabled)
            return
        const drect = nearestEntry(dopplerRectsBuffer, time)
        if (drect !== undefined && dopplerRoi)
            showRoi(dopplerRoi, drect)
        applyCalibrationRecord(dopplerXCalibrationLine, nearestEntry(dopplerX_CalibrationLinesBuffer, time))
        applyCalibrationRecord(dopplerYCalibrationLine, nearestEntry(dopplerY_CalibrationLinesBuffer, time))
    }

    function computeCenterLine() {
        if (singleImagePlaquesControls)
            singleImagePlaquesControls.computeCenterLine()
    }

    function performComputation() {
        if (singleImagePlaquesControls)
            singleImagePlaquesControls.performComputation()
    }

    // The stored borders, centre line and plaques drawn again on the canvas,
    // each measured again when the operator has edited it.
    function restorePlaqueOutlines(doc) {
        const c = plaqueCanvas()
        if (!c)
            return
        c.reset()
        const outline = function(element, name, polygon) {
            element.scaleFactor = 1.0 / mediaPanel.areaScale.xScale
            element.name = name
            element.setPolygon(polygon)
            return element
        }
        if (doc.getBorder0Size() !== 0) {
            c.bordo0 = outline(c.createSpline(), "border_0", doc.border0)
            c.bordo0.editingDone.connect(function() { computeCenterLine(); performComputation() })
        }
        if (doc.getBorder1Size() !== 0) {
            c.bordo1 = outline(c.createSpline(), "border_1", doc.border1)
            c.bordo1.editingDone.connect(function() { computeCenterLine(); performComputation() })
        }
        if (doc.getCenterLineSize() !== 0) {
            const centre = c.createSpline()
            centre.color = "#AA0000"
            c.centerLine = outline(centre, "centerLine", doc.centerLine)
            c.centerLine.editingDone.connect(performComputation)
        }
        const stored = doc.plaques
        for (let i = 0; i < stored.length; ++i) {
            const p = c.loadConstrainedSpline(c.bordo0, c.bordo1, stored[i])
            if (!p)
                continue
            p.scaleFactor = 1.0 / mediaPanel.areaScale.xScale
            p.name = "plaque_" + c.numPlacche
            p.editingDone.connect(performComputation)
            c.numPlacche += 1
        }
        c.deselectAll()
        c.modified = false
        c.editable = true
    }

    // Puts a saved document back on the screen so that it can be analysed
    // again; the save then stores this same document.
    function initReAnalize() {
        const doc = docToReAnalize
        const type = doc ? doc.getDocumentType() : ""
        if (type === CAR.documentTypeCarotidStiffnessAndIMT()) {
            setStiffnessAnalysis()
            doc.imtEditing = []
            reAnalizeSeekPending = true
            player.seekToPlayer(reAnalizeTime)
            dopplerEnabled = doc.dopplerEnabled
            // The pressures measured with the recording: the save computes
            // the elastic parameters from them, so a re-analysis saved
            // without retyping them keeps those parameters.
            systolicPressure = doc.systolicPressure
            diastolicPressure = doc.diastolicPressure
            const series = [[instantDiameterData, doc.instantDiameter], [unfilteredDiameterData, doc.unfilteredDiameter],
                            [imtData, doc.imt], [velocityPosData, doc.velocityPositive],
                            [velocityNegData, doc.velocityNegative], [velocityMaxData, doc.velocityMax],
                            [velocityMinData, doc.velocityMin], [velocityEdData, doc.velocityEd]]
            for (const s of series)
                s[0].copyFrom(s[1])
            // The document's own lists, not copies: what the screen records
            // from here on is recorded in the document.
            diameterRectsBuffer = doc.roisDiameter
            dopplerRectsBuffer = doc.roisDoppler
            diameterCalibrationLinesBuffer = doc.calibrationLines
            dopplerX_CalibrationLinesBuffer = doc.dopplerX_CalibrationLines
            dopplerY_CalibrationLinesBuffer = doc.dopplerY_CalibrationLines
            diameterPointsLIBuffer = doc.pointsDiameterLI
            diameterPointsMABuffer = doc.pointsDiameterMA
            centerPointsBuffer = doc.centerPoints
            dopplerPointsBuffer = doc.pointsDoppler
            dopplerPosPeakPointsBuffer = doc.posPeakPointsDoppler
            dopplerNegPeakPointsBuffer = doc.negPeakPointsDoppler
            dopplerEDPeakPointsBuffer = doc.edPeakPointsDoppler
            zeroLinesBuffer = doc.zeroLines
            updateLinesBuffer = doc.updateLines
            pulses = doc.pulses
            setRoisAndCalibrationLines(reAnalizeTime)
            instantDiameterGraphData.copyFrom(instantDiameterData)
            imtGraphData.copyFrom(imtData)
            if (imtPanel)
                imtPanel.restore()
            // The stored cycles back in the acquisition's flat form, with their bands.
            if (instantDiameterPanel) {
                instantDiameterPanel.restore()
                instantDiameterPanel.fixIntervals(doc.endTime)
            } else {
                pulses = DocumentValues.cycleBands(pulses, doc.endTime).points
            }
        } else if (type === CAR.documentTypeCarotidIMT()) {
            setImtAnalysis()
            instantDiameter = doc.meanDiameter
            imt = doc.meanIMT
            imtMax = doc.maxIMT
            imtMin = doc.minIMT
            imtStd = doc.stdDevIMT
            refreshDisplay()
            const line = diameterCalibrationLine
            line.visible = true
            line.logicalLength = doc.diameter_CalibrationLogicalLength
            line.setFromPoints(doc.getDiameterCalibrationLineP1(), doc.getDiameterCalibrationLineP2())
            showCalibrationLength(line.logicalLength)
            // After the points, so that the stored value stands.
            line.value = doc.diameter_CalibrationValue
            if (diameterRoi) {
                showRoi(diameterRoi, doc.roiDiameter)
                diameterRoi.initialized = true
            }
            // The stored set-up reaches the plug-in before the image is
            // measured again; through the change timers it would come after.
            CAR.setDiameterCalibration(line.value)
            if (diameterRoi)
                CAR.setDiameterRoi(diameterRoi)
            refreshPausedFrame()
        } else if (type === CAR.documentTypeCarotidPlaque()) {
            setPlaqueAnalysis()
            const line = diameterCalibrationLine
            line.visible = true
            line.logicalLength = doc.calibrationLogicalLength
            line.setFromPoints(doc.getCalibrationLineP1(), doc.getCalibrationLineP2())
            showCalibrationLength(line.logicalLength)
            line.value = doc.calibrationValue
            restorePlaqueOutlines(doc)
            performComputation()
            // Measuring adds the results to the canvas, which marks it
            // changed; the outlines themselves are as stored.
            if (plaqueCanvas())
                plaqueCanvas().modified = false
        } else {
            fail(qsTr("This document cannot be analysed again here"))
        }
        reAnalizeInitDone = true
    }

    // A re-analysis left unsaved has written into the document's own lists:
    // the document is read again, so that the study keeps what is stored.
    function reloadUnsavedReAnalysis() {
        if (reAnalizeMode && docToReAnalize && lastdocsaved !== docToReAnalize && docToReAnalize.id >= 0)
            docToReAnalize.load(docToReAnalize.id)
    }
}
