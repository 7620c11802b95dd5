import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VDXCommon

// The filters of the DICOM instance list: the active filters as chips (the
// popup makes them in `chipRow`), the button that removes them all, the
// search field, and the fold-out grid of the patient, study-date and
// US-only filters. The section sets no filter itself: it says what the
// operator chose, and the popup sets the manager's filter with its chip.
Rectangle {
    id: filterSection

    // The chips shown, in order of creation.
    required property var chips
    // The popup's content and height, which bound the patient list.
    required property Item popupContent
    required property real popupHeight

    readonly property alias chipRow: filtersRow
    readonly property alias searchField: searchField
    readonly property alias removeAllButton: searchCancelButton
    readonly property var focusGroups: Array.of(showFiltersEditingButton).concat(chips)
        .concat([searchCancelButton, searchField, comboPatients, comboDate, comboUsOnly])

    signal clearRequested()
    // Typing started in the search field a second ago.
    signal searchEdited()
    // A patient of the manager's patient list, {first_name, last_name, id_vdx, key}.
    signal patientChosen(var item)
    signal usOnlyChosen()
    signal dateRangeRequested()

    // The date combo box shows no list of its own: the date range popup
    // stands for it and closes it when it hides.
    function closeDateList() {
        comboDate.popup.close()
    }

    color: "#ccc"
    radius: 2

    SequentialAnimation {
        id: gridOpen
        NumberAnimation { target: filterSection; property: "Layout.preferredHeight"; from: 70; to: 115; duration: 300; easing.type: Easing.OutQuad }
        PropertyAction { target: filterGridArea; property: "visible"; value: true }
    }
    SequentialAnimation {
        id: gridClose
        PropertyAction { target: filterGridArea; property: "visible"; value: false }
        NumberAnimation { target: filterSection; property: "Layout.preferredHeight"; from: 115; to: 70; duration: 200; easing.type: Easing.InQuad }
    }

    Column {
        id: filterContent
        anchors.fill: parent
        anchors.margins: 10
        spacing: 5

        RowLayout {
            width: parent.width
            height: 40
            spacing: 20

            ButtonSet02_archive {
                id: showFiltersEditingButton
                objectName: "showFiltersEditingButton"
                Layout.alignment: Qt.AlignTop
                imageSource: filterGridArea.visible ? "qrc:/VDX_Common/images/filter_up.png"
                                                    : "qrc:/VDX_Common/images/filter_down.png"
                tooltipText: qsTr("Filters")
                onClicked: {
                    if (gridOpen.running || gridClose.running)
                        return
                    if (filterGridArea.visible)
                        gridClose.start()
                    else
                        gridOpen.start()
                }
            }

            Item {
                id: chipArea
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                Flickable {
                    id: chipScroll
                    anchors.fill: parent
                    clip: true
                    contentWidth: filtersRow.width
                    contentHeight: 40
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.horizontal: ScrollBar {
                        policy: filtersRow.width > chipScroll.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                    }
                    Row {
                        id: filtersRow
                        objectName: "filtersRow"
                        height: 40
                        spacing: 5
                    }
                }
                ButtonSet02_archive {
                    id: searchCancelButton
                    objectName: "searchCancelButton"
                    width: 40
                    height: 40
                    x: Math.min(filtersRow.width + 4, chipArea.width + 5)
                    visible: filterSection.chips.length >= 2
                    imageSource: "qrc:/VDX_Common/images/cancel.png"
                    tooltipText: qsTr("Remove filters")
                    tooltipEnabled: true
                    onClicked: filterSection.clearRequested()
                }
            }

            Item { Layout.preferredWidth: 25; Layout.preferredHeight: 40 }

            SearchField {
                id: searchField
                objectName: "instanceSearchField"
                Layout.alignment: Qt.AlignTop
                // Sent a second after typing started; the manager takes the
                // text of the moment one second later.
                onChanged: filterSection.searchEdited()
            }
        }

        GridLayout {
            id: filterGridArea
            objectName: "filterGridArea"
            visible: false
            width: parent.width
            height: visible ? 40 : 0
            columns: 5
            columnSpacing: 20

            ExtendedComboBox {
                id: comboPatients
                objectName: "comboPatients"
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                label: qsTr("Patient")
                searchAreaVisible: true
                imageSource: "qrc:/VDX_Common/images/patient.png"
                iconVisible: true
                customLayout: 0
                hasCustomHeaderDelegate: true
                model: DicomManager.patientModel
                Component.onCompleted: {
                    var at = comboPatients.mapToItem(filterSection.popupContent, 0, 0)
                    popupHeightAvailable = filterSection.popupHeight - at.y - GlobalStyle.scBottomHeight - 5
                }
                onTextToFilterChanged: DicomManager.patientFilter = textToFilter
                onActivated: function (index) {
                    var item = comboPatients.model.get(index)
                    if (!item || item.key === undefined)
                        return
                    filterSection.patientChosen(item)
                    textToFilter = ""
                }
                Connections {
                    target: comboPatients.popup
                    function onAboutToShow() {
                        comboPatients.forceActiveFocus()
                        comboPatients.textToFilter = ""
                        DicomManager.patientFilter = ""
                    }
                }
            }
            ExtendedComboBox {
                id: comboDate
                objectName: "comboDate"
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                label: qsTr("Study Date")
                hoverEnabled: true
                imageSource: "qrc:/VDX_Common/images/clock.png"
                iconVisible: true
                indicatorIcon: "square"
                model: []
                popup.implicitHeight: 0
                Connections {
                    target: comboDate.popup
                    function onAboutToShow() { filterSection.dateRangeRequested() }
                }
            }
            ExtendedComboBox {
                id: comboUsOnly
                objectName: "comboUsOnly"
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                label: qsTr("US only")
                hoverEnabled: true
                imageSource: "qrc:/VDX_Common/images/ultrasound.png"
                iconVisible: true
                indicatorIcon: "square"
                model: []
                popup.implicitHeight: 0
                Connections {
                    target: comboUsOnly.popup
                    function onOpened() {
                        filterSection.usOnlyChosen()
                        comboUsOnly.popup.close()
                    }
                }
            }
            Item { Layout.fillWidth: true; Layout.preferredHeight: 40 }
        }
    }
}
