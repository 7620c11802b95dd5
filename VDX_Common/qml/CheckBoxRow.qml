import QtQuick
import VDXCommon

// A 16-pixel check box with a label, two-state or three-state; the screen owns the state.
Item {
    id: root
    width: 16 + 4 + (checkBoxLabel.implicitWidth > 0 ? checkBoxLabel.implicitWidth + 5 : 0)
    height: 16 + 4

    property string label: "Check Box Ad"
    property color labelColor: "black"
    property real labelSize: 16
    // The row's own enable flag: the item itself stays enabled (see the key handler).
    property bool enabled: true
    property alias radius: checkBox.radius
    property color colorOn: "#FF429bf8"
    property color colorOff: "#FF888888"
    property alias color: checkBoxLabel.color
    property bool mouseOver: sensArea.containsMouse
    property bool tristate: false
    property bool checked: false
    property int selection: 0
    property int total: 0

    // A count below zero is no selection either: it shows the empty box.
    readonly property bool isUnchecked: tristate ? selection <= 0 : !checked
    readonly property bool isPartial: tristate && selection > 0 && selection !== total
    readonly property bool isFull: tristate ? (selection > 0 && selection === total) : checked

    signal clicked()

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
    Keys.onPressed: (event) => {
        var activation = event.key === Qt.Key_Space || event.key === Qt.Key_Enter
                         || event.key === Qt.Key_Return
        // A disabled or hidden row withholds its action from the keys too.
        if (!activation || !(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)
                || !root.enabled || !root.visible) {
            event.accepted = false
            return
        }
        root.clicked()
        if (!KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }

    MouseArea {
        id: sensArea
        width: root.width
        height: root.height
        hoverEnabled: root.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
            root.clicked()
        }
    }

    Rectangle {
        id: checkBox
        objectName: "checkBox"
        width: 16
        height: 16
        x: 2
        anchors.verticalCenter: parent.verticalCenter
        radius: 3
        border.width: 1
        Behavior on color { ColorAnimation { duration: 100 } }
    }

    Image {
        id: fullTick
        objectName: "fullTick"
        width: 16
        height: 16
        anchors.centerIn: checkBox
        sourceSize.width: 32
        sourceSize.height: 32
        source: root.tristate ? "qrc:/VDX_Common/images/ok-W.png" : "qrc:/VDX_Common/images/ok.png"
    }

    Rectangle {
        id: partialTick
        objectName: "partialTick"
        width: 8
        height: 2
        color: "black"
        anchors.centerIn: checkBox
    }

    Text {
        id: checkBoxLabel
        objectName: "label"
        anchors.left: checkBox.right
        anchors.leftMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        color: root.labelColor
        font.pixelSize: root.labelSize
    }

    state: "unchecked"
    states: [
        State {
            name: "unchecked"
            when: root.enabled && root.isUnchecked
            PropertyChanges { target: sensArea; visible: true }
            PropertyChanges { target: partialTick; visible: false }
            PropertyChanges { target: fullTick; visible: false }
            PropertyChanges { target: checkBox; color: "white"; border.color: "#FFb8b8b8" }
        },
        State {
            name: "partiallyChecked"
            when: root.enabled && root.isPartial
            PropertyChanges { target: sensArea; visible: true }
            PropertyChanges { target: partialTick; visible: true }
            PropertyChanges { target: fullTick; visible: false }
            PropertyChanges { target: checkBox; color: "white"; border.color: root.colorOn }
        },
        State {
            name: "fullChecked"
            when: root.enabled && root.isFull
            PropertyChanges { target: sensArea; visible: true }
            PropertyChanges { target: partialTick; visible: false }
            PropertyChanges { target: fullTick; visible: true }
            PropertyChanges { target: checkBox; color: root.tristate ? root.colorOn : "white"; border.color: root.colorOn }
        },
        State {
            name: "uncheckedDisabled"
            when: !root.enabled && root.isUnchecked
            PropertyChanges { target: sensArea; visible: false }
            PropertyChanges { target: partialTick; visible: false }
            PropertyChanges { target: fullTick; visible: false }
            PropertyChanges { target: checkBox; color: root.colorOff; border.color: root.colorOff }
        },
        State {
            name: "partiallyCheckedDisabled"
            when: !root.enabled && root.isPartial
            PropertyChanges { target: sensArea; visible: false }
            PropertyChanges { target: partialTick; visible: true }
            PropertyChanges { target: fullTick; visible: false }
            PropertyChanges { target: checkBox; color: root.colorOff; border.color: root.colorOff }
        },
        State {
            name: "fullCheckedDisabled"
            when: !root.enabled && root.isFull
            PropertyChanges { target: sensArea; visible: false }
            PropertyChanges { target: partialTick; visible: false }
            PropertyChanges { target: fullTick; visible: true; source: "qrc:/VDX_Common/images/ok.png" }
            PropertyChanges { target: checkBox; color: root.colorOff; border.color: root.colorOff }
        }
    ]
}
