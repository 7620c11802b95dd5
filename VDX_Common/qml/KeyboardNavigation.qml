pragma Singleton
import QtQuick

// Whether the keyboard drives the interface: one instance per engine, read and
// set as `KeyboardNavigation.<name>` by every screen that imports VDXCommon.
// The main window sets `enableKeyboardNavigation` from the configuration; any
// control sets `keyboardActive` when a key, or the mouse, takes over.
QtObject {
    // The installation lets the user move between controls with the keyboard.
    property bool enableKeyboardNavigation: false
    // The last input was a key: the focused control shows its outline and
    // hover effects give way to the focus.
    property bool keyboardActive: false
    // The focus groups of the screen on show: the main window's manager while
    // there is one (it hands it over as it is made), else the engine's own.
    property FocusManager focusManager: FocusManager {}
}
