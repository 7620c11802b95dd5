import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import VDXCommon

// The instances of the DICOM archive server as a list the operator narrows
// (chips, search, patient, study date, US only) and orders by study date; the
// chosen instance is downloaded into the data root's "dicom" folder and taken
// as the study's source. The popup answers nobody: it writes the source into
// the source page and the creation popup around it and closes.
// The filtering and sorting are the manager's; the chips only follow it.
Popup {
    id: selectDicomFilePopup

    width: 920
    height: 600
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.NoAutoClose

    // The source page that opens the popup: its file list, and the creation
    // popup behind it that takes the source; untyped, as that type is made of
    // this one.
    required property var sourceSelector
    property int selectedIndex: -1
    property string fileUrl: ""
    // The selected instance: the row number changes with every refilter,
    // the instance does not.
    property string selectedSop: ""
    // A download was asked for and is awaited, of this file: a late answer
    // after Cancel, or one for another file, hands nothing back.
    property bool awaiting: false
    property string awaitedUrl: ""
    property var focusGroups: Array.of(showFiltersEditingButton).concat(filterObject.guiElements)
        .concat([searchCancelButton, searchField, comboPatients, comboDate, comboUsOnly, sortArea,
                 studiesView, refreshButton, confirmButton, cancelButton])
    readonly property alias dateRangePopup: dateRangePopup
    readonly property alias filters: filterObject

    function keysOn() {
        return KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    }

    function dicomSettingsOn() {
        return SettingsManager.getGeneralSettingValue("use_dicom_patient_data") === true
            || SettingsManager.getGeneralSettingValue("use_dicom_bmode_calibration") === true
            || SettingsManager.getGeneralSettingValue("use_dicom_doppler_calibration") === true
    }

    // Server texts are shown as text: a name never becomes markup.
    function escaped(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
    }

    function patientText(name, id) {
        var shown = name ? escaped(name) : "Unknown"
        return "Patient: <b>" + shown + "</b>" + (id ? " (ID: " + escaped(id) + ")" : "")
    }

    function dateText(date) {
        if (!(date > 0))
            return "-"
        var s = String(date)
        return s.length === 8 ? s.substring(6, 8) + "/" + s.substring(4, 6) + "/" + s.substring(2, 4) : s
    }

    function timeText(time) {
        if (!(time > 0))
            return ""
        var s = String(time)
        if (s.length === 5)
            s = "0" + s
        return s.length >= 6 ? s.substring(0, 2) + ":" + s.substring(2, 4) + ":" + s.substring(4, 6) : s
    }

    function dateTimeText(date, time) {
        var t = timeText(time)
        return dateText(date) + (t === "" ? "" : " " + t)
    }

    function localPathOf(url) {
        var text = String(url)
        if (text.indexOf("file://") === 0)
            text = text.substring(7)
        try {
            return decodeURIComponent(text)
        } catch (e) {
            return text
        }
    }

    function selectRow(row, sop, url) {
        if (row === selectedIndex)
            return false
        selectedIndex = row
        selectedSop = sop
        fileUrl = url
        return true
    }

    function clearSelection() {
        selectedIndex = -1
        selectedSop = ""
        fileUrl = ""
    }

    // The list was rebuilt (filter, sort, reload): the selection stays on its
    // instance, and shows as none while that instance is not listed.
    function followSelection() {
        if (selectedSop !== "")
            selectedIndex = DicomManager.model.rowOf(selectedSop)
    }

    function resetSource() {
        selectDicomFilePopup.sourceSelector.parentWindow.sourceType = ""
        selectDicomFilePopup.sourceSelector.fileNames = []
        selectDicomFilePopup.sourceSelector.parentWindow.sourceFilenames = selectDicomFilePopup.sourceSelector.fileNames
        selectDicomFilePopup.sourceSelector.fileNamesModel.clear()
        // Last: the creation popup marks a source as defined on every change
        // of its file list.
        selectDicomFilePopup.sourceSelector.parentWindow.sourceDefined = false
    }

    function confirm() {
        if (selectedIndex !== -1) {
            awaiting = true
            awaitedUrl = fileUrl
            downloadTimer.start()
            DicomManager.downloadFile(selectedIndex)
        } else {
            resetSource()
            close()
        }
    }

    function cancel() {
        selectDicomFilePopup.sourceSelector.firstFileChosen = false
        resetSource()
        close()
    }

    function handBack(url) {
        var file = selectDicomFilePopup.sourceSelector.parentWindow.study.createStudyFile(url)
        selectDicomFilePopup.sourceSelector.fileNames = [url]
        // The creation popup tells an image from a video by the current study
        // file, so it is set before the file list changes.
        selectDicomFilePopup.sourceSelector.parentWindow.plugin.currentStudyFile = file
        selectDicomFilePopup.sourceSelector.parentWindow.live = false
        selectDicomFilePopup.sourceSelector.parentWindow.sourceFilenames = selectDicomFilePopup.sourceSelector.fileNames
        selectDicomFilePopup.sourceSelector.parentWindow.sourceType = "DICOM file"
        if (dicomSettingsOn())
            selectDicomFilePopup.sourceSelector.parentWindow.dicom_data = selectDicomFilePopup.sourceSelector.parentWindow.plugin.preprocessFile(selectDicomFilePopup.sourceSelector.fileNames[0])
        dicomDownloadingDialog.closeProgressDialog()
        close()
        selectDicomFilePopup.sourceSelector.parentWindow.stack.pop()
        // Last: the creation popup checks the DICOM patient on this change.
        selectDicomFilePopup.sourceSelector.parentWindow.editingSource = false
    }

    function reload() {
        filterObject.clearFilters()
        DicomManager.fetchInstances()
    }

    onOpened: {
        clearSelection()
        DicomManager.fetchInstances()
    }
    onClosed: {
        awaiting = false
        downloadTimer.stop()
    }
    onVisibleChanged: {
        if (keysOn()) {
            if (visible)
                KeyboardNavigation.focusManager.pushGroups(focusGroups, selectDicomFilePopup)
            else
                KeyboardNavigation.focusManager.popGroups()
        }
        DicomManager.checkConnection = visible
    }

    Timer {
        id: downloadTimer
        objectName: "downloadTimer"
        interval: 200
        onTriggered: dicomDownloadingDialog.open()
    }
    Timer {
        id: reconnectTimer
        objectName: "reconnectTimer"
        interval: 30000
        onTriggered: {
            reconnectDialog.closeProgressDialog()
            connectionLostDialog.open()
        }
    }

    Connections {
        target: DicomManager
        function onInstanceReady(path, ready) {
            if (!selectDicomFilePopup.awaiting
                    || selectDicomFilePopup.localPathOf(selectDicomFilePopup.awaitedUrl) !== path)
                return
            var url = selectDicomFilePopup.awaitedUrl
            selectDicomFilePopup.awaiting = false
            downloadTimer.stop()
            if (ready) {
                selectDicomFilePopup.handBack(url)
            } else {
                dicomDownloadingDialog.closeProgressDialog()
                // The manager's words say why (cut short, too slow, refused).
                var why = DicomManager.lastError
                downloadFailedDialog.text = downloadFailedDialog.description
                        + (why !== "" ? "<br><br>" + TextUtils.escapeHtml(why) : "")
                downloadFailedDialog.open()
            }
        }
        function onConnectionLost() {
            reconnectTimer.start()
            reconnectDialog.open()
        }
        function onConnectionRestored() {
            reconnectTimer.stop()
            reconnectDialog.closeProgressDialog()
        }
    }
    Connections {
        target: DicomManager.model
        function onModelReset() { selectDicomFilePopup.followSelection() }
        function onRowsInserted() { selectDicomFilePopup.followSelection() }
        function onRowsRemoved() { selectDicomFilePopup.followSelection() }
        function onLayoutChanged() { selectDicomFilePopup.followSelection() }
    }

    background: Rectangle { color: GlobalStyle.scContentColor }
    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Title bar.
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: GlobalStyle.scTopHeight
            color: GlobalStyle.scTopColor
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: GlobalStyle.scLineColor
            }
            MultiLabel {
                anchors.left: parent.left
                anchors.leftMargin: GlobalStyle.scLeftMargin
                anchors.verticalCenter: parent.verticalCenter
                index: 4
                text: "Select dicom file"
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 50
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                ButtonSet02 {
                    id: confirmButton
                    objectName: "confirmButton"
                    width: 25
                    height: 25
                    colorOn: "#888"
                    colorHovered: "#444"
                    darkBackground: false
                    imageSource: "qrc:/VDX_Common/images/ok.png"
                    tooltipText: qsTr("Select")
                    onClicked: selectDicomFilePopup.confirm()
                }
                ButtonSet02 {
                    id: cancelButton
                    objectName: "cancelButton"
                    width: 25
                    height: 25
                    colorOn: "#888"
                    colorHovered: "#444"
                    darkBackground: false
                    imageSource: "qrc:/VDX_Common/images/cancel.png"
                    tooltipText: qsTr("Cancel")
                    onClicked: selectDicomFilePopup.cancel()
                }
            }
        }

        // The active filters as chips, the search field, and the fold-out grid
        // of the patient, study date and US-only filters.
        Rectangle {
            id: filterSection
            objectName: "filterSection"
            Layout.fillWidth: true
            Layout.margins: 20
            Layout.bottomMargin: 4
            Layout.preferredHeight: 70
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
                            visible: filterObject.guiElements.length >= 2
                            imageSource: "qrc:/VDX_Common/images/cancel.png"
                            tooltipText: qsTr("Remove filters")
                            tooltipEnabled: true
                            onClicked: filterObject.clearFilters()
                        }
                    }

                    Item { Layout.preferredWidth: 25; Layout.preferredHeight: 40 }

                    SearchField {
                        id: searchField
                        objectName: "instanceSearchField"
                        Layout.alignment: Qt.AlignTop
                        // Sent a second after typing started; the manager takes the
                        // text of the moment one second later.
                        onChanged: {
                            if (!searchTimer.running)
                                searchTimer.running = true
                        }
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
                            var at = comboPatients.mapToItem(selectDicomFilePopup.contentItem, 0, 0)
                            popupHeightAvailable = selectDicomFilePopup.height - at.y - GlobalStyle.scBottomHeight - 5
                        }
                        onTextToFilterChanged: DicomManager.patientFilter = textToFilter
                        onActivated: function (index) {
                            var item = comboPatients.model.get(index)
                            if (!item || item.key === undefined)
                                return
                            filterObject.addFilter(filterObject.patientChipText(item), "patient", item.key)
                            DicomManager.selectPatient(item.key)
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
                            function onAboutToShow() { dateRangePopup.open() }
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
                                filterObject.addFilter("US only", "modality")
                                DicomManager.usOnly = true
                                comboUsOnly.popup.close()
                            }
                        }
                    }
                    Item { Layout.fillWidth: true; Layout.preferredHeight: 40 }
                }
            }
        }

        // The sort control: study date, newest or oldest first.
        Rectangle {
            id: sortArea
            objectName: "sortArea"
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: 20
            implicitWidth: sortRow.implicitWidth + 8
            implicitHeight: sortRow.implicitHeight + 6
            color: "transparent"
            border.width: 2
            border.color: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && activeFocus && KeyboardNavigation.keyboardActive
                          ? GlobalStyle.focusOutlineColor : "transparent"
            readonly property color tint: sortMouse.containsMouse ? "steelblue" : "#888888"

            function toggle() {
                DicomManager.sortAscending = !DicomManager.sortAscending
                sortMark.requestPaint()
            }

            Keys.onPressed: function (event) {
                if (!selectDicomFilePopup.keysOn())
                    return
                if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                    toggle()
                    event.accepted = true
                } else if (event.key === Qt.Key_Tab) {
                    KeyboardNavigation.keyboardActive = true
                    KeyboardNavigation.focusManager.focusNextGroup()
                    event.accepted = true
                } else if (event.key === Qt.Key_Backtab) {
                    KeyboardNavigation.keyboardActive = true
                    KeyboardNavigation.focusManager.focusPreviousGroup()
                    event.accepted = true
                }
            }

            MouseArea {
                id: sortMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onContainsMouseChanged: sortMark.requestPaint()
                onClicked: sortArea.toggle()
            }
            Row {
                id: sortRow
                anchors.centerIn: parent
                spacing: 4
                Canvas {
                    id: sortMark
                    objectName: "sortMark"
                    width: 12
                    height: 9
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 2
                    onPaint: {
                        var ctx = getContext("2d")
                        ctx.reset()
                        ctx.fillStyle = sortArea.tint
                        ctx.beginPath()
                        if (DicomManager.sortAscending) {
                            ctx.moveTo(0, height)
                            ctx.lineTo(width, height)
                            ctx.lineTo(width / 2, 0)
                        } else {
                            ctx.moveTo(0, 0)
                            ctx.lineTo(width, 0)
                            ctx.lineTo(width / 2, height)
                        }
                        ctx.closePath()
                        ctx.fill()
                    }
                    Connections {
                        target: DicomManager
                        function onSortAscendingChanged() { sortMark.requestPaint() }
                    }
                }
                Text {
                    text: qsTr("STUDY DATE")
                    font.pixelSize: 12
                    color: sortArea.tint
                }
            }
        }

        // The instances.
        Rectangle {
            id: contentFrame
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 20
            Layout.topMargin: 4
            color: "transparent"
            border.width: 1
            border.color: "steelblue"

            ListView {
                id: studiesView
                objectName: "studiesView"
                width: parent.width
                height: parent.height - 2
                anchors.centerIn: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: DicomManager.model
                ScrollBar.vertical: ScrollBar {
                    id: studiesScrollBar
                    policy: studiesView.contentHeight > studiesView.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                    width: GlobalStyle.scrollBarSize
                    padding: 0
                    bottomPadding: GlobalStyle.scrollBarSize + GlobalStyle.scrollBarGap
                    background: Rectangle { color: GlobalStyle.scrollBarBackground; radius: GlobalStyle.scrollBarSize / 2 }
                    contentItem: Rectangle {
                        implicitWidth: GlobalStyle.scrollBarSize
                        radius: GlobalStyle.scrollBarSize / 2
                        color: studiesScrollBar.hovered ? "#888888" : GlobalStyle.scrollBarColor
                    }
                }

                delegate: MouseArea {
                    id: row
                    required property int index
                    required property var model
                    objectName: "instanceRow" + index
                    width: studiesView.width // qmllint disable unqualified
                    height: 140
                    focus: ListView.isCurrentItem
                    readonly property bool selected: index === selectDicomFilePopup.selectedIndex // qmllint disable unqualified
                    readonly property string sop: model.sopInstanceUID
                    readonly property string url: model.fileUrl
                    readonly property alias patientLine: patientLabel.text
                    readonly property alias dateLine: dateLabel.text
                    readonly property var detailLines: [
                        "Study Instance UID: " + model.studyInstanceUID,
                        "SOP Instance UID: " + model.sopInstanceUID,
                        "Study Description: " + model.studyDescription,
                        "Referring Physician: " + (model.referringPhysician !== "" ? model.referringPhysician : "Unknown"),
                        "Modality: " + model.modality]

                    function take() {
                        selectDicomFilePopup.selectRow(index, sop, url) // qmllint disable unqualified
                    }

                    onClicked: {
                        KeyboardNavigation.keyboardActive = false
                        take()
                    }
                    onDoubleClicked: {
                        KeyboardNavigation.keyboardActive = false
                        take()
                        selectDicomFilePopup.confirm() // qmllint disable unqualified
                    }
                    Keys.onPressed: function (event) {
                        if (!selectDicomFilePopup.keysOn())
                            return
                        if (event.key === Qt.Key_Tab) {
                            KeyboardNavigation.keyboardActive = true
                            KeyboardNavigation.focusManager.focusNextGroup()
                        } else if (event.key === Qt.Key_Backtab) {
                            KeyboardNavigation.keyboardActive = true
                            KeyboardNavigation.focusManager.focusPreviousGroup()
                        } else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter
                                   || event.key === Qt.Key_Return) {
                            if (!row.selected) {
                                take()
                                selectDicomFilePopup.confirm()
                            }
                        } else {
                            return
                        }
                        event.accepted = true
                    }

                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 3
                        radius: 6
                        border.width: 1
                        color: row.selected ? "#e0f7fa" : "white"
                        border.color: row.selected ? "#333333" : "#cccccc"

                        ColumnLayout {
                            anchors.fill: parent
                            anchors.margins: 7
                            spacing: 10
                            RowLayout {
                                Layout.fillWidth: true
                                Text {
                                    id: patientLabel
                                    Layout.fillWidth: true
                                    textFormat: Text.StyledText
                                    elide: Text.ElideRight
                                    font.pixelSize: 14
                                    text: selectDicomFilePopup.patientText(row.model.patientName, row.model.patientId) // qmllint disable unqualified
                                }
                                Text {
                                    id: dateLabel
                                    textFormat: Text.PlainText
                                    font.pixelSize: 13
                                    text: selectDicomFilePopup.dateTimeText(row.model.studyDate, row.model.studyTime) // qmllint disable unqualified
                                }
                            }
                            Column {
                                Layout.fillWidth: true
                                spacing: 2
                                Repeater {
                                    model: row.detailLines
                                    Text {
                                        required property var modelData
                                        width: parent.width
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font.pixelSize: 12
                                        color: "#333"
                                        text: modelData
                                    }
                                }
                            }
                            Rectangle {
                                Layout.fillWidth: true
                                Layout.topMargin: 4
                                height: 1
                                color: "#cccccc"
                            }
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        color: "transparent"
                        border.width: 3
                        border.color: GlobalStyle.focusOutlineColor
                        visible: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && row.activeFocus
                    }
                }
            }

            BusyIndicator {
                anchors.centerIn: parent
                running: true
                opacity: DicomManager.hasPendingReplies ? 1 : 0
            }

            // A search that failed (the server refused, broke off or did not
            // finish in time) says why, where the list would be.
            Text {
                objectName: "searchError"
                anchors.centerIn: parent
                width: parent.width - 80
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: !DicomManager.hasPendingReplies && !DicomManager.loading && studiesView.count === 0
                         && DicomManager.lastError !== ""
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: "red"
                text: DicomManager.lastError
            }

            ButtonSet02 {
                id: refreshButton
                objectName: "refreshButton"
                width: 50
                height: 50
                radius: 25
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 20
                borderOn: true
                colorNormal: "steelblue"
                colorHovered: colorOn
                margin: 0
                invertMask: true
                imageSource: "qrc:/VDX_Common/images/restore.png"
                tooltipText: qsTr("Reload studies")
                visible: !DicomManager.hasPendingReplies
                onClicked: selectDicomFilePopup.reload()
            }
        }
    }

    // The chips of the active filters, kept in step with the manager's
    // filters: each caller sets the manager's filter beside the chip.
    QtObject {
        id: filterObject
        objectName: "filterObject"
        property color filterColorOn: "#FFEEEEEE"
        // Replaced by a new list on every change, so bindings on it re-run.
        property var guiElements: []
        // One active filter; a click anywhere on it removes it.
        property Component syntheticComponent: Component {
            Rectangle {
                id: chip
                property alias text: chipText.text
                property string attribute
                property string key
                signal removeTrigger(var elem)
                onRemoveTrigger: (elem) => filterObject.removeFilter(elem)

                readonly property bool showsFocus: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive
                                                   && activeFocus
                readonly property bool lit: chipMouse.containsMouse || removeButton.hovered || searchCancelButton.hovered // qmllint disable unqualified

                width: chipText.implicitWidth + 72
                height: 40
                radius: 2
                color: filterObject.filterColorOn // qmllint disable unqualified
                border.width: showsFocus ? 3 : 1
                border.color: showsFocus ? GlobalStyle.focusOutlineColor : (lit ? "red" : "darkgrey")
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("REMOVE FILTER") + text

                Keys.onPressed: function (event) {
                    if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                        KeyboardNavigation.keyboardActive = true
                        chip.removeTrigger(chip)
                        event.accepted = true
                    } else if (selectDicomFilePopup.keysOn() && event.key === Qt.Key_Tab) {
                        KeyboardNavigation.keyboardActive = true
                        KeyboardNavigation.focusManager.focusNextGroup()
                        event.accepted = true
                    } else if (selectDicomFilePopup.keysOn() && event.key === Qt.Key_Backtab) {
                        KeyboardNavigation.keyboardActive = true
                        KeyboardNavigation.focusManager.focusPreviousGroup()
                        event.accepted = true
                    }
                }

                MouseArea {
                    id: chipMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        KeyboardNavigation.keyboardActive = false
                        chip.removeTrigger(chip)
                    }
                }
                Row {
                    x: 5
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    ButtonSet02 {
                        width: 26
                        height: 26
                        margin: 0
                        enabled: false
                        borderOn: false
                        backLightDisabledColor: "#555555"
                        tooltipEnabled: false
                        imageSource: filterObject.icons[chip.attribute] || "" // qmllint disable unqualified
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        id: chipText
                        objectName: "chipText"
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        color: chipMouse.containsMouse ? "black" : "#555555"
                    }
                    ButtonSet02 {
                        id: removeButton
                        objectName: "removeButton"
                        width: 26
                        height: 26
                        radius: 13
                        borderOn: false
                        anchors.verticalCenter: parent.verticalCenter
                        imageSource: "qrc:/VDX_Common/images/cancel.png"
                        backLight: "red"
                        tooltipText: qsTr("Remove filter")
                        opacity: chip.lit || chip.showsFocus ? 1 : 0
                        onClicked: chip.removeTrigger(chip)
                    }
                }
            }
        }
        property Timer updateTimer: Timer {
            id: searchTimer
            objectName: "searchTimer"
            interval: 1000
            repeat: false
            onTriggered: DicomManager.searchText = searchField.text
        }
        readonly property var icons: ({
            "patient": "qrc:/VDX_Common/images/patient.png",
            "date": "qrc:/VDX_Common/images/clock.png",
            "modality": "qrc:/VDX_Common/images/ultrasound.png"
        })

        function patientChipText(item) {
            if (item.first_name && item.last_name)
                return item.first_name + " " + item.last_name
            return item.first_name || item.last_name || item.id_vdx || ""
        }

        function addFilter(filter, attribute, key) {
            var kept = guiElements.slice()
            if (attribute === "date" || attribute === "modality") {
                for (var i = kept.length - 1; i >= 0; --i) {
                    if (kept[i].attribute === attribute) {
                        kept[i].destroy()
                        kept.splice(i, 1)
                    }
                }
            }
            var chip = syntheticComponent.createObject(filtersRow, {
                "text": filter, "attribute": attribute, "key": key === undefined ? "" : key })
            kept.push(chip)
            guiElements = kept
            return chip
        }

        function removeFilter(filter) {
            var at = guiElements.indexOf(filter)
            if (at < 0) {
                console.debug("Error removing filter", at)
                return
            }
            if (filter.attribute === "modality") {
                DicomManager.usOnly = false
            } else if (filter.attribute === "date") {
                DicomManager.studyDateFrom = 0
                DicomManager.studyDateTo = 0
            } else if (filter.attribute === "patient") {
                DicomManager.deselectPatient(filter.key)
            }
            var kept = guiElements.slice()
            kept.splice(at, 1)
            filter.destroy()
            guiElements = kept
        }

        function clearFilters() {
            for (var i = 0; i < guiElements.length; ++i)
                guiElements[i].destroy()
            guiElements = []
            searchField.text = ""
            searchTimer.stop()
            DicomManager.clearFilters()
        }
    }

    // The study-date range: five ready-made ranges and two calendars.
    Popup {
        id: dateRangePopup
        objectName: "dateRangePopup"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: 900
        height: 350
        modal: true
        focus: true
        padding: 0

        property var _lastDateFrom
        property var _lastDateTo
        property var rangeItems: []
        property var focusGroups: Array.of(cancelButtonS).concat(rangeItems).concat([datePickerFrom, datePickerTo, dataRangeSubmit])
        readonly property var rangeNames: ["today", "last week", "last month", "last 2 month", "last year"]

        function midnight(d) {
            return new Date(d.getFullYear(), d.getMonth(), d.getDate())
        }
        // `months` calendar months before `d`; a day the month lacks becomes
        // its last day (31 March less one month is the end of February).
        function monthsBefore(d, months) {
            var first = new Date(d.getFullYear(), d.getMonth() - months, 1)
            var last = new Date(first.getFullYear(), first.getMonth() + 1, 0).getDate()
            return new Date(first.getFullYear(), first.getMonth(), Math.min(d.getDate(), last))
        }
        function rangeStart(index, today) {
            var t = midnight(today)
            switch (index) {
            case 0: return t
            case 1: return new Date(t.getFullYear(), t.getMonth(), t.getDate() - 7)
            case 2: return monthsBefore(t, 1)
            case 3: return monthsBefore(t, 2)
            default: return monthsBefore(t, 12)
            }
        }
        function tomorrowOf(today) {
            var t = midnight(today)
            return new Date(t.getFullYear(), t.getMonth(), t.getDate() + 1)
        }
        function loadDateRange(index) {
            var today = new Date()
            _lastDateFrom = rangeStart(index, today)
            _lastDateTo = tomorrowOf(today)
            datePickerFrom.setDate(new Date(_lastDateFrom.getTime()))
            datePickerTo.setDate(new Date(_lastDateTo.getTime()))
        }
        function valid(d) {
            return d instanceof Date && !isNaN(d.getTime())
        }
        function applyDateRangeFilter() {
            var from = datePickerFrom.selectedDate
            var to = datePickerTo.selectedDate
            if (!valid(from) || !valid(to))
                return
            var fromText = Qt.formatDate(from, "yyyyMMdd")
            var toText = Qt.formatDate(to, "yyyyMMdd")
            if (fromText === "19000101" && toText === Qt.formatDate(new Date(), "yyyyMMdd"))
                return
            DicomManager.studyDateFrom = parseInt(fromText, 10)
            DicomManager.studyDateTo = parseInt(toText, 10)
            filterObject.addFilter("From " + Qt.formatDate(from, "dd/MM/yy") + " to " + Qt.formatDate(to, "dd/MM/yy"), "date")
            close()
        }
        function keyNavigation(event) {
            if (!selectDicomFilePopup.keysOn())
                return false
            if (event.key === Qt.Key_Tab) {
                KeyboardNavigation.keyboardActive = true
                KeyboardNavigation.focusManager.focusNextGroup()
            } else if (event.key === Qt.Key_Backtab) {
                KeyboardNavigation.keyboardActive = true
                KeyboardNavigation.focusManager.focusPreviousGroup()
            } else {
                return false
            }
            event.accepted = true
            return true
        }

        Component.onCompleted: {
            var today = new Date()
            _lastDateFrom = monthsBefore(midnight(today), 12)
            _lastDateTo = tomorrowOf(today)
        }
        onAboutToShow: {
            datePickerFrom.setDate(new Date(_lastDateFrom.getTime()))
            datePickerTo.setDate(new Date(_lastDateTo.getTime()))
            height = dateRangePopupTop.height + GlobalStyle.scTopMargin + bodyRow.implicitHeight + GlobalStyle.scBottomMargin
                     + dateRangePopupBottom.height
        }
        onAboutToHide: comboDate.popup.close()
        onVisibleChanged: {
            if (selectDicomFilePopup.keysOn()) {
                if (visible)
                    KeyboardNavigation.focusManager.pushGroups(focusGroups, dateRangePopup)
                else
                    KeyboardNavigation.focusManager.popGroups()
            }
        }

        background: Rectangle { color: GlobalStyle.scContentColor }
        T.Overlay.modal: Rectangle {
            color: GlobalStyle.bgDimColorDark
            Behavior on opacity { NumberAnimation { duration: 100; easing.type: Easing.OutCubic } }
        }

        Rectangle {
            id: dateRangePopupTop
            width: parent.width
            height: GlobalStyle.scTopHeight
            color: GlobalStyle.scTopColor
            MultiLabel {
                anchors.left: parent.left
                anchors.leftMargin: GlobalStyle.scLeftMargin
                anchors.verticalCenter: parent.verticalCenter
                index: 4
                text: qsTr("Date Range Filter")
            }
            ButtonSet02_archive {
                id: cancelButtonS
                objectName: "cancelButtonS"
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
            Rectangle {
                visible: GlobalStyle.scTopLine
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: GlobalStyle.scLineColor
            }
        }

        Row {
            id: bodyRow
            x: GlobalStyle.scLeftMargin
            y: dateRangePopupTop.height + GlobalStyle.scTopMargin
            width: parent.width - GlobalStyle.scLeftMargin - GlobalStyle.scRightMargin
            spacing: 0

            Item {
                width: 150
                height: ranges.y + ranges.height
                Column {
                    id: ranges
                    objectName: "ranges"
                    y: 55
                    width: 100
                    spacing: 10
                    function loadDateRange(index) { dateRangePopup.loadDateRange(index) }
                    Repeater {
                        model: dateRangePopup.rangeNames
                        delegate: Rectangle {
                            id: rangeRow
                            required property int index
                            required property var modelData
                            objectName: "range" + index
                            width: 100
                            height: 30
                            radius: 3
                            readonly property bool showsFocus: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                                               && KeyboardNavigation.keyboardActive && activeFocus
                            color: rangeMouse.containsMouse || showsFocus ? "#88b0c4de" : "transparent"
                            border.width: showsFocus ? 2 : 1
                            border.color: showsFocus ? "#327fdf" : "#aaa"
                            Component.onCompleted: selectDicomFilePopup.dateRangePopup.rangeItems = selectDicomFilePopup.dateRangePopup.rangeItems.concat([rangeRow]) // qmllint disable unqualified
                            Keys.onPressed: function (event) {
                                if (dateRangePopup.keyNavigation(event) || !selectDicomFilePopup.keysOn())
                                    return
                                if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                                    KeyboardNavigation.keyboardActive = true
                                    ranges.loadDateRange(index)
                                    event.accepted = true
                                }
                            }
                            Text {
                                x: 10
                                anchors.verticalCenter: parent.verticalCenter
                                font.pixelSize: 13
                                text: rangeRow.modelData
                            }
                            MouseArea {
                                id: rangeMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                onClicked: {
                                    ranges.loadDateRange(rangeRow.index) // qmllint disable unqualified
                                    KeyboardNavigation.keyboardActive = false
                                }
                            }
                        }
                    }
                }
            }

            Column {
                width: parent.width - 150
                Item {
                    width: parent.width
                    height: 50
                    Row {
                        anchors.centerIn: parent
                        spacing: 40
                        Repeater {
                            model: [{ "caption": "START DATE", "picker": datePickerFrom },
                                    { "caption": "END DATE", "picker": datePickerTo }]
                            delegate: Column {
                                id: dateColumn
                                required property var modelData
                                width: modelData.picker.width
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: qsTr(dateColumn.modelData.caption)
                                    font.pixelSize: 10
                                    color: "#aaa"
                                }
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    font.pixelSize: 20
                                    text: selectDicomFilePopup.dateRangePopup.valid(dateColumn.modelData.picker.selectedDate) // qmllint disable unqualified
                                          ? dateColumn.modelData.picker.selectedDate.toLocaleDateString(Qt.locale()) : ""
                                }
                            }
                        }
                    }
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 40
                    DatePicker {
                        id: datePickerFrom
                        objectName: "datePickerFrom"
                        onUpdated: {
                            if (dateRangePopup.valid(selectedDate) && dateRangePopup.valid(datePickerTo.selectedDate)
                                    && selectedDate.getTime() > datePickerTo.selectedDate.getTime())
                                datePickerTo.setDate(new Date(selectedDate.getTime()))
                        }
                    }
                    DatePicker {
                        id: datePickerTo
                        objectName: "datePickerTo"
                        onUpdated: {
                            if (dateRangePopup.valid(selectedDate) && dateRangePopup.valid(datePickerFrom.selectedDate)
                                    && selectedDate.getTime() < datePickerFrom.selectedDate.getTime())
                                datePickerFrom.setDate(new Date(selectedDate.getTime()))
                        }
                    }
                }
            }
        }

        Rectangle {
            id: dateRangePopupBottom
            anchors.bottom: parent.bottom
            width: parent.width
            height: GlobalStyle.scBottomHeight
            color: GlobalStyle.scBottomColor
            Rectangle {
                visible: GlobalStyle.scBottomLine
                width: parent.width
                height: 1
                color: GlobalStyle.scLineColor
            }
            MouseArea {
                id: submitArea
                width: 100
                height: 40
                anchors.right: parent.right
                anchors.rightMargin: GlobalStyle.scRightMargin
                anchors.verticalCenter: parent.verticalCenter
                hoverEnabled: true
                onClicked: {
                    dateRangePopup.applyDateRangeFilter()
                    KeyboardNavigation.keyboardActive = false
                }
                Rectangle {
                    id: dataRangeSubmit
                    objectName: "dataRangeSubmit"
                    anchors.fill: parent
                    radius: 5
                    readonly property bool showsFocus: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                                       && KeyboardNavigation.keyboardActive && activeFocus
                    color: submitArea.containsMouse || showsFocus ? "#D6D6D6" : "#e8e8e8"
                    border.width: showsFocus ? 2 : 1
                    border.color: showsFocus ? GlobalStyle.focusOutlineColor : "transparent"
                    Keys.onPressed: function (event) {
                        if (dateRangePopup.keyNavigation(event) || !selectDicomFilePopup.keysOn())
                            return
                        if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                            KeyboardNavigation.keyboardActive = true
                            dateRangePopup.applyDateRangeFilter()
                            event.accepted = true
                        }
                    }
                    ButtonSet02 {
                        anchors.centerIn: parent
                        width: 32
                        height: 32
                        enabled: false
                        margin: 0
                        borderOn: false
                        backLight: "#5c5c5c"
                        imageSource: "qrc:/VDX_Common/images/ok.png"
                        tooltipText: qsTr("Submit date range")
                    }
                }
            }
        }
    }

    VDXDialogWithProgressBar {
        id: dicomDownloadingDialog
        objectName: "dicomDownloadingDialog"
        displayedText: qsTr("Downloading file ...")
        canBeAborted: false
        indeterminateProgressBar: true
    }
    VDXDialogWithProgressBar {
        id: reconnectDialog
        objectName: "reconnectDialog"
        displayedText: qsTr("Connection lost, trying to reonnect…")
        indeterminateProgressBar: true
    }
    VDXDialog {
        id: connectionLostDialog
        objectName: "connectionLostDialog"
        icon: GlobalStyle.iconWarning
        title: qsTr("Unable to connect to the server")
        text: qsTr("Unable to connect to the DICOM server (%1). Please check the configuration and try again.")
              .arg(DicomManager.ipAddress)
        standardButtons: GlobalStyle.buttonYes
        onYes: selectDicomFilePopup.close()
    }
    // A download that failed or was refused: the source stays as it was.
    VDXDialog {
        id: downloadFailedDialog
        objectName: "downloadFailedDialog"
        icon: GlobalStyle.iconWarning
        title: qsTr("Download failed")
        description: qsTr("The DICOM file could not be downloaded from the server. The source was not changed.")
        standardButtons: GlobalStyle.buttonYes
    }
}
