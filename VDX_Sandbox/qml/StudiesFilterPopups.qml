import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import VDXCommon

// The three filters of the studies panel that need more than a list: the
// studies-or-documents choice under the operator combo, the age range under
// the age combo, and the creation-date range dialog.
Item {
    id: popups
    // The studies panel whose combo boxes these popups open from and whose
    // filters they add; untyped, as that type is made of this one.
    required property var studiesPanel

    function operatorOnStudies() { return operatorFilterPopup.filterOnStudies }
    function openOperatorChoice() { operatorFilterPopup.open() }
    function closeOperatorChoice() { operatorFilterPopup.close() }
    function openAge() { ageFilterPopup.open() }
    function openDateRange() { dateRangePopup.open() }

    // Defaults of the date range: from one year back to tomorrow.
    function initDates() {
        var from = new Date()
        from.setFullYear(from.getFullYear() - 1)
        dateRangePopup._lastDateFrom = from
        dateRangePopup._lastDateTo = dateRangePopup.tomorrow()
    }

    property alias operatorFilterPopup: operatorFilterPopup
    property alias ageFilterPopup: ageFilterPopup
    property alias ageSlider: ageSlider
    property alias dateRangePopup: dateRangePopup

    Popup {
        id: operatorFilterPopup
        objectName: "operatorFilterPopup"
        parent: popups.studiesPanel.comboOperators
        x: -12
        y: popups.studiesPanel.comboOperators.height - 12
        width: 0
        height: 0
        padding: 0
        closePolicy: Popup.NoAutoClose
        property bool filterOnStudies: false
        property bool filterOnDocuments: true
        background: Item {}
        onOpened: {
            if ((KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) && KeyboardNavigation.keyboardActive)
                operatorStudies.forceActiveFocus()
        }
        Rectangle {
            x: 12
            y: 12
            width: popups.studiesPanel.comboOperators.width
            height: 40
            color: "#e9e9e9"
            border.width: 0
            Rectangle { width: 1; height: parent.height; color: "#327fdf" }
            Rectangle { x: parent.width - 1; width: 1; height: parent.height; color: "#327fdf" }
            MouseArea { anchors.fill: parent }
            Row {
                anchors.centerIn: parent
                spacing: 10
                ChoiceMark {
                    id: operatorStudies
                    colorOn: popups.studiesPanel.archive.colorOn
                    objectName: "operatorStudies"
                    marked: operatorFilterPopup.filterOnStudies
                    iconSource: "qrc:/VDX_Common/images/study.png"
                    iconColor: "#202020"
                    tooltipText: qsTr("Filter studies")
                    onChosen: {
                        operatorFilterPopup.filterOnDocuments = false
                        operatorFilterPopup.filterOnStudies = true
                    }
                    Keys.onRightPressed: operatorDocuments.forceActiveFocus()
                    Keys.onDownPressed: popups.studiesPanel.comboOperators.forceActiveFocus()
                    Keys.onEscapePressed: operatorFilterPopup.close()
                }
                ChoiceMark {
                    id: operatorDocuments
                    colorOn: popups.studiesPanel.archive.colorOn
                    objectName: "operatorDocuments"
                    marked: operatorFilterPopup.filterOnDocuments
                    iconSource: "qrc:/VDX_Common/images/document.png"
                    iconColor: "#5c5c5c"
                    tooltipText: qsTr("Filter documents")
                    onChosen: {
                        operatorFilterPopup.filterOnStudies = false
                        operatorFilterPopup.filterOnDocuments = true
                    }
                    Keys.onLeftPressed: operatorStudies.forceActiveFocus()
                    Keys.onDownPressed: popups.studiesPanel.comboOperators.forceActiveFocus()
                    Keys.onEscapePressed: operatorFilterPopup.close()
                }
            }
        }
    }

    Popup {
        id: ageFilterPopup
        objectName: "ageFilterPopup"
        parent: popups.studiesPanel.comboAge
        x: -12
        y: 40 - 12
        width: 0
        height: 0
        padding: 0
        background: Item {}
        onAboutToHide: popups.studiesPanel.comboAge.popup.close()
        onOpened: {
            if ((KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) && KeyboardNavigation.keyboardActive)
                ageSlider.forceActiveFocus()
        }
        onClosed: {
            if ((KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) && KeyboardNavigation.keyboardActive)
                popups.studiesPanel.comboAge.forceActiveFocus()
        }
        Rectangle {
            x: 12
            y: 12
            width: popups.studiesPanel.comboAge.width
            height: 40
            color: "#eeeeee"
            border.width: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && ageSlider.activeFocus ? 3 : 1
            border.color: border.width === 3 ? GlobalStyle.focusOutlineColor : "#327fdf"
            MouseArea { anchors.fill: parent }
            CustomRangeSlider {
                id: ageSlider
                objectName: "ageSlider"
                anchors.centerIn: parent
                width: parent.width - 20
                from: 0
                to: 100
                readonly property int ageMin: lower === from ? -1 : lower
                readonly property int ageMax: upper === to ? -1 : upper
                readonly property bool validRange: (ageMin >= 0 || ageMax >= 0) && (ageMin * ageMax < 0 || ageMin <= ageMax)

                function getCondition() {
                    if (!validRange)
                        return null
                    return { "data_type": "date_range_relative", "table_role": "patients.birthdate",
                             "min": ageMin, "max": ageMax }
                }
                function getText() {
                    if (!validRange)
                        return null
                    if (ageMin === ageMax)
                        return qsTr("Age = %1").arg(ageMin)
                    if (ageMin < 0)
                        return qsTr("Age ≤ %1").arg(ageMax)
                    if (ageMax < 0)
                        return qsTr("Age ≥ %1").arg(ageMin)
                    return qsTr("Age from %1 to %2").arg(ageMin).arg(ageMax)
                }
                function updateAgeFilter() {
                    console.log("age slider", from, to, "range", lower, upper, "bounds", ageMin, ageMax)
                    var old = popups.studiesPanel.filterObjects.retrieveFilterElement("age")
                    if (old)
                        popups.studiesPanel.filterObject.removeDocAndStudyFilter(old)
                    if (validRange) {
                        var chip = popups.studiesPanel.filterObject.addDocAndStudyFilter(getText(), getCondition(), "age", "studies")
                        chip.removeTrigger.connect(ageSlider.resetSlider)
                    }
                    if ((KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) && KeyboardNavigation.keyboardActive)
                        ageFilterPopup.close()
                }
                onValuesChanged: updateAgeFilter()
                Keys.onTabPressed: {
                    if ((KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) && KeyboardNavigation.keyboardActive)
                        ageFilterPopup.close()
                }
                Keys.onBacktabPressed: {
                    if ((KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) && KeyboardNavigation.keyboardActive)
                        ageFilterPopup.close()
                }
            }
        }
    }

    Popup {
        id: dateRangePopup
        objectName: "dateRangePopup"
        parent: DialogLayer.overlay
        modal: true
        focus: true
        width: 900
        height: 350
        padding: 0
        anchors.centerIn: parent
        T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }
        background: Rectangle { color: GlobalStyle.scContentColor }

        property bool _filterOnStudies: true
        property var _lastDateFrom
        property var _lastDateTo
        property bool _lastFilterOnStudies: true
        readonly property var minAllowedDate: new Date(1900, 0, 1)
        property var rangeItems: [presetToday, presetWeek, presetMonth, presetTwoMonths, presetYear]
        property var focusGroups: Array.of(cancelButtonS).concat(rangeItems).concat([datePickerFrom, datePickerTo,
            dataRangeFilterStudies, dataRangeFilterDocuments, dataRangeSubmit])

        function tomorrow() {
            var d = new Date()
            d.setHours(0, 0, 0, 0)
            d.setDate(d.getDate() + 1)
            return d
        }
        function loadDateRange(index) {
            var from = new Date()
            from.setHours(0, 0, 0, 0)
            if (index === 1)
                from.setDate(from.getDate() - 7)
            else if (index === 2)
                from.setMonth(from.getMonth() - 1)
            else if (index === 3)
                from.setMonth(from.getMonth() - 2)
            else if (index === 4)
                from.setFullYear(from.getFullYear() - 1)
            var to = tomorrow()
            datePickerFrom.setDate(from)
            datePickerTo.setDate(to)
            _lastDateFrom = from
            _lastDateTo = to
            console.log("date range preset", index)
        }
        function applyDateRangeFilter() {
            var from = datePickerFrom.selectedDate
            var to = datePickerTo.selectedDate
            console.log("StudiesPanel > dateRangePopup >" + " FROM " + from + " TO " + to + " ON "
                        + (_filterOnStudies ? "STUDIES" : "DOCUMENTS"))
            var old = popups.studiesPanel.filterObjects.retrieveFilterElement("date")
            if (old) {
                old.visible = false
                popups.studiesPanel.filterObject.removeDocAndStudyFilter(old)
            }
            var fromText = Qt.formatDate(from, "yyyy-MM-dd")
            var toText = Qt.formatDate(to, "yyyy-MM-dd")
            if (fromText === Qt.formatDate(minAllowedDate, "yyyy-MM-dd") && toText === Qt.formatDate(new Date(), "yyyy-MM-dd"))
                return
            popups.studiesPanel.filterObject.addDocAndStudyFilter("FROM " + fromText + " TO " + toText, {
                "data_type": "date_range_absolute",
                "table_role": _filterOnStudies ? "studies.creation_date" : "documents.creation_date",
                "dateFrom": fromText, "dateTo": toText }, "date", _filterOnStudies ? "studies" : "documents")
            _lastDateFrom = from
            _lastDateTo = to
            _lastFilterOnStudies = _filterOnStudies
            close()
        }

        onAboutToShow: {
            datePickerFrom.setDate(_lastDateFrom)
            datePickerTo.setDate(_lastDateTo)
            _filterOnStudies = _lastFilterOnStudies
            height = GlobalStyle.scTopHeight + GlobalStyle.scTopMargin + body.implicitHeight + GlobalStyle.scBottomMargin + GlobalStyle.scBottomHeight
        }
        onAboutToHide: popups.studiesPanel.comboDate2.popup.close()
        onVisibleChanged: {
            if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
                return
            if (visible)
                KeyboardNavigation.focusManager.pushGroups(focusGroups, dateRangePopup)
            else
                KeyboardNavigation.focusManager.popGroups()
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: GlobalStyle.scTopHeight
                color: GlobalStyle.scTopColor
                Rectangle { visible: GlobalStyle.scTopLine; width: parent.width; height: 1; anchors.bottom: parent.bottom; color: GlobalStyle.scLineColor }
                MultiLabel {
                    index: 4
                    text: qsTr("Date Range Filter")
                    anchors.left: parent.left
                    anchors.leftMargin: GlobalStyle.scLeftMargin
                    anchors.verticalCenter: parent.verticalCenter
                }
                ButtonSet02_archive {
                    id: cancelButtonS
                    width: GlobalStyle.archiveTopButtonDim
                    height: GlobalStyle.archiveTopButtonDim
                    radius: GlobalStyle.archiveTopButtonRadius
                    margin: 4
                    anchors.right: parent.right
                    anchors.rightMargin: GlobalStyle.scRightMargin
                    anchors.verticalCenter: parent.verticalCenter
                    imageSource: "qrc:/VDX_Common/images/cancel.png"
                    tooltipText: qsTr("Close")
                    onClicked: dateRangePopup.close()
                }
            }
            RowLayout {
                id: body
                Layout.fillWidth: true
                Layout.topMargin: GlobalStyle.scTopMargin
                Layout.bottomMargin: GlobalStyle.scBottomMargin
                Layout.leftMargin: GlobalStyle.scLeftMargin
                Layout.rightMargin: GlobalStyle.scRightMargin
                spacing: 0
                Item {
                    Layout.preferredWidth: 150
                    Layout.preferredHeight: ranges.height + 55
                    Column {
                        id: ranges
                        y: 55
                        width: 100
                        spacing: 10
                        DatePreset { id: presetToday; text: "today"; onChosen: dateRangePopup.loadDateRange(0) }
                        DatePreset { id: presetWeek; text: "last week"; onChosen: dateRangePopup.loadDateRange(1) }
                        DatePreset { id: presetMonth; text: "last month"; onChosen: dateRangePopup.loadDateRange(2) }
                        DatePreset { id: presetTwoMonths; text: "last 2 month"; onChosen: dateRangePopup.loadDateRange(3) }
                        DatePreset { id: presetYear; text: "last year"; onChosen: dateRangePopup.loadDateRange(4) }
                    }
                }
                ColumnLayout {
                    spacing: 0
                    Row {
                        spacing: 40
                        Layout.preferredHeight: 50
                        Repeater {
                            model: [{ caption: qsTr("START DATE"), picker: datePickerFrom },
                                    { caption: qsTr("END DATE"), picker: datePickerTo }]
                            Column {
                                id: dateColumn
                                required property var modelData
                                width: datePickerFrom.width // qmllint disable unqualified
                                Text { text: dateColumn.modelData.caption; font.pixelSize: 10; color: "#aaa" }
                                Text {
                                    text: dateColumn.modelData.picker.selectedDate ? dateColumn.modelData.picker.selectedDate.toLocaleDateString(Qt.locale()) : ""
                                    font.pixelSize: 20
                                }
                            }
                        }
                    }
                    Row {
                        spacing: 40
                        DatePicker {
                            id: datePickerFrom
                            objectName: "datePickerFrom"
                            width: 280
                            height: 240
                            onUpdated: {
                                if (selectedDate > datePickerTo.selectedDate)
                                    datePickerTo.setDate(selectedDate)
                            }
                        }
                        DatePicker {
                            id: datePickerTo
                            objectName: "datePickerTo"
                            width: 280
                            height: 240
                            onUpdated: {
                                if (selectedDate < datePickerFrom.selectedDate)
                                    datePickerFrom.setDate(selectedDate)
                            }
                        }
                    }
                }
            }
            Item { Layout.fillHeight: true }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: GlobalStyle.scBottomHeight
                color: GlobalStyle.scBottomColor
                Rectangle { visible: GlobalStyle.scBottomLine; width: parent.width; height: 1; color: GlobalStyle.scLineColor }
                Row {
                    anchors.right: parent.right
                    anchors.rightMargin: GlobalStyle.scRightMargin
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    ChoiceMark {
                        id: dataRangeFilterStudies
                        colorOn: popups.studiesPanel.archive.colorOn
                        objectName: "dataRangeFilterStudies"
                        width: 70
                        marked: dateRangePopup._filterOnStudies
                        iconSource: "qrc:/VDX_Common/images/study.png"
                        iconColor: "#202020"
                        tooltipText: qsTr("Filter studies")
                        onChosen: dateRangePopup._filterOnStudies = true
                    }
                    ChoiceMark {
                        id: dataRangeFilterDocuments
                        colorOn: popups.studiesPanel.archive.colorOn
                        objectName: "dataRangeFilterDocuments"
                        width: 70
                        marked: !dateRangePopup._filterOnStudies
                        iconSource: "qrc:/VDX_Common/images/document.png"
                        iconColor: "#5c5c5c"
                        tooltipText: qsTr("Filter documents")
                        onChosen: dateRangePopup._filterOnStudies = false
                    }
                    DatePreset {
                        id: dataRangeSubmit
                        objectName: "dataRangeSubmit"
                        width: 100
                        height: 40
                        text: ""
                        iconSource: "qrc:/VDX_Common/images/ok.png"
                        tooltipText: qsTr("Submit date range")
                        onChosen: dateRangePopup.applyDateRangeFilter()
                    }
                }
            }
        }
    }
}
