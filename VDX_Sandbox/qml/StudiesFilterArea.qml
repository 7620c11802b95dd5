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
    color: studiesPanel.archive.filterAreaBackground
    implicitHeight: content.implicitHeight + 20
    // Fixed, so that the columns' widths (from the area's width) do not feed back into it.
    implicitWidth: 1500

    // The studies panel this area filters: its filter state and value
    // filters, and the archive around it; untyped, as that type is made of this one.
    required property var studiesPanel
    // The panel's filter state and value filters, as the controls use them.
    readonly property var filterObject: studiesPanel.filterObject
    readonly property var searchFilterObject: studiesPanel.searchFilterObject
    readonly property FilterObjects filterObjects: studiesPanel.filterObjects
    readonly property StudiesFilterPopups filterPopups: studiesPanel.filterPopups
    readonly property var documentTypeFilter: studiesPanel.documentTypeFilter
    readonly property var filterProtocol: studiesPanel.filterProtocol
    readonly property var filterTag: studiesPanel.filterTag
    readonly property var filterSex: studiesPanel.filterSex
    readonly property var filterPatient: studiesPanel.filterPatient
    readonly property var filterOperator: studiesPanel.filterOperator
    readonly property var filterInstitute: studiesPanel.filterInstitute
    readonly property var lastImport: studiesPanel.lastImport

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
        var rows = area.filterObjects.getModelArray(ArchiveLists.patientFilter).filter(function(row) {
            if (needle === "")
                return true
            return [row.first_name, row.last_name, row.id_vdx].some(function(v) {
                return v !== undefined && v !== null && String(v).toLowerCase().indexOf(needle) >= 0
            })
        })
        return area.filterObjects.refreshModel(rows, area.filterPatient)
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
                    imageSource: area.studiesPanel.showFilterGrid ? "qrc:/VDX_Common/images/filter_up.png"
                                                : "qrc:/VDX_Common/images/filter_down.png"
                    tooltipText: qsTr("Filters")
                    onClicked: area.studiesPanel.showFilterGrid = !area.studiesPanel.showFilterGrid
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
                    visible: area.filterObject.guiElements.length > 1
                    imageSource: "qrc:/VDX_Common/images/cancel.png"
                    tooltipText: qsTr("Remove filters")
                    onClicked: area.filterObject.clearFilters()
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
                onChanged: area.searchFilterObject.textSearchField = text
            }
        }

        GridLayout {
            id: filterGridArea
            objectName: "filterGridArea"
            Layout.fillWidth: true
            Layout.preferredHeight: area.studiesPanel.showFilterGrid ? implicitHeight : 0
            columns: 5
            columnSpacing: 20
            rowSpacing: 10
            clip: true
            visible: Layout.preferredHeight > 0
            Behavior on Layout.preferredHeight {
                NumberAnimation {
                    duration: area.studiesPanel.showFilterGrid ? area.studiesPanel.menuOpenDuration : area.studiesPanel.menuCloseDuration
                    easing.type: area.studiesPanel.showFilterGrid ? Easing.OutQuad : Easing.InQuad
                }
            }

            FilterCombo {
                id: comboDocumentType

                iconVisible: area.studiesPanel.archive.comboIconVisible
                objectName: "comboDocumentType"
                label: qsTr("Document Type:")
                imageSource: "qrc:/VDX_Common/images/document.png"
                choices: function() { return area.filterObjects.refreshModel(area.documentTypes(), area.documentTypeFilter) }
                itemPresenter: function(v) { return String(v) }
                onChosen: (v) => area.documentTypeFilter.applyFilter(v)
            }
            FilterCombo {
                id: comboProtocols
                iconVisible: area.studiesPanel.archive.comboIconVisible
                objectName: "comboProtocols"
                label: qsTr("Protocol:")
                imageSource: "qrc:/VDX_Common/images/protocol.png"
                choices: function() { return area.filterObjects.refreshModel(area.filterObjects.getModelArray(ArchiveLists.protocolsFilter), area.filterProtocol) }
                itemPresenter: area.nameOf
                onChosen: (row) => {
                    area.studiesPanel.archive.studiesTab.protocolSelected = row
                    area.filterProtocol.applyFilter(row.id)
                }
            }
            FilterCombo {
                id: comboTags
                iconVisible: area.studiesPanel.archive.comboIconVisible
                objectName: "comboTags"
                label: qsTr("Tag:")
                imageSource: "qrc:/VDX_Common/images/tag.png"
                choices: function() {
                    ArchiveLists.tagsFilter.conditions = []
                    if (SettingsManager.getConfigSettingValue("USE_CUSTOM_TAGS") !== true)
                        ArchiveLists.tagsFilter.conditions = [{ "data_type": "single_value", "table": "tags", "table_column": "id",
                                                   "comparison_type": "smaller", "value": "0" }]
                    return area.filterObjects.refreshModel(area.filterObjects.getModelArray(ArchiveLists.tagsFilter), area.filterTag)
                }
                itemPresenter: area.nameOf
                onChosen: (row) => {
                    area.studiesPanel.archive.studiesTab.tagSelected = row
                    area.filterTag.applyFilter(row.id)
                }
            }
            FilterCombo {
                id: comboSex
                iconVisible: area.studiesPanel.archive.comboIconVisible
                objectName: "comboSex"
                label: qsTr("Sex:")
                imageSource: "qrc:/VDX_Common/images/sex.png"
                choices: function() { return area.filterObjects.refreshModel([0, 1, 2], area.filterSex) }
                itemPresenter: function(v) { return ["Undefined", "M", "F"][v] }
                onChosen: (v) => area.filterSex.applyFilter(v)
            }
            FilterCombo {
                id: comboPatients
                iconVisible: area.studiesPanel.archive.comboIconVisible
                objectName: "comboPatients"
                label: qsTr("Patient:")
                imageSource: "qrc:/VDX_Common/images/patient.png"
                searchAreaVisible: true
                customLayout: 0
                hasCustomHeaderDelegate: true
                choices: function() { return area.patientRows(comboPatients.textToFilter) }
                onTextToFilterChanged: model = area.patientRows(textToFilter)
                onChosen: (row) => {
                    area.studiesPanel.archive.studiesTab.patientSelected = row
                    area.filterPatient.applyFilter(row.id_vdx)
                    comboPatients.textToFilter = ""
                }
                Component.onCompleted: model = area.filterObjects.getModelArray(ArchiveLists.patientFilter)
            }
            FilterCombo {
                id: comboOperators
                iconVisible: area.studiesPanel.archive.comboIconVisible
                objectName: "comboOperators"
                label: qsTr("Operator:")
                imageSource: "qrc:/VDX_Common/images/operator.png"
                hasCustomHeaderDelegate: true
                popupVerticalShift: 40
                choices: function() { return area.filterObjects.refreshModel(area.filterObjects.getModelArray(ArchiveLists.userModel), area.filterOperator) }
                itemPresenter: function(row) { return String(row.last_name) + " * " + String(row.first_name) }
                onOpening: area.filterPopups.openOperatorChoice()
                onClosing: area.filterPopups.closeOperatorChoice()
                onChosen: (row) => {
                    area.studiesPanel.archive.studiesTab.operatorSelected = row
                    area.filterOperator.applyFilter(row.id, area.filterPopups.operatorOnStudies() ? "studies" : "documents")
                    area.filterPopups.closeOperatorChoice()
                }
            }
            FilterCombo {
                id: comboInstitutes
                iconVisible: area.studiesPanel.archive.comboIconVisible
                objectName: "comboInstitutes"
                label: qsTr("Institute:")
                imageSource: "qrc:/VDX_Common/images/institute.png"
                choices: function() { return area.filterObjects.refreshModel(area.filterObjects.getModelArray(ArchiveLists.instituteModel), area.filterInstitute) }
                itemPresenter: area.nameOf
                onChosen: (row) => {
                    area.studiesPanel.archive.studiesTab.instituteSelected = row
                    area.filterInstitute.applyFilter(row.id)
                }
            }
            FilterCombo {
                id: comboAge
                iconVisible: area.studiesPanel.archive.comboIconVisible
                objectName: "comboAge"
                label: qsTr("Age:")
                imageSource: "qrc:/VDX_Common/images/info.png"
                hasCustomHeaderDelegate: true
                choices: function() { return [] }
                onOpening: area.filterPopups.openAge()
            }
            FilterCombo {
                id: comboDate2
                iconVisible: area.studiesPanel.archive.comboIconVisible
                objectName: "comboDate2"
                label: qsTr("Date:")
                imageSource: "qrc:/VDX_Common/images/clock.png"
                indicatorIcon: "square"
                choices: function() { return [] }
                onOpening: area.filterPopups.openDateRange()
            }
            FilterCombo {
                id: lastImportCombo
                iconVisible: area.studiesPanel.archive.comboIconVisible
                objectName: "lastImportCombo"
                label: qsTr("Last Import:")
                imageSource: "qrc:/VDX_Common/images/import-single.png"
                indicatorIcon: "square"
                choices: function() { return [] }
                onOpened: {
                    area.lastImport.updateFilter()
                    lastImportCombo.popup.close()
                }
            }
        }
    }
}
