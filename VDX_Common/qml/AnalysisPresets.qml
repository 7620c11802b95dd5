import QtQuick
import VDXCommon

// What the presets of both analysis screens share: the owner and modality a
// preset is kept under, the popup's list to refresh, saving, deleting and the
// Doppler set-up of a preset. Each screen's presets add `buildPreset(name)`,
// which save calls, and the applying of a kept preset.
QtObject {
    id: presets

    property string owner: ""
    property string modality: ""
    // The preset view of the popup, refreshed by updatePresetsList().
    property var presetView: null

    // A name the preset service refused; the screen tells the operator.
    signal saveRefused(string presetName)

    function buildPreset(presetName) {
        return { "preset_name": presetName, "modalityType": modality }
    }

    function undefinedUnless(condition, value) {
        return condition ? value : undefined
    }

    function has(map, key) {
        return map[key] !== undefined && map[key] !== null
    }

    function savePresetByName(presetName) {
        const ok = PresetManager.savePreset(buildPreset(presetName), presetName, owner)
        // The service reads its files only when asked: without a refresh the
        // preset just written could not be applied or listed.
        if (ok)
            updatePresetsList()
        else
            saveRefused(presetName)
        return ok
    }

    function updatePresetsList() {
        PresetManager.refresh()
        if (presetView) {
            presetView.model = PresetManager.getModalityPresets(modality)
            presetView.update()
        }
    }

    function deletePreset(presetName) {
        const ok = PresetManager.deletePreset(owner, modality, presetName)
        updatePresetsList()
        return ok
    }

    // The Doppler set-up, written only while Doppler is on: the sensitivity,
    // the negative velocities, the two calibration lines, the ROI and the zero
    // line.
    function putDoppler(map, on, sensitivity, negative, xLine, yLine, roi, zeroLine) {
        map["dopplerEnabled"] = undefinedUnless(on, true)
        map["dopplerSensivity"] = undefinedUnless(on, sensitivity)
        map["computeNegative"] = undefinedUnless(on, negative)
        map["dopplerXCalibrationLength"] = undefinedUnless(on, xLine.logicalLength)
        map["dopplerXCalibrationP0"] = undefinedUnless(on, xLine.getBegin())
        map["dopplerXCalibrationP1"] = undefinedUnless(on, xLine.getEnd())
        map["dopplerYCalibrationLength"] = undefinedUnless(on, yLine.logicalLength)
        map["dopplerYCalibrationP0"] = undefinedUnless(on, yLine.getBegin())
        map["dopplerYCalibrationP1"] = undefinedUnless(on, yLine.getEnd())
        map["dopplerRoi"] = undefinedUnless(on, roi.getRectExt())
        map["dopplerZeroline"] = undefinedUnless(on, zeroLine)
    }

    // Puts the kept Doppler ROI on the image, shown and active.
    function showDopplerRoi(roi, rect) {
        roi.setRectExt(rect)
        roi.visible = true
        roi.enabled = true
        roi.testValidity()
        roi.setActive()
    }

    // Where the kept zero line lies in the ROI placed by showDopplerRoi(), or
    // null for a preset without one.
    function keptZeroLine(map, roi) {
        const zero = map["dopplerZeroline"]
        if (zero !== undefined && zero !== null && zero.length > 0)
            return zero[0].y + roi.roiHeight / 2 - roi.roiPosition.y
        return null
    }
}
