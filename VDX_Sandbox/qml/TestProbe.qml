import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon

// Diagnostic popup that hosts the live-probe panel without a study: a probe
// can be connected, driven and watched. The panel opens whatever probe is
// there once, when the popup is first shown (not when it is made: a Wi-Fi
// probe's network list can only come up over a shown popup); closing the
// popup freezes a scanning probe, so none keeps scanning behind it.
Popup {
    id: popup
    objectName: "testProbe"
    width: 1024
    height: 768
    parent: T.Overlay.overlay
    anchors.centerIn: T.Overlay.overlay
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }

    property alias probePanel: panel
    property bool groupsPushed: false

    contentItem: ProbePanel { id: panel }

    // A second call does nothing while the panel holds its probe.
    onOpened: panel.initialize()

    onVisibleChanged: {
        if (visible && (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)) {
            // The panel as the owner: its order changes with its page.
            KeyboardNavigation.focusManager.pushGroups(panel.focusGroups, panel)
            groupsPushed = true
        } else if (!visible && groupsPushed) {
            KeyboardNavigation.focusManager.popGroups()
            groupsPushed = false
        }
        if (!visible)
            panel.stopProbe()
    }
}
