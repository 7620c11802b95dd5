import QtQuick
import QtQuick.Layouts
import VDXCommon
import "CAR_ReviewValues.js" as ReviewValues

// The results of the reviewed stiffness document: IMT, diameters and Doppler
// velocities on the left; blood pressure, elastic parameters and calibrations
// on the right, with the quality alerts beside their section titles. The
// results are bindings on the document, so they follow every recomputation;
// the calibrations are the screen's copies.
Rectangle {
    id: panel
    // The review screen that holds the panel; untyped, as that type is made
    // of this one.
    required property var carotidReview
    color: "#0b0b0b"
    // As high as its two columns: the clip above it takes the rest.
    implicitHeight: columnsRow.implicitHeight + 16

    property alias bloodPressureSettingsArea: bloodPressureSettingsArea
    property alias noValidIMT_warningIcon: noValidIMT_warningIcon
    property alias fewValidIMT_warningIcon: fewValidIMT_warningIcon
    property alias noValidHeartCycles_warningIcon: noValidHeartCycles_warningIcon
    property alias fewValidHeartCycles_warningIcon: fewValidHeartCycles_warningIcon
    property alias noValidCalibrationSet: noValidCalibrationSet

    readonly property var doc: carotidReview.currentDocument
    readonly property real nullValue: doc ? doc.nullValue() : 3.4028234663852886e38
    readonly property bool calibrationMissing: carotidReview.calibrationValue === nullValue
                                               || (panel.carotidReview.dopplerEnabled && (carotidReview.calibrationValueDopplerX === nullValue
                                                                      || carotidReview.calibrationValueDopplerY === nullValue))

    function f(v, d) { return TextUtils.valueText(v, d, nullValue) }

    component SectionTitle: Text {
        font.bold: true
        font.pixelSize: 13
        color: panel.carotidReview.dataLabelColor // qmllint disable unqualified
    }
    component MainValue: Text {
        font.pixelSize: 28
        color: "white"
    }
    component Separator: Rectangle {
        Layout.fillWidth: true
        height: 1
        color: panel.carotidReview.lineColor // qmllint disable unqualified
    }
    component Warning: ButtonSet02 {
        width: panel.carotidReview.infoPointWidth // qmllint disable unqualified
        height: width
        imageSource: "qrc:/VDX_Common/images/warning.png"
        borderOn: false
        tooltipEnabled: false
    }

    Row {
        id: columnsRow
        anchors { fill: parent; margins: 8 }
        spacing: 20

        ColumnLayout {
            width: 210
            spacing: 4
            Row {
                spacing: 6
                SectionTitle { text: qsTr("IMT [mm]") }
                Warning {
                    id: noValidIMT_warningIcon
                    objectName: "noValidIMT_warningIcon"
                    colorOn: "red"
                    visible: panel.carotidReview.noValidImtValues
                    onClicked: noValidImtValuesMessage.open()
                }
                Warning {
                    id: fewValidIMT_warningIcon
                    objectName: "fewValidIMT_warningIcon"
                    colorOn: "yellow"
                    visible: panel.carotidReview.fewValidImtValues
                    onClicked: fewValidImtValuesMessage.open()
                }
            }
            MainValue { objectName: "meanImtText"; text: panel.doc ? panel.f(panel.doc.meanImt, 3) : "---" }
            TextButton1 { objectName: "minImtRow"; label: qsTr("Min"); value: panel.doc ? panel.f(panel.doc.minImt, 3) : "---" }
            TextButton1 { objectName: "maxImtRow"; label: qsTr("Max"); value: panel.doc ? panel.f(panel.doc.maxImt, 3) : "---" }
            TextButton1 { objectName: "stdImtRow"; label: qsTr("Std dev"); value: panel.doc ? panel.f(panel.doc.stdImt, 3) : "---" }
            Separator {}
            SectionTitle { text: qsTr("Diameter [mm]") }
            MainValue { objectName: "meanDiameterText"; text: panel.doc ? panel.f(panel.doc.meanDiameter, 2) : "---" }
            TextButton1 { objectName: "systolicDiameterRow"; label: qsTr("Systolic"); value: panel.doc ? panel.f(panel.doc.meanSystolicDiameter, 2) : "---" }
            TextButton1 { objectName: "diastolicDiameterRow"; label: qsTr("Diastolic"); value: panel.doc ? panel.f(panel.doc.meanDiastolicDiameter, 2) : "---" }
            Separator { visible: panel.carotidReview.dopplerEnabled }
            ColumnLayout {
                objectName: "dopplerSection"
                visible: panel.carotidReview.dopplerEnabled
                spacing: 4
                SectionTitle { text: qsTr("Doppler Velocity [cm/sec]") }
                TextButton1 { label: qsTr("Mean Pos"); value: panel.doc ? panel.f(panel.doc.meanPosVel, 2) : "---" }
                TextButton1 { label: qsTr("Mean Neg"); value: panel.doc ? panel.f(panel.doc.meanNegVel, 2) : "---" }
                TextButton1 { label: qsTr("Max"); value: panel.doc ? panel.f(panel.doc.maxVel, 2) : "---" }
                TextButton1 { label: qsTr("Min"); value: panel.doc ? panel.f(panel.doc.minVel, 2) : "---" }
                TextButton1 { label: qsTr("Min Pos"); value: panel.doc ? panel.f(panel.doc.edVel, 2) : "---" }
            }
            Item { Layout.fillHeight: true }
        }

        ColumnLayout {
            width: 240
            spacing: 4
            CAR_Review_StiffnessAndIMT_BloodPressure {
                id: bloodPressureSettingsArea
                Layout.preferredWidth: 240
                Layout.preferredHeight: 86
                carotidReview: panel.carotidReview
                onNotLogicalPressureClicked: wrongPressureMessage.open()
                onNotValidPressureClicked: notValidPressureMessage.open()
            }
            Separator {}
            Row {
                spacing: 6
                SectionTitle { text: qsTr("Elastic Parameters") }
                Warning {
                    id: noValidHeartCycles_warningIcon
                    objectName: "noValidHeartCycles_warningIcon"
                    colorOn: "red"
                    visible: panel.carotidReview.noValidHeartCycles
                    onClicked: noValidHeartCyclesMessage.open()
                }
                Warning {
                    id: fewValidHeartCycles_warningIcon
                    objectName: "fewValidHeartCycles_warningIcon"
                    colorOn: "yellow"
                    visible: panel.carotidReview.fewValidHeartCycles
                    onClicked: fewValidHeartCyclesMessage.open()
                }
            }
            TextButton1 { objectName: "distensionRow"; label: qsTr("Distension"); unit_measure: "[mm]"; valueWidth: 60
                value: panel.doc ? panel.f(panel.doc.distension, 3) : "---" }
            TextButton1 { objectName: "distensibilityRow"; label: qsTr("Distensibility"); unit_measure: "[10<sup>-3</sup>·kPa<sup>-1</sup>]"; valueWidth: 60
                value: panel.doc ? panel.f(panel.doc.distensibility, 2) : "---" }
            TextButton1 { objectName: "complianceRow"; label: qsTr("Compliance"); unit_measure: "[10<sup>-6</sup>·m<sup>2</sup>·kPa<sup>-1</sup>]"; valueWidth: 60
                value: panel.doc ? panel.f(panel.doc.compliance, 3) : "---" }
            TextButton1 { objectName: "stiffnessRow"; label: qsTr("Stiffness"); unit_measure: "[m·s<sup>-1</sup>]"; valueWidth: 60
                value: panel.doc ? panel.f(panel.doc.stiffness, 3) : "---" }
            TextButton1 { objectName: "youngsModulusRow"; label: qsTr("Young's modulus"); unit_measure: "[kPa]"; valueWidth: 60
                value: panel.doc ? panel.f(panel.doc.youngsModulus, 1) : "---" }
            Separator {}
            Row {
                spacing: 6
                SectionTitle { text: qsTr("Calibration") }
                Warning {
                    id: noValidCalibrationSet
                    objectName: "noValidCalibrationSet"
                    colorOn: "red"
                    visible: panel.calibrationMissing
                    onClicked: noValidCalibrationSetMessage.open()
                }
            }
            TextButton1 { objectName: "calibrationRow"; label: qsTr("B-Mode"); unit_measure: "[px/mm]"; valueWidth: 60
                value: ReviewValues.fmtNonZero(panel.carotidReview.calibrationValue, 2, panel.nullValue) }
            TextButton1 { objectName: "calibrationDopplerXRow"; visible: panel.carotidReview.dopplerEnabled; label: qsTr("Doppler X"); unit_measure: "[px/sec]"; valueWidth: 60
                value: ReviewValues.fmtNonZero(panel.carotidReview.calibrationValueDopplerX, 2, panel.nullValue) }
            TextButton1 { objectName: "calibrationDopplerYRow"; visible: panel.carotidReview.dopplerEnabled; label: qsTr("Doppler Y"); unit_measure: "[px/cm/sec]"; valueWidth: 60
                value: panel.carotidReview.calibrationValueDopplerY === 0 || panel.carotidReview.calibrationValueDopplerY === panel.nullValue ? "-.--" : panel.f(panel.carotidReview.calibrationValueDopplerY, 3) }
            Item { Layout.fillHeight: true }
        }
    }

    // The alerts of the warning buttons.
    WarningMessagePopup {
        id: noValidCalibrationSetMessage
        objectName: "noValidCalibrationSetMessage"
        message: qsTr("ATTENTION: calibration value error.")
        content: qsTr("Calibration value is not constant during the analysis.")
    }
    PressureOrderWarning { id: wrongPressureMessage }
    WarningMessagePopup {
        id: notValidPressureMessage
        objectName: "notValidPressureMessage"
        message: qsTr("ATTENTION: Blood pressure is not set.")
        content: qsTr("Stiffness parameters are not computed.")
    }
    WarningMessagePopup {
        id: noValidHeartCyclesMessage
        objectName: "noValidHeartCyclesMessage"
        message: qsTr("ATTENTION: no valid heart cycles.")
        content: qsTr("The report does not contain stiffness values.")
    }
    WarningMessagePopup {
        id: fewValidHeartCyclesMessage
        objectName: "fewValidHeartCyclesMessage"
        accentColor: "yellow"
        message: qsTr("ATTENTION: less than three heart cycles.")
        content: qsTr("The quality of the stiffness analysis may be poor.")
    }
    WarningMessagePopup {
        id: noValidImtValuesMessage
        objectName: "noValidImtValuesMessage"
        message: qsTr("ATTENTION: no valid IMT values.")
        content: qsTr("Mean, minimum, maximum and std dev IMT are not computed.")
    }
    WarningMessagePopup {
        id: fewValidImtValuesMessage
        objectName: "fewValidImtValuesMessage"
        accentColor: "yellow"
        message: qsTr("ATTENTION: few valid IMT values.")
        content: qsTr("The quality of the IMT analysis may be poor.")
    }
}
