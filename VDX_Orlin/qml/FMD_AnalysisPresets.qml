import QtQuick

// The operations the presets popup calls on the FMD analysis screen: keep the
// current set-up (kind, phase durations, B-mode line and ROI, sound alert,
// Doppler set-up) under a name, apply a kept one part by part, refresh the
// list. The presets belong to the owner "FMD" and the modality "fmd".
QtObject {
    id: presets
    // The analysis screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdAnalysis

    property string owner: "FMD"
    property string modality: presets.fmdAnalysis.presetModality
    // The preset view of the popup, refreshed by updatePresetsList().
    property var presetView: null

    // A name the preset service refused; the screen tells the operator.
    signal saveRefused(string presetName)

    function undefinedUnless(condition, value) {
        return condition ? value : undefined
    }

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
        const on = dopplerEnabled
        const x = dopplerXCalibrationLine
        const y = dopplerYCalibrationLine
        map["dopplerEnabled"] = undefinedUnless(on, true)
        map["dopplerSensivity"] = undefinedUnless(on, dopplerThreshold)
        map["computeNegative"] = undefinedUnless(on, dopplerShowNegative)
        map["dopplerXCalibrationLength"] = undefinedUnless(on, x.logicalLength)
        map["dopplerXCalibrationP0"] = undefinedUnless(on, x.getBegin())
        map["dopplerXCalibrationP1"] = undefinedUnless(on, x.getEnd())
        map["dopplerYCalibrationLength"] = undefinedUnless(on, y.logicalLength)
        map["dopplerYCalibrationP0"] = undefinedUnless(on, y.getBegin())
        map["dopplerYCalibrationP1"] = undefinedUnless(on, y.getEnd())
        map["dopplerRoi"] = undefinedUnless(on, dopplerRoi.getRectExt())
        map["dopplerZeroline"] = undefinedUnless(on, FMD.dopplerResults.zeroLine)
        return map
    }

    function savePresetByName(presetName) {
        const ok = presetManager.savePreset(buildPreset(presetName), presetName, owner)
        // The service reads its files only when asked: without a refresh the
        // preset just written could not be applied or listed.
        if (ok)
            updatePresetsList()
        else
            saveRefused(presetName)
        return ok
    }

    function has(map, key) {
        return map[key] !== undefined && map[key] !== null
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
        const map = presetManager.getModalityPreset(modality, presetName)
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
        dopplerRoi.setRectExt(map["dopplerRoi"])
        dopplerRoi.visible = true
        dopplerRoi.enabled = true
        dopplerRoi.testValidity()
        dopplerRoi.setActive()
        const zero = map["dopplerZeroline"]
        if (zero !== undefined && zero !== null && zero.length > 0)
            FMD.dopplerSetZeroLine(zero[0].y + dopplerRoi.roiHeight / 2 - dopplerRoi.roiPosition.y)
    }

    function updatePresetsList() {
        presetManager.refresh()
        if (presetView) {
            presetView.model = presetManager.getModalityPresets(modality)
            presetView.update()
        }
    }

    function deletePreset(presetName) {
        presetManager.deletePreset(owner, modality, presetName)
        updatePresetsList()
    }
}
