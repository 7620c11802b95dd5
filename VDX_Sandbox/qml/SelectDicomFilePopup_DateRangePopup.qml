import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon

// The study-date range of the DICOM instance list: five ready-made ranges
// and two calendars that keep the range in order. A submitted range is set
// on the manager and handed to the popup as its chip's text; any other
// close leaves the manager's date filter as it was. Reopened, it shows the
// last ready-made range, or the year up to tomorrow it was made with.
Popup {
    id: dateRangePopup

    readonly property bool keysOn: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility

    // A range was submitted and set on the manager: its chip text.
    signal rangeApplied(string text)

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
        dateRangePopup.rangeApplied("From " + Qt.formatDate(from, "dd/MM/yy") + " to " + Qt.formatDate(to, "dd/MM/yy"))
        close()
    }
    function keyNavigation(event) {
        if (!dateRangePopup.keysOn)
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
    onVisibleChanged: {
        if (dateRangePopup.keysOn) {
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
                        Component.onCompleted: dateRangePopup.rangeItems = dateRangePopup.rangeItems.concat([rangeRow]) // qmllint disable unqualified
                        Keys.onPressed: function (event) {
                            if (dateRangePopup.keyNavigation(event) || !dateRangePopup.keysOn)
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
                                text: dateRangePopup.valid(dateColumn.modelData.picker.selectedDate) // qmllint disable unqualified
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
                    if (dateRangePopup.keyNavigation(event) || !dateRangePopup.keysOn)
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
