import QtQuick

// Stands in for the probe manager: holds one value per setting, answers the
// getters from them and records every setter call, in order, as
// "name(value)". While `pwOnly` is set, PW settings are refused (false, not
// recorded as taken) unless the probe is in PW mode, as a scanner does.
QtObject {
    property string model: "MPRO-L40S"
    property int tgcPoints: 7
    property bool pwOnly: true
    property var calls: []
    property var state: ({})
    property var refused: []

    readonly property var pwKeys: ["Baseline", "PwGain", "PwPrf", "PwDynamicValue", "SweepSpeed", "PwAngle",
                                   "CorrectionAngle"]

    function reset() {
        calls = []
        refused = []
        state = { "PWMode": false, "Depth": 30, "Power": 90, "Gain": 80, "DynamicValue": 60,
                  "FrequencyValue": 7500000, "FrameAveragingValue": 3, "NumActiveFocusPoints": 2,
                  "FocusPointIndex": 1, "LinesDensity": "High", "ViewArea": 90, "AngleValue": 5,
                  "ImageResolution": 1, "ImageEnhancementEnabled": false, "ImageEnhancement": 2,
                  "SpeckleReductionEnabled": true, "SpeckleReduction": "Pure View 2", "Rejection": 30,
                  "SoundVolume": 5, "WallFilter": 1, "ScaleValue": 3, "PwGain": 60, "PwPrf": 4000,
                  "PwDynamicValue": 30, "Baseline": 100, "SweepSpeed": 3, "PwAngle": 10,
                  "CorrectionAngle": 20, "InvertState": true, "LineSelector": { "x": 10, "y": 20, "size": 3 } }
        for (let i = 0; i < tgcPoints; ++i)
            state["Tgc" + i] = 40 + i
    }
    function set(name, value) {
        if (pwOnly && !state["PWMode"] && pwKeys.indexOf(name) >= 0) {
            refused = refused.concat([name])
            calls = calls.concat(["set" + name + "(" + JSON.stringify(value) + ") refused"])
            return false
        }
        state[name] = value
        calls = calls.concat(["set" + name + "(" + JSON.stringify(value) + ")"])
        return true
    }

    Component.onCompleted: reset()

    function getProbeModel() { return model }
    function getProbeName() { return "TELEMED" }
    function getNumTgcPoints() { return tgcPoints }
    function getTgcValue(i) { return state["Tgc" + i] }
    function setTgcValue(i, v) {
        if (i >= tgcPoints) {
            calls = calls.concat(["setTgcValue(" + i + "," + v + ") refused"])
            return false
        }
        state["Tgc" + i] = v
        calls = calls.concat(["setTgcValue(" + i + "," + v + ")"])
        return true
    }
    function isPWMode() { return state["PWMode"] }
    function setBPWDMode() { state["PWMode"] = true; calls = calls.concat(["setBPWDMode()"]) }
    function setBMode() { state["PWMode"] = false; calls = calls.concat(["setBMode()"]) }

    function getBaseline() { return state["Baseline"] }
    function setBaseline(v) { return set("Baseline", v) }
    function getDepthValue() { return state["Depth"] }
    function setDepthValue(v) { return set("Depth", v) }
    function getPowerValue() { return state["Power"] }
    function setPowerValue(v) { return set("Power", v) }
    function getGainValue() { return state["Gain"] }
    function setGainValue(v) { return set("Gain", v) }
    function getDynamicValue() { return state["DynamicValue"] }
    function setDynamicValue(v) { return set("DynamicValue", v) }
    function getFrequencyValue() { return state["FrequencyValue"] }
    function setFrequencyValue(v) { return set("FrequencyValue", v) }
    function getFrameAveragingValue() { return state["FrameAveragingValue"] }
    function setFrameAveragingValue(v) { return set("FrameAveragingValue", v) }
    function getNumActiveFocusPoints() { return state["NumActiveFocusPoints"] }
    function setNumActiveFocusPoints(v) { return set("NumActiveFocusPoints", v) }
    function getFocusPointIndex() { return state["FocusPointIndex"] }
    function setFocusPointIndex(v) { return set("FocusPointIndex", v) }
    function getLinesDensity() { return state["LinesDensity"] }
    function setLinesDensity(v) { return set("LinesDensity", v) }
    function getViewArea() { return state["ViewArea"] }
    function setViewArea(v) { return set("ViewArea", v) }
    function getAngleValue() { return state["AngleValue"] }
    function setAngleValue(v) { return set("AngleValue", v) }
    function getImageResolutionIdx() { return state["ImageResolution"] }
    function setImageResolution(v) { return set("ImageResolution", v) }
    function getImageEnhancementEnabled() { return state["ImageEnhancementEnabled"] }
    function setImageEnhancementEnabled(v) { return set("ImageEnhancementEnabled", v) }
    function getImageEnhancement() { return state["ImageEnhancement"] }
    function setImageEnhancement(v) { return set("ImageEnhancement", v) }
    function getSpeckleReductionEnabled() { return state["SpeckleReductionEnabled"] }
    function setSpeckleReductionEnabled(v) { return set("SpeckleReductionEnabled", v) }
    function getSpeckleReduction() { return state["SpeckleReduction"] }
    function setSpeckleReduction(v) { return set("SpeckleReduction", v) }
    function getRejection() { return state["Rejection"] }
    function setRejection(v) { return set("Rejection", v) }
    function getSoundVolume() { return state["SoundVolume"] }
    function setSoundVolume(v) { return set("SoundVolume", v) }
    function getWallFilter() { return state["WallFilter"] }
    function setWallFilter(v) { return set("WallFilter", v) }
    function getScaleValue() { return state["ScaleValue"] }
    function setScaleValue(v) { return set("ScaleValue", v) }
    function getLineSelectorPosition() { return state["LineSelector"] }
    function presetLineSelectorPosition(x, y, size) { return set("LineSelector", { "x": x, "y": y, "size": size }) }
    function getPwGain() { return state["PwGain"] }
    function setPwGain(v) { return set("PwGain", v) }
    function getPwPrf() { return state["PwPrf"] }
    function setPwPrf(v) { return set("PwPrf", v) }
    function getPwDynamicValue() { return state["PwDynamicValue"] }
    function setPwDynamicValue(v) { return set("PwDynamicValue", v) }
    function getSweepSpeed() { return state["SweepSpeed"] }
    function setSweepSpeed(v) { return set("SweepSpeed", v) }
    function getPwAngle() { return state["PwAngle"] }
    function setPwAngle(v) { return set("PwAngle", v) }
    function getCorrectionAngle() { return state["CorrectionAngle"] }
    function setCorrectionAngle(v) { return set("CorrectionAngle", v) }
    function getInvertState() { return state["InvertState"] }
    function setInvertState(v) { return set("InvertState", v) }
}
