import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// A tab of the archive's tab bar: icon and label, light while current.
TabButton {
    id: tab
    // The archive screen that holds the tab: its colour and when tabs show
    // their icons; untyped, as that type is made of this one.
    required property var archive
    property string description: ""
    readonly property bool current: TabBar.tabBar ? TabBar.tabBar.currentItem === tab : false
    readonly property bool iconShown: archive.tabIconAlwaysOn || (archive.tabIconVisible && current)
    width: 120
    implicitHeight: 40
    Accessible.role: Accessible.PageTab
    Accessible.name: text
    Accessible.description: description

    background: Rectangle {
        radius: 4
        color: tab.current ? "#EEEEEE" : "#000000"
        border.width: 2
        border.color: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && tab.activeFocus
                      ? GlobalStyle.focusOutlineColor : "transparent"
    }
    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 4
            ButtonSet02 {
                width: 30
                height: 30
                visible: tab.iconShown
                borderOn: false
                tooltipEnabled: false
                enabled: false
                imageSource: tab.icon.source
                backLight: tab.current ? "#000000" : (tab.hovered ? tab.archive.colorOn : "#EEEEEE")
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: tab.text
                font.pixelSize: 14
                color: tab.current ? "black" : (tab.hovered ? tab.archive.colorOn : "#EEEEEE")
            }
        }
    }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
                if (event.key === Qt.Key_Tab)
                    KeyboardNavigation.focusManager.focusNextGroup()
                else
                    KeyboardNavigation.focusManager.focusPreviousGroup()
                KeyboardNavigation.keyboardActive = true
                event.accepted = true
            }
        } else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            if (TabBar.tabBar)
                TabBar.tabBar.currentIndex = TabBar.index
            event.accepted = true
        }
    }
}
