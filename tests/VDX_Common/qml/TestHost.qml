import QtQuick
import QtQuick.Window
import VDXCommon
import "../../../VDX_Sandbox/qml"

// Stands in for the main window: it provides, as its own properties, the names
// every control reaches by scope, and sets the keyboard-navigation state as the
// main window does. Each suite's root is a TestHost.
Item {
    id: mainItem
    width: 1000
    height: 800

    // Doubles of the main window's quit guard and its full-window overlay item.
    property bool enableClose: true
    property Item overlayVDXDialog: overlayItem
    // The accent colour the archive and plug-in screens declare for the components they hold.
    property color colorOn: GlobalStyle.menuItemColorOn
    // The main window by its name, for the components that reach `mainItem` by scope.
    property Item mainItem: mainItem

    readonly property FocusManager focusManager: KeyboardNavigation.focusManager
    property var passwordValidator: RegularExpressionValidator {
        regularExpression: /^(?=.*[a-z])(?=.*[A-Z])(?=.*[0-9])(?=.*[~`!@#$%^&*()\-_+={}\[\]\\|;:"<>,.\/?])[A-Za-z0-9~`!@#$%^&*()\-_+={}\[\]\\|;:"<>,.\/?]{8,20}$/
    }
    // Doubles of the carotid screens' style object and the FMD intervals holder.
    property QtObject carGS: QtObject {
        property color graphLabelsColorOn: "#CCCCCC"
    }

    // As the main window does: keyboard mode turning on moves the focus to the first valid group.
    Connections {
        target: KeyboardNavigation
        function onKeyboardActiveChanged() {
            if (KeyboardNavigation.keyboardActive) {
                mainItem.focusManager.currentIndex = -1
                mainItem.focusManager.focusNextGroup()
            }
        }
    }

    // The state is the module's singleton, which outlives the host: each suite
    // starts from the host's own values.
    Component.onCompleted: {
        KeyboardNavigation.enableKeyboardNavigation = true
        KeyboardNavigation.keyboardActive = false
        Accessibility.enableAccessibility = false
    }

    Item {
        id: overlayItem
        objectName: "overlayVDXDialog"
        anchors.fill: parent
        z: 1000
        // The dialogs lie in it, as in the main window's; the host stands
        // in for the window.
        Component.onCompleted: {
            DialogLayer.overlay = overlayItem
            DialogLayer.window = mainItem
        }
    }

    function resetHost() {
        KeyboardNavigation.enableKeyboardNavigation = true
        Accessibility.enableAccessibility = false
        KeyboardNavigation.keyboardActive = false
        enableClose = true
        focusManager.groups = []
        focusManager.groupStack = []
        focusManager.currentIndex = 0
    }
}
