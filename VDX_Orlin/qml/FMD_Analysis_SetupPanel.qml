import QtQuick
import QtQuick.Controls.Basic
import VDXCommon
import VDX_Orlin

// The paged set-up of one FMD analysis: phase durations, an optional warning
// about DICOM calibrations, B-mode calibration and ROI, Doppler and, when the
// configuration asks for it, blood pressure. The pages are made when pushed
// and dropped when popped; the calibration-length lists and their selections
// live here, so they survive every page change. Lines, ROIs, durations and the
// Doppler switch belong to the screen, which the pages reach by name.
Item {
    id: panel
    // The analysis screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdAnalysis

    property var activeSelector: null
    property bool bmodeCalibrationChanged: false
    // The DICOM file's B-mode region has other horizontal and vertical
    // deltas: the vertical calibration is the one used.
    property bool bmodeDeltasDiffer: false
    property bool dopplerCalibrationChanged: false
    readonly property FMD_SetupPage currentPage: rootStack.currentItem as FMD_SetupPage
    readonly property string title: panel.currentPage ? panel.currentPage.pageTitle : ""
    readonly property int idxItem: panel.currentPage ? panel.currentPage.pageIndex : -1
    readonly property var focusGroups: panel.currentPage ? panel.currentPage.pageFocusGroups : []
    property alias calibrationLengthModel: diameterCalibrationLengths
    property int diameterCalibrationIndex: 5
    property int dopplerCalibrationXIndex: 3
    property int dopplerCalibrationYIndex: 0
    property int elementMargin: 5
    property color bgElement: GlobalStyle.menuItemColorBackground
    property color textElementColorOn: "#cccccc"
    property color textElementColorOff: "gray"
    readonly property alias stack: rootStack

    // Static entries: the lines get their lengths as soon as the panel is
    // complete, whatever the order in which its children complete.
    ListModel {
        id: diameterCalibrationLengths
        ListElement { text: "5"; length: 5 }
        ListElement { text: "10"; length: 10 }
        ListElement { text: "15"; length: 15 }
        ListElement { text: "20"; length: 20 }
        ListElement { text: "25"; length: 25 }
        ListElement { text: "30"; length: 30 }
        ListElement { text: "35"; length: 35 }
        ListElement { text: "40"; length: 40 }
    }
    ListModel {
        id: dopplerCalibrationXValues
        ListElement { text: "1"; value: 1 }
        ListElement { text: "2"; value: 2 }
        ListElement { text: "3"; value: 3 }
        ListElement { text: "4"; value: 4 }
        ListElement { text: "5"; value: 5 }
        ListElement { text: "6"; value: 6 }
        ListElement { text: "7"; value: 7 }
        ListElement { text: "8"; value: 8 }
        ListElement { text: "9"; value: 9 }
        ListElement { text: "10"; value: 10 }
    }
    ListModel {
        id: dopplerCalibrationYValues
        ListElement { text: "100"; value: 100 }
        ListElement { text: "110"; value: 110 }
        ListElement { text: "120"; value: 120 }
        ListElement { text: "130"; value: 130 }
        ListElement { text: "140"; value: 140 }
        ListElement { text: "150"; value: 150 }
        ListElement { text: "160"; value: 160 }
        ListElement { text: "170"; value: 170 }
        ListElement { text: "180"; value: 180 }
        ListElement { text: "190"; value: 190 }
        ListElement { text: "200"; value: 200 }
        ListElement { text: "220"; value: 220 }
        ListElement { text: "250"; value: 250 }
        ListElement { text: "300"; value: 300 }
    }
    readonly property alias diameterCalibrationLengths: diameterCalibrationLengths
    readonly property alias dopplerCalibrationXValues: dopplerCalibrationXValues
    readonly property alias dopplerCalibrationYValues: dopplerCalibrationYValues

    function findIndexByValue(model, key, valueToFind) {
        for (let i = 0; i < model.count; ++i)
            if (Number(model.get(i)[key]) === Number(valueToFind))
                return i
        return -1
    }

    function selectIn(model, key, value, setter) {
        const i = findIndexByValue(model, key, value)
        if (i < 0)
            return false
        setter(i)
        return true
    }

    function setDiameterCalibrationLength(value) {
        return selectIn(diameterCalibrationLengths, "length", value, function(i) { diameterCalibrationIndex = i })
    }
    function setDopplerCalibrationX(value) {
        return selectIn(dopplerCalibrationXValues, "value", value, function(i) { dopplerCalibrationXIndex = i })
    }
    function setDopplerCalibrationY(value) {
        return selectIn(dopplerCalibrationYValues, "value", value, function(i) { dopplerCalibrationYIndex = i })
    }

    function selectedLength(model, key, index) {
        return index >= 0 && index < model.count ? Number(model.get(index)[key]) : 0
    }

    function applyLengths() {
        const screen = panel.fmdAnalysis
        if (screen.diameterCalibrationLine)
            screen.diameterCalibrationLine.logicalLength = selectedLength(diameterCalibrationLengths, "length", diameterCalibrationIndex)
        if (screen.dopplerXCalibrationLine)
            screen.dopplerXCalibrationLine.logicalLength = selectedLength(dopplerCalibrationXValues, "value", dopplerCalibrationXIndex)
        if (screen.dopplerYCalibrationLine)
            screen.dopplerYCalibrationLine.logicalLength = selectedLength(dopplerCalibrationYValues, "value", dopplerCalibrationYIndex)
    }

    onDiameterCalibrationIndexChanged: applyLengths()
    onDopplerCalibrationXIndexChanged: applyLengths()
    onDopplerCalibrationYIndexChanged: applyLengths()

    // The lines arrive with the media panel, which may complete after this
    // panel; each gets its length as soon as it is there.
    Connections {
        target: panel.fmdAnalysis
        function onDiameterCalibrationLineChanged() { panel.applyLengths() }
        function onDopplerXCalibrationLineChanged() { panel.applyLengths() }
        function onDopplerYCalibrationLineChanged() { panel.applyLengths() }
    }

    Component.onCompleted: {
        const file = FMD.currentStudyFile
        if (panel.fmdAnalysis.sourceType === "Stored video file" && file) {
            setDiameterCalibrationLength(file.calLineLength)
            setDopplerCalibrationX(file.dopplerXLength)
            setDopplerCalibrationY(file.dopplerYLength)
        }
        applyLengths()
    }

    function goNext(currentIdx) {
        switch (currentIdx) {
        case 0:
            rootStack.push(bmodeCalibrationChanged || dopplerCalibrationChanged || bmodeDeltasDiffer
                           ? calibrationPanel : bmodePanel, { "setup": panel })
            break
        case 1:
            rootStack.push(bmodePanel, { "setup": panel })
            break
        case 2:
            rootStack.push(dopplerPanel, { "setup": panel })
            break
        case 3:
            rootStack.push(bpPanel, { "setup": panel })
            break
        default:
            break
        }
    }

    function goBack(currentIdx) {
        if (currentIdx >= 1 && currentIdx <= 4)
            rootStack.pop()
    }

    function startLine(line, selector) {
        line.reset()
        selector.enabled = true
        activeSelector = selector
    }

    function startRoi(current, fresh, setRoi) {
        if (current)
            current.visible = false
        setRoi(fresh)
        fresh.rotationEnabled = false
        fresh.startCreation()
        activeSelector = fresh
    }

    function startBModeRoi() {
        startRoi(panel.fmdAnalysis.diameterRoi, panel.fmdAnalysis.mediaPanel.aROI_rectangleVP, function(r) { panel.fmdAnalysis.diameterRoi = r })
    }
    function startDopplerRoi() {
        startRoi(panel.fmdAnalysis.dopplerRoi, panel.fmdAnalysis.mediaPanel.aROI_rectangleVP_doppler, function(r) { panel.fmdAnalysis.dopplerRoi = r })
    }

    function shortVideoMessage() {
        const h = panel.fmdAnalysis.intervalHolder
        if (panel.fmdAnalysis.isFmdAnalysisMode())
            return (qsTr("This video is less than %1 sec long.") + " "
                    + qsTr("You will be able to analyze the video but only instantaneous values will be generated.") + " "
                    + qsTr("FMD value will not be calculated.")).arg(h.baselineTimeMin + h.ischemiaTimeMin + h.vasodilationTimeMin)
        return (qsTr("This video is less than %1 sec long.") + " "
                + qsTr("You will be able to analyze the video but only instantaneous values will be generated.") + " "
                + qsTr("Vasodilation value will not be calculated.")).arg(h.baselineTimeMin + h.vasodilationTimeMin)
    }

    function timelineInfo() {
        const h = panel.fmdAnalysis.intervalHolder
        if (!h.valid)
            return [{ section: qsTr("TIMELINE"), content: shortVideoMessage() }]
        const alertNote = qsTr("You can enable an acoustic alert that advises you of the passage from one interval to another.")
        if (panel.fmdAnalysis.isFmdAnalysisMode()) {
            const note = panel.fmdAnalysis.isVideoFileSource
                    ? qsTr("Note: the sum of the three values cannot be greater than the duration of the video clip.") : alertNote
            return [{ section: qsTr("TIMELINE"), content: (qsTr("Set baseline, ischemia and vasodilation time, then press the 'Next' button.")
                      + "<br><br>" + qsTr("Baseline") + " [%1..%2 sec]<br>" + qsTr("Ischemia") + " [%3..%4 sec]<br>"
                      + qsTr("Vasodilation") + " [%5..%6 sec]<br><br>" + note)
                      .arg(h.baselineTimeMin).arg(h.baselineTimeMax).arg(h.ischemiaTimeMin).arg(h.ischemiaTimeMax)
                      .arg(h.vasodilationTimeMin).arg(h.vasodilationTimeMax) }]
        }
        const note2 = panel.fmdAnalysis.isVideoFileSource
                ? qsTr("Note: the sum of the two values cannot be greater than the duration of the video clip.") : alertNote
        return [{ section: qsTr("TIMELINE"), content: (qsTr("Set baseline and vasodilation time, then press the NEXT button.")
                  + "<br><br>" + qsTr("Baseline") + " [%1..%2 sec]<br>" + qsTr("Vasodilation") + " [%3..%4 sec]<br><br>" + note2)
                  .arg(h.baselineTimeMin).arg(h.baselineTimeMax).arg(h.vasodilationTimeMin).arg(h.vasodilationTimeMax) }]
    }

    function calibrationWarningText() {
        const kind = bmodeCalibrationChanged && dopplerCalibrationChanged ? qsTr("B-mode and Doppler")
                   : bmodeCalibrationChanged ? qsTr("B-mode") : dopplerCalibrationChanged ? qsTr("Doppler") : ""
        const varying = kind !== "" ? kind + qsTr(" calibration values in the DICOM file vary between frames. Calibration from the first frame is being used.") : ""
        const deltas = bmodeDeltasDiffer ? qsTr("The horizontal and vertical B-mode calibrations of the DICOM file differ. The vertical calibration is being used.") : ""
        return varying !== "" && deltas !== "" ? varying + " " + deltas : varying + deltas
    }

    InfoMessage { id: infoPopup; objectName: "setupInfoPopup"; title: panel.title }

    function openInfo(model) {
        infoPopup.infoModel = model
        infoPopup.open()
    }

    // A page's info button: a click asks for the page's texts to be shown.
    component InfoButton: Item {
        id: infoButton
        property var model: []
        property alias hovered: button.hovered
        property alias button: button
        signal infoRequested(var model)
        width: 65
        height: 65
        InfoIconButton {
            id: button
            objectName: "infoButton"
            anchors.centerIn: parent
            onClicked: infoButton.infoRequested(infoButton.model)
        }
    }

    StackView {
        id: rootStack
        objectName: "rootStack"
        anchors.fill: parent
        initialItem: timePage

        pushEnter: Transition {
            PropertyAnimation { property: "x"; from: rootStack.width; to: 0; duration: 500; easing.type: Easing.OutExpo }
            PropertyAnimation { property: "opacity"; from: 0; to: 1; duration: 500 }
        }
        pushExit: Transition {
            PropertyAnimation { property: "x"; from: 0; to: -rootStack.width; duration: 500; easing.type: Easing.OutExpo }
            PropertyAnimation { property: "opacity"; from: 1; to: 0; duration: 500 }
        }
        popEnter: Transition {
            PropertyAnimation { property: "x"; from: -rootStack.width; to: 0; duration: 500; easing.type: Easing.OutExpo }
            PropertyAnimation { property: "opacity"; from: 0; to: 1; duration: 500 }
        }
        popExit: Transition {
            PropertyAnimation { property: "x"; from: 0; to: rootStack.width; duration: 500; easing.type: Easing.OutExpo }
            PropertyAnimation { property: "opacity"; from: 1; to: 0; duration: 500 }
        }
    }

    // The first page is made with the panel and stays under the others;
    // each later page is made when pushed, given the panel, and dropped when
    // popped.
    FMD_SetupPage {
        id: timePage
        objectName: "timePanel"
        pageTitle: qsTr("Timeline setup")
        pageIndex: 0
        pageFocusGroups: [timeline, timeInfo.button]
        Row {
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: GlobalStyle.spcSpacing
            Item { width: 65; height: 65 }
            Item {
                width: 580
                height: GlobalStyle.spcHeight
                FMD_Analysis_SetupPanel_Timeline {
                    id: timeline
                    fmdAnalysis: panel.fmdAnalysis
                    objectName: "timelineBlock"
                    textColor: panel.textElementColorOn
                    anchors.fill: parent
                    enabled: true
                    externalHovered: timeInfo.hovered
                }
                Rectangle {
                    id: shortVideoCover
                    objectName: "shortVideoCover"
                    anchors.fill: parent
                    visible: !panel.fmdAnalysis.intervalHolder.valid
                    enabled: visible
                    z: visible ? 10 : -1
                    color: panel.bgElement
                    MouseArea { anchors.fill: parent; hoverEnabled: true }
                    Row {
                        anchors.fill: parent
                        anchors.margins: panel.elementMargin
                        spacing: 8
                        ButtonSet02 {
                            width: 24
                            height: 24
                            imageSource: "qrc:/VDX_Common/images/warning.png"
                            borderOn: false
                            colorOn: "red"
                            tooltipEnabled: false
                        }
                        Text {
                            objectName: "shortVideoText"
                            width: parent.width - 40
                            wrapMode: Text.WordWrap
                            color: panel.textElementColorOn
                            font.pixelSize: 13
                            text: panel.shortVideoMessage()
                        }
                    }
                }
            }
            InfoButton { id: timeInfo; model: panel.timelineInfo(); onInfoRequested: (model) => panel.openInfo(model) }
        }
    }

    Component {
        id: calibrationPanel
        FMD_SetupPage {
            id: calibrationPage
            required property FMD_Analysis_SetupPanel setup
            objectName: "calibrationPanel"
            pageTitle: qsTr("Calibration warning")
            pageIndex: 1
            pageFocusGroups: []
            visible: calibrationPage.setup.bmodeCalibrationChanged || calibrationPage.setup.dopplerCalibrationChanged || calibrationPage.setup.bmodeDeltasDiffer
            Rectangle {
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                width: 580
                height: GlobalStyle.spcHeight
                color: GlobalStyle.menuItemColorBackground
                Row {
                    anchors.fill: parent
                    anchors.leftMargin: calibrationPage.setup.elementMargin
                    spacing: GlobalStyle.spcSpacing
                    ButtonSet02 {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 24
                        height: 24
                        imageSource: "qrc:/VDX_Common/images/warning.png"
                        borderOn: false
                        colorOn: "orange"
                        tooltipEnabled: false
                    }
                    Text {
                        objectName: "calibrationWarningText"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 530
                        wrapMode: Text.WordWrap
                        color: calibrationPage.setup.textElementColorOn
                        font.pixelSize: 13
                        text: calibrationPage.setup.calibrationWarningText()
                    }
                }
            }
        }
    }

    Component {
        id: bmodePanel
        FMD_SetupPage {
            id: bmodePage
            required property FMD_Analysis_SetupPanel setup
            objectName: "bmodePanel"
            pageTitle: qsTr("B-Mode setup")
            pageIndex: 2
            pageFocusGroups: [bCalibration, bRoi, bInfo.button]
            enabled: StackView.status === StackView.Active
            Row {
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: GlobalStyle.spcSpacing
                Item { width: 65; height: 65 }
                FMD_Analysis_SetupPanel_BModeCalibration {
                    id: bCalibration
                    objectName: "bmodeCalibrationBlock"
                    fmdAnalysis: bmodePage.setup.fmdAnalysis
                    enabled: !bmodePage.setup.fmdAnalysis.dataCollecting && !bmodePage.setup.fmdAnalysis.isProbeSource
                    externalHovered: bInfo.hovered
                    lengthModel: bmodePage.setup.diameterCalibrationLengths
                    lengthIndex: bmodePage.setup.diameterCalibrationIndex
                    onLengthChosen: (index) => bmodePage.setup.diameterCalibrationIndex = index
                    onDrawingEnabled: bmodePage.setup.startLine(bmodePage.setup.fmdAnalysis.diameterCalibrationLine,
                                                               bmodePage.setup.fmdAnalysis.diameterCalibrationLineSelector)
                }
                FMD_Analysis_SetupPanel_BModeRoi {
                    id: bRoi
                    objectName: "bmodeRoiBlock"
                    fmdAnalysis: bmodePage.setup.fmdAnalysis
                    externalHovered: bInfo.hovered
                    onDrawingEnabled: bmodePage.setup.startBModeRoi()
                }
                InfoButton {
                    id: bInfo
                    onInfoRequested: (model) => bmodePage.setup.openInfo(model)
                    model: [{ section: qsTr("CALIBRATION"), content: qsTr("Click the 'Trace the Line' button and draw a line of known length on the image.")
                                  + " " + qsTr("The length can be chosen from the dropdown menu.") + "<br>"
                                  + qsTr("You can directly enter or edit the calibration value in the text field.") + "<br>"
                                  + qsTr("You can resize the calibration line with the mouse, dragging its extremities.") },
                            { section: qsTr("ROI"), content: qsTr("Click the 'Draw the ROI' button and draw a rectangle on the image.")
                                  + " " + qsTr("If the image is calibrated, you can just click inside the vessel and the ROI is automatically traced.") + "<br>"
                                  + qsTr("You can directly enter or edit the position and the size of the ROI in the text fields.") + "<br>"
                                  + qsTr("You can resize and move the ROI with the mouse, dragging it or its extremities.") }]
                }
            }
        }
    }

    Component {
        id: dopplerPanel
        FMD_SetupPage {
            id: dopplerPage
            required property FMD_Analysis_SetupPanel setup
            objectName: "dopplerPanel"
            pageTitle: qsTr("Doppler setup")
            pageIndex: 3
            pageFocusGroups: [dopplerSwitchBlock, xBlock, yBlock, dRoi, dInfo.button]
            Row {
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: GlobalStyle.spcSpacing
                FMD_SetupBlock {
                    id: dopplerSwitchBlock
                    objectName: "dopplerSwitchBlock"
                    title: qsTr("ENABLE")
                    width: 65
                    hoverTracked: true
                    externalHovered: dInfo.hovered
                    Rectangle {
                        anchors.fill: parent
                        color: "transparent"
                        border.width: 1
                        border.color: dopplerSwitchBlock.mouseHovered ? dopplerPage.setup.fmdAnalysis.colorOn : dopplerPage.setup.fmdAnalysis.colorOff
                        SwitchAd {
                            id: dopplerSwitch
                            objectName: "dopplerSwitch"
                            anchors.centerIn: parent
                            trigger: dopplerPage.setup.fmdAnalysis.dopplerEnabled
                            tooltipText: dopplerPage.setup.fmdAnalysis.dopplerEnabled ? qsTr("Disable Doppler analysis") : qsTr("Enable Doppler analysis")
                            onClicked: dopplerPage.setup.fmdAnalysis.dopplerEnabled = !dopplerPage.setup.fmdAnalysis.dopplerEnabled
                        }
                    }
                }
                FMD_Analysis_SetupPanel_DopplerCalibrationX {
                    id: xBlock
                    objectName: "dopplerXBlock"
                    fmdAnalysis: dopplerPage.setup.fmdAnalysis
                    enabled: dopplerPage.setup.fmdAnalysis.dopplerEnabled && !dopplerPage.setup.fmdAnalysis.dataCollecting
                    doppler: dopplerPage.setup.fmdAnalysis.dopplerEnabled
                    externalHovered: dInfo.hovered
                    lengthModel: dopplerPage.setup.dopplerCalibrationXValues
                    lengthIndex: dopplerPage.setup.dopplerCalibrationXIndex
                    onLengthChosen: (index) => dopplerPage.setup.dopplerCalibrationXIndex = index
                    onDrawingEnabled: dopplerPage.setup.startLine(dopplerPage.setup.fmdAnalysis.dopplerXCalibrationLine,
                                                                 dopplerPage.setup.fmdAnalysis.dopplerXCalibrationLineSelector)
                }
                FMD_Analysis_SetupPanel_DopplerCalibrationY {
                    id: yBlock
                    objectName: "dopplerYBlock"
                    fmdAnalysis: dopplerPage.setup.fmdAnalysis
                    enabled: dopplerPage.setup.fmdAnalysis.dopplerEnabled && !dopplerPage.setup.fmdAnalysis.dataCollecting
                    doppler: dopplerPage.setup.fmdAnalysis.dopplerEnabled
                    externalHovered: dInfo.hovered
                    lengthModel: dopplerPage.setup.dopplerCalibrationYValues
                    lengthIndex: dopplerPage.setup.dopplerCalibrationYIndex
                    onLengthChosen: (index) => dopplerPage.setup.dopplerCalibrationYIndex = index
                    onDrawingEnabled: dopplerPage.setup.startLine(dopplerPage.setup.fmdAnalysis.dopplerYCalibrationLine,
                                                                 dopplerPage.setup.fmdAnalysis.dopplerYCalibrationLineSelector)
                }
                FMD_Analysis_SetupPanel_DopplerRoi {
                    id: dRoi
                    objectName: "dopplerRoiBlock"
                    fmdAnalysis: dopplerPage.setup.fmdAnalysis
                    enabled: dopplerPage.setup.fmdAnalysis.dopplerEnabled
                    buttonsVisible: dopplerPage.setup.fmdAnalysis.dopplerEnabled
                    externalHovered: dInfo.hovered
                    onDrawingEnabled: dopplerPage.setup.startDopplerRoi()
                }
                InfoButton {
                    id: dInfo
                    onInfoRequested: (model) => dopplerPage.setup.openInfo(model)
                    model: [{ section: qsTr("ENABLE"), content: qsTr("Use the switch to enable or disable the Doppler analysis.") },
                            { section: qsTr("X CALIBRATION"), content: qsTr("Click the 'Trace the Line' button and draw a line of known temporal length on the x-axis.")
                                  + "<br>" + qsTr("You can directly enter or edit the calibration value in the text field.") },
                            { section: qsTr("Y CALIBRATION"), content: qsTr("Click the 'Trace the Line' button and draw a line of known velocity on the y-axis.")
                                  + "<br>" + qsTr("You can directly enter or edit the calibration value in the text field.") },
                            { section: qsTr("ROI"), content: qsTr("Click the 'Draw the ROI' button and draw a rectangle on the image.")
                                  + "<br>" + qsTr("You can directly enter or edit the position and the size of the ROI in the text fields.")
                                  + "<br>" + qsTr("You can resize and move the ROI with the mouse, dragging it or its extremities.") },
                            { section: qsTr("SENSITIVITY"), content: qsTr("Adjust the Sensitivity value of the algorithm.") },
                            { section: qsTr("ZERO LINE"), content: qsTr("Manually adjust the position of the zero line.") }]
                }
            }
        }
    }

    Component {
        id: bpPanel
        FMD_SetupPage {
            id: bpPage
            required property FMD_Analysis_SetupPanel setup
            objectName: "bpPanel"
            pageTitle: qsTr("Blood pressure setup")
            pageIndex: 4
            pageFocusGroups: [bpBlock, bpInfo.button]
            enabled: StackView.status === StackView.Active
            Row {
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: GlobalStyle.spcSpacing
                FMD_Analysis_SetupPanel_BloodPressure {
                    id: bpBlock
                    fmdAnalysis: bpPage.setup.fmdAnalysis
                    objectName: "bloodPressureBlock"
                    textColor: bpPage.setup.textElementColorOn
                    externalHovered: bpInfo.hovered
                }
                InfoButton {
                    id: bpInfo
                    onInfoRequested: (model) => bpPage.setup.openInfo(model)
                    model: [{ section: qsTr("BLOOD PRESSURE"), content: qsTr("Enter the systolic and diastolic blood pressure values.") }]
                }
            }
        }
    }
}
