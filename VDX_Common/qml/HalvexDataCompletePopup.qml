import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon

// Asks for what a solver calculation needs and the document or the patient
// lacks: the two pressures, the sex and the birth date (the age counts to
// the patient record's creation). RUN closes it and emits `dataCompleted`;
// the opener copies the four values, and gives the document and its study.
// Nothing is written anywhere by the popup.
Popup {
    id: popup

    property var currentDocument: null
    property var currentStudy: null

    property var birthdate: undefined
    property int newSbpValue: 0
    property int newDbpValue: 0
    property int newSexValue: 0
    property int newAgeValue: 0
    property int windowMargin: 30
    property int windowTopMargin: 40
    property color lineColor: "#333333"
    property color dataLabelColor: "white"
    property var focusGroups: [closeButton, sbpRow.tile, sbpRow.field, dbpRow.tile, dbpRow.field, sexCombo,
                               ...dateBlock.focusGroups, runButton]

    readonly property bool runEnabled: newSbpValue >= 70 && newDbpValue >= 50 && newAgeValue >= 18
                                       && (newSexValue === 1 || newSexValue === 2)

    signal dataCompleted()

    // The opener's birth date as a date, or null when it gives none.
    function birthdateOrNull() {
        if (birthdate === undefined || birthdate === null || birthdate === "")
            return null
        var d = new Date(birthdate)
        return isNaN(d.getTime()) ? null : d
    }

    function patientCreation() {
        return (popup.currentStudy && popup.currentStudy.patient)
               ? popup.currentStudy.patient.creation_date : undefined
    }

    function takeForm() {
        newSbpValue = sbpRow.field.typedValue
        newDbpValue = dbpRow.field.typedValue
        newSexValue = sexCombo.currentIndex
        newAgeValue = dateBlock.calculateAge(dateBlock.dateVal, patientCreation())
    }

    onNewSexValueChanged: if (sexCombo.currentIndex !== newSexValue) sexCombo.currentIndex = newSexValue

    parent: T.Overlay.overlay
    width: 380
    height: 410
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose

    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorBright }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: GlobalStyle.fadeIn }
    }
    background: Rectangle {
        color: "black"
        radius: 4
        border.width: 1
        border.color: "white"
    }

    onAboutToShow: takeForm()

    readonly property bool keyboardHandling: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    property bool holdsGroups: false
    onVisibleChanged: {
        if (visible && keyboardHandling) {
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
            holdsGroups = true
        } else if (!visible && holdsGroups) {
            KeyboardNavigation.focusManager.popGroups()
            holdsGroups = false
        }
    }
    Component.onDestruction: if (holdsGroups) KeyboardNavigation.focusManager.popGroups()

    // One pressure: a tile showing the value, or while editing the field.
    component PressureRow: Row {
        id: row
        property string caption: ""
        property string tileTooltip: ""
        property int value: 0
        property real documentValue: 0
        property real validMin: 0
        property real validMax: 0
        property bool validMinIncluded: true
        property bool editing: false
        property alias tile: tileItem
        property alias field: fieldItem
        signal typed(int value)

        anchors.horizontalCenter: parent.horizontalCenter
        height: 22
        spacing: 10

        // The focus manager knows the field only while the popup's groups are
        // pushed (keyboard navigation or accessibility); otherwise focus it directly.
        function startEditing() {
            editing = true
            if (popup.holdsGroups) // qmllint disable unqualified
                KeyboardNavigation.focusManager.focusGroupItem(fieldItem)
            else
                fieldItem.defaultFocusItem.forceActiveFocus()
        }

        TextNormal {
            width: 120
            anchors.verticalCenter: parent.verticalCenter
            text: row.caption
            color: popup.dataLabelColor // qmllint disable unqualified
        }
        Item {
            width: 70
            height: 22
            TextButton {
                id: tileItem
                objectName: row.objectName + "Tile"
                visible: !row.editing
                width: 70
                height: 22
                textButton: row.value === 0 ? "---" : String(row.value)
                tooltipText: row.tileTooltip
                onClicked: row.startEditing()
            }
            ValueInputAd {
                id: fieldItem
                objectName: row.objectName + "Field"
                visible: row.editing
                textFieldWidth: 70
                externalValue: row.documentValue
                validatorRule: RegularExpressionValidator { regularExpression: /^\d{2,3}$/ }
                fieldMin: row.validMin
                fieldMax: row.validMax
                valid: (row.validMinIncluded ? typedValue >= row.validMin : typedValue > row.validMin)
                       && typedValue <= row.validMax
                // What was typed, valid or not: the RUN limits decide, never the
                // document's value standing in for a rejected entry.
                onTypedValueChanged: row.typed(typedValue)
            }
            Connections {
                target: fieldItem.defaultFocusItem
                function onActiveFocusChanged() {
                    if (!fieldItem.defaultFocusItem.activeFocus)
                        row.editing = false
                }
            }
        }
    }

    contentItem: Item {
        Item {
            id: frame
            anchors.fill: parent
            anchors.leftMargin: popup.windowMargin
            anchors.rightMargin: popup.windowMargin
            anchors.topMargin: GlobalStyle.topBarButtonTopMargin
            anchors.bottomMargin: GlobalStyle.topBarButtonTopMargin

            Item {
                id: topBar
                width: parent.width
                height: GlobalStyle.topBarHeight
                ButtonSet02 {
                    id: closeButton
                    objectName: "closeButton"
                    anchors.right: parent.right
                    y: GlobalStyle.topBarButtonTopMargin
                    width: GlobalStyle.topBarButtonDim
                    height: GlobalStyle.topBarButtonDim
                    imageSource: "qrc:/VDX_Common/images/cancel.png"
                    tooltipText: qsTr("Close")
                    onClicked: popup.close()
                }
            }
            Rectangle {
                id: topLine
                anchors.top: topBar.bottom
                anchors.topMargin: GlobalStyle.topBarButtonTopMargin
                width: parent.width
                height: 1
                color: "white"
            }
            Item {
                id: band
                anchors.top: topLine.bottom
                width: parent.width
                height: popup.windowTopMargin
                Text {
                    anchors.centerIn: parent
                    text: qsTr("Complete the following data to run Halvex")
                    font.family: GlobalStyle.textLabelFontFamily
                    font.pixelSize: 16
                    color: popup.dataLabelColor
                }
            }

            Column {
                id: form
                anchors.top: band.bottom
                anchors.bottom: bottomBar.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 30
                anchors.rightMargin: 30
                spacing: 10

                Rectangle { width: parent.width; height: 1; color: popup.lineColor }
                TextNormalElided {
                    x: 20
                    width: parent.width - 20
                    height: 18
                    text: qsTr("Blood Pressure")
                    textBold: true
                    textColor: popup.dataLabelColor
                }
                PressureRow {
                    id: sbpRow
                    objectName: "sbp"
                    caption: qsTr("Systolic [mmHg]")
                    tileTooltip: qsTr("Edit the systolic value [mmHg]")
                    value: popup.newSbpValue
                    documentValue: popup.currentDocument ? popup.currentDocument.systolicPressure : 0
                    validMin: 45
                    validMax: 300
                    onTyped: (v) => popup.newSbpValue = v
                }
                PressureRow {
                    id: dbpRow
                    objectName: "dbp"
                    caption: qsTr("Diastolic [mmHg]")
                    tileTooltip: qsTr("Edit the diastolic value [mmHg]")
                    value: popup.newDbpValue
                    documentValue: popup.currentDocument ? popup.currentDocument.diastolicPressure : 0
                    validMin: 0
                    validMax: 255
                    validMinIncluded: false
                    onTyped: (v) => popup.newDbpValue = v
                }
                Rectangle { width: parent.width; height: 1; color: popup.lineColor }
                TextNormalElided {
                    x: 20
                    width: parent.width - 20
                    height: 18
                    text: qsTr("Patient Data")
                    textBold: true
                    textColor: popup.dataLabelColor
                }
                Item {
                    width: parent.width
                    height: 40
                    Text {
                        anchors.left: sexCombo.left
                        anchors.bottom: sexCombo.top
                        text: qsTr("SEX")
                        font.pixelSize: 10
                        color: popup.dataLabelColor
                    }
                    ComboBox1 {
                        id: sexCombo
                        objectName: "sexCombo"
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        width: dateBlock.implicitWidth
                        height: 32
                        darkMode: true
                        model: ["-", qsTr("M"), qsTr("F")]
                        currentIndex: 0
                        onActivated: (index) => popup.newSexValue = index
                        Component.onCompleted: currentIndex = popup.newSexValue
                    }
                }
                Item {
                    width: parent.width
                    height: 40
                    Text {
                        anchors.left: dateBlock.left
                        anchors.bottom: dateBlock.top
                        text: qsTr("BIRTHDATE")
                        font.pixelSize: 10
                        color: popup.dataLabelColor
                    }
                    DateInputBlock {
                        id: dateBlock
                        objectName: "dateBlock"
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        darkMode: true
                        dateButtonVisible: false
                        centered: true
                        pTitle: "ENTER PATIENT BIRTHDATE"
                        dateVal: popup.birthdateOrNull() !== null ? popup.birthdateOrNull() : minAllowedDate

                        // Whole years from the birth date to the patient record's
                        // creation, in local time; -1 when either is not a date.
                        function calculateAge(birthdateStr, creationDateStr) {
                            var born = new Date(birthdateStr)
                            var created = new Date(creationDateStr)
                            if (birthdateStr === undefined || birthdateStr === null || isNaN(born.getTime())
                                    || creationDateStr === undefined || creationDateStr === null
                                    || isNaN(created.getTime()))
                                return -1
                            var age = created.getFullYear() - born.getFullYear()
                            if (created.getMonth() < born.getMonth()
                                    || (created.getMonth() === born.getMonth() && created.getDate() < born.getDate()))
                                age -= 1
                            return age
                        }

                        onSelectedDateChanged: popup.newAgeValue = calculateAge(dateVal, popup.patientCreation())
                    }
                }
                Rectangle { width: parent.width; height: 1; color: popup.lineColor }
            }

            Item {
                id: bottomBar
                anchors.bottom: parent.bottom
                anchors.bottomMargin: GlobalStyle.topBarButtonTopMargin
                width: parent.width
                height: 40
                ButtonSet02 {
                    id: runButton
                    objectName: "runButton"
                    anchors.right: parent.right
                    width: 40
                    height: 40
                    imageSource: "qrc:/VDX_Common/images/go.png"
                    tooltipText: qsTr("RUN Halvex")
                    enabled: popup.runEnabled
                    onClicked: {
                        popup.close()
                        popup.dataCompleted()
                    }
                }
            }
        }
    }

}
