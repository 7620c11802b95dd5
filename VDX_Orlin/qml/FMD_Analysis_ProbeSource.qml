import QtQuick
import VDXCommon

// The live probe as the source of the FMD analysis screen: the library's
// probe panel, opened on the study's probe as soon as it exists, so that the
// panel finds its probe before it looks at the probe's type. The screen wires
// the rest (plug-in, recording file and length, measuring layer).
ProbePanel {
    id: probeSource
    // The study's probe, given by the screen that makes the panel.
    required property var grabberDevice
    // The probe's depth changed while it was frozen: the calibration line
    // follows when it scans again.
    property bool resetCalibrationLine: false

    Component.onCompleted: initialize(probeSource.grabberDevice)
}
