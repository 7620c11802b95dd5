import QtQuick
import VDXCommon

// One active filter: its attribute's icon, the list it filters (for operator
// and date filters), its text and a remove button. Any click on it, or the
// keys that activate a button, ask for its removal.
Rectangle {
    id: chip
    // The chip's colour, its holder's.
    required property color filterColorOn
    property string text: "NULL"
    property string conditionId: ""
    property string attribute: ""
    property string table: "studies"
    property color deleteColor: "red"
    property bool showIcon: true
    property bool removeAllHovered: false
    property string iconSource: ""
    readonly property bool listIconShown: attribute === "operator" || attribute === "date"
    readonly property bool hovered: chipMouse.containsMouse || removeButton.hovered
    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && activeFocus
    signal removeTrigger(variant elem)

    implicitHeight: 40
    implicitWidth: label.implicitWidth + 26 + 26 + 20 + (listIconShown ? 25 : 0)
    width: implicitWidth
    height: implicitHeight
    radius: 2
    color: chip.filterColorOn
    border.width: outlineShown ? 3 : 1
    border.color: outlineShown ? GlobalStyle.focusOutlineColor : (hovered || removeAllHovered ? "red" : "darkgrey")
    activeFocusOnTab: false
    Accessible.role: Accessible.Button
    Accessible.name: "REMOVE FILTER " + text

    Rectangle {
        anchors.fill: parent
        color: "red"
        opacity: 0.1
        visible: chip.hovered || chip.removeAllHovered
    }
    MouseArea {
        id: chipMouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
            chip.removeTrigger(chip)
        }
    }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 5
        spacing: 0
        MaskIcon {
            width: 26
            height: 26
            visible: chip.showIcon
            source: chip.iconSource
        }
        MaskIcon {
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.listIconShown
            source: chip.table === "studies" ? "qrc:/VDX_Common/images/study.png" : "qrc:/VDX_Common/images/document.png"
        }
        Text {
            id: label
            leftPadding: 5
            rightPadding: 5
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            font.pixelSize: 14
            color: chip.hovered ? "black" : "#555555"
        }
        ButtonSet02 {
            id: removeButton
            width: 26
            height: 26
            radius: 13
            borderOn: false
            imageSource: "qrc:/VDX_Common/images/cancel.png"
            backLight: "red"
            tooltipText: qsTr("remove filter")
            opacity: chip.hovered || chip.removeAllHovered || chip.outlineShown ? 1 : 0
            onClicked: chip.removeTrigger(chip)
        }
    }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            KeyboardNavigation.keyboardActive = true
            chip.removeTrigger(chip)
            event.accepted = true
        } else if ((event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)
                   && (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)) {
            if (event.key === Qt.Key_Tab)
                KeyboardNavigation.focusManager.focusNextGroup()
            else
                KeyboardNavigation.focusManager.focusPreviousGroup()
            KeyboardNavigation.keyboardActive = true
            event.accepted = true
        }
    }
}
