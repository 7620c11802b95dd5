import QtQuick
import VDXCommon

// The probe panel's preset functions (the `presets` object of its preset
// popup): what a probe preset holds per probe family, reading it from the
// probe and applying it through the probe manager, the built-in "default"
// preset of the known probe models, and the choice of preset when a probe
// becomes ready (the last used one of the modality while it is stored, else
// the default). Presets belong to the modality probe model + "." + the
// hosting plug-in's study extension and to the owner "PROBES".
//
// Failures change nothing: a preset the service refuses or cannot store is
// neither listed, current nor last used, and a preset that is not stored is
// not applied.
QtObject {
    id: presets

    property var probeManager: null
    // The hosting plug-in's study extension ("car", "fmd").
    property string extension: ""
    property var presetInterface: null
    property bool isClarius: false
    property bool isTelemed: false
    property bool isInterson: false
    // The panel's controls pages, re-read from the probe after a preset
    // (reinitAllControls()); may be null.
    property var pagesContainer: null
    // The panel's question offering another model's default
    // (availableModel, askAgain, open(), yes()).
    property var defaultPresetNotPresent: null

    readonly property string owner: "PROBES"
    // A Clarius scanner, a Telemed probe, an Interson probe.
    readonly property var availableProbeModels: ["Clarius", "MPRO-L40S", "Curve5.0MHz"]

    // Applied in this order before all other keys: the probe takes its PW
    // settings only in PW mode.
    readonly property var leadingKeys: ["pw_mode"]

    function modalityOf(model) {
        return model + "." + extension
    }
    function currentModality() {
        return modalityOf(probeManager ? probeManager.getProbeModel() : "")
    }

    // The probe's current settings as its family stores them.
    function readPreset(presetName, modality) {
        const pm = probeManager
        const map = { "modalityType": modality, "preset_name": presetName }
        if (!isClarius && !isTelemed && !isInterson)
            return map
        if (isClarius || isTelemed) {
            map["pw_mode"] = pm.isPWMode()
            map["pw_baseline"] = pm.getBaseline()
        }
        map["depth"] = pm.getDepthValue()
        if (isClarius)
            return map
        map["power"] = pm.getPowerValue()
        map["gain"] = pm.getGainValue()
        map["dynamic"] = pm.getDynamicValue()
        map["frequency"] = pm.getFrequencyValue()
        map["frame_averaging"] = pm.getFrameAveragingValue()
        map["focus"] = pm.getFocusPointIndex()
        map["angle"] = pm.getAngleValue()
        map["image_resolution"] = pm.getImageResolutionIdx()
        const tgcCount = pm.getNumTgcPoints()
        for (let i = 0; i < tgcCount; ++i)
            map["tgc_" + i] = pm.getTgcValue(i)
        if (!isTelemed)
            return map
        map["active_points"] = pm.getNumActiveFocusPoints()
        map["lines_density"] = pm.getLinesDensity()
        map["view_area"] = pm.getViewArea()
        const enhancement = pm.getImageEnhancementEnabled()
        map["image_enhancement_enable"] = enhancement
        if (enhancement)
            map["image_enhancement"] = pm.getImageEnhancement()
        const speckle = pm.getSpeckleReductionEnabled()
        map["speckle_reduction_enable"] = speckle
        if (speckle)
            map["speckle_reduction"] = pm.getSpeckleReduction()
        map["rejection"] = pm.getRejection()
        map["sound_volume"] = pm.getSoundVolume()
        map["wall_filter"] = pm.getWallFilter()
        map["scale"] = pm.getScaleValue()
        map["line_selector_pos"] = pm.getLineSelectorPosition()
        map["pw_gain"] = pm.getPwGain()
        map["pw_prf"] = pm.getPwPrf()
        map["pw_dynamic"] = pm.getPwDynamicValue()
        map["sweep_speed"] = pm.getSweepSpeed()
        map["steering_angle"] = pm.getPwAngle()
        map["correction_angle"] = pm.getCorrectionAngle()
        map["invert"] = pm.getInvertState()
        return map
    }

    // The built-in default of a known model (frequencies in Hz, as the probe
    // reports them), with a TGC point for every point of the connected probe.
    function builtInDefault(model, modality) {
        const map = { "modalityType": modality, "preset_name": "default" }
        if (model === "Clarius") {
            Object.assign(map, { "pw_mode": true, "pw_baseline": 50, "depth": 10 })
        } else if (model === "MPRO-L40S") {
            Object.assign(map, {
                "pw_mode": false, "pw_baseline": 128, "depth": 40, "power": 100, "gain": 100,
                "dynamic": 72, "frequency": 12000000, "frame_averaging": 5, "active_points": 1,
                "focus": 0, "lines_density": "Medium", "view_area": 100, "angle": 0,
                "image_resolution": 0, "image_enhancement_enable": true, "image_enhancement": 1,
                "speckle_reduction_enable": true, "speckle_reduction": "Pure View 1", "rejection": 64,
                "sound_volume": 10, "wall_filter": 2, "scale": 4,
                "line_selector_pos": { "x": 127, "y": 50, "size": 5 }, "pw_gain": 100, "pw_prf": 2200,
                "pw_dynamic": 40, "sweep_speed": 2, "steering_angle": 0, "correction_angle": 0,
                "invert": false
            })
        } else if (model === "Curve5.0MHz") {
            Object.assign(map, {
                "depth": 120, "power": 50, "gain": 127, "dynamic": 65, "frequency": 5000000,
                "frame_averaging": 4, "focus": 40, "angle": 0, "image_resolution": 0
            })
        }
        const tgcCount = probeManager ? probeManager.getNumTgcPoints() : 0
        for (let i = 0; i < tgcCount; ++i)
            map["tgc_" + i] = 50
        return map
    }

    // The setter of each stored key; keys without one are not applied.
    function applyKey(key, v) {
        const pm = probeManager
        const tgc = /^tgc_(\d+)$/.exec(key)
        if (tgc) {
            pm.setTgcValue(Number(tgc[1]), v)
            return
        }
        switch (key) {
        case "pw_mode":
            if (v && !pm.isPWMode())
                pm.setBPWDMode()
            else if (!v && pm.isPWMode())
                pm.setBMode()
            break
        case "pw_baseline": pm.setBaseline(v); break
        case "depth": pm.setDepthValue(v); break
        case "power": pm.setPowerValue(v); break
        case "gain": pm.setGainValue(v); break
        case "dynamic": pm.setDynamicValue(v); break
        case "frequency": pm.setFrequencyValue(v); break
        case "frame_averaging": pm.setFrameAveragingValue(v); break
        case "active_points": pm.setNumActiveFocusPoints(v); break
        case "focus": pm.setFocusPointIndex(v); break
        case "lines_density": pm.setLinesDensity(v); break
        case "view_area": pm.setViewArea(v); break
        case "angle": pm.setAngleValue(v); break
        case "image_resolution": pm.setImageResolution(v); break
        case "image_enhancement_enable": pm.setImageEnhancementEnabled(v); break
        case "image_enhancement": pm.setImageEnhancement(v); break
        case "speckle_reduction_enable": pm.setSpeckleReductionEnabled(v); break
        case "speckle_reduction": pm.setSpeckleReduction(v); break
        case "rejection": pm.setRejection(v); break
        case "sound_volume": pm.setSoundVolume(v); break
        case "wall_filter": pm.setWallFilter(v); break
        case "scale": pm.setScaleValue(v); break
        case "line_selector_pos": pm.presetLineSelectorPosition(v.x, v.y, v.size); break
        case "pw_gain": pm.setPwGain(v); break
        case "pw_prf": pm.setPwPrf(v); break
        case "pw_dynamic": pm.setPwDynamicValue(v); break
        case "sweep_speed": pm.setSweepSpeed(v); break
        case "steering_angle": pm.setPwAngle(v); break
        case "correction_angle": pm.setCorrectionAngle(v); break
        case "invert": pm.setInvertState(v); break
        default: break
        }
    }

    // The keys in the order of application: the mode first, then ascending
    // key order, the TGC points by their number.
    function applicationOrder(map) {
        const rest = Object.keys(map).filter((k) => leadingKeys.indexOf(k) < 0)
        rest.sort((a, b) => {
            const ta = /^tgc_(\d+)$/.exec(a)
            const tb = /^tgc_(\d+)$/.exec(b)
            if (ta && tb)
                return Number(ta[1]) - Number(tb[1])
            return a < b ? -1 : (a > b ? 1 : 0)
        })
        return leadingKeys.filter((k) => k in map).concat(rest)
    }

    function applyPreset(map) {
        // Refused settings are skipped; the others still apply.
        for (const key of applicationOrder(map)) {
            const v = map[key]
            if (v !== undefined && v !== null)
                applyKey(key, v)
        }
    }

    // Stores the probe's current settings; false (and nothing changed) when
    // the name is refused or the service cannot store it.
    function savePresetByName(presetName) {
        const modality = currentModality()
        console.debug("probe panel : savePresetByName", modality, presetName, isClarius)
        // "default" is refused in any letter case and with blanks around it.
        if (PresetNames.refusal(String(presetName)) !== ""
                || PresetNames.refusal(PresetNames.normalized(presetName)) !== "")
            return false
        if (!PresetManager.savePreset(readPreset(presetName, modality), presetName, owner))
            return false
        if (presetInterface)
            presetInterface.currentPreset = presetName
        PresetManager.updateLastUsedPreset(modality, presetName)
        return true
    }

    function createDefaultPreset(model) {
        const probeModel = model ? model : (probeManager ? probeManager.getProbeModel() : "")
        const modality = modalityOf(probeModel)
        if (PresetManager.isPresetPresent(modality, "default") || availableProbeModels.indexOf(probeModel) < 0)
            return
        console.debug("probe panel : createDefaultPreset")
        if (!PresetManager.savePreset(builtInDefault(probeModel, modality), "default", owner))
            console.warn("probe panel : the default preset of", probeModel, "could not be stored")
        PresetManager.refresh()
    }

    // Applies a stored preset; false, with nothing applied and the current
    // and last used preset left alone, when it is not stored.
    function loadPresetbyName(modality, presetName) {
        if (!PresetManager.isPresetPresent(modality, presetName)) {
            console.debug("probe panel : no preset", presetName, "for", modality)
            return false
        }
        applyPreset(PresetManager.getModalityPreset(modality, presetName))
        if (presetInterface)
            presetInterface.currentPreset = presetName
        if (pagesContainer)
            pagesContainer.reinitAllControls()
        PresetManager.updateLastUsedPreset(modality, presetName)
        return true
    }

    function familyIndex() {
        return isClarius ? 0 : (isTelemed ? 1 : (isInterson ? 2 : -1))
    }

    // The default of the known model of the probe's family, offered (or,
    // once accepted, applied) when the probe's own model has none.
    function useDifferentDefaultPreset() {
        const dialog = defaultPresetNotPresent
        const idx = familyIndex()
        if (idx !== -1) {
            const known = availableProbeModels[idx]
            if (!PresetManager.isPresetPresent(modalityOf(known), "default"))
                createDefaultPreset(known)
            if (dialog)
                dialog.availableModel = known
        }
        if (!dialog)
            return
        if (dialog.askAgain)
            dialog.open()
        else
            dialog.yes()
    }

    // The question of `defaultPresetNotPresent`, names shown as they are.
    function defaultMissingText(availableModel) {
        const model = TextUtils.escapeHtml(probeManager ? probeManager.getProbeModel() : "")
        let text = qsTr("Default preset for probe model ") + model + qsTr(" does not exist.")
        if (availableModel)
            text += "<br><br>" + qsTr("Do you want to use default preset for a probe model ")
                    + TextUtils.escapeHtml(availableModel) + "?"
        return text
    }

    // The Yes answer of `defaultPresetNotPresent`.
    function acceptDifferentDefault() {
        const dialog = defaultPresetNotPresent
        dialog.askAgain = false
        loadPresetbyName(modalityOf(dialog.availableModel), "default")
    }

    function loadDefaultPreset() {
        const modality = presetInterface ? presetInterface.modality : currentModality()
        if (PresetManager.isPresetPresent(modality, "default"))
            loadPresetbyName(modality, "default")
        else
            useDifferentDefaultPreset()
    }

    // When a probe becomes ready: its last used preset while it is stored,
    // else (after the current event) its default.
    function loadInitPreset() {
        const modality = currentModality()
        if (presetInterface)
            presetInterface.modality = modality
        createDefaultPreset()
        const last = PresetManager.getLastUsedPreset(modality)
        if (last !== "" && PresetManager.isPresetPresent(modality, last))
            loadPresetbyName(modality, last)
        else
            Qt.callLater(loadDefaultPreset)
    }

    function updatePresetsList() {
        PresetManager.refresh()
        if (presetInterface) {
            presetInterface.presetView.model = PresetManager.getModalityPresets(currentModality())
            presetInterface.presetView.update()
        }
    }

    // The Yes answer of `confirmPresetDeletion`; a failure is told and
    // changes nothing (the current preset stays as it was either way).
    function deletePresetByName(presetName) {
        const ok = PresetManager.deletePreset(owner, currentModality(), presetName)
        updatePresetsList()
        if (!ok && presetInterface)
            presetInterface.showMessage(qsTr("The preset %1 could not be deleted.")
                                        .arg(presetInterface.quoted(presetName)))
        return ok
    }
}
