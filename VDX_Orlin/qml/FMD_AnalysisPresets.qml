import QtQuick
import VDXCommon
import VDX_Orlin

// The operations the presets popup calls on the FMD analysis screen: keep the
// current set-up (kind, phase durations, B-mode line and ROI, sound alert,
// Doppler set-up) under a name, apply a kept one part by part, refresh the
// list. The presets belong to the owner "FMD" and the modality "fmd".
AnalysisPresets {
    id: presets
    // The analysis screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdAnalysis

    owner: "FMD"
    modality: presets.fmdAnalysis.presetModality

    function buildPreset(presetName) {
        const fmd = presets.fmdAnalysis.isFmdAnalysisMode()
        const map = {
            "preset_name": presetName,
            "modalityType": modality,
            "analysisMode": presets.fmdAnalysis.analysisModes.get(currentAnalysisMode).name,
            "baseline": presets.fmdAnalysis.intervalHolder.values[0],
            "ischemia": undefinedUnless(fmd, presets.fmdAnalysis.intervalHolder.values[1]),
            "vasodilation": presets.fmdAnalysis.intervalHolder.values[2]
        }
        const b = diameterCalibrationLine
        const calibrated = b.value !== 0
        map["diameterCalibrationLength"] = undefinedUnless(calibrated, b.logicalLength)
        map["diameterCalibrationP0"] = undefinedUnless(calibrated, b.getBegin())
        map["diameterCalibrationP1"] = undefinedUnless(calibrated, b.getEnd())
        map["diameterRoi"] = undefinedUnless(diameterRoi.valid, diameterRoi.getRectExt())
        if (isOnlineSource)
            map["acusticAlert"] = enableAcusticAlert
        putDoppler(map, dopplerEnabled, dopplerThreshold, dopplerShowNegative,
                   dopplerXCalibrationLine, dopplerYCalibrationLine, dopplerRoi, FMD.dopplerResults.zeroLine)
        return map
    }

    function present(map, key) {
        return has(map, key) && Number(map[key]) !== 0
    }

    function loadPresetbyName(presetName) {
        presets.fmdAnalysis.diameterCalibrationLine.reset()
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
                if (value === "FMD")
                    setFmdAnalysis()
                else
                    setVasodilatioAnalysis()
                break
            case "baseline":
                applyDurations(map)
                break
            case "acusticAlert":
                if (isOnlineSource)
                    enableAcusticAlert = value
                break
            case "diameterRoi":
                diameterRoi.setRectExt(value)
                diameterRoi.visible = true
                diameterRoi.enabled = true
                diameterRoi.setActive()
                break
            case "diameterCalibrationLength":
                if (has(map, "diameterCalibrationP0") && has(map, "diameterCalibrationP1")
                        && studioSetupPanel.setDiameterCalibrationLength(value))
                    diameterCalibrationLine.setFromPoints(map["diameterCalibrationP0"], map["diameterCalibrationP1"])
                break
            case "dopplerEnabled":
                if (value === true && dopplerComplete(map)
                        && studioSetupPanel.setDopplerCalibrationX(map["dopplerXCalibrationLength"])
                        && studioSetupPanel.setDopplerCalibrationY(map["dopplerYCalibrationLength"]))
                    applyDoppler(map)
                break
            case "dopplerSensivity":
                FMD.dopplerThreshold = Math.max(0, Math.min(100, value))
                break
            default:
                break
            }
        }
    }

    // Durations only as a whole: an FMD preset without an ischemia keeps the
    // screen's durations.
    function applyDurations(map) {
        const fmd = presets.fmdAnalysis.isFmdAnalysisMode()
        if (!present(map, "baseline") || !present(map, "vasodilation") || (fmd && !present(map, "ischemia")))
            return
        const v = [Number(map["baseline"]), fmd ? Number(map["ischemia"]) : 0, Number(map["vasodilation"])]
        presets.fmdAnalysis.intervalHolder.values = v
        if (isVideoFileSource)
            presets.fmdAnalysis.intervalHolder.rescaleIntervals(v.slice())
    }

    function dopplerComplete(map) {
        return has(map, "dopplerXCalibrationLength") && has(map, "dopplerYCalibrationLength")
                && has(map, "dopplerXCalibrationP0") && has(map, "dopplerXCalibrationP1")
                && has(map, "dopplerYCalibrationP0") && has(map, "dopplerYCalibrationP1")
                && has(map, "dopplerSensivity") && has(map, "computeNegative") && has(map, "dopplerRoi")
    }

    function applyDoppler(map) {
        dopplerEnabled = true
        dopplerXCalibrationLine.setFromPoints(map["dopplerXCalibrationP0"], map["dopplerXCalibrationP1"])
        dopplerYCalibrationLine.setFromPoints(map["dopplerYCalibrationP0"], map["dopplerYCalibrationP1"])
        dopplerShowNegative = map["computeNegative"]
        FMD.dopplerThreshold = map["dopplerSensivity"]
        showDopplerRoi(dopplerRoi, map["dopplerRoi"])
        const zero = keptZeroLine(map, dopplerRoi)
        if (zero !== null)
            FMD.dopplerSetZeroLine(zero)
    }
}
