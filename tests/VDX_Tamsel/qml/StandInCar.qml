import QtQuick

// Scripted stand-in of the carotid plug-in object, which the suites' screens
// read as the singleton CAR (tst_tamselscreens.cpp): it emits diameter and Doppler result maps on request, keeps a
// settings map as the plug-in's settings file would, and counts the calls the
// screens make.
QtObject {
    id: car
    signal diameterReady(var carotidResults)
    signal dopplerReady(var dopplerResults)
    signal settingsChanged()

    readonly property real diameterCalibrationMin: 1.0
    readonly property real diameterCalibrationMax: 100.0
    readonly property real dopplerCalibrationXMin: 30.0
    readonly property real dopplerCalibrationXMax: 500.0
    readonly property real dopplerCalibrationYMin: 0.1
    readonly property real dopplerCalibrationYMax: 5.0
    readonly property int diameterRoiMinWidth: 40
    readonly property int diameterRoiMinHeight: 30
    readonly property int diameterRoiMaxWidth: 400
    readonly property int diameterRoiMaxHeight: 400
    readonly property int dopplerRoiMinWidth: 40
    readonly property int dopplerRoiMinHeight: 30
    readonly property int dopplerRoiMaxWidth: 1100
    readonly property int dopplerRoiMaxHeight: 500
    readonly property int systolicPressureMinValue: 70
    readonly property int systolicPressureMaxValue: 200
    readonly property int diastolicPressureMinValue: 50
    readonly property int diastolicPressureMaxValue: 120

    property var currentStudy: null
    property var currentStudyFile: null
    property int dopplerThreshold: 50
    property int restarts: 0
    property int pwRestarts: 0
    property int zeroLineMoves: 0

    // The settings file: null while nothing is stored.
    readonly property var defaults: ({ "recordingTime": 10, "bmodeRoiWidth": 10, "bmodeRoiHeight": 10,
                                       "grayLevelNormalization": true, "version": "5.0", "plugin": "Tamsel_5" })
    property var stored: null
    property int writes: 0
    property int changes: 0
    property bool writable: true

    property real dopplerZeroLine: 0
    property int autoPlacements: 0
    property int reinits: 0
    property var heldDiameterRoi: null
    property real diameterCalibration: 0
    property var dopplerRoiApplied: null
    property point dopplerCalibration: Qt.point(0, 0)
    property QtObject dopplerResults: QtObject { property var zeroLine: [] }

    function setDiameterRoi(roi) { heldDiameterRoi = roi === undefined ? heldDiameterRoi : roi }
    function autoSetDiameterROI(roi) { heldDiameterRoi = roi; autoPlacements += 1 }
    function setDiameterCalibration(value) { diameterCalibration = value }
    function dopplerSetRoi(roi) { dopplerRoiApplied = roi }
    function dopplerSetCalibration(point) { dopplerCalibration = point }
    function dopplerReinit() { reinits += 1 }
    function dopplerSetZeroLine(value) { dopplerZeroLine = value }

    function resetStandIn() {
        dopplerZeroLine = 0
        autoPlacements = 0
        reinits = 0
        heldDiameterRoi = null
        diameterCalibration = 0
        dopplerResults.zeroLine = []
        currentStudy = null
        currentStudyFile = null
        dopplerThreshold = 50
        restarts = 0
        pwRestarts = 0
        zeroLineMoves = 0
        stored = null
        writes = 0
        changes = 0
        writable = true
    }

    function getPluginUUID() { return "{fc1c7cd3-9d41-489d-bd4e-428a33620fe5}" }
    function getPluginSettings() {
        const map = Object.assign({}, defaults)
        if (stored)
            Object.assign(map, stored)
        return map
    }
    function setPluginSettings(map) {
        if (!writable)
            return false
        stored = Object.assign({}, map)
        writes += 1
        settingsChanged()
        return true
    }
    function resetPluginSettings() { stored = null }

    function restartDiameter() { restarts += 1 }
    function dopplerPwVelocityBufferRestart() { pwRestarts += 1 }
    function dopplerMoveUpZeroLine() { zeroLineMoves -= 1 }
    function dopplerMoveDownZeroLine() { zeroLineMoves += 1 }

    // A diameter map for time t with the given diameter and IMT.
    function diameterMap(t, diameter, imt, extra) {
        const m = {
            "timestamp": t, "diameter": diameter, "unfilteredDiameter": diameter, "imt": imt,
            "imtMax": imt + 0.1, "imtMin": imt - 0.1, "imtStd": 0.01,
            "contourLI": [Qt.point(10, 20), Qt.point(30, 20)], "contourMA": [],
            "fwCentral": Qt.point(50, 60), "nwCentral": Qt.point(50, 20),
            "distensibilityAvailable": false, "timeLocalMin": -1, "timeLocalMax": -1
        }
        return Object.assign(m, extra || {})
    }

    function dopplerMap(t, vel, extra) {
        const m = {
            "timestamp": t, "meanVelPos": vel, "meanVelNeg": -vel, "maxVel": vel + 10, "minVel": vel - 10,
            "edVel": vel / 2, "pwdContour": [Qt.point(1, 2)], "peakPos": [], "peakNeg": [], "peakED": [],
            "zeroLine": [Qt.point(0, 50), Qt.point(100, 50)], "updateLine": [],
            "pwdBuffer": [vel, vel + 1], "pwdExtraBuffer": [vel + 2]
        }
        return Object.assign(m, extra || {})
    }
}
