import QtQuick
import VDXCommon
import VDX_Tamsel

// The operations the presets popup calls on the analysis screen: keep the
// current set-up (kind, calibration lines, ROIs, thresholds, Doppler set-up,
// exam duration) under a name, apply a kept one, refresh the list. The
// presets belong to the modality "car" and the owner "CAR".
AnalysisPresets {
    id: presets

    // The analysis screen whose set-up the presets keep and apply; untyped,
    // as that type is made of this one.
    required property var carotidAnalysis

    owner: "CAR"
    modality: "car"

    function buildPreset(presetName) {
        const map = {
            "preset_name": presetName,
            "modalityType": modality,
            "analysisMode": carotidAnalysis.analysisModes.get(carotidAnalysis.currentAnalysisMode).name
        }
        const b = carotidAnalysis.diameterCalibrationLine
        const calibrated = b.value !== 0
        map["diameterCalibrationLength"] = undefinedUnless(calibrated, b.logicalLength)
        map["diameterCalibrationP0"] = undefinedUnless(calibrated, b.getBegin())
        map["diameterCalibrationP1"] = undefinedUnless(calibrated, b.getEnd())
        if (carotidAnalysis.isPlaqueAnalysis())
            return map
        if (carotidAnalysis.isStiffnessAnalysis())
            map["examDuration"] = carotidAnalysis.studyDuration
        map["diameterRoi"] = undefinedUnless(carotidAnalysis.diameterRoi.valid, carotidAnalysis.diameterRoi.getRectExt())
        map["sensivity"] = carotidAnalysis.imtThreshold
        putDoppler(map, carotidAnalysis.dopplerEnabled, CAR.dopplerThreshold, carotidAnalysis.dopplerShowNegative,
                   carotidAnalysis.dopplerXCalibrationLine, carotidAnalysis.dopplerYCalibrationLine,
                   carotidAnalysis.dopplerRoi, CAR.dopplerResults.zeroLine)
        return map
    }

    function clamp100(v) {
        return Math.max(0, Math.min(100, v))
    }

    function loadPresetbyName(presetName) {
        carotidAnalysis.diameterCalibrationLine.reset()
        carotidAnalysis.diameterRoi.reset()
        carotidAnalysis.dopplerXCalibrationLine.reset()
        carotidAnalysis.dopplerYCalibrationLine.reset()
        carotidAnalysis.dopplerRoi.reset()
        carotidAnalysis.dopplerEnabled = false
        const map = PresetManager.getModalityPreset(modality, presetName)
        const keys = Object.keys(map).sort()
        for (const key of keys) {
            if (!has(map, key))
                continue
            const value = map[key]
            switch (key) {
            case "analysisMode":
                carotidAnalysis.currentAnalysisMode = value === "Stiffness and IMT" ? carotidAnalysis.stiffnessMode
                                                    : value === "IMT" ? carotidAnalysis.imtMode : carotidAnalysis.plaqueMode
                break
            case "diameterCalibrationLength":
                if (has(map, "diameterCalibrationP0") && has(map, "diameterCalibrationP1")
                        && carotidAnalysis.studioSetupPanel.setCalibrationLength(value))
                    carotidAnalysis.diameterCalibrationLine.setFromPoints(map["diameterCalibrationP0"], map["diameterCalibrationP1"])
                break
            case "diameterRoi":
                carotidAnalysis.diameterRoi.setRectExt(value)
                carotidAnalysis.diameterRoi.visible = !carotidAnalysis.isPlaqueAnalysis()
                carotidAnalysis.diameterRoi.enabled = true
                carotidAnalysis.diameterRoi.setActive()
                break
            case "dopplerEnabled":
                if (value === true && dopplerComplete(map)
                        && carotidAnalysis.studioSetupPanel.setDopplerCalibrationX(map["dopplerXCalibrationLength"])
                        && carotidAnalysis.studioSetupPanel.setDopplerCalibrationY(map["dopplerYCalibrationLength"]))
                    applyDoppler(map)
                break
            case "examDuration":
                carotidAnalysis.studyDuration = value
                break
            case "sensivity":
                carotidAnalysis.imtThreshold = clamp100(value)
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
        carotidAnalysis.dopplerEnabled = true
        carotidAnalysis.dopplerXCalibrationLine.setFromPoints(map["dopplerXCalibrationP0"], map["dopplerXCalibrationP1"])
        carotidAnalysis.dopplerYCalibrationLine.setFromPoints(map["dopplerYCalibrationP0"], map["dopplerYCalibrationP1"])
        carotidAnalysis.dopplerShowNegative = map["computeNegative"]
        CAR.dopplerThreshold = clamp100(map["dopplerSensivity"])
        showDopplerRoi(carotidAnalysis.dopplerRoi, map["dopplerRoi"])
        const zero = keptZeroLine(map, carotidAnalysis.dopplerRoi)
        if (zero !== null)
            CAR.dopplerSetZeroLine(zero)
    }
}
