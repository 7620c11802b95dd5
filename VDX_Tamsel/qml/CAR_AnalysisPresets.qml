import QtQuick
import VDXCommon
import VDX_Tamsel

// The operations the presets popup calls on the analysis screen: keep the
// current set-up (kind, calibration lines, ROIs, thresholds, Doppler set-up,
// exam duration) under a name, apply a kept one, refresh the list. The
// presets belong to the modality "car" and the owner "CAR".
AnalysisPresets {
    id: presets

    owner: "CAR"
    modality: "car"

    function buildPreset(presetName) {
        const map = {
            "preset_name": presetName,
            "modalityType": modality,
            "analysisMode": analysisModes.get(currentAnalysisMode).name
        }
        const b = diameterCalibrationLine
        const calibrated = b.value !== 0
        map["diameterCalibrationLength"] = undefinedUnless(calibrated, b.logicalLength)
        map["diameterCalibrationP0"] = undefinedUnless(calibrated, b.getBegin())
        map["diameterCalibrationP1"] = undefinedUnless(calibrated, b.getEnd())
        if (isPlaqueAnalysis())
            return map
        if (isStiffnessAnalysis())
            map["examDuration"] = studyDuration
        map["diameterRoi"] = undefinedUnless(diameterRoi.valid, diameterRoi.getRectExt())
        map["sensivity"] = imtThreshold
        putDoppler(map, dopplerEnabled, CAR.dopplerThreshold, dopplerShowNegative,
                   dopplerXCalibrationLine, dopplerYCalibrationLine, dopplerRoi, CAR.dopplerResults.zeroLine)
        return map
    }

    function clamp100(v) {
        return Math.max(0, Math.min(100, v))
    }

    function loadPresetbyName(presetName) {
        diameterCalibrationLine.reset()
        diameterRoi.reset()
        dopplerXCalibrationLine.reset()
        dopplerYCalibrationLine.reset()
        dopplerRoi.reset()
        dopplerEnabled = false
        const map = PresetManager.getModalityPreset(modality, presetName)
        const keys = Object.keys(map).sort()
        for (const key of keys) {
            if (!has(map, key))
                continue
            const value = map[key]
            switch (key) {
            case "analysisMode":
                currentAnalysisMode = value === "Stiffness and IMT" ? stiffnessMode
                                    : value === "IMT" ? imtMode : plaqueMode
                break
            case "diameterCalibrationLength":
                if (has(map, "diameterCalibrationP0") && has(map, "diameterCalibrationP1")
                        && studioSetupPanel.setCalibrationLength(value))
                    diameterCalibrationLine.setFromPoints(map["diameterCalibrationP0"], map["diameterCalibrationP1"])
                break
            case "diameterRoi":
                diameterRoi.setRectExt(value)
                diameterRoi.visible = !isPlaqueAnalysis()
                diameterRoi.enabled = true
                diameterRoi.setActive()
                break
            case "dopplerEnabled":
                if (value === true && dopplerComplete(map)
                        && studioSetupPanel.setDopplerCalibrationX(map["dopplerXCalibrationLength"])
                        && studioSetupPanel.setDopplerCalibrationY(map["dopplerYCalibrationLength"]))
                    applyDoppler(map)
                break
            case "examDuration":
                studyDuration = value
                break
            case "sensivity":
                imtThreshold = clamp100(value)
                break
            default:
                break
            }
        }
    }

    function dopplerComplete(map) {
        return has(map, "dopplerXCalibrationLength") && has(map, "dopplerYCalibrationLength")
                && has(map, "dopplerXCalibrationP0") && has(map, "dopplerXCalibrationP1")
                && has(map, "dopplerYCalibrationP0") && has(map, "dopplerYCalibrationP1")
                && ("dopplerSensivity" in map) && ("computeNegative" in map) && has(map, "dopplerRoi")
    }

    function applyDoppler(map) {
        dopplerEnabled = true
        dopplerXCalibrationLine.setFromPoints(map["dopplerXCalibrationP0"], map["dopplerXCalibrationP1"])
        dopplerYCalibrationLine.setFromPoints(map["dopplerYCalibrationP0"], map["dopplerYCalibrationP1"])
        dopplerShowNegative = map["computeNegative"]
        CAR.dopplerThreshold = clamp100(map["dopplerSensivity"])
        showDopplerRoi(dopplerRoi, map["dopplerRoi"])
        const zero = keptZeroLine(map, dopplerRoi)
        if (zero !== null)
            CAR.dopplerSetZeroLine(zero)
    }
}
