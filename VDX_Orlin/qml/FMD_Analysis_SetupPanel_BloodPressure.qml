import QtQuick
import QtQuick.Controls.Basic
import VDXCommon
import VDX_Orlin
import "FMD_AnalysisLogic.js" as Logic

// "BLOOD PRESSURE": the patient's systolic and diastolic pressure in whole
// mmHg, kept by the screen (0: not entered). The pair is valid when both lie
// in their ranges and the systolic is above the diastolic.
FMD_SetupBlock {
    id: block
    // The analysis screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdAnalysis
    // The colour of the block's labels, the panel's.
    required property color textColor
    title: qsTr("BLOOD PRESSURE")
    width: 250
    hoverTracked: true
    focusGroups: [systolicFieldView, diastolicFieldView]

    property int systolicBeforeEdit: 0
    property int diastolicBeforeEdit: 0
    readonly property var limits: [FMD.systolicPressureMinValue, FMD.systolicPressureMaxValue,
                                   FMD.diastolicPressureMinValue, FMD.diastolicPressureMaxValue]
    readonly property bool sysValid: block.fmdAnalysis.systolicPressure >= limits[0] && block.fmdAnalysis.systolicPressure <= limits[1]
    readonly property bool diaValid: block.fmdAnalysis.diastolicPressure >= limits[2] && block.fmdAnalysis.diastolicPressure <= limits[3]
    readonly property bool bpLogical: block.fmdAnalysis.systolicPressure > block.fmdAnalysis.diastolicPressure
    readonly property bool bpValid: Logic.pressuresValid(block.fmdAnalysis.systolicPressure, block.fmdAnalysis.diastolicPressure, limits)
    readonly property bool valid: bpValid
    property alias editPopup: editPopup

    function openEditor() {
        systolicBeforeEdit = block.fmdAnalysis.systolicPressure
        diastolicBeforeEdit = block.fmdAnalysis.diastolicPressure
        sysP.externalValue = block.fmdAnalysis.systolicPressure
        diaP.externalValue = block.fmdAnalysis.diastolicPressure
        editPopup.open()
    }

    function typed(field) {
        const t = field.defaultFocusItem.text
        return t === "" ? 0 : Math.floor(Number(t))
    }

    Grid {
        columns: 2
        rowSpacing: 6
        columnSpacing: 6
        anchors.verticalCenter: parent.verticalCenter
        TextNormalElided { width: 140; height: 22; text: qsTr("Systolic [mmHg]"); textColor: block.textColor }
        TextButton {
            id: systolicFieldView
            objectName: "systolicFieldView"
            width: 70
            height: 22
            textButton: block.fmdAnalysis.systolicPressure !== 0 ? String(block.fmdAnalysis.systolicPressure) : "---"
            tooltipText: qsTr("Edit the systolic value [mmHg]")
            onClicked: block.openEditor()
        }
        TextNormalElided { width: 140; height: 22; text: qsTr("Diastolic [mmHg]"); textColor: block.textColor }
        TextButton {
            id: diastolicFieldView
            objectName: "diastolicFieldView"
            width: 70
            height: 22
            textButton: block.fmdAnalysis.diastolicPressure !== 0 ? String(block.fmdAnalysis.diastolicPressure) : "---"
            tooltipText: qsTr("Edit the diastolic value [mmHg]")
            onClicked: block.openEditor()
        }
    }

    SetupEditPopup {

        parent: block
        id: editPopup
        objectName: "pressureEditPopup"
        refusalMessage: block.fmdAnalysis.cannotSaveMessage
        title: ""
        saveAllowed: block.bpValid
        focusGroups: [sysP, diaP, cancelButton, saveButton]
        onCancelRequested: {
            block.fmdAnalysis.systolicPressure = block.systolicBeforeEdit
            block.fmdAnalysis.diastolicPressure = block.diastolicBeforeEdit
            close()
        }
        onSaveRequested: {
            if (!block.bpValid) {
                block.fmdAnalysis.systolicPressure = 0
                block.fmdAnalysis.diastolicPressure = 0
            }
            sysP.textFieldFocus = false
            diaP.textFieldFocus = false
            close()
        }
        Grid {
            y: -24
            columns: 2
            rowSpacing: 6
            columnSpacing: 6
            Text { width: 65; height: 22; verticalAlignment: Text.AlignVCenter; text: qsTr("Systolic [mmHg]"); color: block.textColor; font.pixelSize: 12; elide: Text.ElideRight }
            ValueInputAd {
                id: sysP
                objectName: "sysP"
                textFieldWidth: 50; width: 120; height: 22
                validatorRule: RegularExpressionValidator { regularExpression: /^\d{0,3}$/ }
                fieldMin: FMD.systolicPressureMinValue
                fieldMax: FMD.systolicPressureMaxValue
                valid: typedValue >= fieldMin && typedValue <= fieldMax
                Keys.onReleased: block.fmdAnalysis.systolicPressure = block.typed(sysP)
            }
            Text { width: 65; height: 22; verticalAlignment: Text.AlignVCenter; text: qsTr("Diastolic [mmHg]"); color: block.textColor; font.pixelSize: 12; elide: Text.ElideRight }
            ValueInputAd {
                id: diaP
                objectName: "diaP"
                textFieldWidth: 50; width: 120; height: 22
                validatorRule: RegularExpressionValidator { regularExpression: /^\d{0,3}$/ }
                fieldMin: FMD.diastolicPressureMinValue
                fieldMax: FMD.diastolicPressureMaxValue
                valid: typedValue >= fieldMin && typedValue <= fieldMax
                Keys.onReleased: block.fmdAnalysis.diastolicPressure = block.typed(diaP)
            }
        }
    }
}
