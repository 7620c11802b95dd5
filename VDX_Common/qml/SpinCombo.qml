import QtQuick
import QtQuick.Controls.Basic

// A probe setting chosen from a list: a title, "-" and "+" buttons that step
// through the list, and the drop-down itself (or a text editor instead).
// A step changes the selection and reports it as the operator's choice
// (`combo.activated`), so a page reacts either to every change of the
// selection or only to the operator's; each press sends one change.
Rectangle {
    id: root
    height: 85
    color: "#11EEEEEE"

    property alias title: titleText.text
    property alias edit: editor
    property alias combo: innerCombo
    property alias model: innerCombo.model
    property alias currentIndex: innerCombo.currentIndex
    property alias textValue: editor.text
    property bool useCombo: true
    property real componentsHeight: 40
    property real comboPopupWidth: 0
    property var focusGroups: [minusButton, plusButton, innerCombo]

    function stepDown() {
        if (innerCombo.currentIndex > 0) {
            innerCombo.currentIndex = innerCombo.currentIndex - 1
            innerCombo.activated(innerCombo.currentIndex)
        }
    }

    function stepUp() {
        if (innerCombo.currentIndex < innerCombo.count - 1) {
            innerCombo.currentIndex = innerCombo.currentIndex + 1
            innerCombo.activated(innerCombo.currentIndex)
        }
    }

    Text {
        id: titleText
        objectName: "title"
        anchors.top: parent.top
        anchors.topMargin: 5
        anchors.horizontalCenter: parent.horizontalCenter
        font.pixelSize: 18
        color: "#EEE"
    }

    Row {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.bottomMargin: 5
        height: root.componentsHeight
        spacing: 5

        KeyboardButton {
            id: minusButton
            objectName: "minusButton"
            width: Math.min(root.componentsHeight, 40)
            height: Math.min(root.componentsHeight, 40)
            text: "-"
            font.bold: true
            onClicked: root.stepDown()
        }
        KeyboardButton {
            id: plusButton
            objectName: "plusButton"
            width: Math.min(root.componentsHeight, 40)
            height: Math.min(root.componentsHeight, 40)
            text: "+"
            font.bold: true
            onClicked: root.stepUp()
        }
        ComboBox1 {
            id: innerCombo
            objectName: "combo"
            visible: root.useCombo
            darkMode: true
            width: parent.width - minusButton.width - plusButton.width - 2 * parent.spacing
            height: Math.min(root.componentsHeight, 40)
            Component.onCompleted: popup.width = Qt.binding(function () {
                return root.comboPopupWidth > 0 ? root.comboPopupWidth : innerCombo.width
            })
        }
        TextField {
            id: editor
            objectName: "editor"
            visible: !root.useCombo
            width: innerCombo.width
            height: innerCombo.height
        }
    }
}
