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
    property bool bmodeCalibrationChanged: false
    // The DICOM file's B-mode region has other horizontal and vertical
    // deltas: the vertical calibration is the one used.
    property bool bmodeDeltasDiffer: false
    property bool dopplerCalibrationChanged: false
    property var activeSelector
    property var focusGroups: stack.currentItem && stack.currentItem.focusGroups ? stack.currentItem.focusGroups : []
    readonly property bool valid: stack.currentItem && stack.currentItem.valid !== undefined ? stack.currentItem.valid : true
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
        id: dopplerXLengthModel
        Component.onCompleted: {
            for (const v of [1, 2, 3, 4, 5, 6, 7, 8, 9, 10])
                append({ "value": v, "text": String(v) })
        }
    }
    ListModel {
        id: dopplerYLengthModel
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
        applyLength(diameterCalibrationLine, value)
        return true
    }

    function setDopplerCalibrationX(value) {
        const i = findIndexByValue(dopplerXLengthModel, "value", value)
        if (i < 0)
            return false
        dopplerCalibrationXIndex = i
        // Also when the index was already chosen: the line may hold another length.
        applyLength(dopplerXCalibrationLine, value)
        return true
    }

    function setDopplerCalibrationY(value) {
        const i = findIndexByValue(dopplerYLengthModel, "value", value)
        if (i < 0)
            return false
        dopplerCalibrationYIndex = i
        // Also when the index was already chosen: the line may hold another length.
        applyLength(dopplerYCalibrationLine, value)
        return true
    }

    function lengthAt(model, index, key) {
        return index >= 0 && index < model.count ? model.get(index)[key] : undefined
    }

    function applyLogicalLengths() {
        applyLength(diameterCalibrationLine, lengthAt(bmodeLengthModel, calibrationIndex, "length"))
        applyLength(dopplerXCalibrationLine, lengthAt(dopplerXLengthModel, dopplerCalibrationXIndex, "value"))
        applyLength(dopplerYCalibrationLine, lengthAt(dopplerYLengthModel, dopplerCalibrationYIndex, "value"))
    }

    function applyLength(line, length) {
        if (line && length !== undefined)
            line.logicalLength = length
    }

    onCalibrationIndexChanged: applyLength(diameterCalibrationLine, lengthAt(bmodeLengthModel, calibrationIndex, "length"))
    onDopplerCalibrationXIndexChanged: applyLength(dopplerXCalibrationLine, lengthAt(dopplerXLengthModel, dopplerCalibrationXIndex, "value"))
    onDopplerCalibrationYIndexChanged: applyLength(dopplerYCalibrationLine, lengthAt(dopplerYLengthModel, dopplerCalibrationYIndex, "value"))

    readonly property var pages: [calibrationPage, stiffnessPage, imtPage, plaquePage, dopplerPage]

    function loadPanel(item) {
        if (item < 0 || item >= pages.length)
            return
        stack.replace(stack.currentItem, pages[item], {},
                      forward ? StackView.PushTransition : StackView.PopTransition)
    }

    onPanelIndexChanged: {
        forward = panelIndex > previousIndex
        loadPanel(panelIndex)
        previousIndex = panelIndex
    }

    Component.onCompleted: {
        loadPanel(panelIndex)
        if (sourceType === "Stored video file" && CAR.currentStudyFile) {
            const file = CAR.currentStudyFile
            const b = findIndexByValue(bmodeLengthModel, "length", file.calLineLength)
            if (b >= 0) calibrationIndex = b
            const x = findIndexByValue(dopplerXLengthModel, "value", file.dopplerXLength)
            if (x >= 0) dopplerCalibrationXIndex = x
            const y = findIndexByValue(dopplerYLengthModel, "value", file.dopplerYLength)
            if (y >= 0) dopplerCalibrationYIndex = y
        }
        applyLogicalLengths()
        if (isStiffnessAnalysis())
            setupPanel.carotidAnalysis.studyDuration = Qt.binding(function() { return currentSettings["recordingTime"] })
    }

    // Answers to the sections' drawing requests.
    function startDiameterLine() {
        diameterCalibrationLine.reset()
        diameterCalibrationLineSelector.enabled = true
        activeSelector = diameterCalibrationLineSelector
    }
    function startDiameterRoi() {
        if (diameterRoi)
            diameterRoi.visible = false
        diameterRoi = mediaPanel.aROI_rectangleVP
        diameterRoi.startCreation()
        activeSelector = diameterRoi
    }
    function startDopplerXLine() {
        dopplerXCalibrationLine.reset()
        dopplerXCalibrationLineSelector.enabled = true
        activeSelector = dopplerXCalibrationLineSelector
    }
    function startDopplerYLine() {
        dopplerYCalibrationLine.reset()
        dopplerYCalibrationLineSelector.enabled = true
        activeSelector = dopplerYCalibrationLineSelector
    }
    function startDopplerRoi() {
        if (dopplerRoi)
            dopplerRoi.visible = false
        dopplerRoi = mediaPanel.aROI_rectangleVP_doppler
        dopplerRoi.startCreation()
        activeSelector = dopplerRoi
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
            property var focusGroups: []
            readonly property string kind: setupPanel.bmodeCalibrationChanged && setupPanel.dopplerCalibrationChanged
                                           ? qsTr("B-mode and Doppler")
                                           : setupPanel.bmodeCalibrationChanged ? qsTr("B-mode")
                                           : setupPanel.dopplerCalibrationChanged ? qsTr("Doppler") : ""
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
                        readonly property string deltasText: setupPanel.bmodeDeltasDiffer
                            ? qsTr("The horizontal and vertical B-mode calibrations of the DICOM file differ. The vertical calibration is being used.")
                            : ""
                        readonly property string varyText: noticePage.kind !== "" || deltasText === ""
                            ? noticePage.kind + qsTr(" calibration values in the DICOM file vary between frames. Calibration from the first frame is being used.")
                            : ""
                        text: [varyText, deltasText].filter(function(t) { return t !== "" }).join(" ")
                    }
                }
            }
        }
    }

    Component {
        id: stiffnessPage
        Row {
            objectName: "stiffnessPage"
            spacing: GlobalStyle.spcSpacing
            property var focusGroups: [calibrationSettingsArea, bModeRoiSettingsArea, bloodPressureSettingsArea, infoButtonStiffness]
            property bool valid: calibrationSettingsArea.valid && bModeRoiSettingsArea.valid
            Item { width: 65; height: 1 }
            CAR_Analysis_SetupPanel_Calibration {
                id: calibrationSettingsArea
                objectName: "calibrationSettingsArea"
                enabled: setupPanel.bmodeCalibrationEnabled
                externalHovered: infoButtonStiffness.hovered
                onDrawingEnabled: setupPanel.startDiameterLine()
            }
            CAR_Analysis_SetupPanel_BModeRoi {
                id: bModeRoiSettingsArea
                objectName: "bModeRoiSettingsArea"
                externalHovered: infoButtonStiffness.hovered
                onDrawingEnabled: setupPanel.startDiameterRoi()
            }
            CAR_Analysis_SetupPanel_BloodPressure {
                id: bloodPressureSettingsArea
                objectName: "bloodPressureSettingsArea"
                externalHovered: infoButtonStiffness.hovered
            }
            CAR_SetupInfoButton {
                id: infoButtonStiffness
                objectName: "infoButtonStiffness"
                infoTitle: qsTr("Stiffness and IMT analysis")
                infoModel: [infoTexts.calibration, infoTexts.roi, infoTexts.sensitivity, infoTexts.bloodPressure]
            }
        }
    }

    Component {
        id: imtPage
        Row {
            objectName: "imtPage"
            spacing: GlobalStyle.spcSpacing
            property var focusGroups: [calibrationSettingsArea, bModeRoiSettingsArea, infoButtonImt]
            property bool valid: calibrationSettingsArea.valid && bModeRoiSettingsArea.valid
            Item { width: 65; height: 1 }
            CAR_Analysis_SetupPanel_Calibration {
                id: calibrationSettingsArea
                objectName: "calibrationSettingsArea"
                enabled: setupPanel.bmodeCalibrationEnabled
                externalHovered: infoButtonImt.hovered
                onDrawingEnabled: setupPanel.startDiameterLine()
            }
            CAR_Analysis_SetupPanel_BModeRoi {
                id: bModeRoiSettingsArea
                objectName: "bModeRoiSettingsArea"
                externalHovered: infoButtonImt.hovered
                onDrawingEnabled: setupPanel.startDiameterRoi()
            }
            CAR_SetupInfoButton {
                id: infoButtonImt
                objectName: "infoButtonImt"
                infoTitle: qsTr("IMT Analysis")
                infoModel: [infoTexts.calibration, infoTexts.roi, infoTexts.sensitivity]
            }
        }
    }

    Component {
        id: plaquePage
        Row {
            objectName: "plaquePage"
            spacing: GlobalStyle.spcSpacing
            property var focusGroups: [calibrationSettingsArea, plaquesControls, infoButtonPlaque]
            property bool valid: true
            onVisibleChanged: plaquesControls.performComputation()
            Item { width: 65; height: 1 }
            CAR_Analysis_SetupPanel_Calibration {
                id: calibrationSettingsArea
                objectName: "calibrationSettingsArea"
                enabled: setupPanel.bmodeCalibrationEnabled
                externalHovered: infoButtonPlaque.hovered
                onDrawingEnabled: setupPanel.startDiameterLine()
            }
            CAR_Analysis_SetupPanel_Plaques {
                id: plaquesControls
                objectName: "plaquesControls"
                externalHovered: infoButtonPlaque.hovered
                canvas: mediaPanel ? mediaPanel.canvas : null
                calibration: diameterCalibrationLine ? diameterCalibrationLine.value : 0
                Component.onCompleted: singleImagePlaquesControls = plaquesControls
            }
            CAR_SetupInfoButton {
                id: infoButtonPlaque
                objectName: "infoButtonPlaque"
                infoTitle: qsTr("Plaques Analysis")
                infoModel: [infoTexts.calibration, infoTexts.borders, infoTexts.plaques, infoTexts.deletion]
            }
        }
    }

    Component {
        id: dopplerPage
        Row {
            id: dopplerRow
            objectName: "dopplerPage"
            spacing: GlobalStyle.spcSpacing
            // The screen, named once for the page's sections.
            readonly property var analysis: setupPanel.carotidAnalysis
            property var focusGroups: [dopplerSwitch, dopplerCalibrationSettingsAreaX, dopplerCalibrationSettingsAreaY,
                                       dopplerRoiSettingsArea, infoButtonSetupPanelDoppler]
            property bool valid: !dopplerRow.analysis.dopplerEnabled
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
                    border.color: enableBlock.mouseHovered ? colorOn : colorOff
                    Item {
                        anchors.centerIn: parent
                        width: 40
                        height: 20
                        SwitchAd {
                            id: dopplerSwitch
                            objectName: "dopplerSwitch"
                            trigger: dopplerRow.analysis.dopplerEnabled
                            enabled: !dataCollecting
                            tooltipText: dopplerRow.analysis.dopplerEnabled ? qsTr("Disable Doppler analysis") : qsTr("Enable Doppler analysis")
                            onClicked: dopplerRow.analysis.dopplerEnabled = !dopplerRow.analysis.dopplerEnabled
                        }
                    }
                }
            }
            CAR_Analysis_SetupPanel_DopplerCalibrationX {
                id: dopplerCalibrationSettingsAreaX
                objectName: "dopplerCalibrationSettingsAreaX"
                enabled: dopplerRow.analysis.dopplerEnabled && !dataCollecting
                doppler: dopplerRow.analysis.dopplerEnabled
                externalHovered: infoButtonSetupPanelDoppler.hovered
                onDrawingEnabled: setupPanel.startDopplerXLine()
            }
            CAR_Analysis_SetupPanel_DopplerCalibrationY {
                id: dopplerCalibrationSettingsAreaY
                objectName: "dopplerCalibrationSettingsAreaY"
                enabled: dopplerRow.analysis.dopplerEnabled && !dataCollecting
                doppler: dopplerRow.analysis.dopplerEnabled
                externalHovered: infoButtonSetupPanelDoppler.hovered
                onDrawingEnabled: setupPanel.startDopplerYLine()
            }
            CAR_Analysis_SetupPanel_DopplerROI {
                id: dopplerRoiSettingsArea
                objectName: "dopplerRoiSettingsArea"
                enabled: dopplerRow.analysis.dopplerEnabled
                doppler: dopplerRow.analysis.dopplerEnabled
                externalHovered: infoButtonSetupPanelDoppler.hovered
                onDrawingEnabled: setupPanel.startDopplerRoi()
            }
            CAR_SetupInfoButton {
                id: infoButtonSetupPanelDoppler
                objectName: "infoButtonSetupPanelDoppler"
                infoTitle: qsTr("Stiffness and IMT analysis - Doppler setup")
                infoModel: [infoTexts.dopplerEnable, infoTexts.dopplerX, infoTexts.dopplerY, infoTexts.dopplerRoi,
                            infoTexts.sensitivity, infoTexts.zeroLine]
            }
        }
    }

    CAR_SetupInfoTexts { id: infoTexts }
}
