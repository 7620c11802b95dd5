import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// A date entry of three spin fields and a calendar button. A combination of
// the fields that is no date is shown red and leaves `dateVal` at its last
// valid date.
Rectangle {
    id: field

    property var dateVal: new Date()
    property var minAllowedDate: new Date(1900, 0, 1)
    property var maxAllowedDate: new Date()
    property bool dateEnabled: true
    property int myHeight: 38
    property int timeColor: 140
    property color yesColor: "white"
    property color wrongColor: "#88FF0000"
    property color fieldColor: yesColor
    property color backgroundColor: dateEnabled ? fieldColor : "transparent"
    property bool enable_update: false

    signal selectedDateChanged()

    color: "transparent"
    height: myHeight
    implicitHeight: myHeight

    function setDate(date) {
        dateVal = date
        refreshDateShown()
    }
    function setCurrentDate() {
        fieldColor = yesColor
        dateVal = new Date()
        refreshDateShown()
    }
    function showFields() {
        enable_update = false
        yearField.value = dateVal.getFullYear()
        monthField.value = dateVal.getMonth() + 1
        dayField.value = dateVal.getDate()
        enable_update = true
    }
    function refreshDateShown() {
        showFields()
        selectedDateChanged()
    }
    function chkDate() {
        var d = dayField.value, m = monthField.value - 1, y = yearField.value
        // The fields may hold a birth date: the log line carries no date.
        console.log("chkDate")
        var leap = (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0
        var lengths = [31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
        var ok = d >= 1 && d <= lengths[m]
        fieldColor = ok ? yesColor : wrongColor
        return ok
    }
    // The whole date is taken from the fields, so a day that only became
    // possible with the month changed meanwhile lands in the shown month.
    function fromFields() {
        var d = new Date(dateVal.getTime())
        d.setFullYear(yearField.value, monthField.value - 1, dayField.value)
        dateVal = d
    }
    function updateDate(day) { fromFields() }
    function updateMonth(month) { fromFields() }
    function updateYear(year) { fromFields() }

    function fieldChanged(kind) {
        if (!enable_update || !chkDate())
            return
        if (kind === 0)
            updateDate(dayField.value)
        else if (kind === 1)
            updateMonth(monthField.value - 1)
        else
            updateYear(yearField.value)
        selectedDateChanged()
    }

    onDateValChanged: if (DateUtils.isValidDate(dateVal)) showFields()
    Component.onCompleted: {
        if (DateUtils.isValidDate(dateVal))
            showFields()
        enable_update = true
    }

    component Part: DateSpinBox {
        property string caption
        property var owner
        label: caption
        labelLeft: true
        labelColor: "#888888"
        frameColor: "darkgray"
        valid: true
        height: owner.myHeight
        enabled: owner.dateEnabled
        color: owner.backgroundColor
        colorAnimationTime: owner.timeColor
        font.family: GlobalStyle.textNormalFontFamily
        font.pixelSize: GlobalStyle.textNormalSize
    }

    Row {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 5

        Part {
            id: dayField
            objectName: "dayField"
            owner: field
            caption: "day"
            width: 48
            from: 1
            to: 31
            onValueChanged: field.fieldChanged(0)
        }
        Part {
            id: monthField
            objectName: "monthField"
            owner: field
            caption: "month"
            width: 52
            from: 1
            to: 12
            onValueChanged: field.fieldChanged(1)
        }
        Part {
            id: yearField
            objectName: "yearField"
            owner: field
            caption: "year"
            width: 64
            from: 1
            to: 9999
            onValueChanged: field.fieldChanged(2)
        }
        ButtonSet02_archive {
            id: calendarButton
            objectName: "calendarButton"
            width: field.myHeight
            height: field.myHeight
            enabled: !calendarPopup.visible
            imageSource: "qrc:/VDX_Common/images/calendar.png"
            tooltipText: qsTr("Pick a date")
            onClicked: calendarPopup.open()

            Popup {
                id: calendarPopup
                objectName: "calendarPopup"
                padding: 10
                x: calendarButton.width - width
                y: calendarButton.height
                onAboutToShow: calendar.setDate(new Date(field.dateVal.getTime()))

                DatePicker {
                    id: calendar
                    objectName: "calendar"
                    property var lastPick: null
                    property double lastPickTime: 0
                    // A second click on the same day in quick succession is the
                    // double click that takes it; days outside the limits are not offered.
                    onClicked: {
                        var d = selectedDate
                        var now = Date.now()
                        var again = lastPick && lastPick.getTime() === d.getTime() && now - lastPickTime < 500
                        lastPick = new Date(d.getTime())
                        lastPickTime = now
                        if (!again)
                            return
                        var min = new Date(field.minAllowedDate.getTime()); min.setHours(0, 0, 0, 0)
                        if (d < min || d > field.maxAllowedDate)
                            return
                        console.log("selected date")
                        field.dateVal = new Date(d.getTime())
                        field.refreshDateShown()
                        calendarPopup.close()
                    }
                }
            }
        }
    }
}
