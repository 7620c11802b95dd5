import QtQuick
import QtQuick.Controls

// Stands in for the library's preset popup: what the analysis screen hands
// it and what the screen's dialogs call on it.
Popup {
    property var study_modality
    property var presets
    property color accentColor
    property alias presetView: view
    property var stored: []
    property var messages: []
    ListView { id: view }
    function storePreset(name) {
        stored = stored.concat([name])
        if (presets.savePresetByName(name) === false)
            showMessage("refused " + name)
    }
    function deletionQuestion(name) { return "delete " + name + "?" }
    function showMessage(text) { messages = messages.concat([text]) }
}
