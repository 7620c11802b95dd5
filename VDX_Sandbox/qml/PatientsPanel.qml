import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VDXCommon

// The Patients tab: the patients, a search over them, filter chips for sex
// and age, and the patient editor.
RecordPanel {
    id: patientsPanel
    tableComponent: Component { PatientsTable {} }
    moduleFile: "PatientModule.qml"
    addTooltip: qsTr("Add New Patient")
    sortRoleIndex: 5
    scrollAfterMoves: false
    property bool showFilterGrid: false
    property int menuOpenDuration: 300
    property int menuCloseDuration: 200
    filterContent: patientFilters
    extraFocusGroups: filterButton ? Array.of(filterButton).concat(filterObject.guiElements).concat([removeAllButton]) : []
    // The filter area's parts, once the record tab has made it.
    property Item filterButton: null
    property Item filterChipRow: null
    property ButtonSet02_archive removeAllButton: null

    function filterStudies(item) {
        archive.studiesTab.patientSelected = item
        archive.studiesTab.patientIdFilter = item.id_vdx
        archive.studiesTab.tableFilter = "studies"
        archive.archiveTabs.setCurrentIndex(0)
    }

    // The chips: chip i goes with the chip condition i, after the search condition.
    QtObject {
        id: filterObject
        property var guiElements: []
        property color filterColorOn: "#FFEEEEEE"
        function addFilter(text, condition, attribute) {
            var chip = chipComponent.createObject(patientsPanel.filterChipRow, { "text": text, "attribute": attribute,
                                                                                 "filterColorOn": filterObject.filterColorOn }) as FilterChip
            chip.removeTrigger.connect(removeFilter)
            guiElements = guiElements.concat([chip])
            patientsPanel.panelFilter.extraConditions = patientsPanel.panelFilter.extraConditions.concat([condition])
            return chip
        }
        function removeFilter(chip) {
            var i = guiElements.indexOf(chip)
            if (i < 0) {
                console.log("An error occurred for the search criteria")
                return
            }
            chip.destroy()
            var chips = guiElements.slice()
            chips.splice(i, 1)
            guiElements = chips
            var conditions = patientsPanel.panelFilter.extraConditions.slice()
            conditions.splice(i, 1)
            patientsPanel.panelFilter.extraConditions = conditions
        }
        function clearFilters() {
            for (var i = 0; i < guiElements.length; ++i)
                guiElements[i].destroy()
            guiElements = []
            patientsPanel.panelFilter.extraConditions = []
            patientsPanel.searchField.text = ""
            patientsPanel.panelFilter.textSearchField = ""
        }
    }
    FilterObjects { id: filterObjects; filterObject: filterObject }
    QtObject {
        id: filterSex
        property string attribute: "sex"
        function getText(idx) { return [qsTr("Sex Unknown"), qsTr("Male"), qsTr("Female")][idx] }
        function applyFilter(idx) {
            return filterObject.addFilter(getText(idx), { "data_type": "single_value", "comparison_type": "equal",
                "table": "patients", "table_column": "sex", "value": ["U", "M", "F"][idx] }, attribute)
        }
    }
    Component {
        id: chipComponent
        FilterChip {
            iconSource: filterObjects.attributes[attribute] ? filterObjects.attributes[attribute][0] : "" // qmllint disable unqualified
            removeAllHovered: patientsPanel.removeAllButton ? patientsPanel.removeAllButton.hovered : false // qmllint disable unqualified
        }
    }

    Component {
        id: patientFilters
        ColumnLayout {
            id: filters
            spacing: 5
            Component.onCompleted: {
                patientsPanel.filterButton = showFiltersEditingButton // qmllint disable unqualified
                patientsPanel.filterChipRow = filtersRow
                patientsPanel.removeAllButton = searchCancelButton
            }
            RowLayout {
                spacing: 20
                ButtonSet02_archive {
                    id: showFiltersEditingButton
                    objectName: "showFiltersEditingButton"
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    imageSource: patientsPanel.showFilterGrid ? "qrc:/VDX_Common/images/filter_up.png" // qmllint disable unqualified
                                                             : "qrc:/VDX_Common/images/filter_down.png"
                    tooltipText: qsTr("Filters")
                    onClicked: patientsPanel.showFilterGrid = !patientsPanel.showFilterGrid // qmllint disable unqualified
                }
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 40
                    Flickable {
                        id: strip
                        anchors.fill: parent
                        contentWidth: filtersRow.width
                        clip: true
                        flickableDirection: Flickable.HorizontalFlick
                        Row { id: filtersRow; objectName: "filtersRow"; height: 40; spacing: 5 }
                        ScrollBar.horizontal: ScrollBar {
                            policy: filtersRow.width > strip.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                        }
                    }
                    ButtonSet02_archive {
                        id: searchCancelButton
                        objectName: "searchCancelButton"
                        width: 40
                        height: 40
                        x: Math.min(filtersRow.width + 4, strip.width + 5)
                        visible: filterObject.guiElements.length >= 2 // qmllint disable unqualified
                        imageSource: "qrc:/VDX_Common/images/cancel.png"
                        tooltipText: qsTr("Remove filters")
                        onClicked: filterObject.clearFilters() // qmllint disable unqualified
                    }
                }
                Item { Layout.preferredWidth: 25 }
            }
            GridLayout {
                id: filterGridArea
                objectName: "filterGridArea"
                visible: patientsPanel.showFilterGrid // qmllint disable unqualified
                Layout.fillWidth: true
                columns: 5
                columnSpacing: 20
                FilterCombo {
                    id: comboSex
                    objectName: "comboSex"
                    iconVisible: patientsPanel.archive.comboIconVisible // qmllint disable unqualified
                    label: qsTr("Sex:")
                    imageSource: "qrc:/VDX_Common/images/sex.png"
                    choices: function() { return filterObjects.refreshModel([0, 1, 2], filterSex) }
                    itemPresenter: function(v) { return ["Undefined", "M", "F"][v] }
                    onChosen: (v) => filterSex.applyFilter(v)
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 40
                    color: "#eee"
                    border.width: KeyboardNavigation.enableKeyboardNavigation && KeyboardNavigation.keyboardActive && ageSlider.activeFocus ? 3 : 0
                    border.color: GlobalStyle.focusOutlineColor
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        Text { text: qsTr("Age:"); anchors.verticalCenter: parent.verticalCenter }
                        CustomRangeSlider {
                            id: ageSlider
                            objectName: "ageSlider"
                            width: 160
                            from: 0
                            to: 100
                            readonly property int ageMin: lower === from ? -1 : lower
                            readonly property int ageMax: upper === to ? -1 : upper
                            readonly property bool validRange: (ageMin >= 0 || ageMax >= 0)
                                                               && (ageMin * ageMax < 0 || ageMin <= ageMax)
                            function chipText() {
                                if (ageMin === ageMax)
                                    return qsTr("Age = %1").arg(ageMin)
                                if (ageMin < 0)
                                    return qsTr("Age ≤ %1").arg(ageMax)
                                if (ageMax < 0)
                                    return qsTr("Age ≥ %1").arg(ageMin)
                                return qsTr("Age from %1 to %2").arg(ageMin).arg(ageMax)
                            }
                            onValuesChanged: {
                                var old = filterObjects.retrieveFilterElement("age") // qmllint disable unqualified
                                if (old)
                                    filterObject.removeFilter(old)
                                if (!validRange)
                                    return
                                var chip = filterObject.addFilter(chipText(), { "data_type": "date_range_relative",
                                    "table_role": "patients.birthdate", "min": ageMin, "max": ageMax }, "age")
                                chip.removeTrigger.connect(ageSlider.resetSlider)
                            }
                        }
                    }
                }
                Item { Layout.fillWidth: true }
                Item { Layout.fillWidth: true }
                Item { Layout.fillWidth: true }
            }
        }
    }
}
