import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon

// A dark-blue combo box with a drawn arrow, a hover tooltip and an optional item presenter.
ComboBox {
    id: control
    hoverEnabled: true

    property color colorOn: "#2fa0f7"
    property color colorOff: "#22486f"
    property color borderColorOn: colorOn
    property color borderColorOff: colorOff
    property color backgroundColor: "transparent"
    property color ibg: "#20273c"
    property color focusColor: "#327fdf"
    property color textColor: "#eee"
    property color textLightColor: "white"
    property bool lightMode: false
    property string tooltipText: "---"
    property bool tooltipEnabled: true
    property var itemPresenter: null
    property string label: "empty"

    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                         && KeyboardNavigation.keyboardActive && activeFocus

    signal contentTextChanged()

    function itemText(modelData, row) {
        if (itemPresenter)
            return itemPresenter(modelData)
        if (textRole !== "") {
            if (Array.isArray(model))
                return modelData[textRole]
            return row[textRole]
        }
        return modelData
    }

    onCurrentTextChanged: {
        if (currentText !== "")
            textField.text = currentText
    }
    onHoveredChanged: canvas.requestPaint()
    onPressedChanged: {
        canvas.requestPaint()
        // A click hides the tip until the pointer leaves: it would lie
        // over the list it opened.
        if (pressed)
            buttonTooltip.dismiss()
    }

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
        if (!comboPopup.visible) {
            if (activation) {
                comboPopup.open()
                canvas.requestPaint()
                control.keyPressTaken = true
                event.accepted = true
            } else {
                event.accepted = false
            }
            return
        }
        if (event.key === Qt.Key_Escape) {
            comboPopup.close()
            canvas.requestPaint()
        } else if (event.key === Qt.Key_Up) {
            if (lv.currentIndex > 0)
                control.decrementCurrentIndex()
        } else if (event.key === Qt.Key_Down) {
            if (lv.currentIndex < lv.count - 1)
                control.incrementCurrentIndex()
        } else if (activation) {
            control.currentIndex = lv.currentIndex
            comboPopup.close()
            canvas.requestPaint()
        } else {
            event.accepted = false
            return
        }
        event.accepted = true
        control.keyPressTaken = true
    }

    LazyToolTip {
        id: buttonTooltip
        text: control.tooltipText
        shown: control.tooltipEnabled && control.hovered
    }

    contentItem: T.TextField {
        id: textField
        objectName: "textField"
        leftPadding: control.mirrored ? (control.editable && activeFocus ? 3 : 1) : 12
        rightPadding: control.mirrored ? 12 : (control.editable && activeFocus ? 3 : 1)
        font: control.font
        verticalAlignment: Text.AlignVCenter
        enabled: control.editable
        autoScroll: control.editable
        readOnly: control.down && !control.editable
        inputMethodHints: control.inputMethodHints
        validator: control.validator
        color: !control.editable && control.visualFocus ? control.focusColor : control.textColor
        selectionColor: control.focusColor
        selectedTextColor: control.textLightColor
        opacity: control.enabled ? 1 : 0.3
        onTextChanged: control.contentTextChanged()
    }

    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 30
        radius: 4
        color: control.backgroundColor
        border.width: control.outlineShown ? 3 : 1
        border.color: control.outlineShown ? control.borderColorOn
                                           : (control.hovered && !KeyboardNavigation.keyboardActive ? control.borderColorOn
                                                                                 : control.borderColorOff)
    }

    indicator: Rectangle {
        width: 25
        height: control.height
        x: control.width - width
        anchors.verticalCenter: parent.verticalCenter
        color: "transparent"
        Rectangle {
            objectName: "separator"
            width: 1
            height: control.height - 6
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            color: "#bbbbbb"
            visible: control.editable && control.hovered
        }
        Canvas {
            id: canvas
            objectName: "arrowCanvas"
            width: 9
            height: 6
            anchors.centerIn: parent
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                if (control.lightMode)
                    ctx.fillStyle = control.pressed ? "#333333" : (control.hovered ? "#666666" : "#888888")
                else
                    ctx.fillStyle = control.pressed ? control.colorOff : (control.hovered ? "white" : control.colorOn)
                ctx.beginPath()
                if (comboPopup.visible) {
                    ctx.moveTo(0, 6); ctx.lineTo(4.5, 0); ctx.lineTo(9, 6)
                } else {
                    ctx.moveTo(0, 0); ctx.lineTo(9, 0); ctx.lineTo(4.5, 6)
                }
                ctx.closePath()
                ctx.fill()
            }
        }
    }

    delegate: ItemDelegate {
        id: itemDelegate
        required property var model
        required property int index
        readonly property var combo: control // qmllint disable unqualified
        width: combo.width
        height: combo.height + 10
        hoverEnabled: true
        highlighted: combo.highlightedIndex === index
        // A model with several roles (a ListModel of lengths and texts, an
        // item model) gives its rows no `modelData`: the row is then `model`.
        readonly property var rowData: typeof model.modelData === "undefined" ? model : model.modelData
        contentItem: Text {
            text: itemDelegate.combo.itemText(itemDelegate.rowData, itemDelegate.model)
            color: itemDelegate.hovered ? "black" : "white"
            verticalAlignment: Text.AlignVCenter
            leftPadding: 12
            font: itemDelegate.combo.font
        }
        background: Item {
            Rectangle {
                anchors.fill: parent
                anchors.topMargin: 1
                anchors.bottomMargin: 1
                anchors.leftMargin: 4
                anchors.rightMargin: 4
                radius: 2
                color: itemDelegate.hovered ? itemDelegate.combo.colorOn : itemDelegate.combo.ibg
                Rectangle {
                    width: 8
                    height: 8
                    radius: 4
                    x: 5
                    anchors.verticalCenter: parent.verticalCenter
                    color: itemDelegate.highlighted ? itemDelegate.combo.colorOn : "transparent"
                }
            }
        }
    }

    popup: Popup {
        id: comboPopup
        y: control.height
        width: control.width
        padding: 0
        implicitHeight: lv.contentHeight
        onClosed: canvas.requestPaint()
        contentItem: ListView {
            id: lv
            clip: true
            model: comboPopup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            ScrollIndicator.vertical: ScrollIndicator {}
        }
        background: Rectangle {
            color: control.colorOff
            radius: 2
        }
    }
}
