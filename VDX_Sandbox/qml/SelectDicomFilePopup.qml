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
    property var focusGroups: filterSection.focusGroups.concat([sortArea, studiesView, refreshButton, confirmButton,
                                                                cancelButton])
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
        SelectDicomFilePopup_FilterSection {
            id: filterSection
            objectName: "filterSection"
            Layout.fillWidth: true
            Layout.margins: 20
            Layout.bottomMargin: 4
            Layout.preferredHeight: 70
            chips: filterObject.guiElements
            popupContent: selectDicomFilePopup.contentItem
            popupHeight: selectDicomFilePopup.height
            onClearRequested: filterObject.clearFilters()
            onSearchEdited: {
                if (!searchTimer.running)
                    searchTimer.running = true
            }
            onPatientChosen: function (item) {
                filterObject.addFilter(filterObject.patientChipText(item), "patient", item.key)
                DicomManager.selectPatient(item.key)
            }
            onUsOnlyChosen: {
                filterObject.addFilter("US only", "modality")
                DicomManager.usOnly = true
            }
            onDateRangeRequested: dateRangePopup.open()
        }

        // The sort control: study date, newest or oldest first.
        SelectDicomFilePopup_SortControl {
            id: sortArea
            objectName: "sortArea"
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: 20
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

                delegate: SelectDicomFilePopup_InstanceRow {
                    objectName: "instanceRow" + index
                    width: studiesView.width // qmllint disable unqualified
                    selected: index === selectDicomFilePopup.selectedIndex // qmllint disable unqualified
                    patientText: selectDicomFilePopup.patientText(model.patientName, model.patientId) // qmllint disable unqualified
                    dateTimeText: selectDicomFilePopup.dateTimeText(model.studyDate, model.studyTime) // qmllint disable unqualified
                    onChosen: selectDicomFilePopup.selectRow(index, sop, url) // qmllint disable unqualified
                    onConfirmRequested: selectDicomFilePopup.confirm() // qmllint disable unqualified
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
            SelectDicomFilePopup_FilterChip {
                id: chip
                filterColor: filterObject.filterColorOn // qmllint disable unqualified
                iconSource: filterObject.icons[chip.attribute] || "" // qmllint disable unqualified
                removeAllHovered: filterSection.removeAllButton.hovered // qmllint disable unqualified
                onRemoveTrigger: (elem) => filterObject.removeFilter(elem)
            }
        }
        property Timer updateTimer: Timer {
            id: searchTimer
            objectName: "searchTimer"
            interval: 1000
            repeat: false
            onTriggered: DicomManager.searchText = filterSection.searchField.text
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
            var chip = syntheticComponent.createObject(filterSection.chipRow, {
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
            filterSection.searchField.text = ""
            searchTimer.stop()
            DicomManager.clearFilters()
        }
    }

    SelectDicomFilePopup_DateRangePopup {
        id: dateRangePopup
        objectName: "dateRangePopup"
        onRangeApplied: (text) => filterObject.addFilter(text, "date")
        onAboutToHide: filterSection.closeDateList()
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
