import QtQuick
import VDXCommon
import QtQuick.Controls.Basic
import QtQuick.Templates as T

// What the two preset popups share: the modal frame, the section settings,
// the keyboard groups taken while shown, and the popup's own message for a
// name it refuses, a preset the service could not store and a preset that
// is no longer stored. Each popup lays out its sections and names its
// new-preset field in `nameArea`.
Popup {
    id: base

    property var presets
    property bool sectionPaddingVisible: false
    // Inner margin and corner marks of the list sections (and of the default
    // section of the probe popup).
    property int sectionPadding: sectionPaddingVisible ? GlobalStyle.popup_sectionPadding : 0
    property bool squareVisible: true
    property bool cornersVisible: false
    property color accentColor: "orange"
    property var focusGroups: []
    property var nameArea: null
    // The screen's questions before a preset is overwritten (its
    // newPresetName set, Yes stores) and before one is deleted (askDeletion
    // sets its presetName, Yes deletes).
    property var overwriteConfirmation: null
    property var deletionConfirmation: null
    readonly property alias messageDialog: presetMessage

    readonly property bool keyboardHandling: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    property bool holdsGroups: false

    // Tells the operator why nothing was stored, applied or deleted; the
    // screen may use it for the failures of its own questions' answers.
    function showMessage(text) {
        presetMessage.text = text
        presetMessage.open()
    }

    function quoted(name) {
        return "\"" + TextUtils.escapeHtml(name) + "\""
    }

    // The deletion question for the screen's `confirmPresetDeletion`, with the
    // typed name shown as typed, never as markup.
    function deletionQuestion(name) {
        return qsTr("Are you sure you want to delete the preset") + " " + quoted(name) + "?"
    }

    function refusalText(name, reason) {
        if (reason === "reserved")
            return qsTr("The name %1 is reserved for the built-in preset.").arg(quoted(name))
        return qsTr("The name %1 cannot be used for a preset: it must not be \".\" or \"..\" nor hold \"/\", \"\\\" or control characters.")
                   .arg(quoted(name))
    }

    // Stores through `presets` and refreshes the list. `presets` answers
    // false when the preset service refused: then nothing was stored, the
    // list stays and the typed name too. Also the Yes answer of
    // `presetOverwriteDialog`.
    function storePreset(name) {
        if (presets.savePresetByName(name) === false) {
            showMessage(qsTr("The preset %1 could not be stored.").arg(quoted(name)))
            return
        }
        presets.updatePresetsList()
        if (nameArea)
            nameArea.clearInput()
    }

    // A listed preset deleted meanwhile (another screen, another user) is
    // not applied: the operator is told and the list refreshed.
    function stillStored(modality, name) {
        if (PresetManager.isPresetPresent(modality, name))
            return true
        showMessage(qsTr("The preset %1 is no longer stored.").arg(quoted(name)))
        presets.updatePresetsList()
        return false
    }

    function askDeletion(name) {
        base.deletionConfirmation.presetName = name
        base.deletionConfirmation.open()
    }

    width: 440
    height: (parent ? parent.height : 800) - GlobalStyle.popup_window_vertical_padding
    padding: 0
    modal: true
    focus: true

    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: GlobalStyle.fadeIn }
    }

    background: Rectangle {
        color: "black"
        border.width: 1
        border.color: GlobalStyle.colorOn
    }

    onClosed: if (nameArea) nameArea.field.clear()
    onVisibleChanged: {
        if (visible && keyboardHandling) {
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
            holdsGroups = true
        } else if (!visible && holdsGroups) {
            KeyboardNavigation.focusManager.popGroups()
            holdsGroups = false
        }
    }
    Component.onDestruction: if (holdsGroups) KeyboardNavigation.focusManager.popGroups()

    VDXDialog {
        id: presetMessage
        objectName: "presetMessage"
        parent: T.Overlay.overlay
        icon: GlobalStyle.iconWarning
        standardButtons: 0
    }
}
