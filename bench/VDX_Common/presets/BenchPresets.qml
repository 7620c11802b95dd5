import QtQuick
import VDXCommon
import "../../../VDX_Sandbox/qml"

// The names the main window provides, and the probe preset popup with the
// panel's preset functions over a probe that only names its model.
Item {
    id: mainItem
    width: 1000
    height: 800

    property bool enableClose: true
    readonly property FocusManager focusManager: KeyboardNavigation.focusManager

    property alias popup: presetInterface
    property alias presets: presets

    QtObject {
        id: probe
        function getProbeModel() { return "MPRO-L40S" }
    }
    ProbePresets {
        id: presets
        probeManager: probe
        extension: "car"
        presetInterface: presetInterface
        isTelemed: true
    }
    ProbePresetInterface {
        id: presetInterface
        presets: presets
        modality: "MPRO-L40S.car"
        anchors.centerIn: parent
    }

    // One refresh as after a save or a deletion, with the list laid out
    // again (its rows built) as before the next frame.
    function refreshList() {
        presets.updatePresetsList()
        presetInterface.presetView.forceLayout()
        return presetInterface.presetView.count
    }
}
