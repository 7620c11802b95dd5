import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VDXCommon
import VendrixShell

// The studies panel's filter area: the Filters button, the strip of filter
// chips with "Remove filters", the search field, and the grid of ten filter
// combo boxes, each offering only what is not filtered yet.
Rectangle {
    id: area
    radius: 2
    color: filterAreaBackground
    implicitHeight: content.implicitHeight + 20
    // Fixed, so that the columns' widths (from the area's width) do not feed back into it.
    implicitWidth: 1500

    property alias showFiltersEditingButton: showFiltersEditingButton
    property alias searchCancelButton: searchCancelButton
    property alias searchField: searchField
    property alias filtersRow: filtersRow
    property alias comboDocumentType: comboDocumentType
    property alias comboProtocols: comboProtocols
    property alias comboTags: comboTags
    property alias comboSex: comboSex
    property alias comboPatients: comboPatients
    property alias comboOperators: comboOperators
    property alias comboInstitutes: comboInstitutes
    property alias comboAge: comboAge
    property alias comboDate2: comboDate2
    property alias lastImportCombo: lastImportCombo

    readonly property real cellWidth: Math.max(0, (width - 20 - 4 * 20) / 5)

    function documentTypes() {
        var types = new Array()
        var plugins = PluginManager.plugins
        for (var i = 0; i < plugins.length; ++i)
            types = types.concat(plugins[i].getPluginDocumentTypes())
        return types
    }
    function patientRows(text) {
        var needle = String(text).toLowerCase()
        var rows = filterObjects.getModelArray(ArchiveLists.patientFilter).filter(function(row) {
            if (needle === "")
                return true
            return [row.first_name, row.last_name, row.id_vdx].some(function(v) {
                return v !== undefined && v !== null && String(v).toLowerCase().indexOf(needle) >= 0
            })
        })
        return filterObjects.refreshModel(rows, filterPatient)
    }
    function nameOf(row) { return row && row.name !== undefined && row.name !== null ? String(row.name) : "" }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        RowLayout {
            spacing: 20
            Layout.fillWidth: true
            // Both boxes may shrink: a box of fixed width would hold the
            // area at the width it had before it was laid out (the 1500 px
            // of its implicit width), running the filters past the window.
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.maximumWidth: Layout.preferredWidth
                Layout.preferredWidth: area.cellWidth * 4 + 3 * 20
                Layout.preferredHeight: filtersRow.width > chipStrip.width ? 52 : 40
                ButtonSet02_archive {
                    id: showFiltersEditingButton
                    objectName: "showFiltersEditingButton"
                    anchors.top: parent.top
                    imageSource: showFilterGrid ? "qrc:/VDX_Common/images/filter_up.png"
                                                : "qrc:/VDX_Common/images/filter_down.png"
                    tooltipText: qsTr("Filters")
                    onClicked: showFilterGrid = !showFilterGrid
                }
                Flickable {
                    id: chipStrip
                    objectName: "chipStrip"
                    x: 45
                    width: parent.width - 45
                    height: parent.height
                    contentWidth: filtersRow.width
                    contentHeight: 40
                    clip: true
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    Row {
                        id: filtersRow
                        objectName: "filtersRow"
                        height: 40
                        spacing: 5
                    }
                    ScrollBar.horizontal: ScrollBar {
                        policy: filtersRow.width > chipStrip.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                        height: 6
                        contentItem: Rectangle { implicitHeight: 6; radius: 10; color: "#888" }
                        background: Rectangle { implicitHeight: 6; radius: 10; color: "#33ffffff" }
                    }
                }
                ButtonSet02_archive {
                    id: searchCancelButton
                    objectName: "searchCancelButton"
                    width: 40
                    height: 40
                    x: 45 + Math.min(filtersRow.width - 1 + 5, chipStrip.width - 40)
                    visible: filterObject.guiElements.length > 1
                    imageSource: "qrc:/VDX_Common/images/cancel.png"
                    tooltipText: qsTr("Remove filters")
                    onClicked: filterObject.clearFilters()
                }
            }
            SearchField {
                id: searchField
                objectName: "searchField"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.maximumWidth: Layout.preferredWidth
                Layout.preferredWidth: area.cellWidth
                Layout.preferredHeight: 40
                onChanged: searchFilterObject.textSearchField = text
            }
        }

        GridLayout {
            id: filterGridArea
            objectName: "filterGridArea"
            Layout.fillWidth: true
            Layout.preferredHeight: showFilterGrid ? implicitHeight : 0
            columns: 5
            columnSpacing: 20
            rowSpacing: 10
            clip: true
            visible: Layout.preferredHeight > 0
            Behavior on Layout.preferredHeight {
                NumberAnimation {
                    duration: showFilterGrid ? menuOpenDuration : menuCloseDuration
                    easing.type: showFilterGrid ? Easing.OutQuad : Easing.InQuad
                }
            }

            FilterCombo {
                id: comboDocumentType
                objectName: "comboDocumentType"
                label: qsTr("Document Type:")
                imageSource: "qrc:/VDX_Common/images/document.png"
                choices: function() { return filterObjects.refreshModel(area.documentTypes(), documentTypeFilter) }
                itemPresenter: function(v) { return String(v) }
                onChosen: (v) => documentTypeFilter.applyFilter(v)
            }
            FilterCombo {
                id: comboProtocols
                objectName: "comboProtocols"
                label: qsTr("Protocol:")
                imageSource: "qrc:/VDX_Common/images/protocol.png"
                choices: function() { return filterObjects.refreshModel(filterObjects.getModelArray(ArchiveLists.protocolsFilter), filterProtocol) }
                itemPresenter: area.nameOf
                onChosen: (row) => {
                    studiesTab.protocolSelected = row
                    filterProtocol.applyFilter(row.id)
                }
            }
            FilterCombo {
                id: comboTags
                objectName: "comboTags"
                label: qsTr("Tag:")
                imageSource: "qrc:/VDX_Common/images/tag.png"
                choices: function() {
                    ArchiveLists.tagsFilter.conditions = []
                    if (SettingsManager.getConfigSettingValue("USE_CUSTOM_TAGS") !== true)
                        ArchiveLists.tagsFilter.conditions = [{ "data_type": "single_value", "table": "tags", "table_column": "id",
                                                   "comparison_type": "smaller", "value": "0" }]
                    return filterObjects.refreshModel(filterObjects.getModelArray(ArchiveLists.tagsFilter), filterTag)
                }
                itemPresenter: area.nameOf
                onChosen: (row) => {
                    studiesTab.tagSelected = row
                    filterTag.applyFilter(row.id)
                }
            }
            FilterCombo {
                id: comboSex
                objectName: "comboSex"
                label: qsTr("Sex:")
                imageSource: "qrc:/VDX_Common/images/sex.png"
                choices: function() { return filterObjects.refreshModel([0, 1, 2], filterSex) }
                itemPresenter: function(v) { return ["Undefined", "M", "F"][v] }
                onChosen: (v) => filterSex.applyFilter(v)
            }
            FilterCombo {
                id: comboPatients
                objectName: "comboPatients"
                label: qsTr("Patient:")
                imageSource: "qrc:/VDX_Common/images/patient.png"
                searchAreaVisible: true
                customLayout: 0
                hasCustomHeaderDelegate: true
                choices: function() { return area.patientRows(comboPatients.textToFilter) }
                onTextToFilterChanged: model = area.patientRows(textToFilter)
                onChosen: (row) => {
                    studiesTab.patientSelected = row
                    filterPatient.applyFilter(row.id_vdx)
                    comboPatients.textToFilter = ""
                }
                Component.onCompleted: model = filterObjects.getModelArray(ArchiveLists.patientFilter)
            }
            FilterCombo {
                id: comboOperators
                objectName: "comboOperators"
                label: qsTr("Operator:")
                imageSource: "qrc:/VDX_Common/images/operator.png"
                hasCustomHeaderDelegate: true
                popupVerticalShift: 40
                choices: function() { return filterObjects.refreshModel(filterObjects.getModelArray(ArchiveLists.userModel), filterOperator) }
                itemPresenter: function(row) { return String(row.last_name) + " * " + String(row.first_name) }
                onOpening: filterPopups.openOperatorChoice()
                onClosing: filterPopups.closeOperatorChoice()
                onChosen: (row) => {
                    studiesTab.operatorSelected = row
                    filterOperator.applyFilter(row.id, filterPopups.operatorOnStudies() ? "studies" : "documents")
                    filterPopups.closeOperatorChoice()
                }
            }
            FilterCombo {
                id: comboInstitutes
                objectName: "comboInstitutes"
                label: qsTr("Institute:")
                imageSource: "qrc:/VDX_Common/images/institute.png"
                choices: function() { return filterObjects.refreshModel(filterObjects.getModelArray(ArchiveLists.instituteModel), filterInstitute) }
                itemPresenter: area.nameOf
                onChosen: (row) => {
                    studiesTab.instituteSelected = row
                    filterInstitute.applyFilter(row.id)
                }
            }
            FilterCombo {
                id: comboAge
                objectName: "comboAge"
                label: qsTr("Age:")
                imageSource: "qrc:/VDX_Common/images/info.png"
                hasCustomHeaderDelegate: true
                choices: function() { return [] }
                onOpening: filterPopups.openAge()
            }
            FilterCombo {
                id: comboDate2
                objectName: "comboDate2"
                label: qsTr("Date:")
                imageSource: "qrc:/VDX_Common/images/clock.png"
                indicatorIcon: "square"
                choices: function() { return [] }
                onOpening: filterPopups.openDateRange()
            }
            FilterCombo {
                id: lastImportCombo
                objectName: "lastImportCombo"
                label: qsTr("Last Import:")
                imageSource: "qrc:/VDX_Common/images/import-single.png"
                indicatorIcon: "square"
                choices: function() { return [] }
                onOpened: {
                    lastImport.updateFilter()
                    lastImportCombo.popup.close()
                }
            }
        }
    }
}
