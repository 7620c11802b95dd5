import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VDXCommon
import "FMD_ReviewValues.js" as Values

// The results as they stand on the screen, each with its unit and format,
// and the warning buttons that explain the document's alerts and missing
// calibrations. The blood pressures head the right column.
Rectangle {
    id: dataPanel
    objectName: "dataPanel"
    // The review screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdReview
    // The review's graph panels, whose focus items, tooltips and grips this
    // part follows.
    required property FMD_Review_MeanDiameterPanel meanDiameterPanel
    required property FMD_Review_ShearPanel shearRatePanel
    color: "#0b0b0b"

    property alias modified_pressure: bloodPressureSettingsArea.modified_pressure
    readonly property bool pressureBlocksSave: bloodPressureSettingsArea.visible && bloodPressureSettingsArea.blocksSave
    readonly property var focusItems: [baselineFaultButton, baselineAlertButton, maximumFaultButton, recoveryFaultButton,
                                       recoveryAlertButton, noValidCalibrationSet, noValidCalibrationDopplerXSet,
                                       noValidCalibrationDopplerYSet, bloodPressureSettingsArea, videoFaultButton]
    readonly property bool shearShown: dataPanel.fmdReview.dopplerEnabled && dataPanel.fmdReview.shearRateGraphVisible
    readonly property bool velocityShown: dataPanel.fmdReview.dopplerEnabled && dataPanel.fmdReview.flowVelocityGraphVisible

    // A Doppler value, shown only with Doppler data.
    function doppler(v, decimals) {
        return dataPanel.fmdReview.dopplerEnabled ? TextUtils.valueText(v, decimals, Values.missing, "-.-") : "-.-"
    }

    component SectionTitle: Text {
        font.bold: true
        font.pixelSize: 14
        color: "#AAA"
    }

    // As high as its columns. Given less, the panel scrolls: every row
    // stays reachable, none is cut by the clip above it.
    implicitHeight: columnsRow.implicitHeight + 2 * margin
    readonly property int margin: 10

    // The item the keyboard gives focus to is scrolled into view.
    readonly property Item focusedItem: Window.activeFocusItem
    onFocusedItemChanged: reveal(focusedItem)
    function reveal(item) {
        var inside = item
        while (inside && inside !== columnsRow)
            inside = inside.parent
        if (!inside || !dataView.interactive)
            return
        var box = item.mapToItem(dataView.contentItem, 0, 0, item.width, item.height)
        var top = box.y - margin
        var bottom = box.y + box.height + margin
        if (top < dataView.contentY)
            dataView.contentY = Math.max(0, top)
        else if (bottom > dataView.contentY + dataView.height)
            dataView.contentY = Math.min(dataView.contentHeight - dataView.height, bottom - dataView.height)
    }

    Flickable {
        id: dataView
        objectName: "dataView"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: dataPanel.implicitHeight
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height + 0.5
        // Within the panel's right margin, clear of the values.
        ScrollBar.vertical: ThinScrollBar {
            objectName: "dataScrollBar"
            parent: dataView
            x: dataView.width - width - 1
            y: 1
            height: dataView.height - 2
            thickness: 8
            handleThickness: 6
        }

        RowLayout {
            id: columnsRow
            x: dataPanel.margin
            y: dataPanel.margin
            width: dataView.width - 2 * dataPanel.margin
            spacing: 15

            ColumnLayout {
                Layout.preferredWidth: dataPanel.fmdReview.dataLeftWidth
                Layout.alignment: Qt.AlignTop
                spacing: 5

                TextButton {
                    id: fmdDisplay
                    objectName: "fmdDisplay"
                    Layout.preferredWidth: 205
                    Layout.preferredHeight: 60
                    split: false
                    borderOff: GlobalStyle.colorOff
                    borderOn: GlobalStyle.colorOff
                    tooltipEnabled: false
                    label: ""
                    textButton: ""
                    readonly property string shownValue: Values.percent(dataPanel.fmdReview.fmd)
                    Text {
                        anchors { left: parent.left; top: parent.top; leftMargin: 5; topMargin: 3 }
                        text: (dataPanel.fmdReview.gtnMode ? qsTr("Vasodilation") : qsTr("FMD")) + " [%]"
                        font.pixelSize: 12
                        color: dataPanel.fmdReview.dataLabelColor
                    }
                    Text {
                        objectName: "fmdValue"
                        anchors { right: parent.right; bottom: parent.bottom; rightMargin: 5; bottomMargin: 0 }
                        text: fmdDisplay.shownValue
                        font.pixelSize: 40
                        color: "white"
                    }
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: dataPanel.fmdReview.lineColor }
                SectionTitle { text: qsTr("Diameter") }
                Item {
                    Layout.fillWidth: true; Layout.preferredHeight: dataPanel.fmdReview.fieldHeight
                    FMD_Review_Warning {
                        fmdReview: dataPanel.fmdReview
                        z: 1
                        id: baselineFaultButton
                        objectName: "baselineFaultButton"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: dataPanel.fmdReview.baselineFault && !dataPanel.fmdReview.videoDurationFault
                        onClicked: baselineNotEnoughDataMessage.open()
                    }
                    FMD_Review_Warning {
                        fmdReview: dataPanel.fmdReview
                        z: 1
                        id: baselineAlertButton
                        objectName: "baselineAlertButton"
                        anchors.verticalCenter: parent.verticalCenter
                        colorOn: "yellow"
                        visible: dataPanel.fmdReview.baselineAlert && !dataPanel.fmdReview.baselineFault
                        onClicked: baselineFewDataMessage.open()
                    }
                    FMD_Review_DataField {
                        id: baselineDisplay
                        fmdReview: dataPanel.fmdReview
                        objectName: "baselineDisplay"
                        anchors.fill: parent
                        followLine: dataPanel.meanDiameterPanel.innerFocusItems[5]
                        leftSpace: baselineFaultButton.visible || baselineAlertButton.visible ? 20 : 0
                        label: qsTr("Baseline")
                        unit_measure: "[mm]"
                        textButton: TextUtils.valueText(dataPanel.fmdReview.baselineDiameter, 3, Values.missing, "-.---")
                    }
                }
                Item {
                    Layout.fillWidth: true; Layout.preferredHeight: dataPanel.fmdReview.fieldHeight
                    FMD_Review_Warning {
                        fmdReview: dataPanel.fmdReview
                        z: 1
                        id: maximumFaultButton
                        objectName: "maximumFaultButton"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: dataPanel.fmdReview.maximumFault && !dataPanel.fmdReview.videoDurationFault
                        onClicked: maximumDiameterFaultMessage.open()
                    }
                    FMD_Review_DataField {
                        fmdReview: dataPanel.fmdReview
                        objectName: "maximumDisplay"
                        anchors.fill: parent
                        followLine: dataPanel.meanDiameterPanel.innerFocusItems[6]
                        leftSpace: maximumFaultButton.visible ? 20 : 0
                        label: qsTr("Maximum")
                        unit_measure: "[mm]"
                        textButton: TextUtils.valueText(dataPanel.fmdReview.maximumDiameter, 3, Values.missing, "-.---")
                    }
                }
                Item {
                    Layout.fillWidth: true; Layout.preferredHeight: dataPanel.fmdReview.fieldHeight
                    visible: !dataPanel.fmdReview.gtnMode
                    FMD_Review_Warning {
                        fmdReview: dataPanel.fmdReview
                        z: 1
                        id: recoveryFaultButton
                        objectName: "recoveryFaultButton"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !dataPanel.fmdReview.gtnMode && dataPanel.fmdReview.recoveryFault && !dataPanel.fmdReview.videoDurationFault
                        onClicked: recoveryNotEnoughDataMessage.open()
                    }
                    FMD_Review_Warning {
                        fmdReview: dataPanel.fmdReview
                        z: 1
                        id: recoveryAlertButton
                        objectName: "recoveryAlertButton"
                        anchors.verticalCenter: parent.verticalCenter
                        colorOn: "yellow"
                        visible: !dataPanel.fmdReview.gtnMode && dataPanel.fmdReview.recoveryAlert && !dataPanel.fmdReview.recoveryFault
                        onClicked: recoveryFewDataMessage.open()
                    }
                    FMD_Review_DataField {
                        fmdReview: dataPanel.fmdReview
                        objectName: "recoveryDisplay"
                        anchors.fill: parent
                        followLine: dataPanel.meanDiameterPanel.innerFocusItems[7]
                        leftSpace: recoveryFaultButton.visible || recoveryAlertButton.visible ? 20 : 0
                        label: qsTr("Recovery")
                        unit_measure: "[mm]"
                        textButton: TextUtils.valueText(dataPanel.fmdReview.recoveryDiameter, 3, Values.missing, "-.---")
                    }
                }
                FMD_Review_DataField {
                    fmdReview: dataPanel.fmdReview
                    objectName: "maximumTimeDisplay"
                    Layout.fillWidth: true
                    followLine: dataPanel.meanDiameterPanel.innerFocusItems[8]
                    leftSpace: maximumFaultButton.visible ? 20 : 0
                    label: qsTr("Maximum Time")
                    unit_measure: "[sec]"
                    textButton: TextUtils.valueText(dataPanel.fmdReview.maximumTimeDiameter, 1, Values.missing, "-.---")
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: dataPanel.fmdReview.lineColor }
                SectionTitle { text: qsTr("Calibration") }
                Item {
                    Layout.fillWidth: true; Layout.preferredHeight: dataPanel.fmdReview.fieldHeight
                    FMD_Review_Warning {
                        fmdReview: dataPanel.fmdReview
                        z: 1
                        id: noValidCalibrationSet
                        objectName: "noValidCalibrationSet"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !Values.isValid(dataPanel.fmdReview.calibrationValue)
                        onClicked: calibrationValueErrorMessage.open()
                    }
                    FMD_Review_DataField {
                        fmdReview: dataPanel.fmdReview
                        objectName: "calibrationBModeDisplay"
                        anchors.fill: parent
                        leftSpace: noValidCalibrationSet.visible ? 20 : 0
                        label: qsTr("B-Mode")
                        unit_measure: "[px/mm]"
                        textButton: TextUtils.valueText(dataPanel.fmdReview.calibrationValue, 2, Values.missing, "-.---")
                    }
                }
                Item {
                    Layout.fillWidth: true; Layout.preferredHeight: dataPanel.fmdReview.fieldHeight
                    FMD_Review_Warning {
                        fmdReview: dataPanel.fmdReview
                        z: 1
                        id: noValidCalibrationDopplerXSet
                        objectName: "noValidCalibrationDopplerXSet"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: dataPanel.fmdReview.dopplerEnabled && !Values.isValid(dataPanel.fmdReview.calibrationValueDopplerX)
                        onClicked: calibrationValueErrorMessage.open()
                    }
                    FMD_Review_DataField {
                        fmdReview: dataPanel.fmdReview
                        objectName: "calibrationDopplerXDisplay"
                        anchors.fill: parent
                        leftSpace: noValidCalibrationDopplerXSet.visible ? 20 : 0
                        label: qsTr("Doppler X")
                        unit_measure: "[px/sec]"
                        textButton: dataPanel.fmdReview.dopplerEnabled ? TextUtils.valueText(dataPanel.fmdReview.calibrationValueDopplerX, 2, Values.missing, "-.---") : "-.---"
                    }
                }
                Item {
                    Layout.fillWidth: true; Layout.preferredHeight: dataPanel.fmdReview.fieldHeight
                    FMD_Review_Warning {
                        fmdReview: dataPanel.fmdReview
                        z: 1
                        id: noValidCalibrationDopplerYSet
                        objectName: "noValidCalibrationDopplerYSet"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: dataPanel.fmdReview.dopplerEnabled && !Values.isValid(dataPanel.fmdReview.calibrationValueDopplerY)
                        onClicked: calibrationValueErrorMessage.open()
                    }
                    FMD_Review_DataField {
                        fmdReview: dataPanel.fmdReview
                        objectName: "calibrationDopplerYDisplay"
                        anchors.fill: parent
                        leftSpace: noValidCalibrationDopplerYSet.visible ? 20 : 0
                        label: qsTr("Doppler Y")
                        unit_measure: "[px/cm/sec]"
                        textButton: dataPanel.fmdReview.dopplerEnabled ? TextUtils.valueText(dataPanel.fmdReview.calibrationValueDopplerY, 3, Values.missing, "-.---") : "-.---"
                    }
                }
            }

            ColumnLayout {
                Layout.preferredWidth: dataPanel.fmdReview.dataRightWidth
                Layout.alignment: Qt.AlignTop
                spacing: 5

                FMD_Review_BloodPressure {
                    id: bloodPressureSettingsArea
                    fmdReview: dataPanel.fmdReview
                    objectName: "bloodPressureSettingsArea"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 86
                    visible: dataPanel.fmdReview.bloodPressureAreaVisible
                    onNotLogicalPressureClicked: wrongPressureMessage.open()
                    onNotValidPressureClicked: notValidPressureMessage.open()
                }
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 60
                    Rectangle { height: 1; color: dataPanel.fmdReview.lineColor; anchors { left: parent.left; right: parent.right; top: parent.top } }
                    FMD_Review_DataField {
                        fmdReview: dataPanel.fmdReview
                        objectName: "fmdRDisplay"
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                        visible: !dataPanel.fmdReview.gtnMode
                        valueWidth: dataPanel.fmdReview.fieldValueWidthRight
                        label: qsTr("FMDr")
                        unit_measure: "[%]"
                        textButton: Values.percent(dataPanel.fmdReview.fmdr)
                    }
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: dataPanel.fmdReview.lineColor }
                ColumnLayout {
                    objectName: "shearSection"
                    visible: dataPanel.shearShown
                    spacing: 5
                    Layout.fillWidth: true
                    SectionTitle { text: qsTr("Shear Rate") }
                    FMD_Review_DataField {
                        fmdReview: dataPanel.fmdReview
                        objectName: "baselineShearDisplay"; Layout.fillWidth: true
                        valueWidth: dataPanel.fmdReview.fieldValueWidthRight; followLine: dataPanel.shearRatePanel.innerFocusItems[2]
                        label: qsTr("Baseline"); unit_measure: "[s<sup>-1</sup>]"
                        textButton: dataPanel.doppler(dataPanel.fmdReview.baselineShear, 2)
                    }
                    FMD_Review_DataField {
                        fmdReview: dataPanel.fmdReview
                        objectName: "maximumShearDisplay"; Layout.fillWidth: true
                        valueWidth: dataPanel.fmdReview.fieldValueWidthRight; followLine: dataPanel.shearRatePanel.innerFocusItems[4]
                        label: qsTr("Maximum"); unit_measure: "[s<sup>-1</sup>]"
                        textButton: dataPanel.doppler(dataPanel.fmdReview.maximumShear, 2)
                    }
                    FMD_Review_DataField {
                        fmdReview: dataPanel.fmdReview
                        objectName: "areaShearDisplay"; Layout.fillWidth: true
                        valueWidth: dataPanel.fmdReview.fieldValueWidthRight
                        label: qsTr("Vasodilation Area"); unit_measure: "[   ]"
                        textButton: dataPanel.doppler(dataPanel.fmdReview.areaVasodilationShear, 1)
                    }
                    FMD_Review_DataField {
                        fmdReview: dataPanel.fmdReview
                        objectName: "areaToMaxShearDisplay"; Layout.fillWidth: true
                        visible: !dataPanel.fmdReview.gtnMode
                        valueWidth: dataPanel.fmdReview.fieldValueWidthRight
                        label: qsTr("Area To Max"); unit_measure: "[   ]"
                        textButton: dataPanel.doppler(dataPanel.fmdReview.areaVasodilationToMaxShear, 1)
                    }
                }
                ColumnLayout {
                    objectName: "velocitySection"
                    visible: dataPanel.velocityShown
                    spacing: 5
                    Layout.fillWidth: true
                    SectionTitle { text: qsTr("Flow Velocity") }
                    FMD_Review_DataField {
                        fmdReview: dataPanel.fmdReview
                        objectName: "baselineVelocityDisplay"; Layout.fillWidth: true
                        valueWidth: dataPanel.fmdReview.fieldValueWidthRight; followLine: dataPanel.shearRatePanel.innerFocusItems[6]
                        label: qsTr("Baseline"); unit_measure: "[cm/sec]"
                        textButton: dataPanel.doppler(dataPanel.fmdReview.baselineVelocity, 2)
                    }
                    FMD_Review_DataField {
                        fmdReview: dataPanel.fmdReview
                        objectName: "maximumVelocityDisplay"; Layout.fillWidth: true
                        valueWidth: dataPanel.fmdReview.fieldValueWidthRight; followLine: dataPanel.shearRatePanel.innerFocusItems[8]
                        label: qsTr("Maximum"); unit_measure: "[cm/sec]"
                        textButton: dataPanel.doppler(dataPanel.fmdReview.maximumVelocity, 2)
                    }
                    FMD_Review_DataField {
                        fmdReview: dataPanel.fmdReview
                        objectName: "areaVelocityDisplay"; Layout.fillWidth: true
                        valueWidth: dataPanel.fmdReview.fieldValueWidthRight
                        label: qsTr("Vasodilation Area"); unit_measure: "[cm]"
                        textButton: dataPanel.doppler(dataPanel.fmdReview.areaVasodilationVelocity, 1)
                    }
                    FMD_Review_DataField {
                        fmdReview: dataPanel.fmdReview
                        objectName: "areaToMaxVelocityDisplay"; Layout.fillWidth: true
                        visible: !dataPanel.fmdReview.gtnMode
                        valueWidth: dataPanel.fmdReview.fieldValueWidthRight
                        label: qsTr("Area To Max"); unit_measure: "[cm]"
                        textButton: dataPanel.doppler(dataPanel.fmdReview.areaVasodilationToMaxVelocity, 1)
                    }
                }
                FMD_Review_Warning {
                    id: videoFaultButton
                    fmdReview: dataPanel.fmdReview
                    objectName: "videoFaultButton"
                    visible: dataPanel.fmdReview.videoDurationFault
                    onClicked: videoFaultMessage.open()
                }
            }
        }
    }

    WarningMessagePopup {
        id: baselineNotEnoughDataMessage
        objectName: "baselineNotEnoughDataMessage"
        message: qsTr("WARNING: The baseline doesn't have enough data")
        content: (dataPanel.fmdReview.gtnMode
                  ? qsTr("A baseline measurement of at least %1 sec is required to compute a baseline diameter value. The Vasodilation value will not be computed.")
                  : qsTr("A baseline measurement of at least %1 sec is required to compute a baseline diameter value. The FMD value will not be computed."))
                 .arg(dataPanel.fmdReview.intervalHolder.baselineTimeMin)
    }
    WarningMessagePopup {
        id: baselineFewDataMessage
        objectName: "baselineFewDataMessage"
        accentColor: "yellow"
        message: qsTr("WARNING: Baseline has few data")
        content: qsTr("A baseline measurement of at least %1 sec is required for a reliable baseline diameter value.").arg(dataPanel.fmdReview.intervalHolder.baselineTimeAlert)
    }
    WarningMessagePopup {
        id: maximumDiameterFaultMessage
        objectName: "maximumDiameterFaultMessage"
        message: qsTr("WARNING: Maximum diameter value for vasodilation was not found")
        content: (dataPanel.fmdReview.gtnMode
                  ? qsTr("At least one diameter value must be present in the first %1 sec of vasodilation period. The Vasodilation value will not be computed.")
                  : qsTr("At least one diameter value must be present in the first %1 sec of vasodilation period. The FMD, the FMDr and the Area to Max values will not be computed."))
                 .arg(dataPanel.fmdReview.intervalHolder.vasodilationTimeAlert)
    }
    WarningMessagePopup {
        id: recoveryNotEnoughDataMessage
        objectName: "recoveryNotEnoughDataMessage"
        message: qsTr("WARNING: Recovery doesn't have enough data")
        // Two sentences of their own translation: the blank between them is ours.
        content: qsTr("A recovery measurement of at least %1 sec is required to compute a recovery diameter value.").arg(dataPanel.fmdReview.intervalHolder.vasodilationTimeAlert)
                 + " " + qsTr("The FMDr value will not be computed.")
    }
    WarningMessagePopup {
        id: recoveryFewDataMessage
        objectName: "recoveryFewDataMessage"
        accentColor: "yellow"
        message: qsTr("WARNING: Recovery has few data")
        content: qsTr("A recovery measurement of at least %1 sec is required for a reliable recovery diameter value.").arg(dataPanel.fmdReview.intervalHolder.vasodilationTimeAlert)
    }
    WarningMessagePopup {
        id: calibrationValueErrorMessage
        objectName: "calibrationValueErrorMessage"
        message: qsTr("WARNING: calibration value error.")
        content: qsTr("Calibration value is not constant during the analysis.")
    }
    WarningMessagePopup {
        id: videoFaultMessage
        objectName: "videoFaultMessage"
        message: qsTr("This video is less than %1 sec long.").arg(dataPanel.fmdReview.intervalHolder.baselineTimeMin + dataPanel.fmdReview.intervalHolder.ischemiaTimeMin
                                                                  + dataPanel.fmdReview.intervalHolder.vasodilationTimeMin)
        content: qsTr("Only instantaneous values are computed. Results can not be calculated.")
    }
    PressureOrderWarning { id: wrongPressureMessage }
    WarningMessagePopup {
        id: notValidPressureMessage
        objectName: "notValidPressureMessage"
        message: qsTr("ATTENTION: Blood pressure is not set.")
        content: ""
    }
}
