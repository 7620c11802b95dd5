import QtQuick
import QtQuick.Controls.Basic
import VDXCommon
import VDX_Tamsel

// The paged set-up strip above the image of the carotid analysis screen: one
// page per kind of preparation (calibration notice, stiffness, IMT, plaque,
// Doppler), each a row of sections. The panel owns the three lists of
// calibration lengths and the choice in each; a change of choice sets the
// logical length of the line it drives.
Item {
    id: setupPanel
    // The analysis screen that holds the panel; untyped, as that type is made
    // of this one.
    required property var carotidAnalysis

    property int panelIndex: -1
    readonly property int calibrationPanelIndex: 0
    readonly property int stiffnessPanelIndex: 1
    readonly property int imtPanelIndex: 2
    readonly property int plaquePanelIndex: 3
    readonly property int dopplerPanelIndex: 4
    property int previousIndex: -1
    property bool forward: true

    property int calibrationIndex: 5
    property int dopplerCalibrationXIndex: 3
    property int dopplerCalibrationYIndex: 0
    property alias calibrationLengthModel: bmodeLengthModel
    property alias dopplerXLengthModel: dopplerXLengths
    property alias dopplerYLengthModel: dopplerYLengths
    property bool bmodeCalibrationChanged: false
    // The DICOM file's B-mode region has other horizontal and vertical
    // deltas: the vertical calibration is the one used.
    property bool bmodeDeltasDiffer: false
    property bool dopplerCalibrationChanged: false
    property var activeSelector
    // The page of sections shown; null while the notice or nothing is.
    readonly property CAR_SetupPage shownPage: stack.currentItem as CAR_SetupPage
    property var focusGroups: shownPage && shownPage.focusGroups ? shownPage.focusGroups : []
    readonly property bool valid: shownPage ? shownPage.valid : true
    property color textElementColorOn: "#cccccc"
    property color textElementColorOff: "gray"
    property int elementMargin: 5

    ListModel {
        id: bmodeLengthModel
        Component.onCompleted: {
            for (const v of [5, 10, 15, 20, 25, 30, 35, 40, 45, 50])
                append({ "length": v, "text": String(v) })
        }
    }
    ListModel {
        id: dopplerXLengths
        Component.onCompleted: {
            for (const v of [1, 2, 3, 4, 5, 6, 7, 8, 9, 10])
                append({ "value": v, "text": String(v) })
        }
    }
    ListModel {
        id: dopplerYLengths
        Component.onCompleted: {
            for (const v of [100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 220, 250, 300])
                append({ "value": v, "text": String(v) })
        }
    }

    function findIndexByValue(model, key, valueToFind) {
        for (let i = 0; i < model.count; ++i) {
            if (model.get(i)[key] === valueToFind)
                return i
        }
        return -1
    }

    function setCalibrationLength(value) {
        const i = findIndexByValue(bmodeLengthModel, "length", value)
        if (i < 0)
            return false
        calibrationIndex = i
        // Also when the index was already chosen: the line may hold another length.
        applyLength(setupPanel.carotidAnalysis.diameterCalibrationLine, value)
        return true
    }

    function setDopplerCalibrationX(value) {
        const i = findIndexByValue(dopplerXLengthModel, "value", value)
        if (i < 0)
            return false
        dopplerCalibrationXIndex = i
        // Also when the index was already chosen: the line may hold another length.
        applyLength(setupPanel.carotidAnalysis.dopplerXCalibrationLine, value)
        return true
    }

    function setDopplerCalibrationY(value) {
        const i = findIndexByValue(dopplerYLengthModel, "value", value)
        if (i < 0)
            return false
        dopplerCalibrationYIndex = i
        // Also when the index was already chosen: the line may hold another length.
        applyLength(setupPanel.carotidAnalysis.dopplerYCalibrationLine, value)
        return true
    }

    function lengthAt(model, index, key) {
        return index >= 0 && index < model.count ? model.get(index)[key] : undefined
    }

    function applyLogicalLengths() {
        applyLength(setupPanel.carotidAnalysis.diameterCalibrationLine, lengthAt(bmodeLengthModel, calibrationIndex, "length"))
        applyLength(setupPanel.carotidAnalysis.dopplerXCalibrationLine, lengthAt(dopplerXLengthModel, dopplerCalibrationXIndex, "value"))
        applyLength(setupPanel.carotidAnalysis.dopplerYCalibrationLine, lengthAt(dopplerYLengthModel, dopplerCalibrationYIndex, "value"))
    }

    function applyLength(line, length) {
        if (line && length !== undefined)
            line.logicalLength = length
    }

    onCalibrationIndexChanged: applyLength(setupPanel.carotidAnalysis.diameterCalibrationLine, lengthAt(bmodeLengthModel, calibrationIndex, "length"))
    onDopplerCalibrationXIndexChanged: applyLength(setupPanel.carotidAnalysis.dopplerXCalibrationLine, lengthAt(dopplerXLengthModel, dopplerCalibrationXIndex, "value"))
    onDopplerCalibrationYIndexChanged: applyLength(setupPanel.carotidAnalysis.dopplerYCalibrationLine, lengthAt(dopplerYLengthModel, dopplerCalibrationYIndex, "value"))

    readonly property var pages: [calibrationPage, stiffnessPage, imtPage, plaquePage, dopplerPage]

    function loadPanel(item) {
        if (item < 0 || item >= pages.length)
            return
        stack.replace(stack.currentItem, pages[item], { "panel": setupPanel },
                      forward ? StackView.PushTransition : StackView.PopTransition)
    }

    onPanelIndexChanged: {
        forward = panelIndex > previousIndex
        loadPanel(panelIndex)
        previousIndex = panelIndex
    }

    Component.onCompleted: {
        loadPanel(panelIndex)
        if (setupPanel.carotidAnalysis.sourceType === "Stored video file" && CAR.currentStudyFile) {
            const file = CAR.currentStudyFile
            const b = findIndexByValue(bmodeLengthModel, "length", file.calLineLength)
            if (b >= 0) calibrationIndex = b
            const x = findIndexByValue(dopplerXLengthModel, "value", file.dopplerXLength)
            if (x >= 0) dopplerCalibrationXIndex = x
            const y = findIndexByValue(dopplerYLengthModel, "value", file.dopplerYLength)
            if (y >= 0) dopplerCalibrationYIndex = y
        }
        applyLogicalLengths()
        if (setupPanel.carotidAnalysis.isStiffnessAnalysis())
            setupPanel.carotidAnalysis.studyDuration = Qt.binding(function() { return setupPanel.carotidAnalysis.currentSettings["recordingTime"] })
    }

    // Answers to the sections' drawing requests.
    function startDiameterLine() {
        const screen = setupPanel.carotidAnalysis
        screen.diameterCalibrationLine.reset()
        screen.diameterCalibrationLineSelector.enabled = true
        activeSelector = screen.diameterCalibrationLineSelector
    }
    function startDiameterRoi() {
        const screen = setupPanel.carotidAnalysis
        if (screen.diameterRoi)
            screen.diameterRoi.visible = false
        screen.diameterRoi = screen.mediaPanel.aROI_rectangleVP
        screen.diameterRoi.startCreation()
        activeSelector = screen.diameterRoi
    }
    function startDopplerXLine() {
        const screen = setupPanel.carotidAnalysis
        screen.dopplerXCalibrationLine.reset()
        screen.dopplerXCalibrationLineSelector.enabled = true
        activeSelector = screen.dopplerXCalibrationLineSelector
    }
    function startDopplerYLine() {
        const screen = setupPanel.carotidAnalysis
        screen.dopplerYCalibrationLine.reset()
        screen.dopplerYCalibrationLineSelector.enabled = true
        activeSelector = screen.dopplerYCalibrationLineSelector
    }
    function startDopplerRoi() {
        const screen = setupPanel.carotidAnalysis
        if (screen.dopplerRoi)
            screen.dopplerRoi.visible = false
        screen.dopplerRoi = screen.mediaPanel.aROI_rectangleVP_doppler
        screen.dopplerRoi.startCreation()
        activeSelector = screen.dopplerRoi
    }

    readonly property bool bmodeCalibrationEnabled: !setupPanel.carotidAnalysis.dataCollecting
                                                     && !setupPanel.carotidAnalysis.isProbeSource

    StackView {
        id: stack
        objectName: "setupStack"
        anchors.fill: parent
        clip: true
        initialItem: Rectangle { color: "steelblue"; property var focusGroups: [] }

        pushEnter: Transition {
            ParallelAnimation {
                NumberAnimation { property: "x"; from: stack.width; to: 0; duration: 500; easing.type: Easing.OutExpo }
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 500 }
            }
        }
        pushExit: Transition {
            ParallelAnimation {
                NumberAnimation { property: "x"; from: 0; to: -stack.width; duration: 500; easing.type: Easing.OutExpo }
                NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 500 }
            }
        }
        popEnter: Transition {
            ParallelAnimation {
                NumberAnimation { property: "x"; from: -stack.width; to: 0; duration: 500; easing.type: Easing.OutExpo }
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 500 }
            }
        }
        popExit: Transition {
            ParallelAnimation {
                NumberAnimation { property: "x"; from: 0; to: stack.width; duration: 500; easing.type: Easing.OutExpo }
                NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 500 }
            }
        }
        replaceEnter: pushEnter
        replaceExit: pushExit
    }

    Component {
        id: calibrationPage
        Item {
            id: noticePage
            objectName: "calibrationPage"
            required property CAR_Analysis_SetupPanel panel
            property var focusGroups: []
            readonly property string kind: noticePage.panel.bmodeCalibrationChanged && noticePage.panel.dopplerCalibrationChanged
                                           ? qsTr("B-mode and Doppler")
                                           : noticePage.panel.bmodeCalibrationChanged ? qsTr("B-mode")
                                           : noticePage.panel.dopplerCalibrationChanged ? qsTr("Doppler") : ""
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 580
                height: Math.max(50, noticeText.implicitHeight + 16)
                color: GlobalStyle.menuItemColorBackground
                Row {
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 10
                    ButtonSet02 {
                        width: 24
                        height: 24
                        anchors.verticalCenter: parent.verticalCenter
                        imageSource: "qrc:/VDX_Common/images/warning.png"
                        colorOn: "orange"
                        borderOn: false
                        tooltipEnabled: false
                    }
                    Text {
                        id: noticeText
                        objectName: "calibrationNotice"
                        width: 520
                        anchors.verticalCenter: parent.verticalCenter
                        wrapMode: Text.WordWrap
                        color: "white"
                        font.pixelSize: 13
                        // The varying calibrations' sentence, and the deltas'
                        // one after it when they differ; the deltas' alone
                        // when no calibration varies.
                        readonly property string deltasText: noticePage.panel.bmodeDeltasDiffer
                            ? qsTr("The horizontal and vertical B-mode calibrations of the DICOM file differ. The vertical calibration is being used.")
                            : ""
                        readonly property string varyText: noticePage.kind !== "" || deltasText === ""
                            ? noticePage.kind + qsTr(" calibration values in the DICOM file vary between frames. Calibration from the first frame is being used.")
                            : ""
                        text: varyText !== "" && deltasText !== "" ? varyText + " " + deltasText : varyText + deltasText
                    }
                }
            }
        }
    }

    Component {
        id: stiffnessPage
        CAR_SetupPage {
            id: stiffnessRow
            objectName: "stiffnessPage"
            required property CAR_Analysis_SetupPanel panel
            focusGroups: [calibrationSettingsArea, bModeRoiSettingsArea, bloodPressureSettingsArea, infoButtonStiffness]
            valid: calibrationSettingsArea.valid && bModeRoiSettingsArea.valid
            Item { width: 65; height: 1 }
            CAR_Analysis_SetupPanel_Calibration {
                id: calibrationSettingsArea
                objectName: "calibrationSettingsArea"
                carotidAnalysis: stiffnessRow.panel.carotidAnalysis
                setupPanel: stiffnessRow.panel
                enabled: stiffnessRow.panel.bmodeCalibrationEnabled
                externalHovered: infoButtonStiffness.hovered
                onDrawingEnabled: stiffnessRow.panel.startDiameterLine()
            }
            CAR_Analysis_SetupPanel_BModeRoi {
                id: bModeRoiSettingsArea
                objectName: "bModeRoiSettingsArea"
                carotidAnalysis: stiffnessRow.panel.carotidAnalysis
                setupPanel: stiffnessRow.panel
                externalHovered: infoButtonStiffness.hovered
                onDrawingEnabled: stiffnessRow.panel.startDiameterRoi()
            }
            CAR_Analysis_SetupPanel_BloodPressure {
                id: bloodPressureSettingsArea
                objectName: "bloodPressureSettingsArea"
                carotidAnalysis: stiffnessRow.panel.carotidAnalysis
                setupPanel: stiffnessRow.panel
                externalHovered: infoButtonStiffness.hovered
            }
            CAR_SetupInfoButton {
                id: infoButtonStiffness
                objectName: "infoButtonStiffness"
                infoTitle: qsTr("Stiffness and IMT analysis")
                infoModel: [stiffnessRow.panel.infoTexts.calibration, stiffnessRow.panel.infoTexts.roi,
                            stiffnessRow.panel.infoTexts.sensitivity, stiffnessRow.panel.infoTexts.bloodPressure]
            }
        }
    }

    Component {
        id: imtPage
        CAR_SetupPage {
            id: imtRow
            objectName: "imtPage"
            required property CAR_Analysis_SetupPanel panel
            focusGroups: [calibrationSettingsArea, bModeRoiSettingsArea, infoButtonImt]
            valid: calibrationSettingsArea.valid && bModeRoiSettingsArea.valid
            Item { width: 65; height: 1 }
            CAR_Analysis_SetupPanel_Calibration {
                id: calibrationSettingsArea
                objectName: "calibrationSettingsArea"
                carotidAnalysis: imtRow.panel.carotidAnalysis
                setupPanel: imtRow.panel
                enabled: imtRow.panel.bmodeCalibrationEnabled
                externalHovered: infoButtonImt.hovered
                onDrawingEnabled: imtRow.panel.startDiameterLine()
            }
            CAR_Analysis_SetupPanel_BModeRoi {
                id: bModeRoiSettingsArea
                objectName: "bModeRoiSettingsArea"
                carotidAnalysis: imtRow.panel.carotidAnalysis
                setupPanel: imtRow.panel
                externalHovered: infoButtonImt.hovered
                onDrawingEnabled: imtRow.panel.startDiameterRoi()
            }
            CAR_SetupInfoButton {
                id: infoButtonImt
                objectName: "infoButtonImt"
                infoTitle: qsTr("IMT Analysis")
                infoModel: [imtRow.panel.infoTexts.calibration, imtRow.panel.infoTexts.roi, imtRow.panel.infoTexts.sensitivity]
            }
        }
    }

    Component {
        id: plaquePage
        CAR_SetupPage {
            id: plaqueRow
            objectName: "plaquePage"
            required property CAR_Analysis_SetupPanel panel
            readonly property var analysis: plaqueRow.panel.carotidAnalysis
            focusGroups: [calibrationSettingsArea, plaquesControls, infoButtonPlaque]
            onVisibleChanged: plaquesControls.performComputation()
            Item { width: 65; height: 1 }
            CAR_Analysis_SetupPanel_Calibration {
                id: calibrationSettingsArea
                objectName: "calibrationSettingsArea"
                carotidAnalysis: plaqueRow.analysis
                setupPanel: plaqueRow.panel
                enabled: plaqueRow.panel.bmodeCalibrationEnabled
                externalHovered: infoButtonPlaque.hovered
                onDrawingEnabled: plaqueRow.panel.startDiameterLine()
            }
            CAR_Analysis_SetupPanel_Plaques {
                id: plaquesControls
                objectName: "plaquesControls"
                carotidAnalysis: plaqueRow.analysis
                externalHovered: infoButtonPlaque.hovered
                canvas: plaqueRow.analysis.mediaPanel ? plaqueRow.analysis.mediaPanel.canvas : null
                calibration: plaqueRow.analysis.diameterCalibrationLine ? plaqueRow.analysis.diameterCalibrationLine.value : 0
                Component.onCompleted: plaqueRow.analysis.singleImagePlaquesControls = plaquesControls
            }
            CAR_SetupInfoButton {
                id: infoButtonPlaque
                objectName: "infoButtonPlaque"
                infoTitle: qsTr("Plaques Analysis")
                infoModel: [plaqueRow.panel.infoTexts.calibration, plaqueRow.panel.infoTexts.borders,
                            plaqueRow.panel.infoTexts.plaques, plaqueRow.panel.infoTexts.deletion]
            }
        }
    }

    Component {
        id: dopplerPage
        CAR_SetupPage {
            id: dopplerRow
            objectName: "dopplerPage"
            required property CAR_Analysis_SetupPanel panel
            // The screen, named once for the page's sections.
            readonly property var analysis: dopplerRow.panel.carotidAnalysis
            focusGroups: [dopplerSwitch, dopplerCalibrationSettingsAreaX, dopplerCalibrationSettingsAreaY,
                          dopplerRoiSettingsArea, infoButtonSetupPanelDoppler]
            valid: !dopplerRow.analysis.dopplerEnabled
                                 || (dopplerCalibrationSettingsAreaX.valid && dopplerCalibrationSettingsAreaY.valid
                                     && dopplerRoiSettingsArea.valid)
            CAR_SetupSection {
                id: enableBlock
                objectName: "dopplerEnableBlock"
                width: 65
                title: qsTr("Enable")
                hoverTracked: true
                externalHovered: dopplerSwitch.hovered || infoButtonSetupPanelDoppler.hovered
                Rectangle {
                    anchors.centerIn: parent
                    width: 52
                    height: 30
                    color: "transparent"
                    border.width: 1
                    border.color: enableBlock.mouseHovered ? dopplerRow.analysis.colorOn : dopplerRow.analysis.colorOff
                    Item {
                        anchors.centerIn: parent
                        width: 40
                        height: 20
                        SwitchAd {
                            id: dopplerSwitch
                            objectName: "dopplerSwitch"
                            trigger: dopplerRow.analysis.dopplerEnabled
                            enabled: !dopplerRow.analysis.dataCollecting
                            tooltipText: dopplerRow.analysis.dopplerEnabled ? qsTr("Disable Doppler analysis") : qsTr("Enable Doppler analysis")
                            onClicked: dopplerRow.analysis.dopplerEnabled = !dopplerRow.analysis.dopplerEnabled
                        }
                    }
                }
            }
            CAR_Analysis_SetupPanel_DopplerCalibrationX {
                id: dopplerCalibrationSettingsAreaX
                objectName: "dopplerCalibrationSettingsAreaX"
                carotidAnalysis: dopplerRow.analysis
                setupPanel: dopplerRow.panel
                enabled: dopplerRow.analysis.dopplerEnabled && !dopplerRow.analysis.dataCollecting
                doppler: dopplerRow.analysis.dopplerEnabled
                externalHovered: infoButtonSetupPanelDoppler.hovered
                onDrawingEnabled: dopplerRow.panel.startDopplerXLine()
            }
            CAR_Analysis_SetupPanel_DopplerCalibrationY {
                id: dopplerCalibrationSettingsAreaY
                objectName: "dopplerCalibrationSettingsAreaY"
                carotidAnalysis: dopplerRow.analysis
                setupPanel: dopplerRow.panel
                enabled: dopplerRow.analysis.dopplerEnabled && !dopplerRow.analysis.dataCollecting
                doppler: dopplerRow.analysis.dopplerEnabled
                externalHovered: infoButtonSetupPanelDoppler.hovered
                onDrawingEnabled: dopplerRow.panel.startDopplerYLine()
            }
            CAR_Analysis_SetupPanel_DopplerROI {
                id: dopplerRoiSettingsArea
                objectName: "dopplerRoiSettingsArea"
                carotidAnalysis: dopplerRow.analysis
                setupPanel: dopplerRow.panel
                enabled: dopplerRow.analysis.dopplerEnabled
                doppler: dopplerRow.analysis.dopplerEnabled
                externalHovered: infoButtonSetupPanelDoppler.hovered
                onDrawingEnabled: dopplerRow.panel.startDopplerRoi()
            }
            CAR_SetupInfoButton {
                id: infoButtonSetupPanelDoppler
                objectName: "infoButtonSetupPanelDoppler"
                infoTitle: qsTr("Stiffness and IMT analysis - Doppler setup")
                infoModel: [dopplerRow.panel.infoTexts.dopplerEnable, dopplerRow.panel.infoTexts.dopplerX,
                            dopplerRow.panel.infoTexts.dopplerY, dopplerRow.panel.infoTexts.dopplerRoi,
                            dopplerRow.panel.infoTexts.sensitivity, dopplerRow.panel.infoTexts.zeroLine]
            }
        }
    }

    // The pages' help texts.
    readonly property CAR_SetupInfoTexts infoTexts: CAR_SetupInfoTexts {}
}
