import QtQuick
import QtQuick.Controls.Basic

// Stand-in of the probe preset popup with the members the panel uses: the
// modality and current preset it writes, the list whose model it replaces,
// the preset functions it is given.
Popup {
    id: controlContainer
    objectName: "presetInterface"
    width: 440
    height: 300
    property var modality
    property var presets
    property string currentPreset: ""
    property color accentColor: "orange"
    property alias presetView: presetView
    property var focusGroups: []

    ListView {
        id: presetView
        objectName: "presetView"
        anchors.fill: parent
        model: []
        delegate: Text { text: modelData; color: "white" }
    }
}
