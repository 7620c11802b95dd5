import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// "TIMELINE": the phase durations of the examination, an in-place editor for
// them, the warnings for a valid but short phase, the total against the
// video's length (video files) and the acoustic alert switch (live sources).
// It keeps nothing of its own: the durations live in the screen's intervals
// manager, the alert switch in the screen.
FMD_SetupBlock {
    id: block
    // The analysis screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdAnalysis
    // The colour of the block's labels, the panel's.
    required property color textColor
    title: qsTr("TIMELINE")
    width: 580
    hoverTracked: true
    focusGroups: [baselineAlertButton, baselineValue, ischemiaValue, vasodilationAlertButton,
                  vasodilationValue, acousticAlertButton]

    readonly property var holder: block.fmdAnalysis.intervalHolder
    readonly property string totalText: Number(holder.total).toFixed(0) + " / "
                                        + (block.fmdAnalysis.isVideoFileSource ? holder.videoLength : "")

    property alias editPopup: editPopup

    function openEditor() {
        holder.saveValuesBeforeEdit()
        editPopup.open()
    }

    component PhaseLabel: Row {
        property alias textColor: label.textColor
        property alias alertVisible: alert.visible
        property alias alertName: alert.objectName
        property alias text: label.text
        property var message: null
        property alias alertButton: alert
        height: 24
        spacing: 4
        ButtonSet02 {
            id: alert
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            imageSource: "qrc:/VDX_Common/images/warning.png"
            borderOn: false
            colorOn: "yellow"
            tooltipEnabled: false
            onClicked: if (parent.message) parent.message.open()
        }
        TextNormalElided {
            id: label
            width: 100
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    // The total against the video's length, framed in red while it does not fit.
    component TotalDisplay: TextButton {
        id: totalDisplay
        required property bool totalValid
        width: 120
        height: 22
        hoveredSensitive: false
        tooltipEnabled: false
        borderWidth: totalDisplay.totalValid ? 1 : 3
        borderOn: totalDisplay.totalValid ? GlobalStyle.colorOff : "red"
        borderOff: totalDisplay.totalValid ? GlobalStyle.colorOff : "red"
    }

    Row {
        spacing: 5
        Column {
            width: 120
            height: 50
            PhaseLabel {
                id: baselineLabel
                textColor: block.textColor
                alertName: "baselineAlertButton"
                alertVisible: block.fmdAnalysis.intervalHolder.baselineLengthAlert
                text: qsTr("Baseline")
                message: block.fmdAnalysis.baselineTooShortMessage
            }
            TextButton {
                id: baselineValue
                objectName: "baselineValue"
                width: 70
                height: 22
                textButton: Number(block.fmdAnalysis.intervalHolder.values[0]).toFixed(0)
                valid: block.fmdAnalysis.intervalHolder.baselineValid
                tooltipText: qsTr("Set the baseline [sec]")
                onClicked: block.openEditor()
            }
        }
        Column {
            width: 120
            height: 50
            visible: block.fmdAnalysis.isFmdAnalysisMode()
            PhaseLabel { alertVisible: false; text: qsTr("Ischemia"); textColor: block.textColor }
            TextButton {
                id: ischemiaValue
                objectName: "ischemiaValue"
                width: 70
                height: 22
                textButton: Number(block.fmdAnalysis.intervalHolder.values[1]).toFixed(0)
                valid: block.fmdAnalysis.intervalHolder.ischemiaValid
                tooltipText: qsTr("Set the ischemia [sec]")
                onClicked: block.openEditor()
            }
        }
        Column {
            width: 120
            height: 50
            PhaseLabel {
                id: vasodilationLabel
                textColor: block.textColor
                alertName: "vasodilationAlertButton"
                alertVisible: block.fmdAnalysis.intervalHolder.vasodilationLengthAlert
                text: qsTr("Vasodilation")
                message: block.fmdAnalysis.vasodilationTooShortMessage
            }
            TextButton {
                id: vasodilationValue
                objectName: "vasodilationValue"
                width: 70
                height: 22
                textButton: Number(block.fmdAnalysis.intervalHolder.values[2]).toFixed(0)
                valid: block.fmdAnalysis.intervalHolder.vasodilationValid
                tooltipText: qsTr("Set the vasodilation [sec]")
                onClicked: block.openEditor()
            }
        }
        Item { width: 55; height: 25 }
        Item { width: 120; height: 50; visible: block.fmdAnalysis.isVasodilationAnalysisMode() }
        Column {
            width: 130
            height: 50
            visible: block.fmdAnalysis.isVideoFileSource
            TextNormalElided { width: 130; height: 24; text: qsTr("Total / Video Length"); textColor: block.textColor }
            TotalDisplay {
                id: totalTime
                objectName: "totalTime"
                textButton: block.totalText
                totalValid: block.fmdAnalysis.intervalHolder.totalValid
            }
        }
        Item {
            width: 130
            height: 50
            visible: block.fmdAnalysis.isOnlineSource
            ButtonSet02 {
                id: acousticAlertButton
                objectName: "acousticAlertButton"
                width: 50
                height: 50
                imageSource: block.fmdAnalysis.enableAcusticAlert ? "qrc:/VDX_Common/images/soundOn.png"
                                                            : "qrc:/VDX_Common/images/soundOff.png"
                tooltipText: block.fmdAnalysis.enableAcusticAlert ? qsTr("Disable acoustic alert") : qsTr("Enable acoustic alert")
                onClicked: {
                    block.fmdAnalysis.enableAcusticAlert = !block.fmdAnalysis.enableAcusticAlert
                    console.log("enableAcusticAlert: " + block.fmdAnalysis.enableAcusticAlert)
                }
            }
        }
    }

    readonly property alias baselineAlertButton: baselineLabel.alertButton
    readonly property alias vasodilationAlertButton: vasodilationLabel.alertButton

    SetupEditPopup {

        parent: block
        id: editPopup
        objectName: "timelineEditPopup"
        refusalMessage: block.fmdAnalysis.cannotSaveMessage
        title: ""
        cancelName: "cancelEditingValue"
        // In the row, after the vasodilation field, where the panel keeps their place.
        buttonsX: 6 + (block.fmdAnalysis.isFmdAnalysisMode() ? 375 : 250)
        buttonsY: GlobalStyle.spcHeaderHeight + GlobalStyle.spcContentMargin
        saveName: "saveEditingValue"
        saveAllowed: block.fmdAnalysis.timelineValid
        focusGroups: [baselineLabel2.alertButton, baselineEditField, ischemiaEditField,
                      vasodilationLabel2.alertButton, vasodilationEditField, cancelButton, saveButton]
        onCancelRequested: {
            block.fmdAnalysis.intervalHolder.restoreValuesBeforeEdit()
            close()
        }
        onSaveRequested: close()
        // The panel's rows, in the same places as on the panel.
        Row {
            y: GlobalStyle.spcHeaderHeight + GlobalStyle.spcContentMargin - 28
            x: GlobalStyle.spcContentMargin - 6
            spacing: 5
            Column {
                width: 120
                PhaseLabel {
                    id: baselineLabel2
                    textColor: block.textColor
                    alertName: "baselineAlertButton2"
                    alertVisible: block.fmdAnalysis.intervalHolder.baselineLengthAlert
                    text: qsTr("Baseline")
                    message: block.fmdAnalysis.baselineTooShortMessage
                }
                ValueTextFieldPro {
                    id: baselineEditField
                    objectName: "baselineEditField"
                    holder: block.fmdAnalysis.intervalHolder
                    index: 0
                    labelUnit: ""
                    valid: block.fmdAnalysis.intervalHolder.baselineValid
                }
            }
            Column {
                width: 120
                visible: block.fmdAnalysis.isFmdAnalysisMode()
                PhaseLabel { alertVisible: false; text: qsTr("Ischemia"); textColor: block.textColor }
                ValueTextFieldPro {
                    id: ischemiaEditField
                    objectName: "ischemiaEditField"
                    holder: block.fmdAnalysis.intervalHolder
                    index: 1
                    labelUnit: ""
                    valid: block.fmdAnalysis.intervalHolder.ischemiaValid
                }
            }
            Column {
                width: 120
                PhaseLabel {
                    id: vasodilationLabel2
                    textColor: block.textColor
                    alertName: "vasodilationAlertButton2"
                    alertVisible: block.fmdAnalysis.intervalHolder.vasodilationLengthAlert
                    text: qsTr("Vasodilation")
                    message: block.fmdAnalysis.vasodilationTooShortMessage
                }
                ValueTextFieldPro {
                    id: vasodilationEditField
                    objectName: "vasodilationEditField"
                    holder: block.fmdAnalysis.intervalHolder
                    index: 2
                    labelUnit: ""
                    valid: block.fmdAnalysis.intervalHolder.vasodilationValid
                }
            }
            Item { width: 55; height: 25 }
            Item { width: 120; height: 50; visible: block.fmdAnalysis.isVasodilationAnalysisMode() }
            Column {
                width: 130
                visible: block.fmdAnalysis.isVideoFileSource
                TextNormalElided { width: 130; height: 24; text: qsTr("Total / Video Length"); textColor: block.textColor }
                TotalDisplay {
                    id: totalTime2
                    objectName: "totalTime2"
                    textButton: block.totalText
                    totalValid: block.fmdAnalysis.intervalHolder.totalValid
                }
            }
        }
    }
}
