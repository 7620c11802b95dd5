import QtQuick
import QtTest
import VDXCommon
import "../qml"
import "../qmlsupport/settle.js" as Settle

// The panel's preset functions over a simulated Telemed probe and the
// suite's own data root: what a save stores and refuses, what a load
// applies and in which order, the last used preset at the next start, the
// deletion question.
TestHost {
    id: host
    width: 1400
    height: 900

    Component {
        id: panelComponent
        ProbePanel {
            width: 1300
            height: 800
            plugin: probeTools.plugin
        }
    }

    TestCase {
        name: "ProbePanelPresets"
        when: windowShown

        property var panel: null
        property var presets: null
        property var manager: null
        property string modality: ""

        function part(name) {
            var item = findChild(panel, name)
            verify(item !== null, "no " + name)
            return item
        }

        function open() {
            panel = createTemporaryObject(panelComponent, host)
            panel.initialize("TELEMED")
            presets = part("presets")
            manager = part("probeManager")
            modality = manager.getProbeModel() + ".tst"
            // The simulated model has no built-in default: the offer opens.
            tryCompare(part("defaultPresetNotPresent"), "visible", true)
            part("defaultPresetNotPresent").close()
        }

        function init() {
            host.resetHost()
            probeTools.resetScanners()
            probeTools.setSimulator(true)
            probeTools.clearPresets()
            PresetManager.refresh()
            open()
        }

        function cleanup() {
            Settle.gone(this, panel)
            panel = null
        }

        // As the popup's save button and the overwrite question do.
        function save(name) {
            part("presetInterface").storePreset(name)
        }

        // A name typed into the popup and submitted with Enter.
        function submitTyped(name) {
            var field = part("presetInterface").nameArea
            field.field.text = name
            field.submitPreset()
        }

        // The popup's questions and messages come while it is shown.
        function showPopup() {
            var p = part("presetInterface")
            p.open()
            tryCompare(p, "opened", true)
        }

        // The popup's own message, the panel's only one: each refusal or
        // failure is told once.
        function message() {
            var m = findChild(panel, "presetMessage")
            compare(m, part("presetInterface").messageDialog)
            return m
        }

        function stored(name) {
            PresetManager.refresh()
            return PresetManager.getModalityPreset(modality, name)
        }

        function test_saveStoresFamilyKeys() {
            manager.setImageEnhancementEnabled(false)
            save("mine")
            var p = stored("mine")
            compare(p.modalityType, modality)
            compare(p.preset_name, "mine")
            compare(p.frequency, manager.getFrequencyValue())
            compare(p.depth, manager.getDepthValue())
            compare(p.image_enhancement_enable, false)
            compare(p.image_enhancement, undefined)
            var n = manager.getNumTgcPoints()
            verify(n > 0)
            compare(p["tgc_" + (n - 1)], manager.getTgcValue(n - 1))
            compare(part("presetInterface").currentPreset, "mine")
            compare(PresetManager.getLastUsedPreset(modality), "mine")
            compare(message().visible, false)
        }

        // Yes of the overwrite question stores the probe's settings again.
        function test_overwrite() {
            manager.setImageEnhancementEnabled(false)
            save("mine")
            manager.setImageEnhancementEnabled(true)
            var ask = part("presetOverwriteDialog")
            ask.newPresetName = "mine"
            ask.yes()
            compare(stored("mine").image_enhancement_enable, true)
            compare(message().visible, false)
        }

        function test_refusedNames_data() {
            return [
                { tag: "default", name: "Default" },
                { tag: "default with blanks", name: " DEFAULT " },
                { tag: "parent folder", name: "../x" },
                { tag: "sub-folder", name: "a/b" }
            ]
        }

        function test_refusedNames(data) {
            showPopup()
            save("kept")
            var before = probeTools.filesUnder(probeTools.dataRoot())
            submitTyped(data.name)
            tryCompare(message(), "visible", true)
            compare(presets.savePresetByName(data.name), false)
            compare(probeTools.filesUnder(probeTools.dataRoot()), before)
            compare(part("presetInterface").currentPreset, "kept")
            compare(PresetManager.getLastUsedPreset(modality), "kept")
            message().close()
        }

        function test_failedSaveChangesNothing() {
            showPopup()
            save("kept")
            verify(probeTools.blockPresets())
            save("other")
            tryCompare(message(), "visible", true)
            verify(message().text.indexOf("could not be stored") >= 0)
            compare(part("presetInterface").currentPreset, "kept")
            message().close()
        }

        function test_missingPresetNotRecorded() {
            save("kept")
            compare(presets.loadPresetbyName(modality, "gone"), false)
            compare(part("presetInterface").currentPreset, "kept")
            compare(PresetManager.getLastUsedPreset(modality), "kept")
        }

        // The mode goes first (the probe takes PW settings only in PW mode),
        // and every stored TGC point is applied.
        function test_applyOrderAndAllTgcPoints() {
            compare(manager.isPWMode(), false)
            var n = manager.getNumTgcPoints()
            var preset = { modalityType: modality, preset_name: "pw", pw_mode: true, pw_baseline: 100 }
            for (var i = 0; i < n; ++i)
                preset["tgc_" + i] = 10 + i
            verify(PresetManager.savePreset(preset, "pw", "PROBES"))
            PresetManager.refresh()
            presets.loadPresetbyName(modality, "pw")
            compare(manager.isPWMode(), true)
            compare(manager.getBaseline(), 100)
            for (var j = 0; j < n; ++j)
                compare(manager.getTgcValue(j), 10 + j, "tgc_" + j)
            compare(part("presetInterface").currentPreset, "pw")
            compare(part("controlsPage2").initialized, true)
        }

        function test_lastUsedAtNextStart() {
            save("mine")
            panel.destroy()
            panel = createTemporaryObject(panelComponent, host)
            panel.initialize("TELEMED")
            compare(part("presetInterface").currentPreset, "mine")
            Settle.picture(this, host) // nothing more comes of it
            compare(part("defaultPresetNotPresent").visible, false)
        }

        // The known Telemed model's default keeps its frequency in Hz.
        function test_knownModelDefault() {
            part("defaultPresetNotPresent").yes()
            var p = PresetManager.getModalityPreset("MPRO-L40S.tst", "default")
            compare(p.frequency, 12000000)
            compare(p.lines_density, "Medium")
            compare(part("presetInterface").currentPreset, "default")
            // Accepted once, the known default is used without asking again.
            presets.useDifferentDefaultPreset()
            compare(part("defaultPresetNotPresent").visible, false)
        }

        function test_deletion() {
            showPopup()
            save("old")
            var ask = part("confirmPresetDeletion")
            ask.presetName = "<i>old</i>"
            verify(ask.text.indexOf("&lt;i&gt;old&lt;/i&gt;") >= 0, ask.text)
            ask.presetName = "old"
            ask.yes()
            compare(Object.keys(stored("old")).length, 0)
            compare(message().visible, false)
            compare(part("presetInterface").currentPreset, "old")
            ask.yes()
            tryCompare(message(), "visible", true)
            verify(message().text.indexOf("could not be deleted") >= 0)
            message().close()
        }
    }
}
