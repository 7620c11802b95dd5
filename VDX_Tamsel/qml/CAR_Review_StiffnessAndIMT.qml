import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velan 1.0
import ROIs
import VDXCommon
import VDX_Tamsel
import "CAR_ReviewValues.js" as ReviewValues

// The review of a stored stiffness-and-IMT document: its diameter and IMT
// curves beside the recorded clip with the analysis' regions and calibration
// lines, its results with quality alerts, tags and notes. The operator cuts
// heart cycles and IMT intervals (undo, redo, restore), edits the blood
// pressures, and every edit recomputes the document's results at once; only
// Save stores them. Leaving without saving reloads the document, so the
// study's object keeps what is stored. From here the document is exported
// with its edited results, deleted, re-analysed, and its diameter wave is
// handed to the waveform solver.
Item {
    id: carotidReview
    objectName: "carotidReview"

    property VDXCarotidDocumentStiffnessAndIMT currentDocument: emptyDocument
    property var currentStudy: null
    // The review popup that hosts the screen, with its confirmations of a
    // deletion and of a new analysis, given by the popup with the document;
    // the screen's parts are given them from here.
    property var hostPopup: null
    property var deletionConfirmation: null
    property var reanalysisConfirmation: null
    property string title: qsTr("Stiffness and IMT - Review")
    property bool hasValidData: currentDocument ? currentDocument.hasValidData() : false

    // The screen's own copies: the graphs draw and edit these, never the
    // document's series.
    property GraphValues instantDiameterData: GraphValues {}
    property GraphValues imtData: GraphValues {}
    property GraphValues velocityPosData: GraphValues {}
    property GraphValues velocityNegData: GraphValues {}
    property GraphValues velocityMaxData: GraphValues {}
    property GraphValues velocityMinData: GraphValues {}
    property GraphValues velocityEdData: GraphValues {}
    property var diameterRects: null
    property var dopplerRects: null
    property var diameterCalibrationLines: null
    property var dopplerX_CalibrationLines: null
    property var dopplerY_CalibrationLines: null
    property bool dopplerEnabled: false
    property var calibrationValue: nullValue
    property var calibrationValueDopplerX: nullValue
    property var calibrationValueDopplerY: nullValue
    property var pulses: []
    property var visualizedPulseIntervals: []
    property var visualizedMinMax: []
    property var visualizedIntervalsIndices: []

    property var guiDiameterRoi: null
    property var guiDopplerRoi: null
    property var guiDiameterCalibrationLine: null
    property var guiDopplerXCalibrationLine: null
    property var guiDopplerYCalibrationLine: null

    property bool noValidHeartCycles: false
    property bool fewValidHeartCycles: false
    property bool noValidImtValues: false
    property bool fewValidImtValues: false
    property bool bLoadedDocument: false

    property alias modified_notes: notesEditor.modified_notes
    property alias modified_tags: tagsManager.modified_tags
    property alias bloodPressureSettingsArea: dataPanel.bloodPressureSettingsArea
    readonly property bool modified_pressure: bloodPressureSettingsArea.modified_pressure
    property bool modified_meanDiameterGraph: false
    property bool modified_imtGraph: false
    readonly property bool modifiedDocument: modified_notes || modified_tags || modified_pressure
                                             || modified_meanDiameterGraph || modified_imtGraph
    // The document in memory differs from the stored one (an edit was
    // applied to it and not saved since).
    property bool touched: false
    // Set while the stored document is read back, so its change signals do
    // not count as edits.
    property bool reloading: false

    property bool editAction: false
    property bool eyeAction: false
    property int nTagSaved: 0
    property alias player: playerMDK
    property color colorOn: GlobalStyle.menuItemColorOn
    property color colorOff: GlobalStyle.menuItemColorOff
    property alias exportFunction: exportFlow.exportFunction
    property string saveError: ""

    // Read by the blood pressure panel and the data panel.
    property color lineColor: "#666666"
    property color dataLabelColor: "#AAA"
    property int infoPointWidth: 18
    readonly property real nullValue: currentDocument ? currentDocument.nullValue() : 3.4028234663852886e38

    readonly property bool halvexAvailable: SettingsManager.getConfigSettingValue("ENABLE_HALVEX") === true
    readonly property bool showDopplerInstant: SettingsManager.getConfigSettingValue("SHOW_DOPPLER_INST_RESULTS") === true
    // The solver's popups (a test may put stand-ins in their place).
    property var halvexPopup: halvexResultPopup
    property var dataCompletePopup: halvexCompletionPopup
    property var halvexInputs: null

    property alias previousButton: topBar.previousButton
    property alias nextButton: topBar.nextButton
    property alias tagButton: topBar.tagButton
    property alias notesButton: topBar.notesButton
    property alias appIcon: topBar.appIcon
    property alias infoButton: topBar.infoButton
    property alias halvexButton: topBar.halvexButton
    property alias exportButton: topBar.exportButton
    property alias deleteButton: topBar.deleteButton
    property alias saveButton: topBar.saveButton
    property alias reAnalyzeButton: topBar.reAnalyzeButton
    property alias closeButton: topBar.closeButton

    property var focusGroups: [previousButton, nextButton, tagButton, notesButton, appIcon, infoButton,
                               halvexButton, exportButton, deleteButton, saveButton, reAnalyzeButton, closeButton,
                               editActionButton, undoButton, redoButton, restoreButton, eyeActionButton,
                               videoSection, dataPanel.noValidIMT_warningIcon, dataPanel.fewValidIMT_warningIcon,
                               bloodPressureSettingsArea, dataPanel.noValidHeartCycles_warningIcon,
                               dataPanel.fewValidHeartCycles_warningIcon, dataPanel.noValidCalibrationSet]

    signal docDeleted(var docId)

    VDXCarotidDocumentStiffnessAndIMT { id: emptyDocument }
    readonly property CAR_GlobalStyle carGS: CAR_GlobalStyle {}

    // ---- loading -------------------------------------------------------

    // The stored cuts are replayed on the copies; the document itself is
    // left as stored (its results are not recomputed on opening).
    function loadFromDocument(doc) {
        reloading = true
        instantDiameterData.copyFrom(doc.instantDiameter)
        imtData.copyFrom(doc.imt)
        velocityPosData.copyFrom(doc.velocityPositive)
        velocityNegData.copyFrom(doc.velocityNegative)
        velocityMaxData.copyFrom(doc.velocityMax)
        velocityMinData.copyFrom(doc.velocityMin)
        velocityEdData.copyFrom(doc.velocityEd)
        dopplerEnabled = doc.dopplerEnabled
        diameterRects = doc.roisDiameter
        dopplerRects = doc.roisDoppler
        diameterCalibrationLines = doc.calibrationLines
        dopplerX_CalibrationLines = doc.dopplerX_CalibrationLines
        dopplerY_CalibrationLines = doc.dopplerY_CalibrationLines
        pulses = copyPulses(doc.pulses)
        calibrationValue = doc.calibrationValue
        calibrationValueDopplerX = doc.calibrationValueDopplerX
        calibrationValueDopplerY = doc.calibrationValueDopplerY
        const cuts = doc.imtEditing.slice()
        for (let i = 0; i < cuts.length; ++i)
            imtGraph.deleteInterval([cuts[i][0], cuts[i][1]])
        // A stored cut cycle is drawn cut, over the same span a cut makes.
        for (let i = 0; i < pulses.length; ++i) {
            const c = pulses[i]
            if (c.length === 4 && !c[3])
                instantDiameterData.deleteIntervalOpenRight(c[0], ReviewValues.spanEnd(c, doc.endTime))
        }
        reloading = false
        updateError()
    }

    function copyPulses(list) {
        const out = []
        for (let i = 0; i < list.length; ++i)
            out.push(list[i].length === 4 ? [list[i][0], list[i][1], list[i][2], list[i][3] === true] : list[i])
        return out
    }

    function pageReady() {
        if (bLoadedDocument)
            return
        bLoadedDocument = true
        resetModifications()
        // A paused clip reports no position until it moves: the first
        // frame gets its regions and lines now.
        if (playerMDK.realPosition >= 0)
            drawOverlay(playerMDK.realPosition - playerMDK.startAt)
    }

    function resetModifications() {
        notesEditor.modified_notes = false
        tagsManager.modified_tags = false
        bloodPressureSettingsArea.modified_pressure = false
        modified_meanDiameterGraph = false
        modified_imtGraph = false
    }

    // ---- overlays ------------------------------------------------------

    function showAt(list, time, apply, item) {
        if (!item)
            return
        let element = undefined
        if (list && time <= list.actual_length())
            element = list.at(list.frameFromTime(time))
        if (element === undefined || element === null) {
            item.visible = false
            return
        }
        apply(item, element)
        item.visible = true
    }

    function applyRect(item, rect) {
        item.setRectExt(rect)
        item.update()
    }

    function applyLine(item, record) {
        item.logicalLength = record["logicalLength"]
        item.setFromPoints(record["p0"], record["p1"])
        item.value = record["value"]
    }

    function drawOverlay(time) {
        if (!diameterRects) {
            if (guiDiameterRoi) guiDiameterRoi.reset()
            if (guiDopplerRoi) guiDopplerRoi.reset()
            return
        }
        showAt(diameterRects, time, applyRect, guiDiameterRoi)
        showAt(diameterCalibrationLines, time, applyLine, guiDiameterCalibrationLine)
        if (!dopplerEnabled)
            return
        showAt(dopplerRects, time, applyRect, guiDopplerRoi)
        showAt(dopplerX_CalibrationLines, time, applyLine, guiDopplerXCalibrationLine)
        showAt(dopplerY_CalibrationLines, time, applyLine, guiDopplerYCalibrationLine)
    }

    // ---- cycles, alerts, recomputation ---------------------------------

    function updateCycleDisplay() {
        const shown = ReviewValues.cycleDisplay(pulses, currentDocument.endTime)
        visualizedPulseIntervals = shown.intervals
        visualizedMinMax = shown.points
        visualizedIntervalsIndices = shown.indices
        updateError()
    }
    onPulsesChanged: updateCycleDisplay()

    function updateError() {
        const seconds = imtData.fps > 0
                ? imtData.countValidData(currentDocument.startTime, currentDocument.endTime) / imtData.fps : 0
        const a = ReviewValues.alerts(ReviewValues.countValidCycles(pulses), seconds)
        noValidHeartCycles = a.noValidHeartCycles
        fewValidHeartCycles = a.fewValidHeartCycles
        noValidImtValues = a.noValidImtValues
        fewValidImtValues = a.fewValidImtValues
    }

    function saveToDocument(doc) {
        doc.pulses = pulses
        doc.imtEditing = imtGraph.getAppliedHistory()
    }

    function updateValues() {
        if (reloading)
            return
        saveToDocument(currentDocument)
        currentDocument.computeImplicitValues()
        currentDocument.computeResults()
        touched = true
    }

    // Cuts the cycle at t, or brings it back when it is cut already.
    function toggleCycleAt(t) {
        const end = currentDocument.endTime
        const i = ReviewValues.cycleAt(pulses, t, end)
        if (i < 0)
            return false
        const c = pulses[i]
        if (c[3]) {
            pulses = ReviewValues.withValidity(pulses, i, false)
            instantDiameterData.deleteIntervalOpenRight(c[0], ReviewValues.spanEnd(c, end))
            diameterGraph.hoverInterval = -1
        } else {
            pulses = ReviewValues.withValidity(pulses, i, true)
            instantDiameterData.restoreIntervalOpenRight(c[0], ReviewValues.spanEnd(c, end))
        }
        updateValues()
        diameterGraph.update()
        return true
    }

    // Cuts the n-th valid cycle (the keyboard cannot bring one back).
    function cutValidCycle(n) {
        const i = ReviewValues.nthValid(pulses, n)
        if (i < 0)
            return false
        const c = pulses[i]
        pulses = ReviewValues.withValidity(pulses, i, false)
        instantDiameterData.deleteIntervalOpenRight(c[0], ReviewValues.spanEnd(c, currentDocument.endTime))
        updateValues()
        diameterGraph.update()
        return true
    }

    function restoreGraphs() {
        imtGraph.restore()
        pulses = ReviewValues.allValid(pulses)
        instantDiameterData.copyFrom(currentDocument.instantDiameter)
        updateValues()
    }

    // ---- saving and leaving --------------------------------------------

    function showSaveError(text) {
        saveError = text
        saveErrorDialog.setText(text)
        saveErrorDialog.open()
    }

    // Stores the document (and, when they changed, its tag links); false,
    // with the reason shown, when nothing could be stored.
    function saveDocument(doc) {
        if (!(doc.id > 0)) {
            console.log("orphan documents cannot be saved")
            showSaveError(qsTr("The document is not in the archive and cannot be saved"))
            return false
        }
        if (!doc.save()) {
            showSaveError(AuthenticationManager.canWriteArchives()
                          ? qsTr("The document cannot be saved") : qsTr("You may not change archived documents"))
            return false
        }
        if (modified_tags)
            tagsManager.saveAssociation(doc.id)
        touched = false
        return true
    }

    function flashGraphs() {
        imtGraph.flash()
        diameterFlash.opacity = 1
        diameterFlashAnimation.restart()
    }

    // Pressures still being typed are not confirmed: they are dropped before
    // anything is stored.
    function saveAndFlash() {
        bloodPressureSettingsArea.cancelEditing()
        updateValues()
        if (!saveDocument(currentDocument))
            return false
        flashGraphs()
        resetModifications()
        return true
    }

    // Reads the stored document back into the host's object when the screen
    // changed it in memory.
    function reloadStored() {
        if (!touched || !(currentDocument.id > 0))
            return
        reloading = true
        currentDocument.load(currentDocument.id)
        reloading = false
        touched = false
    }

    function leaveReview() {
        resetModifications()
        reloadStored()
        carotidReview.hostPopup.close()
    }

    function closeRequested() {
        if (modifiedDocument)
            unsavedChangesDialog.open()
        else
            leaveReview()
    }

    function setPreviewImage() {
        const image = playerMDK.getImagePreview()
        if (!(currentDocument.id > 0)) {
            showSaveError(qsTr("The document is not in the archive and cannot be saved"))
            return false
        }
        // The picture alone is stored: the stored document takes it, not the
        // edits on screen.
        const stored = CAR.createPluginStudyDocument(currentDocument.getDocumentType())
        let ok = stored !== null && stored.load(currentDocument.id)
        if (ok) {
            stored.picture = image
            ok = stored.save()
        }
        if (stored)
            stored.destroy()
        if (!ok) {
            showSaveError(qsTr("The preview image cannot be saved"))
            return false
        }
        currentDocument.picture = image
        return true
    }

    // ---- export, navigation, deletion, re-analysis ---------------------

    function makeExport_fromReviewDocument() { exportFlow.makeExport_fromReviewDocument() }
    function exportToFile(fileUrl) { return exportFlow.exportToFile(fileUrl) }

    function deleteDocument() {
        carotidReview.deletionConfirmation.document = currentDocument
        carotidReview.deletionConfirmation.study = currentStudy
        carotidReview.deletionConfirmation.open()
    }

    function reAnalyze() {
        // The analysis screen starts from the stored document.
        if (touched) {
            reloadStored()
            imtGraph.restore()
            loadFromDocument(currentDocument)
            resetModifications()
        }
        carotidReview.reanalysisConfirmation.plugin = CAR
        carotidReview.reanalysisConfirmation.document = currentDocument
        carotidReview.reanalysisConfirmation.study = currentStudy
        carotidReview.reanalysisConfirmation.videoFile = true
        carotidReview.reanalysisConfirmation.time = currentDocument.endTime
        carotidReview.reanalysisConfirmation.open()
    }

    function goPrevious() { resetModifications(); reloadStored(); carotidReview.hostPopup.previousPressed() }
    function goNext() { resetModifications(); reloadStored(); carotidReview.hostPopup.nextPressed() }

    // ---- edit modes ----------------------------------------------------

    readonly property bool keyboardMode: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility

    function toggleEditAction() {
        const wasEye = eyeAction
        eyeAction = false
        editAction = !editAction
        if (!keyboardMode)
            return
        if (editAction) {
            if (!wasEye) {} // the cursor groups, if any, are replaced below
            KeyboardNavigation.focusManager.pushGroups([pulsesArea, imtGraph, editActionButton], carotidReview)
        } else {
            KeyboardNavigation.focusManager.popGroups()
        }
    }

    function toggleEyeAction() {
        editAction = false
        eyeAction = !eyeAction
        if (!keyboardMode)
            return
        if (eyeAction)
            KeyboardNavigation.focusManager.pushGroups([diameterTooltip, imtTooltip, eyeActionButton], carotidReview)
        else
            KeyboardNavigation.focusManager.popGroups()
    }

    // ---- solver --------------------------------------------------------

    function applyHalvexInputs() {
        if (!halvexPopup || !halvexInputs)
            return
        for (const key in halvexInputs)
            halvexPopup[key] = halvexInputs[key]
    }

    function runHalvex() {
        Halvex.start()
        const doc = currentDocument
        const wave = ReviewValues.diameterWave(doc.instantDiameter, doc.startTime, doc.endTime)
        const patient = currentStudy ? currentStudy.patient : null
        const birth = patient ? patient.birthdate : undefined
        const age = ReviewValues.ageYears(birth, patient ? patient.creation_date : undefined)
        const sex = ReviewValues.sexCode(patient ? patient.sex : "")
        halvexInputs = { "sbp": doc.systolicPressure, "dbp": doc.diastolicPressure, "map": -1, "age": age, "sex": sex,
                         "diameterHeight": -1, "diameterWidth": -1, "diameterWave": wave.wave,
                         "tDiameterWave": wave.times, "calibration": 2, "bpLocation": 1 }
        applyHalvexInputs()
        if (halvexInputs.sbp === 0 || halvexInputs.dbp === 0 || sex === 0 || age === -1) {
            if (!dataCompletePopup) {
                console.log("carotid review: the solver's data popup is not available")
                return
            }
            dataCompletePopup.newSbpValue = halvexInputs.sbp
            dataCompletePopup.newDbpValue = halvexInputs.dbp
            if (birth !== undefined && DateUtils.isValidDate(birth))
                dataCompletePopup.birthdate = birth
            dataCompletePopup.newAgeValue = age
            dataCompletePopup.newSexValue = sex
            dataCompletePopup.open()
            return
        }
        halvexTimer.interval = 300
        halvexTimer.start()
    }

    function halvexDataCompleted() {
        halvexInputs.sbp = dataCompletePopup.newSbpValue
        halvexInputs.dbp = dataCompletePopup.newDbpValue
        halvexInputs.sex = dataCompletePopup.newSexValue
        halvexInputs.age = dataCompletePopup.newAgeValue
        applyHalvexInputs()
        halvexTimer.interval = 0
        halvexTimer.start()
    }

    function openHalvexResult() {
        if (halvexPopup)
            halvexPopup.open()
        else
            console.log("carotid review: the solver's result popup is not available")
    }

    function halvexTimerFired() {
        switch (Halvex.state) {
        case 1:
        case 2:
            halvexStartingDialog.open()
            break
        case 3:
            openHalvexResult()
            break
        case 4:
            halvexFailedDialog.open()
            break
        }
    }

    function halvexStateChanged() {
        if (!halvexStartingDialog.visible)
            return
        switch (Halvex.state) {
        case 0:
            halvexStartingDialog.close()
            break
        case 3:
            halvexStartingDialog.close()
            openHalvexResult()
            break
        case 4:
            halvexStartingDialog.close()
            halvexFailedDialog.open()
            break
        }
    }

    Timer { id: halvexTimer; objectName: "halvexTimer"; repeat: false; onTriggered: carotidReview.halvexTimerFired() }
    Connections { target: Halvex; function onStateChanged() { carotidReview.halvexStateChanged() } }
    Connections {
        target: carotidReview.dataCompletePopup
        ignoreUnknownSignals: true
        function onDataCompleted() { carotidReview.halvexDataCompleted() }
    }

    Connections {
        target: carotidReview.currentDocument
        function onSystolicPressureChanged() { carotidReview.updateValues() }
        function onDiastolicPressureChanged() { carotidReview.updateValues() }
    }
    Connections {
        target: carotidReview.instantDiameterData
        function onUpdated() { carotidReview.modified_meanDiameterGraph = true }
    }
    Connections {
        target: carotidReview.imtData
        function onUpdated() { carotidReview.modified_imtGraph = true }
    }

    Component.onCompleted: {
        loadFromDocument(currentDocument)
        resetModifications()
        if (!hasValidData)
            invalidDataDialog.open()
    }
    Component.onDestruction: reloadStored()

    // The host's notice of a deletion is the screen's own, once per deletion
    // however often the operator asked.
    Connections {
        target: carotidReview.hostPopup
        ignoreUnknownSignals: true
        function onDocDeleted(docId) { carotidReview.docDeleted(docId) }
    }

    // ---- layout --------------------------------------------------------

    Rectangle { anchors.fill: parent; color: "#0d0d0d" }

    Item {
        id: content
        anchors { fill: parent; margins: 30; topMargin: 20 }

        CAR_ReviewTopBar {
            id: topBar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            reviewPopup: carotidReview.hostPopup
            title: carotidReview.title
            nTagSaved: carotidReview.nTagSaved
            modifiedDocument: carotidReview.modifiedDocument
            halvexAvailable: carotidReview.halvexAvailable
            exportHiddenWithoutRead: false
            onPreviousRequested: carotidReview.goPrevious()
            onNextRequested: carotidReview.goNext()
            onTagsRequested: tagsManager.open()
            onNotesRequested: notesEditor.open()
            onAppInfoRequested: appInfo.open()
            onInfoRequested: setupPanelInfo_0.open()
            onHalvexRequested: carotidReview.runHalvex()
            onExportRequested: exportFlow.open()
            onDeleteRequested: carotidReview.deleteDocument()
            onSaveRequested: { topBar.saveButton.forceActiveFocus(); carotidReview.saveAndFlash() }
            onReAnalyzeRequested: carotidReview.reAnalyze()
            onCloseRequested: carotidReview.closeRequested()
        }

        RowLayout {
            id: columns
            objectName: "columns"
            anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: parent.bottom; topMargin: 10 }
            spacing: 10
            state: "default"
            states: [
                State { name: "default" },
                State { name: "enlarged" }
            ]

            ColumnLayout {
                id: leftColumn
                objectName: "leftColumn"
                Layout.preferredWidth: 350
                Layout.fillWidth: columns.state === "default"
                Layout.fillHeight: true
                spacing: 0

                CAR_ReviewGraphPanel {
                    id: diameterPanel
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    titleText: qsTr("Diameter [mm]")
                    cutMode: carotidReview.editAction
                    areaFocused: pulsesArea.activeFocus || diameterTooltip.activeFocus

                    GraphItem {
                        id: diameterGraph
                        objectName: "diameterGraph"
                        anchors { fill: parent; margins: 8 }
                        values: carotidReview.instantDiameterData
                        color: "white"
                        visualize: GraphItem.ScrollingVisualize
                        scaling: GraphItem.ComputedOnVisibleScaling
                        interval: carotidReview.currentDocument.maxDuration
                        valueLabels: true
                        valueLabelsColor: carotidReview.carGS.graphLabelsColor
                        timedIntervals: carotidReview.visualizedPulseIntervals
                        intervalIndices: carotidReview.visualizedIntervalsIndices
                        drawIntervals: carotidReview.editAction
                        drawIntervalsBoundaries: carotidReview.editAction
                        intervalsLabels: false
                        intervalEvenColor: "#998888"
                        intervalOddColor: "#888899"
                        intervalBoundaryColor: "black"

                        GraphPoints {
                            objectName: "diameterPoints"
                            anchors.fill: parent
                            values: carotidReview.visualizedMinMax
                        }

                        MouseArea {
                            id: pulsesArea
                            objectName: "pulsesArea"
                            anchors.fill: parent
                            enabled: carotidReview.editAction
                            visible: enabled
                            hoverEnabled: true
                            cursorShape: Qt.ArrowCursor
                            onPositionChanged: function(mouse) {
                                diameterGraph.hoverInterval = ReviewValues.validOrdinalAt(
                                            carotidReview.pulses, diameterGraph.pxToTime(mouse.x),
                                            carotidReview.currentDocument.endTime)
                                diameterGraph.update()
                            }
                            onExited: { diameterGraph.hoverInterval = -1; diameterGraph.update() }
                            onClicked: function(mouse) {
                                KeyboardNavigation.keyboardActive = false
                                carotidReview.toggleCycleAt(diameterGraph.pxToTime(mouse.x))
                            }
                            Keys.onPressed: function(event) {
                                if (!carotidReview.keyboardMode)
                                    return
                                switch (event.key) {
                                case Qt.Key_Left:
                                    if (diameterGraph.hoverInterval > -1)
                                        diameterGraph.hoverInterval = diameterGraph.hoverInterval - 1
                                    diameterGraph.update()
                                    break
                                case Qt.Key_Right:
                                    if (diameterGraph.hoverInterval < carotidReview.pulses.length)
                                        diameterGraph.hoverInterval = diameterGraph.hoverInterval + 1
                                    diameterGraph.update()
                                    break
                                case Qt.Key_Space:
                                case Qt.Key_Enter:
                                case Qt.Key_Return:
                                    carotidReview.cutValidCycle(diameterGraph.hoverInterval)
                                    break
                                case Qt.Key_Tab:
                                    KeyboardNavigation.focusManager.focusNextGroup()
                                    KeyboardNavigation.keyboardActive = true
                                    break
                                case Qt.Key_Backtab:
                                    KeyboardNavigation.focusManager.focusPreviousGroup()
                                    KeyboardNavigation.keyboardActive = true
                                    break
                                case Qt.Key_Escape:
                                    break
                                default:
                                    return
                                }
                                event.accepted = true
                            }
                        }

                        GraphTooltip {
                            id: diameterTooltip
                            objectName: "diameterTooltip"
                            anchors.fill: parent
                            targetPlayer: playerMDK
                            enabled: carotidReview.eyeAction
                            visible: enabled
                            verticalBarColor: "yellow"
                            playerPointColor: "#A0FFFF00"
                            playerLabelColor: "#A0FFFF00"
                        }

                        Rectangle {
                            id: diameterFlash
                            objectName: "diameterFlash"
                            anchors.fill: parent
                            color: "#F0FFFFFF"
                            opacity: 0
                            Text {
                                anchors.centerIn: parent
                                text: qsTr("SAVED")
                                font.pixelSize: GlobalStyle.savedSize
                                color: GlobalStyle.savedColor
                            }
                        }
                        PropertyAnimation {
                            id: diameterFlashAnimation
                            target: diameterFlash
                            property: "opacity"
                            to: 0
                            duration: 1000
                            easing.type: Easing.OutCubic
                        }
                    }
                }

                Rectangle {
                    id: commandBar
                    Layout.fillWidth: true
                    Layout.preferredHeight: 40
                    color: "transparent"
                    Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: carotidReview.lineColor }
                    Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: carotidReview.lineColor }
                    Row {
                        anchors.centerIn: parent
                        spacing: 10
                        ButtonSet02 {
                            id: editActionButton
                            objectName: "editActionButton"
                            width: 28; height: 28
                            imageSource: "qrc:/VDX_Common/images/cut.png"
                            tooltipText: qsTr("Cut")
                            invertMask: carotidReview.editAction
                            onClicked: carotidReview.toggleEditAction()
                        }
                        ButtonSet02 {
                            id: undoButton
                            objectName: "undoButton"
                            width: 28; height: 28
                            imageSource: "qrc:/VDX_Common/images/undo.png"
                            tooltipText: qsTr("Undo")
                            enabled: imtGraph.canUndo
                            onClicked: imtGraph.undo()
                        }
                        ButtonSet02 {
                            id: redoButton
                            objectName: "redoButton"
                            width: 28; height: 28
                            imageSource: "qrc:/VDX_Common/images/redo.png"
                            tooltipText: qsTr("Redo")
                            enabled: imtGraph.canRedo
                            onClicked: imtGraph.redo()
                        }
                        ButtonSet02 {
                            id: restoreButton
                            objectName: "restoreButton"
                            width: 28; height: 28
                            imageSource: "qrc:/VDX_Common/images/restore.png"
                            tooltipText: qsTr("Restore")
                            onClicked: carotidReview.restoreGraphs()
                        }
                        ButtonSet02 {
                            id: eyeActionButton
                            objectName: "eyeActionButton"
                            width: 28; height: 28
                            imageSource: "qrc:/VDX_Common/images/cursor.png"
                            tooltipText: qsTr("Cursor")
                            invertMask: carotidReview.eyeAction
                            onClicked: carotidReview.toggleEyeAction()
                        }
                    }
                }

                CAR_ReviewGraphPanel {
                    id: imtPanel
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    titleText: qsTr("IMT [mm]")
                    cutMode: carotidReview.editAction
                    areaFocused: imtGraph.activeFocus || imtTooltip.activeFocus

                    EditableGraphItem {
                        id: imtGraph
                        objectName: "imtGraph"
                        anchors { fill: parent; margins: 8 }
                        values: carotidReview.imtData
                        editingEnabled: carotidReview.editAction
                        color: "white"
                        visualize: GraphItem.ScrollingVisualize
                        scaling: GraphItem.ComputedOnVisibleScaling
                        interval: carotidReview.currentDocument.maxDuration
                        valueLabels: true
                        valueLabelsColor: carotidReview.carGS.graphLabelsColor
                        selectionColor: Qt.rgba(1, 0, 0, 0.2)
                        drawIntervals: false
                        onEdited: { carotidReview.updateValues(); carotidReview.updateError() }

                        GraphTooltip {
                            id: imtTooltip
                            objectName: "imtTooltip"
                            anchors.fill: parent
                            targetPlayer: playerMDK
                            decimalDigits: 3
                            enabled: carotidReview.eyeAction
                            visible: enabled
                            verticalBarColor: "yellow"
                            playerPointColor: "#A0FFFF00"
                            playerLabelColor: "#A0FFFF00"
                        }
                    }

                    Rectangle {
                        id: instantDopplerBox
                        objectName: "instantDopplerBox"
                        visible: carotidReview.showDopplerInstant
                        width: 200; height: 100
                        color: "#A0000000"
                        anchors { right: parent.right; bottom: parent.bottom; margins: 8 }
                        readonly property real at: playerMDK.realPosition - playerMDK.startAt
                        function v(series) {
                            const x = series.valueAt(at)
                            return x === series.nullValue() ? "---" : x.toFixed(2)
                        }
                        Column {
                            anchors { fill: parent; margins: 6 }
                            TextButton1 { label: qsTr("Mean Pos"); unit_measure: "[cm/sec]"; value: instantDopplerBox.v(carotidReview.velocityPosData) }
                            TextButton1 { label: qsTr("Mean Neg"); unit_measure: "[cm/sec]"; value: instantDopplerBox.v(carotidReview.velocityNegData) }
                            TextButton1 { label: qsTr("Max"); unit_measure: "[cm/sec]"; value: instantDopplerBox.v(carotidReview.velocityMaxData) }
                            TextButton1 { label: qsTr("Min"); unit_measure: "[cm/sec]"; value: instantDopplerBox.v(carotidReview.velocityMinData) }
                            TextButton1 { label: qsTr("Min Pos"); unit_measure: "[cm/sec]"; value: instantDopplerBox.v(carotidReview.velocityEdData) }
                        }
                    }
                }
            }

            ColumnLayout {
                id: rightColumn
                objectName: "rightColumn"
                Layout.preferredWidth: 450
                Layout.fillWidth: columns.state === "enlarged"
                Layout.fillHeight: true
                spacing: 0

                Rectangle {
                    id: videoSection
                    objectName: "videoSection"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    color: "transparent"
                    property bool entered: false
                    readonly property bool outlined: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                                     && KeyboardNavigation.keyboardActive && activeFocus
                    border.width: outlined ? 3 : 1
                    border.color: outlined ? GlobalStyle.focusOutlineColor : "transparent"

                    Keys.onPressed: function(event) {
                        if (!carotidReview.keyboardMode)
                            return
                        if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                            if (event.key === Qt.Key_Tab)
                                KeyboardNavigation.focusManager.focusNextGroup()
                            else
                                KeyboardNavigation.focusManager.focusPreviousGroup()
                            KeyboardNavigation.keyboardActive = true
                        } else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                            if (!entered) {
                                entered = true
                                KeyboardNavigation.focusManager.pushGroups([enlargeButton].concat(playerMDK.focusGroups), videoSection)
                            }
                        } else if (event.key === Qt.Key_Escape) {
                            if (entered) {
                                entered = false
                                KeyboardNavigation.focusManager.popGroups()
                            }
                        } else {
                            return
                        }
                        event.accepted = true
                    }

                    // Over the picture the overlays take the pointer; the
                    // section itself still knows it is there.
                    HoverHandler { id: videoHover }

                    MediaPanel {
                        id: mediaPanel
                        objectName: "mediaPanel"
                        anchors { fill: parent; margins: 2 }
                        clip: true

                        PlayerMdk {
                            id: playerMDK
                            objectName: "playerMDK"
                            mediaPanel: mediaPanel
                            anchors.fill: parent
                            plugin: CAR
                            zoomable: true
                            mouseAreaEnabled: true
                            source: carotidReview.currentDocument.fileUrl()
                            startAt: carotidReview.currentDocument.startTime
                            maxDuration: Math.min(carotidReview.currentDocument.maxDuration,
                                                  carotidReview.currentDocument.endTime - carotidReview.currentDocument.startTime)
                            videoAreaLoader.sourceComponent: overlayComponent
                            onPositionChanged: function(t) {
                                if (realPosition >= 0)
                                    carotidReview.drawOverlay(realPosition - startAt)
                            }
                            // The clip opens on the frame it stood on (its
                            // position does not change): its ROI and lines
                            // are drawn when the player lands there too.
                            onSeeked: function(seconds) {
                                if (seconds >= 0)
                                    carotidReview.drawOverlay(seconds - startAt)
                            }
                            onRightClicked: previewMenu.popup()
                            Component.onCompleted: restartPlayer()
                        }

                        ButtonSet02 {
                            id: enlargeButton
                            objectName: "enlargeButton"
                            width: 30; height: 30
                            anchors { top: parent.top; right: parent.right; margins: 5 }
                            z: 5
                            visible: videoHover.hovered || videoSection.entered || videoSection.activeFocus
                            imageSource: columns.state === "enlarged" ? "qrc:/VDX_Common/images/reduce.png"
                                                                      : "qrc:/VDX_Common/images/enlarge.png"
                            tooltipText: columns.state === "enlarged" ? qsTr("Reduce") : qsTr("Enlarge")
                            onClicked: columns.state = columns.state === "enlarged" ? "default" : "enlarged"
                        }
                    }
                }

                TagsOSD {
                    id: tagsOSD
                    objectName: "tagsOSD"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 40
                    tagLimit: true
                    tagMaxWidth: 100
                    verticalMode: false
                    height: 40
                }

                // The data take the height they need and the clip the rest of
                // the column, so that the clip stays big enough to check the
                // ROI and the wall tracking in a window of the default size.
                CAR_Review_StiffnessAndIMT_DataPanel {
                    id: dataPanel
                    carotidReview: carotidReview
                    objectName: "dataPanel"
                    Layout.fillWidth: true
                    Layout.fillHeight: visible
                    Layout.preferredHeight: visible ? implicitHeight : 0
                    Layout.minimumHeight: visible ? implicitHeight : 0
                    Layout.maximumHeight: visible ? implicitHeight : 0
                    visible: columns.state !== "enlarged"
                }
            }
        }
    }

    Component {
        id: overlayComponent
        // The player's loader sizes its item to itself; the work area inside
        // keeps the picture's size, so the stored geometry stays in frame pixels.
        Item {
            id: pictureLayer
            readonly property CAR_Review_StiffnessAndIMT review: carotidReview // qmllint disable unqualified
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
                Component.onCompleted: ready()

                ROI_Rectangle {
                    visible: false
                    anchors.fill: parent
                    scaleFactor: workArea.scaleFactor
                    defaultColor: pictureLayer.review.carGS.diameterROInactiveColor
                    Component.onCompleted: pictureLayer.review.guiDiameterRoi = this
                }
                ROI_Rectangle {
                    visible: false
                    anchors.fill: parent
                    scaleFactor: workArea.scaleFactor
                    defaultColor: pictureLayer.review.carGS.dopplerROIstillColor
                    modificationColor: pictureLayer.review.carGS.dopplerROIresizeColor
                    Component.onCompleted: pictureLayer.review.guiDopplerRoi = this
                }
                CalibrationLine {
                    visible: false
                    enabled: false
                    scaleFactor: workArea.scaleFactor
                    activeColor: pictureLayer.review.carGS.diameterCalibrationLineColor
                    inactiveColor: pictureLayer.review.carGS.diameterCalibrationLineColor
                    showLogicalValue: true
                    logicalLength: 30
                    orientation: Qt.Vertical
                    linePosition: Qt.AlignRight
                    unitString: qsTr("mm")
                    minValue: CAR.diameterCalibrationMin
                    maxValue: CAR.diameterCalibrationMax
                    Component.onCompleted: pictureLayer.review.guiDiameterCalibrationLine = this
                }
                CalibrationLine {
                    visible: false
                    enabled: false
                    scaleFactor: workArea.scaleFactor
                    activeColor: pictureLayer.review.carGS.dopplerCalibrationLineColor
                    inactiveColor: pictureLayer.review.carGS.dopplerCalibrationLineColor
                    showLogicalValue: true
                    orientation: Qt.Horizontal
                    linePosition: Qt.AlignBottom
                    unitString: qsTr("sec")
                    minValue: CAR.dopplerCalibrationXMin
                    maxValue: CAR.dopplerCalibrationXMax
                    Component.onCompleted: pictureLayer.review.guiDopplerXCalibrationLine = this
                }
                CalibrationLine {
                    visible: false
                    enabled: false
                    scaleFactor: workArea.scaleFactor
                    activeColor: pictureLayer.review.carGS.dopplerCalibrationLineColor
                    inactiveColor: pictureLayer.review.carGS.dopplerCalibrationLineColor
                    showLogicalValue: true
                    orientation: Qt.Vertical
                    linePosition: Qt.AlignRight
                    unitString: qsTr("cm/sec")
                    minValue: CAR.dopplerCalibrationYMin
                    maxValue: CAR.dopplerCalibrationYMax
                    Component.onCompleted: pictureLayer.review.guiDopplerYCalibrationLine = this
                }
            }
        }
    }

    // ---- popups --------------------------------------------------------

    AutoSizingMenu {
        id: previewMenu
        objectName: "previewMenu"
        MenuItem {
            text: qsTr("Set this image as preview")
            onTriggered: carotidReview.setPreviewImage()
        }
    }

    VDXDialog {
        id: unsavedChangesDialog
        objectName: "unsavedChangesDialog"
        title: qsTr("Attention")
        icon: GlobalStyle.iconWarning
        text: qsTr("Do you want to save the changes made to the document?")
        standardButtons: GlobalStyle.buttonDiscard | GlobalStyle.buttonNo | GlobalStyle.buttonSave
        onDiscard: carotidReview.leaveReview()
        onSave: if (carotidReview.saveAndFlash()) carotidReview.leaveReview()
    }

    VDXDialog {
        id: invalidDataDialog
        objectName: "invalidDataDialog"
        title: "Invalid Data"
        icon: GlobalStyle.iconCritical
        text: qsTr("This document does not contain valid data. It may be corrupted or it may be created with a more recent version of the software")
        onOk: carotidReview.hostPopup.close()
    }

    VDXDialog {
        id: saveErrorDialog
        objectName: "saveErrorDialog"
        title: qsTr("Saving failed")
        icon: GlobalStyle.iconCritical
    }

    NotesEditor {
        id: notesEditor
        objectName: "notesEditor"
        document: carotidReview.currentDocument
        onClosed: carotidReview.touched = true
    }

    TagsArea {
        id: tagsManager
        objectName: "tagsManager"
        docId: carotidReview.currentDocument.id
        documentType: carotidReview.currentDocument.getDocumentType()
        onModelUpdated: tagsOSD.model = selectedTags
    }

    InfoMessage {
        id: setupPanelInfo_0
        objectName: "setupPanelInfo_0"
        title: carotidReview.title
        infoModel: [
            { section: qsTr("CHARTS"),
              content: qsTr("You can use the Cut function to remove diameter or IMT values that are considered outliers.") + " "
                       + qsTr("For the diameter, click the Cut button, and then click the heart cycle that you want to delete in the diameter chart.") + " "
                       + qsTr("For the IMT, click the Cut button, and then click the IMT chart and drag horizontally.") + "<br>"
                       + qsTr("Click Undo/Redo to undo/redo changes, click Restore to restore the original data.") + "<br><br>"
                       + qsTr("Click the Cursor button to enable a time cursor that is synchronised with the video clip.") },
            { section: qsTr("DATA PANEL"),
              content: qsTr("Mean IMT [mm]: averaged value of the data in the IMT Chart.") + "<br>"
                       + qsTr("IMT Minimum/Maximum/Std Dev [mm]: Minimum/Maximum/Standard Deviation of the data in the IMT Chart.") + "<br><br>"
                       + qsTr("Mean diameter [mm]: averaged value of the data present in the Diameter chart.") + "<br>"
                       + qsTr("Systolic/Diastolic diameter [mm]: average value of the systolic/diastolic diameters present in the Diameter chart.") + "<br><br>"
                       + qsTr("Blood pressure [mmHg]: diastolic pressure and systolic pressure.") + "<br><br>"
                       + qsTr("Distension [mm]: stroke change in diameter.") + "<br>"
                       + qsTr("Compliance [10<sup>-6</sup>·m<sup>2</sup>·kPa<sup>-1</sup>]: absolute change in lumen area for a given pressure change.") + "<br>"
                       + qsTr("Distensibility [10<sup>-3</sup>· kPa<sup>-1</sup>]: relative change in lumen area during systole for a given pressure change.") + "<br>"
                       + qsTr("Carotid Stiffness [m·s<sup>-1</sup>]: stiffness value computed by Bramwell-Hill equation.") + "<br>"
                       + qsTr("Young’s modulus [kPa]: Young’s elastic modulus.") }
        ]
    }

    InfoGlobal {
        id: appInfo
        objectName: "appInfo"
        plugin: CAR
        screenTitle: carotidReview.title
        study: carotidReview.currentStudy
        document: carotidReview.currentDocument
    }

    CAR_ReviewExport {
        id: exportFlow
        document: carotidReview.currentDocument
        beforeExport: function() { carotidReview.saveToDocument(carotidReview.currentDocument) }
    }

    HalvexPopup { id: halvexResultPopup; objectName: "halvexPopup"; currentDocument: carotidReview.currentDocument }
    HalvexDataCompletePopup {
        id: halvexCompletionPopup
        objectName: "dataCompletePopup"
        currentDocument: carotidReview.currentDocument
        currentStudy: carotidReview.currentStudy
    }

    VDXDialogWithProgressBar {
        id: halvexStartingDialog
        objectName: "halvexStartingDialog"
        displayedText: qsTr("Halvex is starting, please wait…")
        indeterminateProgressBar: true
    }
    VDXDialog {
        id: halvexFailedDialog
        objectName: "halvexFailedDialog"
        title: qsTr("Halvex failed")
        icon: GlobalStyle.iconWarning
        text: qsTr("Failed to start Halvex. Please try again.")
    }
}
