import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velan 1.0
import VDXCommon
import ROIs 1.0
import VDX_Orlin
import "FMD_ReviewValues.js" as Values

// The review of one saved FMD or GTN document. The screen works on copies of
// the document's series, durations and results and writes them back into the
// document object only on save, export or report; its modification flags
// decide whether Save is offered and whether Close asks. The host's review
// popup loads one of the two entry files with `currentDocument` and
// `currentStudy`.
Item {
    id: fmdReview
    objectName: "fmdReview"

    // Inputs.
    property string analysisMode: ""
    property VDXFMDDocumentFMD currentFMDDocument: null
    property VDXFMDDocumentGTN currentGTNDocument: null
    property var currentDocument: analysisMode === "FMD" ? currentFMDDocument : currentGTNDocument
    property var currentStudy: null
    // The review popup that hosts the screen, with its confirmations of a
    // deletion and of a new analysis, given by the popup with the document;
    // the screen and its parts read them here and nowhere else.
    property var hostPopup: null
    property var deletionConfirmation: null
    property var reanalysisConfirmation: null

    readonly property bool gtnMode: analysisMode !== "FMD"
    readonly property string title: analysisMode === "FMD" ? qsTr("FMD - Review") : qsTr("Vasodilation - Review")
    property bool hasValidData: true
    readonly property var player: videoSection.player
    readonly property real videoDuration: player ? player.durationSeconds : 0
    property bool dopplerEnabled: false
    property bool bLoadedDocument: false

    // Graph tools (one at a time).
    property bool editAction: false
    property bool eyeAction: false
    property bool showIntervalsGuides: false
    readonly property bool toolActive: editAction || eyeAction || showIntervalsGuides
    property bool shearRateGraphVisible: true
    property bool flowVelocityGraphVisible: false
    property bool baselineGripActive: false
    property bool ischemiaGripActive: false
    property bool vasodilationGripActive: false
    readonly property bool bloodPressureAreaVisible: SettingsManager.getConfigSettingValue("ORLIN_PRESSURE_IN_FMD") === true
    readonly property bool mayWrite: AuthenticationManager.canWriteArchives()

    // Result values on screen (missing: the documents' marker).
    property real baselineDiameter: 0
    property real maximumDiameter: 0
    property real recoveryDiameter: 0
    property real maximumTimeDiameter: 130
    property real baselineShear: 0
    property real maximumShear: 0
    property real baselineVelocity: 0
    property real maximumVelocity: 0
    property real minMeanDiameterChartValue: 0
    property real maxMeanDiameterChartValue: 0
    property var calibrationValue: Values.missing
    property var calibrationValueDopplerX: Values.missing
    property var calibrationValueDopplerY: Values.missing

    readonly property var timings: {
        var v = intervalHolder.values
        return [v[0], v[0] + v[1], v[0] + v[1] + v[2]]
    }
    readonly property real vasodilationDuration: intervalHolder.values[2]
    // Bumped whenever the series copies change content, so that the areas follow.
    property int seriesStamp: 0

    readonly property real fmd: Values.dilation(maximumDiameter, baselineDiameter)
    readonly property real fmdr: gtnMode ? 0 : Values.dilation(maximumDiameter, recoveryDiameter)
    readonly property real areaVasodilationShear: (seriesStamp, Values.area(shearPosData, timings[1], timings[2], baselineShear,
                                                    Values.isValid(maximumShear), vasodilationDuration))
    readonly property real areaVasodilationToMaxShear: (seriesStamp, Values.area(shearPosData, timings[1], maximumTimeDiameter,
                                                         baselineShear, Values.isValid(maximumDiameter), vasodilationDuration))
    readonly property real areaVasodilationVelocity: (seriesStamp, Values.area(velocityPosData, timings[1], timings[2],
                                                       baselineVelocity, Values.isValid(maximumVelocity), vasodilationDuration))
    readonly property real areaVasodilationToMaxVelocity: (seriesStamp, Values.area(velocityPosData, timings[1], maximumTimeDiameter,
                                                            baselineVelocity, Values.isValid(maximumDiameter), vasodilationDuration))

    // The document's alert flags, as the screen reads them.
    readonly property bool baselineAlert: currentDocument ? currentDocument.baselineAlert : false
    readonly property bool baselineFault: currentDocument ? currentDocument.baselineFault : false
    readonly property bool maximumFault: currentDocument ? currentDocument.maximumFault : false
    readonly property bool recoveryAlert: !gtnMode && currentDocument ? currentDocument.recoveryAlert : false
    readonly property bool recoveryFault: gtnMode ? true : (currentDocument ? currentDocument.recoveryFault : false)
    readonly property bool videoDurationFault: currentDocument ? currentDocument.videoDurationFault : false

    // Modification flags.
    property alias modified_notes: notesEditor.modified_notes
    property alias modified_tags: tagsManager.modified_tags
    property alias modified_pressure: dataPanel.modified_pressure
    property bool modified_meanDiameterGraph: false
    property bool modified_shearRateGraph: false
    readonly property bool modifiedDocument: modified_notes || modified_tags || modified_pressure
                                             || modified_meanDiameterGraph || modified_shearRateGraph
    // A pressure pair being edited that may not be stored.
    readonly property bool pressureBlocksSave: dataPanel.pressureBlocksSave
    readonly property bool canSave: modifiedDocument && mayWrite && !pressureBlocksSave
    // The screen wrote into the document object since it was last stored.
    property bool documentTouched: false

    // Appearance.
    readonly property int windowMargin: 30
    readonly property int windowTopMargin: 20
    readonly property color windowBackgroundColor: "#0d0d0d"
    readonly property int fixedWidth: 450
    // The most of the right column below the tags that the data panel takes;
    // the video section has the rest.
    readonly property real dataShare: 0.45
    readonly property color lineColor: "#333333"
    readonly property color colorOn: GlobalStyle.menuItemColorOn
    readonly property color colorOff: GlobalStyle.menuItemColorOff
    readonly property color g_borderColor: colorOff
    readonly property color g_editColor: "red"
    readonly property int g_borderWidth: 2
    readonly property int g_margin: 8
    readonly property int g_verticalSpacing: 0
    readonly property int controlButtonDim: 20
    readonly property int dataLeftWidth: 205
    readonly property int dataRightWidth: 230
    readonly property int fieldHeight: 26
    readonly property int fieldValueWidth: 50
    readonly property int fieldValueWidthRight: 60
    readonly property int infoPointWidth: 18
    readonly property color labelColorOff: "#AAA"
    readonly property color dataLabelColor: "#AAA"
    readonly property color dataBorderOff: "transparent"
    readonly property color dataBorderOn: "transparent"
    readonly property color areaBackground: "transparent"
    readonly property color sectionBackground: "transparent"

    // Items of the panels that other panels and the screen reach by name.
    readonly property var meanDiameterGraph: meanDiameterPanel.graph
    readonly property var maximumTimeDiameterLine: meanDiameterPanel.maximumTimeLine
    readonly property var velocityIschemiaGrip: shearRatePanel.velocityIschemiaGripItem
    property var guiDiameterRoi: null
    property var guiDopplerRoi: null
    property var guiDiameterCalibrationLine: null
    property var guiDopplerXCalibrationLine: null
    property var guiDopplerYCalibrationLine: null
    property var diameterRects: null
    property var dopplerRects: null
    property var diameterCalibrationLines: null
    property var dopplerX_CalibrationLines: null
    property var dopplerY_CalibrationLines: null
    property var exportFunction: null
    // The number of chosen tags, written by the tags editor.
    property int nTagSaved: 0

    property var focusGroups: topBar.focusItems.concat([meanDiameterPanel], graphBar.focusItems,
                                                       [shearRatePanel, videoSection], dataPanel.focusItems)

    signal docDeleted(var docId)

    // The screen's copies of the document's series.
    GraphValues { id: meanDiameterData; objectName: "meanDiameterData" }
    GraphValues { id: shearPosData; objectName: "shearPosData" }
    GraphValues { id: velocityPosData; objectName: "velocityPosData" }
    GraphValues { id: velocityNegData; objectName: "velocityNegData" }
    GraphValues { id: velocityMaxData; objectName: "velocityMaxData" }
    GraphValues { id: velocityMinData; objectName: "velocityMinData" }
    GraphValues { id: velocityEdData; objectName: "velocityEdData" }
    property alias meanDiameterData: meanDiameterData
    property alias shearPosData: shearPosData
    property alias velocityPosData: velocityPosData
    property alias velocityNegData: velocityNegData
    property alias velocityMaxData: velocityMaxData
    property alias velocityMinData: velocityMinData
    property alias velocityEdData: velocityEdData

    readonly property FMD_GlobalStyle fmdGS: FMD_GlobalStyle {}

    FMD_IntervalsManager {
        id: intervalHolder
        objectName: "intervalHolder"
        analysisMode: fmdReview.analysisMode
        player: fmdReview.player
        videoLength: fmdReview.player ? fmdReview.player.durationSeconds : 0
    }
    property alias intervalHolder: intervalHolder

    // ---- values and recomputation ----

    function setDocumentTimes() {
        var v = intervalHolder.values
        currentDocument.baselineDuration = v[0]
        if (!gtnMode)
            currentDocument.ischemiaDuration = v[1]
        currentDocument.vasodilationDuration = v[2]
        documentTouched = true
        modified_meanDiameterGraph = true
        modified_shearRateGraph = true
    }

    function computeAlerts() {
        if (!currentDocument)
            return
        currentDocument.meanDiameterEditing = meanDiameterGraph.getAppliedHistory()
        documentTouched = true
        currentDocument.computeAlerts()
    }

    function recomputeValues() {
        computeAlerts()
        currentDocument.computeImplicitValues()
        copyResults(currentDocument)
    }

    function restoreDocument() {
        intervalHolder.restoreOriginalTimeIntervals()
        setDocumentTimes()
        meanDiameterGraph.restore()
        recomputeValues()
    }

    function resetModifications() {
        modified_notes = false
        modified_tags = false
        modified_pressure = false
        modified_meanDiameterGraph = false
        modified_shearRateGraph = false
    }

    function copyResults(doc) {
        baselineDiameter = doc.baselineDiameter
        maximumDiameter = doc.maximumDiameter
        recoveryDiameter = gtnMode ? 0 : doc.recoveryDiameter
        maximumTimeDiameter = doc.maximumTimeDiameter
        baselineShear = doc.baselineShear
        maximumShear = doc.maximumShear
        baselineVelocity = doc.baselineVelocity
        maximumVelocity = doc.maximumVelocity
    }

    onMaximumTimeDiameterChanged: {
        var clamped = Values.clampMaximumTime(maximumTimeDiameter, timings, gtnMode)
        if (clamped !== maximumTimeDiameter) {
            maximumTimeDiameter = clamped
            return
        }
        modified_shearRateGraph = true
        var atTime = meanDiameterData.valueAt(maximumTimeDiameter)
        if (Values.isValid(maximumTimeDiameter) && Values.isValid(atTime))
            maximumDiameter = atTime
    }
    onBaselineDiameterChanged: modified_meanDiameterGraph = true
    onMaximumDiameterChanged: modified_meanDiameterGraph = true
    onRecoveryDiameterChanged: modified_meanDiameterGraph = true
    onBaselineShearChanged: modified_shearRateGraph = true
    onMaximumShearChanged: modified_shearRateGraph = true
    onBaselineVelocityChanged: modified_shearRateGraph = true
    onMaximumVelocityChanged: modified_shearRateGraph = true
    onVideoDurationChanged: if (currentDocument) computeAlerts()

    // The keyboard of the graph panels and the video section: Tab and
    // Backtab move between groups, Space, Enter or Return enter the panel,
    // Escape leaves it. Only while keyboard navigation or accessibility is on.
    function panelKey(panel, event, inner) {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        var handled = true
        switch (event.key) {
        case Qt.Key_Tab:
            KeyboardNavigation.focusManager.focusNextGroup()
            break
        case Qt.Key_Backtab:
            KeyboardNavigation.focusManager.focusPreviousGroup()
            break
        case Qt.Key_Space:
        case Qt.Key_Enter:
        case Qt.Key_Return:
            panel.focused = true
            KeyboardNavigation.focusManager.pushGroups(inner)
            break
        case Qt.Key_Escape:
            if (panel.focused) {
                panel.focused = false
                KeyboardNavigation.focusManager.popGroups()
            } else {
                handled = false
            }
            break
        default:
            handled = false
        }
        if (handled) {
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
            event.accepted = true
        }
    }

    // ---- document transfer ----

    function clearEditHistory() {
        var g = meanDiameterGraph
        if (g.originalValues) {
            g.originalValues.destroy()
            g.originalValues = null
        }
        g.history = []
        g.insertIndex = 0
    }

    function loadFromDocument(doc) {
        if (!doc)
            return
        meanDiameterData.copyFrom(doc.meanDiameter)
        shearPosData.copyFrom(doc.shearPositive)
        velocityPosData.copyFrom(doc.velocityPositive)
        velocityNegData.copyFrom(doc.velocityNegative)
        velocityMaxData.copyFrom(doc.velocityMax)
        velocityMinData.copyFrom(doc.velocityMin)
        velocityEdData.copyFrom(doc.velocityEd)
        seriesStamp++

        var current = [doc.baselineDuration, gtnMode ? 0 : doc.ischemiaDuration, doc.vasodilationDuration]
        var original = [doc.originalBaselineDuration, gtnMode ? 0 : doc.originalIschemiaDuration,
                        doc.originalVasodilationDuration]
        if (original[0] === 0 && original[1] === 0 && original[2] === 0) {
            // Never reviewed: what it holds now is what Restore returns to.
            original = current.slice()
            doc.originalBaselineDuration = current[0]
            if (!gtnMode)
                doc.originalIschemiaDuration = current[1]
            doc.originalVasodilationDuration = current[2]
            documentTouched = true
        }
        intervalHolder.originalValues = original
        intervalHolder.values = current

        copyResults(doc)
        dopplerEnabled = doc.dopplerEnabled
        diameterRects = doc.roisDiameter
        dopplerRects = doc.roisDoppler
        diameterCalibrationLines = doc.calibrationLines
        dopplerX_CalibrationLines = doc.dopplerX_CalibrationLines
        dopplerY_CalibrationLines = doc.dopplerY_CalibrationLines
        calibrationValue = doc.calibrationValue
        calibrationValueDopplerX = doc.calibrationValueDopplerX
        calibrationValueDopplerY = doc.calibrationValueDopplerY
        minMeanDiameterChartValue = doc.minMeanDiameterChartValue
        maxMeanDiameterChartValue = doc.maxMeanDiameterChartValue

        clearEditHistory()
        var edits = doc.meanDiameterEditing
        for (var k = 0; edits && k < edits.length; ++k) {
            var e = edits[k]
            if (e && e.length >= 2 && !isNaN(Number(e[0])) && !isNaN(Number(e[1])))
                meanDiameterGraph.deleteInterval([Number(e[0]), Number(e[1])])
        }
    }

    function pageReady() {
        if (bLoadedDocument)
            return
        loadFromDocument(currentDocument)
        bLoadedDocument = true
        resetModifications()
        // The frame on show gets its overlays now that the picture has its
        // size, whichever came first, its landing or this.
        if (player && player.realPosition >= 0)
            videoSection.drawOverlay(player.realPosition)
    }

    function saveToDocument(doc) {
        var v = intervalHolder.values
        doc.baselineDuration = v[0]
        if (!gtnMode)
            doc.ischemiaDuration = v[1]
        doc.vasodilationDuration = v[2]
        doc.baselineDiameter = baselineDiameter
        doc.maximumDiameter = maximumDiameter
        if (!gtnMode)
            doc.recoveryDiameter = recoveryDiameter
        doc.maximumTimeDiameter = maximumTimeDiameter
        doc.baselineShear = baselineShear
        doc.maximumShear = maximumShear
        doc.baselineVelocity = baselineVelocity
        doc.maximumVelocity = maximumVelocity
        doc.areaVasodilationShear = areaVasodilationShear
        doc.areaVasodilationToMaxShear = areaVasodilationToMaxShear
        doc.areaVasodilationVelocity = areaVasodilationVelocity
        doc.areaVasodilationToMaxVelocity = areaVasodilationToMaxVelocity
        doc.fmd = fmd
        if (!gtnMode)
            doc.fmdr = fmdr
        doc.minMeanDiameterChartValue = meanDiameterGraph.min
        doc.maxMeanDiameterChartValue = meanDiameterGraph.max
        doc.meanDiameterEditing = meanDiameterGraph.getAppliedHistory()
        documentTouched = true
    }

    // Stores the document; true only when it was stored. Tags follow only a
    // stored document.
    function saveDocument(doc) {
        if (!(doc.id > 0)) {
            console.debug("orphan documents cannot be saved")
            return false
        }
        if (!doc.save())
            return false
        if (modified_tags)
            tagsManager.saveAssociation(doc.id)
        documentTouched = false
        return true
    }

    // Save button and the Save of the unsaved-changes dialog: true when stored.
    function storeDocument() {
        if (pressureBlocksSave) {
            saveFailedMessage.open()
            return false
        }
        saveToDocument(currentDocument)
        if (!saveDocument(currentDocument)) {
            saveFailedMessage.open()
            return false
        }
        meanDiameterGraph.flash()
        resetModifications()
        return true
    }

    // The document object goes back to the study as stored: what the screen
    // wrote into it without saving is dropped.
    function giveBackStoredDocument() {
        if (documentTouched && currentDocument && currentDocument.id > 0)
            currentDocument.load(currentDocument.id)
        documentTouched = false
    }

    function leaveReview() {
        resetModifications()
        giveBackStoredDocument()
        fmdReview.hostPopup.close()
    }

    function closeRequested() {
        if (modifiedDocument)
            unsavedChangesDialog.open()
        else
            leaveReview()
    }

    // "Set this image as preview": only the picture is stored, through a
    // fresh copy of the stored document, so nothing else the screen holds
    // reaches the archive by this path.
    function storePreview(picture) {
        if (!currentDocument || !(currentDocument.id > 0))
            return false
        var stored = FMD.createPluginStudyDocument(currentDocument.getDocumentType())
        if (!stored)
            return false
        var done = stored.load(currentDocument.id)
        if (done) {
            stored.picture = picture
            done = stored.save()
        }
        stored.destroy()
        if (done)
            currentDocument.picture = picture
        else
            saveFailedMessage.open()
        return done
    }

    // The host's notice of a deletion is the screen's own; the connection
    // goes with the screen when the host shows another document.
    Connections {
        target: fmdReview.hostPopup
        ignoreUnknownSignals: true
        function onDocDeleted(docId) { fmdReview.docDeleted(docId) }
    }

    Component.onCompleted: {
        hasValidData = currentDocument ? currentDocument.hasValidData() : false
        loadFromDocument(currentDocument)
        meanDiameterGraph.resetVisualization(true)
        resetModifications()
        computeAlerts()
        if (!hasValidData)
            invalidDataDialog.open()
    }

    // ---- layout ----

    states: [
        State { name: "default" },
        State { name: "enlarged" }
    ]
    state: "default"

    Rectangle {
        anchors.fill: parent
        color: fmdReview.windowBackgroundColor
    }

    Item {
        id: frame
        anchors { fill: parent; leftMargin: fmdReview.windowMargin; rightMargin: fmdReview.windowMargin; bottomMargin: fmdReview.windowMargin; topMargin: fmdReview.windowTopMargin }

        FMD_Review_TopBar {
            id: topBar
            fmdReview: fmdReview
            hostDeletion: fmdReview.deletionConfirmation
            hostReAnalysis: fmdReview.reanalysisConfirmation
            onTagsRequested: tagsManager.open()
            onNotesRequested: notesEditor.open()
            onAppInfoRequested: appInfo.open()
            onInfoRequested: infoPanelReview.open()
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: GlobalStyle.topBarHeight
        }

        RowLayout {
            id: columns
            objectName: "columns"
            anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: parent.bottom; topMargin: fmdReview.windowMargin }
            spacing: fmdReview.windowMargin

            ColumnLayout {
                id: leftColumn
                objectName: "leftColumn"
                spacing: 0
                Layout.fillHeight: true
                Layout.fillWidth: fmdReview.state === "default"
                Layout.preferredWidth: fmdReview.state === "default" ? 350 : fmdReview.fixedWidth
                Layout.maximumWidth: fmdReview.state === "default" ? Number.POSITIVE_INFINITY : fmdReview.fixedWidth

                FMD_Review_MeanDiameterPanel {
                    id: meanDiameterPanel
                    fmdReview: fmdReview
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
                FMD_Review_GraphBar {
                    id: graphBar
                    fmdReview: fmdReview
                    meanDiameterPanel: meanDiameterPanel
                    shearRatePanel: shearRatePanel
                    Layout.fillWidth: true
                    Layout.preferredHeight: 40
                }
                FMD_Review_ShearPanel {
                    id: shearRatePanel
                    fmdReview: fmdReview
                    meanDiameterPanel: meanDiameterPanel
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }

            ColumnLayout {
                id: rightColumn
                objectName: "rightColumn"
                spacing: 0
                Layout.fillHeight: true
                Layout.fillWidth: fmdReview.state === "enlarged"
                Layout.preferredWidth: fmdReview.state === "enlarged" ? 350 : fmdReview.fixedWidth
                Layout.maximumWidth: fmdReview.state === "enlarged" ? Number.POSITIVE_INFINITY : fmdReview.fixedWidth

                FMD_Review_VideoSection {
                    id: videoSection
                    fmdReview: fmdReview
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
                Item {
                    id: tagStrip
                    Layout.fillWidth: true
                    Layout.preferredHeight: 40
                    TagsOSD {
                        id: tagsOSD
                        objectName: "tagsOSD"
                        anchors.fill: parent
                        tagMaxWidth: 100
                        tagLimit: true
                        verticalMode: false
                        height: 40
                    }
                }
                // The video and the data share the column below the tags:
                // the data take the height they need up to their share and
                // scroll beyond it, so that at the default window size the
                // clip stays large enough to check the measured ROI on.
                FMD_Review_DataPanel {
                    id: dataPanel
                    fmdReview: fmdReview
                    meanDiameterPanel: meanDiameterPanel
                    shearRatePanel: shearRatePanel
                    // Never below 0, as before the column has its size: a
                    // negative bound would leave the layout at the panel's
                    // whole height.
                    readonly property real shownHeight: visible ? Math.max(0, Math.min(implicitHeight,
                        fmdReview.dataShare * (columns.height - tagStrip.Layout.preferredHeight))) : 0
                    Layout.fillWidth: true
                    Layout.preferredHeight: shownHeight
                    Layout.minimumHeight: shownHeight
                    Layout.maximumHeight: shownHeight
                    visible: fmdReview.state === "default"
                }
            }
        }
    }

    // ---- editors, cards and dialogs ----

    TagsArea {
        id: tagsManager
        objectName: "tagsManager"
        docId: fmdReview.currentDocument ? fmdReview.currentDocument.id : -1
        documentType: fmdReview.currentDocument ? fmdReview.currentDocument.getDocumentType() : ""
        onModelUpdated: tagsOSD.model = selectedTags
    }

    NotesEditor {
        id: notesEditor
        objectName: "notesEditor"
        document: fmdReview.currentDocument
    }

    InfoGlobal {
        id: appInfo
        objectName: "appInfo"
        plugin: FMD
        screenTitle: fmdReview.title
        study: fmdReview.currentStudy
        document: fmdReview.currentDocument
    }

    InfoMessage {
        id: infoPanelReview
        objectName: "infoPanelReview"
        title: fmdReview.title
        infoModel: [
            { section: qsTr("CHARTS"),
              content: qsTr("You can edit the Mean diameter chart in order to remove outliers.") + "<br>"
                       + qsTr("Click the Cut button, then click on the mean diameter chart and drag horizontally, to remove diameter values that are considered outliers.") + "<br>"
                       + qsTr("Click Undo/Redo to undo/redo changes, click Restore to restore the original data.") + "<br><br>"
                       + qsTr("Click the Cursor button to enable a time cursor that is synchronised with the video clip.") },
            { section: qsTr("DATA PANEL"),
              content: qsTr("Baseline Diameter [mm]: mean of the diameter values in the Baseline time interval.") + "<br>"
                       + qsTr("Maximum Diameter [mm]: maximum diameter value in the Vasodilation time interval.") + "<br>"
                       + (fmdReview.gtnMode ? "" : qsTr("Recovery Diameter [mm]: mean of the last 30 seconds of diameter values in the Vasodilation time interval.") + "<br>")
                       + "<br>"
                       + qsTr("Baseline Shear Rate [s<sup>-1</sup>]: mean of the shear rate values in the Baseline time interval.") + "<br>"
                       + qsTr("Maximum Shear Rate [s<sup>-1</sup>]: maximum of the shear rate values in the Vasodilation time interval.") + "<br>"
                       + qsTr("Area of the Shear Rate []: area under the curve of the shear rate in the Vasodilation time interval, calculated with reference to the baseline shear rate value.") + "<br>"
                       + (fmdReview.gtnMode
                          ? "<br>" + qsTr("Vasodilation [%]: percent value of Vasodilation")
                          : qsTr("Area to Max of the Shear Rate []: area under the curve of the shear rate in the time interval that begins with the Vasodilation and ends at the time of the Maximum Diameter, calculated with reference to the baseline shear rate value.") + "<br><br>"
                            + qsTr("FMD [%]: percent value of Flow Mediated Dilation.") + "<br>"
                            + qsTr("FMDr [%]: percent value of Flow Mediated Dilation with respect to the Recovery Diameter")) }
        ]
    }

    VDXDialog {
        id: unsavedChangesDialog
        objectName: "unsavedChangesDialog"
        icon: GlobalStyle.iconWarning
        title: qsTr("Attention")
        text: qsTr("Do you want to save the changes made to the document?")
        standardButtons: GlobalStyle.buttonDiscard | GlobalStyle.buttonNo | GlobalStyle.buttonSave
        onDiscard: {
            console.debug("unsavedChangesDialog >>> exit DISCARD changes")
            fmdReview.leaveReview()
        }
        onSave: {
            console.debug("unsavedChangesDialog >>> exit SAVE changes")
            if (fmdReview.storeDocument())
                fmdReview.leaveReview()
        }
    }

    VDXDialog {
        id: invalidDataDialog
        objectName: "invalidDataDialog"
        title: "Invalid Data"
        text: qsTr("This document does not contain valid data. It may be corrupted or it may be created with a more recent version of the software")
        icon: GlobalStyle.iconCritical
        onYes: fmdReview.leaveReview()
    }

    VDXDialog {
        id: saveFailedMessage
        objectName: "saveFailedMessage"
        title: qsTr("Error")
        icon: GlobalStyle.iconCritical
        text: fmdReview.pressureBlocksSave
              ? qsTr("The blood pressures being edited are not valid: confirm or cancel them before saving.")
              : !fmdReview.mayWrite
                ? qsTr("You are not allowed to save documents.")
                : qsTr("The document could not be saved.")
    }

    FMD_Review_Export {
        id: exportHandler
        fmdReview: fmdReview
    }
    property alias exportDocPopup: exportHandler.popup
}
