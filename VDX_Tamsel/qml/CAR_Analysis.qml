import QtQuick
import QtQuick.Controls
import VDXCommon
import ROIs
import "CAR_DocumentValues.js" as DocumentValues

// The carotid analysis screen: the source in the file player with the
// measuring overlays, the set-up panel, the running values and the saving of
// the analysis into the current study. The host loads it into the main
// window's loader with the source's properties.
CAR_AnalysisSetup {
    id: carotidAnalysis
    objectName: "carotidAnalysis"

    property var grabberDevice
    property bool reAnalizeMode: false
    property var docToReAnalize: null
    property int docToReAnalizeID: -1
    property real reAnalizeTime: 0
    property rect cropArea: Qt.rect(0, 0, 0, 0)
    property var lastdocsaved: null
    property int file_idx: 0
    property int frameNumber: 0
    property bool viewSetupPanel: true
    property int nTagSaved: 0
    property int systolicPressure: 0
    property int diastolicPressure: 0
    property bool lastDopplerEnabledState: false
    // The last failure of a save, shown to the operator; empty after a good one.
    property string saveError: ""

    property var diameterCalibrationLineSelector: null
    property var dopplerXCalibrationLineSelector: null
    property var dopplerYCalibrationLineSelector: null
    property var singleImagePlaquesControls: null
    property var mediaPanel: mediaPanel1

    property CAR_GlobalStyle carGS: CAR_GlobalStyle {}
    property color colorOn: vdxGS.menuItemColorOn
    property color colorOff: vdxGS.menuItemColorOff
    property var presets: CAR_AnalysisPresets {}
    property var cannotSaveMessage: cannotSavePopup

    player: playerMDK
    studioSetupPanel: setupPanel
    studyDuration: currentSettings["recordingTime"] !== undefined ? currentSettings["recordingTime"] : 10

    readonly property bool bmodeValid: diameterCalibrationLine !== null && diameterCalibrationLine.valid
                                       && diameterCalibrationLine.value > 0
                                       && diameterRoi !== null && diameterRoi.valid
    readonly property bool dopplerValid: dopplerXCalibrationLine !== null && dopplerYCalibrationLine !== null
                                         && dopplerXCalibrationLine.value > 0 && dopplerYCalibrationLine.value > 0
                                         && dopplerRoi !== null && dopplerRoi.valid
    readonly property bool recReady: bmodeValid && (!dopplerEnabled || dopplerValid)
    readonly property bool sourceRunning: isFilePlayerActive() ? player.isPlaying
                                                               : (probePanel !== null && probePanel.isScanning === true)
    readonly property bool saveArmed: isStiffnessAnalysis() ? !dataSaved && !dataVoid && hasValidData && !dataCollecting
                                    : isImtAnalysis() ? !dataSaved && !sourceRunning
                                    : isPlaqueAnalysis() ? plaqueCanvasReady() && !sourceRunning
                                    : false

    signal playerSeeked(real seconds)
    signal playerSteppedBackward(real seconds)
    signal playerSteppedForward(real seconds)
    signal playerPositionChanged(var time)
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

    function getCurrentImage() {
        return isProbePlayerActive() && probePanel ? probePanel.storeImage() : player.getImage()
    }

    function plaqueCanvas() { return mediaPanel && mediaPanel.canvasManager ? mediaPanel.canvasManager : null }
    function plaqueCanvasReady() {
        const c = plaqueCanvas()
        return c !== null && c.modified === true && c.centerLine !== undefined && c.centerLine !== null
    }

    // Save: a stiffness document from the recording; IMT and plaque keep the
    // analysed frame first, then store the document.
    function saveDocument() {
        if (isStiffnessAnalysis())
            createAndSaveDocument()
        else
            storeAnalysisImage()
    }

    function handlePlayerVideoFpsChanged() { CAR.fps = player.videoFps }

    function refreshPausedFrame() {
        if (isImageFileSource || (isVideoFileSource && !player.isPlaying))
            player.refreshFrame()
    }

    function computeValidPulses(list, tstart, tend) { return DocumentValues.validPulses(list, tstart, tend) }

    function computeCalibrationValue(doc, lines) {
        const records = []
        for (let i = 0; i < lines.listSize(); ++i)
            records.push(lines.at(i))
        return DocumentValues.overallCalibration(records, doc.nullValue())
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

    function storeAnalysisImage() {
        const w0 = Math.max(1, player.videoResolution.width), h0 = Math.max(1, player.videoResolution.height)
        const area = player.mediaContainerArea
        const w1 = Math.max(1, area.width), h1 = Math.max(1, area.height)
        const r0 = w0 / w1, r1 = h0 / h1
        const size = r0 > r1 ? Qt.size(w0, h1 * r0) : Qt.size(w1 * r1, h0)
        area.grabToImage(function(result) {
            if (isStiffnessAnalysis()) {
                if (diameterRoi && diameterRoi.valid)
                    player.storeImage(result.image, w0, h0, true,
                                      diameterRoi.roiPosition.x - diameterRoi.roiWidth / 2,
                                      diameterRoi.roiPosition.y - diameterRoi.roiHeight / 2,
                                      diameterRoi.roiWidth, diameterRoi.roiHeight)
                else
                    player.storeImage(result.image, w0, h0, false, 0, 0, 0, 0)
                return
            }
            player.storeImage(isProbePlayerActive() && probePanel ? probePanel.storeImage() : result.image,
                              w0, h0, false, 0, 0, 0, 0)
            createAndSaveDocument()
        }, size)
    }

    function fail(text) {
        saveError = text
        console.warn(text)
        errorPopup.text = text
        errorPopup.open()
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
        doc.border0 = c.bordo0.polygon
        doc.border1 = c.bordo1.polygon
        doc.centerLine = c.centerLine.polygon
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
        const user = typeof authenticationManager !== "undefined" && authenticationManager
                   ? authenticationManager.getLoggedUser() : null
        if (user) {
            doc.creator_id = user.id
            doc.last_modifier_id = user.id
        }
        let frameFile = null
        if (isStiffnessAnalysis()) {
            fillStiffnessDocument(doc)
        } else {
            const filled = isImtAnalysis() ? fillImtDocument(doc) : fillPlaqueDocument(doc)
            if (filled !== "")
                return fail(filled)
        }
        const fresh = !(reAnalizeMode && docToReAnalize)
        doc.id = -1
        if (fresh)
            study.addDocument(doc)
        if (isStiffnessAnalysis() || isImageFileSource) {
            if (CAR.currentStudyFile)
                doc.addFile(CAR.currentStudyFile)
        } else {
            doc.picture = getCurrentImage()
            frameNumber += 1
            const name = (isFileSource && CAR.currentStudyFile ? CAR.currentStudyFile.namePrefix : "grab")
                       + frameNumber + ".jpg"
            frameFile = study.addStudyFile(name)
            initializeCalDataNewStudyFile(frameFile)
            if (!doc.saveImage(getCurrentImage(), study.filePath(frameFile.computePath()))) {
                console.warn("Error while saving current image")
                study.removeStudyFile(frameFile)
                if (fresh)
                    study.removeDocument(doc)
                return fail(qsTr("The analysed frame cannot be written"))
            }
            doc.addFile(frameFile)
        }
        if (!study.save()) {
            if (fresh)
                study.removeDocument(doc)
            if (frameFile)
                study.removeStudyFile(frameFile)
            return fail(qsTr("The study cannot be saved"))
        }
        if (!doc.save()) {
            if (fresh)
                study.removeDocument(doc)
            return fail(qsTr("The document cannot be saved"))
        }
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
        const i = setupPanel.findIndexByValue(setupPanel.calibrationLengthModel, "length", length)
        if (i >= 0)
            setupPanel.calibrationIndex = i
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

    // Puts a saved document back on the screen so that it can be analysed
    // again; the save then stores this same document.
    function initReAnalize() {
        const doc = docToReAnalize
        const type = doc ? doc.getDocumentType() : ""
        if (type === CAR.documentTypeCarotidStiffnessAndIMT()) {
            setStiffnessAnalysis()
            doc.imtEditing = []
            player.seekToPlayer(reAnalizeTime)
            dopplerEnabled = doc.dopplerEnabled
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
            const flat = []
            for (const c of doc.pulses)
                flat.push(c[0], c[1])
            pulses = flat
            setRoisAndCalibrationLines(reAnalizeTime)
            instantDiameterGraphData.copyFrom(instantDiameterData)
            imtGraphData.copyFrom(imtData)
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
            refreshPausedFrame()
        } else {
            fail(qsTr("This document cannot be analysed again here"))
        }
        reAnalizeInitDone = true
    }

    function startAnalysis() {
        clearRecordedData()
        dataCollecting = true
        if (isReviewMode()) {
            setAnalysisMode()
            restoreRoiAndCal()
        }
        if (player.endOfVideo) {
            player.goToStartPlayer()
            playTimer.start()
        } else {
            player.playWithRefreshPlayer()
        }
        storeAnalysisImage()
    }

    function enterVideoFileReviewMode() {
        CAR.postProcDiameter(unfilteredDiameterData, instantDiameterData, postProcPulses)
        instantDiameterGraphData.copyFrom(instantDiameterData)
        pulses = pulsesList()
        dataCollecting = false
        setReviewMode()
        saveRoiAndCal()
    }

    function stopAnalysis() {
        player.pausePlayer()
        enterVideoFileReviewMode()
    }

    function leave() {
        if (typeof showDashboardScreen === "function")
            showDashboardScreen()
    }

    onImtThresholdChanged: {
        CAR.imtThreshold = imtThreshold
        refreshPausedFrame()
    }
    onDopplerEnabledChanged: {
        if (isStiffnessAnalysis())
            lastDopplerEnabledState = dopplerEnabled
        CAR.enableDoppler = dopplerEnabled
        if (dopplerRoi)
            dopplerRoi.visible = dopplerEnabled
        refreshPausedFrame()
    }
    onProcessingModeChanged: CAR.isReviewMode = isReviewMode()
    onCurrentAnalysisModeChanged: {
        if (currentAnalysisMode < 0)
            return
        if (CAR.currentStudy)
            CAR.currentStudy.measurements = currentAnalysisMode
        if (isPlaqueAnalysis()) {
            dopplerEnabled = false
        } else {
            CAR.setStaticAnalysis(isImtAnalysis())
            if (diameterRoi)
                diameterRoi.visible = true
            dopplerEnabled = lastDopplerEnabledState
        }
        setupPanel.panelIndex = isPlaqueAnalysis() ? setupPanel.plaquePanelIndex
                              : isImtAnalysis() ? setupPanel.imtPanelIndex : setupPanel.stiffnessPanelIndex
        if (isReviewMode())
            setAnalysisMode()
        viewSetupPanel = true
        refreshPausedFrame()
    }
    onPlayerSeeked: if (isStiffnessAnalysis() && isAnalysisMode()) clearRecordedData()
    onPlayerSteppedBackward: if (isStiffnessAnalysis() && isAnalysisMode()) clearRecordedData()
    onPlayerSteppedForward: if (isStiffnessAnalysis() && isAnalysisMode() && !dataCollecting) clearRecordedData()
    onPlayerPositionChanged: function(time) { if (isStiffnessAnalysis() && isReviewMode()) readDataFromTheBuffers(time) }

    Connections {
        target: CAR
        function onSettingsChanged() {
            currentSettings = CAR.getPluginSettings()
            studyDuration = currentSettings["recordingTime"]
            clearRecordedData()
        }
    }

    Timer { id: startPlayerTimer; interval: 50; onTriggered: player.restartPlayer() }
    Timer { id: playTimer; interval: 400; onTriggered: if (isStiffnessAnalysis()) player.playPlayer() }

    Rectangle { anchors.fill: parent; color: "#0d0d0d" }

    CAR_Analysis_TopBar {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        z: 2
    }

    MediaPanel {
        id: mediaPanel1
        objectName: "mediaPanel1"
        property var aROI_rectangleVP_doppler: null
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: resultsFrame.top; margins: 8; topMargin: 0 }
        visible: isFilePlayerActive()

        PlayerMdk {
            id: playerMDK
            objectName: "playerMDK"
            anchors.fill: parent
            zoomable: true
            plugin: CAR
            cropArea: carotidAnalysis.cropArea
            initToEnd: isOnlineSource
            source: isFileSource && CAR.currentStudyFile ? CAR.currentStudyFile.fileUrl() : ""
            outputFile: CAR.currentStudyFile ? CAR.currentStudyFile.fileUrl() : ""
            videoAreaLoader.source: isFilePlayerActive() ? "qrc:/VDX_Tamsel/qml/CAR_Analysis_MediaPanel.qml" : ""
            onVideoFpsChanged: carotidAnalysis.handlePlayerVideoFpsChanged()
            onSeeked: function(s) { carotidAnalysis.playerSeeked(s) }
            onSteppedBackward: function(s) { carotidAnalysis.playerSteppedBackward(s) }
            onSteppedForward: function(s) { carotidAnalysis.playerSteppedForward(s) }
            onPositionChanged: function(t) { carotidAnalysis.playerPositionChanged(t) }
            onEndOfVideoReached: if (isVideoFileSource && isAnalysisMode() && dataCollecting) enterVideoFileReviewMode()
            onVideoRestarted: if (isAnalysisMode()) clearRecordedData()
            onPlayerInitialized: {
                if (reAnalizeMode) {
                    if (!reAnalizeInitDone)
                        initReAnalize()
                } else if (sourceType === "Stored video file")
                    setFromDB()
                else if (dicom_data)
                    setFromDicom()
            }
        }
    }

    // The results of the chosen kind. Each kind shows only what its own
    // results carry: a stiffness acquisition has no IMT extremes, so showing
    // them there would read as measured zeros.
    Rectangle {
        id: resultsFrame
        objectName: "resultsFrame"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 100
        color: isStiffnessAnalysis() ? "black" : "transparent"
        Loader {
            id: resultsStack
            objectName: "resultsStack"
            anchors.centerIn: parent
            sourceComponent: isStiffnessAnalysis() ? stiffnessAndIMTResults : isImtAnalysis() ? imtResults
                           : isPlaqueAnalysis() ? plaquesResults : emptyResults
        }
    }

    Component { id: emptyResults; Item {} }

    component ResultSection: Column {
        property string title
        property var rows: []
        property string bigValue: ""
        spacing: 2
        Text { text: title; color: vdxGS.r_titleColor; font.pixelSize: 12 }
        // The large number with its rows beside it.
        Row {
            spacing: 12
            Text { visible: bigValue !== ""; text: bigValue; color: carGS.graphLabelsColorOn; font.pixelSize: 24 }
            Column {
                Repeater {
                    model: rows
                    Text {
                        objectName: "result_" + modelData[0]
                        text: modelData[0] + ": " + modelData[1]
                        color: "white"; font.pixelSize: 13
                    }
                }
            }
        }
    }

    Component {
        id: dopplerResults
        ResultSection {
            title: qsTr("DOPPLER VELOCITY [cm/sec]")
            rows: [[qsTr("Mean Pos"), velocityPosDisplay], [qsTr("Mean Neg"), velocityNegDisplay],
                   [qsTr("Max"), maxVelocityDisplay], [qsTr("Min"), minVelocityDisplay],
                   [qsTr("Min Pos"), edVelocityDisplay]]
        }
    }

    Component {
        id: stiffnessAndIMTResults
        Row {
            spacing: vdxGS.r_sectionSpacing * 4
            ResultSection { title: qsTr("DIAMETER [mm]"); bigValue: diameterDisplay }
            ResultSection { title: qsTr("IMT [mm]"); bigValue: imtDisplay }
            Loader { active: dopplerEnabled; sourceComponent: dopplerResults }
        }
    }

    Component {
        id: imtResults
        Row {
            spacing: vdxGS.r_sectionSpacing * 4
            ResultSection { title: qsTr("DIAMETER [mm]"); bigValue: diameterDisplay }
            ResultSection {
                title: qsTr("IMT [mm]"); bigValue: imtDisplay
                rows: [[qsTr("Max"), imtMaxDisplay], [qsTr("Min"), imtMinDisplay], [qsTr("Std Dev"), imtStdDisplay]]
            }
            Loader { active: dopplerEnabled; sourceComponent: dopplerResults }
        }
    }

    Component {
        id: plaquesResults
        Row {
            spacing: vdxGS.r_sectionSpacing * 4
            ResultSection {
                title: qsTr("DIAMETER [mm]")
                rows: [[qsTr("Min"), plaqueMinDiameter], [qsTr("Max"), plaqueMaxDiameter]]
            }
            ResultSection {
                title: qsTr("STENOSIS [%]")
                rows: [[qsTr("Linear"), plaqueLinearStenosis], [qsTr("Area"), plaqueAreaStenosis]]
            }
            ResultSection {
                title: qsTr("PLAQUE") + " " + plaqueNumber + "   " + qsTr("Black") + ": " + plaqueBlackValue
                       + "   " + qsTr("White") + ": " + plaqueWhiteValue
                rows: [[qsTr("Area") + " [mm²]", plaqueArea], [qsTr("Perimeter") + " [mm]", plaquePerimeter],
                       [qsTr("Mean"), plaqueMean], [qsTr("Std Dev"), plaqueStdDev],
                       [qsTr("Skewness"), plaqueSkewness], [qsTr("Kurtosis"), plaqueKurtosis]]
            }
        }
    }

    Item {
        id: setupPanelFrame
        objectName: "setupPanelFrame"
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; margins: 8; topMargin: 4 }
        height: 150
        visible: viewSetupPanel && !dataCollecting
        CAR_Analysis_SetupPanel { id: setupPanel; anchors.fill: parent }
    }

    Popup {
        id: cannotSavePopup
        objectName: "cannotSaveMessage"
        anchors.centerIn: parent
        modal: true
        Text { color: "white"; text: qsTr("Check the highlighted values: the set-up cannot be saved") }
        background: Rectangle { color: "#202020"; border.color: colorOn }
    }

    Popup {
        id: errorPopup
        objectName: "saveErrorPopup"
        property alias text: errorText.text
        anchors.centerIn: parent
        modal: true
        Text { id: errorText; color: "white"; font.pixelSize: 16 }
        background: Rectangle { color: "#202020"; border.color: "red" }
    }

    Component.onCompleted: {
        startPlayerTimer.start()
        currentAnalysisMode = CAR.currentStudy ? CAR.currentStudy.measurements : 0
        CAR.resetProcessing()
        if (!isImageFileSource) {
            handlePlayerVideoFpsChanged()
        } else {
            analysisModes.setProperty(0, "enabled", false)
            if (isStiffnessAnalysis())
                setImtAnalysis()
        }
    }
}
