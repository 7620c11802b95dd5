import QtQml

// Stand-in of the probe manager for the controls pages: each getter answers
// what the test put under its name in `values` (else the manager's answer
// without a probe); each setter is noted in `calls` as "name value" and, as a
// probe would, the value is kept for its getter unless the test puts it in
// `refused` or clamps it with `clamp`; a value may be a function of the others.
QtObject {
    id: manager
    property var values: ({})
    property var calls: []
    property var refused: []
    property var clamp: ({})

    function reset(newValues) {
        values = newValues || {}
        calls = []
        refused = []
        clamp = {}
    }
    // A value may also be a function, asked at each call.
    function value(name, fallback) {
        var v = values[name]
        if (typeof v === "function")
            return v()
        return v !== undefined ? v : fallback
    }
    function note(name, v) {
        calls = calls.concat([v === undefined ? name : name + " " + v])
    }
    function store(getter, v) {
        var kept = clamp[getter] !== undefined ? Math.min(Math.max(v, clamp[getter][0]), clamp[getter][1]) : v
        var copy = Object.assign({}, values)
        copy[getter] = kept
        values = copy
    }
    function set(name, getter, v) {
        note(name, v)
        if (refused.indexOf(name) >= 0)
            return false
        if (getter)
            store(getter, v)
        return true
    }
    function findIdx(values, value) {
        if (!values)
            return -1
        for (var i = 0; i < values.length; ++i)
            if (values[i] === value)
                return i
        return -1
    }
    function sent(name) {
        var out = []
        for (var i = 0; i < calls.length; ++i)
            if (calls[i] === name || calls[i].indexOf(name + " ") === 0)
                out.push(calls[i])
        return out
    }

    function getProbeName() { return value("getProbeName", "") }
    function isPWMode() { return value("isPWMode", false) }
    function getPowerValue() { return value("getPowerValue", 0) }
    function getGainValue() { return value("getGainValue", 0) }
    function getDepthValue() { return value("getDepthValue", 0) }
    function getDynamicValue() { return value("getDynamicValue", 0) }
    function getFrequencyValue() { return value("getFrequencyValue", 0) }
    function getFrameAveragingValue() { return value("getFrameAveragingValue", 0) }
    function getFocusPointIndex() { return value("getFocusPointIndex", 0) }
    function getAngleValue() { return value("getAngleValue", 0) }
    function getImageResolutionIdx() { return value("getImageResolutionIdx", 0) }
    function getNumActiveFocusPoints() { return value("getNumActiveFocusPoints", 1) }
    function getMaxActiveFocusPoints() { return value("getMaxActiveFocusPoints", 1) }
    function getNumTgcPoints() { return value("getNumTgcPoints", 0) }
    function getCfmPowerValue() { return value("getCfmPowerValue", -1) }
    function getCfmGainValue() { return value("getCfmGainValue", -1) }
    function getBaseline() { return value("getBaseline", 0) }
    function getPwGain() { return value("getPwGain", 0) }
    function getPwDynamicValue() { return value("getPwDynamicValue", 0) }
    function getSweepSpeed() { return value("getSweepSpeed", 0) }
    function getPwAngle() { return value("getPwAngle", 0) }
    function getCorrectionAngle() { return value("getCorrectionAngle", 0) }
    function getViewArea() { return value("getViewArea", 0) }
    function getImageEnhancement() { return value("getImageEnhancement", 0) }
    function getRejection() { return value("getRejection", 0) }
    function getWallFilter() { return value("getWallFilter", 0) }
    function getScaleValue() { return value("getScaleValue", 0) }
    function getSoundVolume() { return value("getSoundVolume", 0) }
    function getPwPrf() { return value("getPwPrf", 0) }
    function getRealDepthValue() { return value("getRealDepthValue", 0) }
    function getLinesDensity() { return value("getLinesDensity", "") }
    function getSpeckleReduction() { return value("getSpeckleReduction", "") }
    function hasCFM() { return value("hasCFM", false) }
    function isCFMEnabled() { return value("isCFMEnabled", false) }
    function getInvertState() { return value("getInvertState", false) }
    function getImageEnhancementEnabled() { return value("getImageEnhancementEnabled", false) }
    function getSpeckleReductionEnabled() { return value("getSpeckleReductionEnabled", false) }
    function getProbeModel() { return value("getProbeModel", "") }
    function getPowerRange() { return value("getPowerRange", ({})) }
    function getGainRange() { return value("getGainRange", ({})) }
    function getDepthRange() { return value("getDepthRange", ({})) }
    function getAngleRange() { return value("getAngleRange", ({})) }
    function getTgcRange() { return value("getTgcRange", ({})) }
    function getCfmPowerRange() { return value("getCfmPowerRange", ({})) }
    function getCfmGainRange() { return value("getCfmGainRange", ({})) }
    function getPwGainRange() { return value("getPwGainRange", ({})) }
    function getPwPrfRange() { return value("getPwPrfRange", ({})) }
    function getPwDynamicRange() { return value("getPwDynamicRange", ({})) }
    function getBaselineRange() { return value("getBaselineRange", ({})) }
    function getCorrectionAngleRange() { return value("getCorrectionAngleRange", ({})) }
    function getRejectionRange() { return value("getRejectionRange", ({})) }
    function getWallFilterRange() { return value("getWallFilterRange", ({})) }
    function getSoundVolumeRange() { return value("getSoundVolumeRange", ({})) }
    function getDepthValues() { return value("getDepthValues", []) }
    function getDynamicValues() { return value("getDynamicValues", []) }
    function getFrequencyValues() { return value("getFrequencyValues", []) }
    function getFrameAveragingValues() { return value("getFrameAveragingValues", []) }
    function getFocusValues() { return value("getFocusValues", []) }
    function getImageResolutions() { return value("getImageResolutions", []) }
    function getSweepSpeedValues() { return value("getSweepSpeedValues", []) }
    function getPwAngleValues() { return value("getPwAngleValues", []) }
    function getViewAreaValues() { return value("getViewAreaValues", []) }
    function getImageEnhancementValues() { return value("getImageEnhancementValues", []) }
    function getScaleValues() { return value("getScaleValues", []) }
    function getLinesDensityValues() { return value("getLinesDensityValues", []) }
    function getSpeckleReductionValues() { return value("getSpeckleReductionValues", []) }
    function getTgcValue(i) { return value("getTgcValue", [])[i] }
    function getTgcPointDepth(i) { return value("getTgcPointDepth", [])[i] }
    function setTgcValue(i, v) { note("setTgcValue", i + " " + v); return true }
    function setPowerValue(v) { return set("setPowerValue", "getPowerValue", v) }
    function setGainValue(v) { return set("setGainValue", "getGainValue", v) }
    function setDepthValue(v) { return set("setDepthValue", "getDepthValue", v) }
    function setDynamicValue(v) { return set("setDynamicValue", "getDynamicValue", v) }
    function setFrequencyValue(v) { return set("setFrequencyValue", "getFrequencyValue", v) }
    function setFrameAveragingValue(v) { return set("setFrameAveragingValue", "getFrameAveragingValue", v) }
    function setFocusPointIndex(v) { return set("setFocusPointIndex", "getFocusPointIndex", v) }
    function setNumActiveFocusPoints(v) { return set("setNumActiveFocusPoints", "getNumActiveFocusPoints", v) }
    function setAngleValue(v) { return set("setAngleValue", "getAngleValue", v) }
    function setImageResolution(v) { return set("setImageResolution", "getImageResolutionIdx", v) }
    function setCfmPowerValue(v) { return set("setCfmPowerValue", "getCfmPowerValue", v) }
    function setCfmGainValue(v) { return set("setCfmGainValue", "getCfmGainValue", v) }
    function setBaseline(v) { return set("setBaseline", "getBaseline", v) }
    function setPwGain(v) { return set("setPwGain", "getPwGain", v) }
    function setPwPrf(v) { return set("setPwPrf", "getPwPrf", v) }
    function setPwDynamicValue(v) { return set("setPwDynamicValue", "getPwDynamicValue", v) }
    function setSweepSpeed(v) { return set("setSweepSpeed", "getSweepSpeed", v) }
    function setPwAngle(v) { return set("setPwAngle", "getPwAngle", v) }
    function setCorrectionAngle(v) { return set("setCorrectionAngle", "getCorrectionAngle", v) }
    function setInvertState(v) { return set("setInvertState", "getInvertState", v) }
    function setLinesDensity(v) { return set("setLinesDensity", "getLinesDensity", v) }
    function setViewArea(v) { return set("setViewArea", "getViewArea", v) }
    function setImageEnhancement(v) { return set("setImageEnhancement", "getImageEnhancement", v) }
    function setImageEnhancementEnabled(v) { return set("setImageEnhancementEnabled", "getImageEnhancementEnabled", v) }
    function setSpeckleReduction(v) { return set("setSpeckleReduction", "getSpeckleReduction", v) }
    function setSpeckleReductionEnabled(v) { return set("setSpeckleReductionEnabled", "getSpeckleReductionEnabled", v) }
    function setRejection(v) { return set("setRejection", "getRejection", v) }
    function setWallFilter(v) { return set("setWallFilter", "getWallFilter", v) }
    function setScaleValue(v) { return set("setScaleValue", "getScaleValue", v) }
    function setSoundVolume(v) { return set("setSoundVolume", "getSoundVolume", v) }
    function enableCFM(v) { return set("enableCFM", "isCFMEnabled", v) }
    function changePwLinePosition(v) { return set("changePwLinePosition", null, v) }
    function changeSamleVolumePosition(v) { return set("changeSamleVolumePosition", null, v) }
    function changeSampleVolumeSize(v) { return set("changeSampleVolumeSize", null, v) }
    function setBMode() { note("setBMode"); store("isPWMode", false) }
    function setBPWDMode() { note("setBPWDMode"); store("isPWMode", true) }
}
