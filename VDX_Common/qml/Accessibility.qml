pragma Singleton
import QtQuick

// Whether the installation runs in accessibility mode: one instance per engine,
// read as `Accessibility.enableAccessibility` by every screen that imports
// VDXCommon. The main window sets it from the configuration, and the general
// settings again once they are stored.
QtObject {
    // Keys drive the screens as with keyboard navigation, but the controls
    // draw no focus outline of their own.
    property bool enableAccessibility: false
}
