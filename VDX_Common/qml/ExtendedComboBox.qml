import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon

// The light-grey filter combo box: a fixed caption on its face and a popup
// over the face with an optional search band above the list.
ComboBox {
    id: control
    hoverEnabled: true

    property string label: "empty"
    property alias imageSource: faceIcon.imageSource
    property bool iconVisible: true
    property string indicatorIcon: "arrow"
    property bool searchAreaVisible: false
    property alias textToFilter: patientSearchField.text
    property bool hasCustomHeaderDelegate: false
    property bool headerFocused: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive
                                 && searchAreaVisible && patientSearchField.defaultFocusItem.activeFocus
    property int popupVerticalShift: 0
    property alias popupHeightAvailable: pu.heightAvailable
    property int customLayout: -1
    property var itemPresenter: null
    property bool comboboxFocus: KeyboardNavigation.focusManager.groups[KeyboardNavigation.focusManager.currentIndex] === control
    property color textColor: "#FF000000"
    property color focusColor: "#327fdf"
    property color textLightColor: "green"
    property color buttonColor: "transparent"
    property point position: Qt.point(0, 0)

    readonly property bool outlineCondition: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                             && KeyboardNavigation.keyboardActive && comboboxFocus

    signal contentTextChanged()
    signal focusHeaderComponent()

    Accessible.role: Accessible.ComboBox
    Accessible.name: label

    Component.onCompleted: position = control.mapToItem(null, 0, 0)

    function rowField(modelData, row, name) {
        if (row && row[name] !== undefined)
            return row[name]
        return modelData ? modelData[name] : undefined
    }

    function oneLineText(modelData, row) {
        if (itemPresenter)
            return itemPresenter(modelData)
        if (textRole !== "") {
            if (Array.isArray(model))
                return modelData[textRole]
            return row[textRole]
        }
        return modelData
    }

    onHoveredChanged: canvas.requestPaint()
    onPressedChanged: canvas.requestPaint()

    Keys.onTabPressed: (event) => {
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
            KeyboardNavigation.focusManager.focusNextGroup()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
        }
        event.accepted = true
    }
    Keys.onBacktabPressed: (event) => {
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
            KeyboardNavigation.focusManager.focusPreviousGroup()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
        }
        event.accepted = true
    }
    // The base combo box also acts on the release of a key whose press was taken
    // here (it would close the list just opened); such releases are taken too.
    property bool keyPressTaken: false
    Keys.onReleased: (event) => {
        event.accepted = control.keyPressTaken
        control.keyPressTaken = false
    }
    Keys.onPressed: (event) => {
        control.keyPressTaken = false
        if (!control.enabled || !control.visible) {
            event.accepted = false
            return
        }
        if (!KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
        var activation = event.key === Qt.Key_Space || event.key === Qt.Key_Enter
                         || event.key === Qt.Key_Return
        if (!pu.visible) {
            if (activation) {
                canvas.requestPaint()
                pu.open()
                if (control.searchAreaVisible)
                    patientSearchField.defaultFocusItem.forceActiveFocus()
                control.keyPressTaken = true
                event.accepted = true
            } else {
                event.accepted = false
            }
            return
        }
        if (event.key === Qt.Key_Escape) {
            canvas.requestPaint()
            pu.close()
        } else if (event.key === Qt.Key_Up) {
            if (lv.currentIndex > 0) {
                control.decrementCurrentIndex()
            } else if (lv.currentIndex === 0) {
                if (control.hasCustomHeaderDelegate)
                    control.focusHeaderComponent()
                if (control.searchAreaVisible)
                    patientSearchField.defaultFocusItem.forceActiveFocus()
            }
        } else if (event.key === Qt.Key_Down) {
            if (lv.currentIndex < lv.count - 1)
                control.incrementCurrentIndex()
        } else if (activation) {
            if (lv.currentIndex >= 0) {
                control.currentIndex = lv.currentIndex
                control.activated(control.currentIndex)
            }
            canvas.requestPaint()
            pu.close()
        } else {
            event.accepted = false
            return
        }
        event.accepted = true
        control.keyPressTaken = true
    }

    background: Rectangle {
        objectName: "face"
        color: "#eeeeee"
        border.width: control.outlineCondition && !pu.opened ? 3 : 0
        border.color: GlobalStyle.focusOutlineColor
        Rectangle {
            anchors.fill: parent
            anchors.margins: 2
            color: "#666666"
            visible: pu.visible
        }
        ButtonSet02 {
            id: faceIcon
            visible: control.iconVisible
            width: 30
            height: 30
            x: 5
            anchors.verticalCenter: parent.verticalCenter
            borderOn: false
            tooltipEnabled: false
            enabledMA: false
            backLight: !control.hovered ? "#bbb" : (pu.visible ? "white" : "#777")
        }
    }

    contentItem: T.TextField {
        objectName: "caption"
        text: control.label
        font: control.font
        verticalAlignment: Text.AlignVCenter
        opacity: control.enabled ? 1 : 0.3
        color: pu.visible ? "white" : control.textColor
        selectionColor: control.focusColor
        selectedTextColor: control.textLightColor
        leftPadding: control.mirrored ? (control.editable && activeFocus ? 3 : 1) : (control.iconVisible ? 40 : 12)
        rightPadding: control.mirrored ? 12 : (control.editable && activeFocus ? 3 : 1)
        topPadding: 6 - control.padding
        bottomPadding: 6 - control.padding
        enabled: control.editable
        autoScroll: control.editable
        readOnly: control.down && !control.editable
        onTextChanged: control.contentTextChanged()
        background: Rectangle {
            color: control.enabled && control.editable && !control.flat && parent.activeFocus ? "white" : "transparent"
            border.width: parent.activeFocus ? 2 : 1
            border.color: parent.activeFocus ? control.focusColor : control.buttonColor
        }
    }

    indicator: Item {
        width: 25
        height: control.height
        x: control.width - width
        anchors.verticalCenter: parent.verticalCenter
        Canvas {
            id: canvas
            objectName: "indicatorCanvas"
            width: control.indicatorIcon === "square" ? 8 : 11
            height: 8
            anchors.centerIn: parent
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                if (pu.visible)
                    ctx.fillStyle = control.pressed ? "#555555" : (control.hovered ? "white" : "#bbbbbb")
                else
                    ctx.fillStyle = control.pressed ? "#333333" : (control.hovered ? "#666666" : "#aaaaaa")
                if (control.indicatorIcon === "square") {
                    ctx.fillRect(0, 0, 8, 8)
                    return
                }
                ctx.beginPath()
                if (pu.visible) {
                    ctx.moveTo(0, 8); ctx.lineTo(5.5, 0); ctx.lineTo(11, 8)
                } else {
                    ctx.moveTo(0, 0); ctx.lineTo(11, 0); ctx.lineTo(5.5, 8)
                }
                ctx.closePath()
                ctx.fill()
            }
        }
    }

    delegate: ItemDelegate {
        id: row
        required property var model
        required property int index
        readonly property var combo: control // qmllint disable unqualified
        width: combo.width - 4
        height: combo.customLayout === 0 ? combo.height + 10 : combo.height
        hoverEnabled: true
        highlighted: combo.highlightedIndex === index
        // A model with several roles (an item model) gives its rows no `modelData`.
        readonly property var rowData: model.modelData
        readonly property string oneLine: combo.customLayout < 0 ? String(combo.oneLineText(rowData, model)) : ""
        readonly property string firstLine: combo.customLayout === 0
            ? combo.rowField(rowData, model, "first_name") + " " + combo.rowField(rowData, model, "last_name") : ""
        readonly property string secondLine: combo.customLayout === 0
            ? String(combo.rowField(rowData, model, "id_vdx")) : ""
        Accessible.role: Accessible.ListItem
        Accessible.name: combo.customLayout < 0 ? oneLine : (combo.customLayout === 0 ? firstLine + secondLine : "")
        background: Item {}
        contentItem: Item {
            Text {
                visible: row.combo.customLayout < 0
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                text: row.oneLine
                color: "black"
                elide: Text.ElideRight
            }
            Column {
                visible: row.combo.customLayout === 0
                clip: true
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                Text { width: parent.width; text: row.firstLine; font.bold: true; color: "black"; elide: Text.ElideRight }
                Text { width: parent.width; text: row.secondLine; font.pixelSize: 12; color: "black"; elide: Text.ElideRight }
            }
        }
    }

    popup: Popup {
        id: pu
        objectName: "popup"
        property int heightAvailable: (control.Window.window ? control.Window.window.height : 600) - control.position.y - y
        y: 0
        width: control.width
        padding: 0
        modal: true
        dim: false
        implicitHeight: Math.min(topPart.height + lv.contentHeight + 2, heightAvailable)
        background: Item {}
        onClosed: canvas.requestPaint()
        onAboutToShow: canvas.requestPaint()

        contentItem: Rectangle {
            color: "transparent"
            border.color: GlobalStyle.focusOutlineColor
            border.width: control.outlineCondition && pu.opened ? 3 : 1
            Column {
                id: column
                anchors.fill: parent
                anchors.leftMargin: parent.border.width
                anchors.rightMargin: parent.border.width
                anchors.bottomMargin: parent.border.width
                spacing: 0
                Column {
                    id: topPart
                    width: parent.width
                    Rectangle {
                        width: parent.width
                        height: control.height + control.popupVerticalShift
                        color: "transparent"
                        MouseArea { anchors.fill: parent; onClicked: pu.close() }
                    }
                    Rectangle {
                        visible: control.searchAreaVisible
                        width: parent.width
                        height: visible ? 40 : 0
                        color: "#e9e9e9"
                        Keys.onPressed: (event) => {
                            if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)) {
                                event.accepted = false
                                return
                            }
                            if (!KeyboardNavigation.keyboardActive)
                                KeyboardNavigation.keyboardActive = true
                            if (event.key === Qt.Key_Down) {
                                control.forceActiveFocus()
                                event.accepted = true
                            }
                        }
                        SearchField {
                            id: patientSearchField
                            objectName: "searchField"
                            anchors.centerIn: parent
                            height: 30
                            width: parent.width - 20
                        }
                    }
                }
                Rectangle {
                    width: parent.width
                    height: parent.height - topPart.height
                    ListView {
                        id: lv
                        objectName: "list"
                        anchors.fill: parent
                        clip: true
                        model: pu.visible ? control.delegateModel : null
                        currentIndex: control.highlightedIndex
                        highlight: Rectangle {
                            radius: 4
                            color: control.headerFocused ? "transparent" : GlobalStyle.colorHoverOn // qmllint disable unqualified
                        }
                        ScrollBar.vertical: ScrollBar {
                            policy: lv.contentHeight > lv.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                            padding: 0
                            rightPadding: 3
                            topPadding: 5
                            bottomPadding: 5
                            contentItem: Rectangle { implicitWidth: 3; radius: 1.5; color: "#666666" }
                            background: Rectangle { implicitWidth: 3; radius: 1.5; color: "transparent" }
                        }
                    }
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: (mouse) => {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
            mouse.accepted = false
        }
    }
}
