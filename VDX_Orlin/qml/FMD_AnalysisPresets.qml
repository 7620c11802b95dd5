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
        const screen = presets.fmdAnalysis
        const fmd = screen.isFmdAnalysisMode()
        const map = {
            "preset_name": presetName,
            "modalityType": modality,
            "analysisMode": screen.analysisModes.get(screen.currentAnalysisMode).name,
            "baseline": screen.intervalHolder.values[0],
            "ischemia": undefinedUnless(fmd, screen.intervalHolder.values[1]),
            "vasodilation": screen.intervalHolder.values[2]
        }
        const b = screen.diameterCalibrationLine
        const calibrated = b.value !== 0
        map["diameterCalibrationLength"] = undefinedUnless(calibrated, b.logicalLength)
        map["diameterCalibrationP0"] = undefinedUnless(calibrated, b.getBegin())
        map["diameterCalibrationP1"] = undefinedUnless(calibrated, b.getEnd())
        map["diameterRoi"] = undefinedUnless(screen.diameterRoi.valid, screen.diameterRoi.getRectExt())
        if (screen.isOnlineSource)
            map["acusticAlert"] = screen.enableAcusticAlert
        putDoppler(map, screen.dopplerEnabled, screen.dopplerThreshold, screen.dopplerShowNegative,
                   screen.dopplerXCalibrationLine, screen.dopplerYCalibrationLine, screen.dopplerRoi, FMD.dopplerResults.zeroLine)
        return map
    }

    function present(map, key) {
        return has(map, key) && Number(map[key]) !== 0
    }

    function loadPresetbyName(presetName) {
        const screen = presets.fmdAnalysis
        screen.diameterCalibrationLine.reset()
        screen.diameterRoi.reset()
        screen.dopplerXCalibrationLine.reset()
        screen.dopplerYCalibrationLine.reset()
        screen.dopplerRoi.reset()
        screen.dopplerEnabled = false
        const map = PresetManager.getModalityPreset(modality, presetName)
        const keys = Object.keys(map).sort()
        for (const key of keys) {
            if (!has(map, key))
                continue
            const value = map[key]
            switch (key) {
            case "analysisMode":
                if (value === "FMD")
                    screen.setFmdAnalysis()
                else
                    screen.setVasodilatioAnalysis()
                break
            case "baseline":
                applyDurations(map)
                break
            case "acusticAlert":
                if (screen.isOnlineSource)
                    screen.enableAcusticAlert = value
                break
            case "diameterRoi":
                screen.diameterRoi.setRectExt(value)
                screen.diameterRoi.visible = true
                screen.diameterRoi.enabled = true
                screen.diameterRoi.setActive()
                break
            case "diameterCalibrationLength":
                if (has(map, "diameterCalibrationP0") && has(map, "diameterCalibrationP1")
                        && screen.studioSetupPanel.setDiameterCalibrationLength(value))
                    screen.diameterCalibrationLine.setFromPoints(map["diameterCalibrationP0"], map["diameterCalibrationP1"])
                break
            case "dopplerEnabled":
                if (value === true && dopplerComplete(map)
                        && screen.studioSetupPanel.setDopplerCalibrationX(map["dopplerXCalibrationLength"])
                        && screen.studioSetupPanel.setDopplerCalibrationY(map["dopplerYCalibrationLength"]))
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
        const screen = presets.fmdAnalysis
        const fmd = screen.isFmdAnalysisMode()
        if (!present(map, "baseline") || !present(map, "vasodilation") || (fmd && !present(map, "ischemia")))
            return
        const v = [Number(map["baseline"]), fmd ? Number(map["ischemia"]) : 0, Number(map["vasodilation"])]
        screen.intervalHolder.values = v
        if (screen.isVideoFileSource)
            screen.intervalHolder.rescaleIntervals(v.slice())
    }

    function dopplerComplete(map) {
        return has(map, "dopplerXCalibrationLength") && has(map, "dopplerYCalibrationLength")
                && has(map, "dopplerXCalibrationP0") && has(map, "dopplerXCalibrationP1")
                && has(map, "dopplerYCalibrationP0") && has(map, "dopplerYCalibrationP1")
                && has(map, "dopplerSensivity") && has(map, "computeNegative") && has(map, "dopplerRoi")
    }

    function applyDoppler(map) {
        const screen = presets.fmdAnalysis
        screen.dopplerEnabled = true
        screen.dopplerXCalibrationLine.setFromPoints(map["dopplerXCalibrationP0"], map["dopplerXCalibrationP1"])
        screen.dopplerYCalibrationLine.setFromPoints(map["dopplerYCalibrationP0"], map["dopplerYCalibrationP1"])
        screen.dopplerShowNegative = map["computeNegative"]
        FMD.dopplerThreshold = map["dopplerSensivity"]
        showDopplerRoi(screen.dopplerRoi, map["dopplerRoi"])
        const zero = keptZeroLine(map, screen.dopplerRoi)
        if (zero !== null)
            FMD.dopplerSetZeroLine(zero)
    }
}
