import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// A light (or dark) combo box with a gradient arrow box.
ComboBox {
    id: root
    width: 60
    height: 24

    property bool darkMode: false
    property string modelCombo: "medium"
    property var startColor: ["#FFacacac", "#FF8eb1d3", "#FF6cb3f6"]
    property var endColor: ["#FF808080", "#FF5687c3", "#FF1f83fa"]
    property color fromColor: enabled ? startColor[stringToModel()] : "lightgray"
    property color toColor: enabled ? endColor[stringToModel()] : "gray"
    property color fieldEnabledColor: darkMode ? "#333333" : "white"
    property color fieldDisabledColor: darkMode ? "#555555" : "#FFCCCCCC"
    property color fieldFocusColor: darkMode ? "#444444" : "#eee"
    property color cbColor: enabled ? (activeFocus ? fieldFocusColor : fieldEnabledColor) : fieldDisabledColor
    property color borderEnabledColor: darkMode ? "#aaaaaa" : "darkgray"
    property color borderDisabledColor: darkMode ? "#777777" : "#ccc"
    property color borderFocusColor: darkMode ? "#80c0ff" : "steelblue"
    property color cbBorderColor: enabled ? (focus ? borderFocusColor : borderEnabledColor) : borderDisabledColor

    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                         && KeyboardNavigation.keyboardActive && activeFocus

    function stringToModel() {
        switch (modelCombo) {
        case "medium": return 1
        case "applestyle": return 2
        default: return 0
        }
    }

    function itemText(modelData) {
        if (modelData !== null && typeof modelData === "object" && modelData.text !== undefined)
            return modelData.text
        return modelData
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
        event.accepted = root.keyPressTaken
        root.keyPressTaken = false
    }
    Keys.onPressed: (event) => {
        root.keyPressTaken = false
        if (!root.enabled || !root.visible) {
            event.accepted = false
            return
        }
        if (!KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
        var activation = event.key === Qt.Key_Space || event.key === Qt.Key_Enter
                         || event.key === Qt.Key_Return
        if (!popup.visible) {
            if (activation) {
                popup.open()
                root.keyPressTaken = true
                event.accepted = true
            } else {
                event.accepted = false
            }
            return
        }
        if (event.key === Qt.Key_Escape) {
            popup.close()
        } else if (event.key === Qt.Key_Up) {
            if (lv.currentIndex > 0)
                root.decrementCurrentIndex()
        } else if (event.key === Qt.Key_Down) {
            if (lv.currentIndex < lv.count - 1)
                root.incrementCurrentIndex()
        } else if (activation) {
            root.currentIndex = lv.currentIndex
            popup.close()
        } else {
            event.accepted = false
            return
        }
        event.accepted = true
        root.keyPressTaken = true
    }

    background: Rectangle {
        id: textrect
        objectName: "textrect"
        radius: 4
        color: root.cbColor
        border.width: root.outlineShown ? 3 : 1
        border.color: root.outlineShown ? GlobalStyle.focusOutlineColor : root.cbBorderColor
    }

    contentItem: Text {
        text: root.displayText
        font: root.font
        color: root.darkMode ? "white" : "black"
        verticalAlignment: Text.AlignVCenter
        leftPadding: 10
        elide: Text.ElideRight
    }

    indicator: Item {
        id: clipper
        objectName: "clipper"
        width: 25
        height: root.height
        x: root.width - width
        clip: true
        Rectangle {
            objectName: "arrowBox"
            width: 30
            height: parent.height
            anchors.right: parent.right
            radius: 4
            border.width: 1
            border.color: root.darkMode ? "#bbbbbb" : "#FF9a9a9a"
            gradient: Gradient {
                GradientStop { position: 0.0; color: root.fromColor }
                GradientStop { position: 1.0; color: root.toColor }
            }
        }
        Image {
            anchors.centerIn: parent
            width: 20
            height: 20
            source: "qrc:/VDX_Common/images/combo.png"
            sourceSize.width: 40
            sourceSize.height: 40
        }
    }

    popup: Popup {
        y: root.height
        width: root.width
        padding: 0
        implicitHeight: lv.contentHeight
        contentItem: ListView {
            id: lv
            clip: true
            model: root.delegateModel
            currentIndex: root.highlightedIndex
        }
        background: Rectangle {
            radius: 4
            color: root.darkMode ? "#222222" : "white"
            border.color: root.darkMode ? "#888888" : "#cccccc"
        }
    }

    delegate: ItemDelegate {
        id: itemDelegate
        required property var model
        required property int index
        readonly property var combo: root // qmllint disable unqualified
        width: combo.width
        height: combo.height
        hoverEnabled: true
        highlighted: combo.highlightedIndex === index
        contentItem: Text {
            text: itemDelegate.combo.itemText(itemDelegate.model.modelData)
            font: itemDelegate.combo.font
            verticalAlignment: Text.AlignVCenter
            leftPadding: 12
            color: itemDelegate.combo.darkMode ? (itemDelegate.highlighted ? "white" : "#dddddd") : "black"
        }
        background: Rectangle {
            radius: 2
            border.width: 1
            border.color: itemDelegate.combo.darkMode ? "#666666" : "#cccccc"
            color: itemDelegate.highlighted ? (itemDelegate.combo.darkMode ? "#336699" : "#dcdcdc")
                                            : (itemDelegate.combo.darkMode ? "#2b2b2b" : "white")
        }
    }

    // Watches presses only: mouse use ends keyboard mode, the press goes on to the combo box.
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
