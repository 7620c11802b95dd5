import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import VDXCommon

// The date field of the forms: day, month and year boxes, a button that
// removes or restores the date and a calendar in a popup. `dateVal` holds the
// accepted day at midnight, or an invalid date for "no date" and for a day that
// does not exist or lies outside [minAllowedDate, maxAllowedDate).
Rectangle {
    id: block

    property var dateVal: new Date()
    property var invalidDate: new Date(NaN)
    property var minAllowedDate: new Date(1900, 0, 1, 0, 0, 0)
    property var maxAllowedDate: tomorrow()
    property bool validDate: false
    property bool spinDateValid: false
    property bool entryDate: true
    property var lastSpinDate: invalidDate
    property bool spinModified: false
    property bool skipBinding: false
    property bool enable_update: false
    property bool dateEnabled: true
    property bool dateButtonVisible: true
    property bool calendarButtonVisible: true
    property int myHeight: 32
    property int timeColor: 0
    property string pTitle: "TITLE NOT SET"
    property bool centered: false
    property bool darkMode: false
    property var focusGroups: [dayCtrl, monthCtrl, yearCtrl, dateButton, calendarSelector]

    property color yesColor: darkMode ? "#444" : "white"
    property color wrongColor: darkMode ? "#aa3300" : "#88FF0000"
    property color lightBackground: "white"
    property color lightText: "black"
    property color lightBorder: GlobalStyle.tfBorderColorEnabled
    property color darkBackground: "#2d2d2d"
    property color darkText: "#f0f0f0"
    property color darkBorder: "#666"
    property color effectiveBackground: darkMode ? darkBackground : lightBackground
    property color effectiveText: darkMode ? darkText : lightText
    property color effectiveBorder: darkMode ? darkBorder : lightBorder
    property color fieldColor: yesColor
    property color backgroundColor: dateEnabled ? fieldColor : "transparent"
    property color pColor: "red"
    property bool futureDate: false

    signal selectedDateChanged()

    readonly property color fillColor: entryDate ? (spinDateValid ? yesColor : wrongColor) : yesColor

    color: "transparent"
    implicitWidth: controls.implicitWidth
    width: implicitWidth
    implicitHeight: myHeight
    Layout.minimumHeight: myHeight

    function isDate(d) { return DateUtils.isValidDate(d) }

    function tomorrow() {
        var t = new Date()
        t.setDate(t.getDate() + 1)
        return t
    }

    function spinDateCheck() {
        var d = new Date(yearCtrl.value, monthCtrl.value - 1, dayCtrl.value, 0, 0, 0)
        spinDateValid = d.getDate() === dayCtrl.value && d.getMonth() === monthCtrl.value - 1
                        && d.getFullYear() === yearCtrl.value
        return spinDateValid
    }

    function inRange(d) {
        return d.getTime() >= minAllowedDate.getTime() && d.getTime() < maxAllowedDate.getTime()
    }

    // A value the block itself writes: the change handler leaves it alone,
    // also when the value does not change (invalid followed by invalid).
    function setOwnValue(d) {
        spinModified = true
        dateVal = d
        spinModified = false
    }

    // Tells the form; what the form writes back while it answers is an echo,
    // which loads the boxes but never hides them.
    function report() {
        skipBinding = true
        selectedDateChanged()
        skipBinding = false
    }

    function spinChanged() {
        if (!enable_update)
            return
        if (spinDateCheck()) {
            var d = new Date(yearCtrl.value, monthCtrl.value - 1, dayCtrl.value, 0, 0, 0)
            validDate = inRange(d)
            setOwnValue(validDate ? d : invalidDate)
        } else {
            validDate = false
            setOwnValue(invalidDate)
        }
        report()
    }
    function updateDay(day) { spinChanged() }
    function updateMonth(month) { spinChanged() }
    function updateYear(year) { spinChanged() }

    function showInBoxes(d) {
        enable_update = false
        yearCtrl.value = d.getFullYear()
        monthCtrl.value = d.getMonth() + 1
        dayCtrl.value = d.getDate()
        enable_update = true
    }

    // A value written from outside (or by the date button): load the boxes,
    // or hide them for "no date".
    function takeValue() {
        if (isDate(dateVal)) {
            showInBoxes(dateVal)
            validDate = true
            spinDateValid = true
            if (!skipBinding)
                entryDate = true
        } else {
            validDate = false
            spinDateValid = false
            if (!skipBinding)
                entryDate = false
        }
    }

    onDateValChanged: {
        if (spinModified || !completed)
            return
        takeValue()
    }

    property bool completed: false
    Component.onCompleted: {
        completed = true
        takeValue()
        enable_update = true
    }

    function toggleDate() {
        if (entryDate) {
            lastSpinDate = dateVal
            setOwnValue(invalidDate)
            takeValue()
            entryDate = false
        } else {
            setOwnValue(isDate(lastSpinDate) ? lastSpinDate : new Date())
            takeValue()
            entryDate = true
            KeyboardNavigation.focusManager.focusGroupItem(dayCtrl)
        }
        report()
    }

    function openCalendar() {
        datePicker.setDate(dateVal)
        datePickerPopup.open()
    }

    // A day chosen in the calendar is shown in the boxes and tested against
    // the limits like a typed one.
    function takeCalendarDay() {
        datePickerPopup.close()
        var d = new Date(datePicker.selectedDate.getTime())
        showInBoxes(d)
        spinDateValid = true
        entryDate = true
        validDate = inRange(d)
        setOwnValue(validDate ? d : invalidDate)
        report()
        console.log(">>>>>>>>>>>>> clickOn datePicker")
    }

    onActiveFocusChanged: if (!activeFocus) console.log("focus LOST")

    Keys.onTabPressed: (event) => {
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
            KeyboardNavigation.focusManager.focusNextGroup()
            event.accepted = true
        }
    }
    Keys.onBacktabPressed: (event) => {
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
            KeyboardNavigation.focusManager.focusPreviousGroup()
            event.accepted = true
        }
    }

    Row {
        id: controls
        spacing: 5

        Rectangle {
            id: field
            objectName: "dateField"
            width: 162
            height: block.myHeight
            radius: 4
            color: block.fillColor
            border.color: block.enabled ? GlobalStyle.tfBorderColorEnabled : GlobalStyle.tfBorderColorDisabled

            Row {
                anchors.fill: parent
                anchors.margins: 1
                spacing: 5

                Item {
                    width: 2
                    height: parent.height
                    visible: !block.entryDate
                }
                Text {
                    objectName: "noDateText"
                    visible: !block.entryDate
                    anchors.verticalCenter: parent.verticalCenter
                    text: "DATE NOT SET"
                    font.pixelSize: 9
                    color: "#888"
                }
                DateSpinBox {
                    id: dayCtrl
                    objectName: "dayCtrl"
                    visible: block.entryDate
                    from: 1
                    to: 31
                    label: "DD"
                    implicitWidth: 45
                    width: 45
                    height: parent.height
                    enabled: block.dateEnabled
                    valid: block.spinDateValid
                    colorAnimationTime: block.timeColor
                    font.family: GlobalStyle.textNormalFontFamily
                    font.pixelSize: GlobalStyle.textNormalSize
                    onValueChanged: block.updateDay(value)
                }
                DateSpinBox {
                    id: monthCtrl
                    objectName: "monthCtrl"
                    visible: block.entryDate
                    from: 1
                    to: 12
                    label: "MM"
                    implicitWidth: 45
                    width: 45
                    height: parent.height
                    enabled: block.dateEnabled
                    valid: block.spinDateValid
                    colorAnimationTime: block.timeColor
                    font.family: GlobalStyle.textNormalFontFamily
                    font.pixelSize: GlobalStyle.textNormalSize
                    onValueChanged: block.updateMonth(value)
                }
                DateSpinBox {
                    id: yearCtrl
                    objectName: "yearCtrl"
                    visible: block.entryDate
                    from: 1
                    to: 9999
                    label: "YY"
                    implicitWidth: 60
                    width: 60
                    height: parent.height
                    enabled: block.dateEnabled
                    valid: block.spinDateValid
                    colorAnimationTime: block.timeColor
                    font.family: GlobalStyle.textNormalFontFamily
                    font.pixelSize: GlobalStyle.textNormalSize
                    onValueChanged: block.updateYear(value)
                }
            }
        }

        ButtonSet02_archive {
            id: dateButton
            objectName: "dateButton"
            width: block.myHeight
            height: block.myHeight
            visible: block.enabled && block.dateButtonVisible
            imageSource: block.entryDate ? "qrc:/VDX_Common/images/MD-ZoomOut.png"
                                         : "qrc:/VDX_Common/images/MD-ZoomIn.png"
            tooltipText: block.entryDate ? qsTr("Remove date") : qsTr("Add date")
            onClicked: block.toggleDate()
        }

        ButtonSet02_archive {
            id: calendarSelector
            objectName: "calendarSelector"
            width: block.myHeight
            height: block.myHeight
            visible: block.enabled && block.entryDate && block.calendarButtonVisible
            imageSource: "qrc:/VDX_Common/images/calendar.png"
            tooltipText: qsTr("Pick a date")
            onClicked: block.openCalendar()
        }
    }

    Popup {
        id: datePickerPopup
        objectName: "datePickerPopup"
        parent: block.centered ? T.Overlay.overlay : block
        modal: true
        // Escape closes a popup only while it holds the focus.
        focus: true
        padding: 10
        x: block.centered ? Math.round((parent.width - width) / 2) : 0
        y: block.centered ? Math.round((parent.height - height) / 2) : block.height + 5
        T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }
        background: Rectangle { color: block.effectiveBackground }

        readonly property bool keyboardHandling: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
        property bool holdsGroups: false
        onVisibleChanged: {
            if (visible && keyboardHandling) {
                KeyboardNavigation.focusManager.pushGroups(datePicker.focusGroups)
                holdsGroups = true
                datePicker.calendarFocused = true
            } else if (!visible && holdsGroups) {
                KeyboardNavigation.focusManager.popGroups()
                holdsGroups = false
                datePicker.calendarFocused = false
            }
        }

        Column {
            Item {
                width: datePicker.width
                height: 30
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: block.pTitle
                    font.pixelSize: 12
                    color: block.effectiveText
                }
                Rectangle {
                    visible: GlobalStyle.scTopLine
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: GlobalStyle.scLineColor
                }
            }
            DatePicker {
                id: datePicker
                objectName: "datePicker"
                darkMode: block.darkMode
                popupMode: true
                onClicked: block.takeCalendarDay()
            }
        }
    }
}
