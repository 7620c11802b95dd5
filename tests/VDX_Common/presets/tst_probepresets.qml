import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtTest
import VDXCommon
import "../qml"
import "../qmlsupport/settle.js" as Settle

// The probe preset popup and the panel's preset functions over the real
// preset service and a recording double of the probe manager, in a panel
// double that declares what the probe panel declares.
TestHost {
    id: host

    ProbeManagerDouble { id: probeManager }

    QtObject {
        id: pages
        property int reinits: 0
        function reinitAllControls() { ++reinits }
    }

    ProbePresets {
        id: presets
        probeManager: probeManager
        extension: "car"
        presetInterface: presetInterface
        isTelemed: true
        pagesContainer: pages
        defaultPresetNotPresent: defaultPresetNotPresent
    }

    ProbePresetInterface {
        id: presetInterface
        presets: presets
        overwriteConfirmation: presetOverwriteDialog
        deletionConfirmation: confirmPresetDeletion
        accentColor: GlobalStyle.colorOn
        anchors.centerIn: parent
    }

    VDXDialog {
        id: presetOverwriteDialog
        property var newPresetName
        parent: T.Overlay.overlay
        title: qsTr("Overwrite confirmation")
        icon: GlobalStyle.iconQuestion
        text: qsTr("Preset already exists! Overwrite?")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: presetInterface.storePreset(newPresetName)
    }
    VDXDialog {
        id: confirmPresetDeletion
        property var presetName
        parent: T.Overlay.overlay
        title: qsTr("Preset deletion confirmation")
        icon: GlobalStyle.iconQuestion
        text: presetInterface.deletionQuestion(presetName)
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: presets.deletePresetByName(presetName)
    }
    VDXDialog {
        id: defaultPresetNotPresent
        property string availableModel: ""
        property bool askAgain: true
        parent: T.Overlay.overlay
        icon: GlobalStyle.iconWarning
        text: presets.defaultMissingText(availableModel)
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: presets.acceptDifferentDefault()
    }

    TestCase {
        name: "ProbePresets"
        when: windowShown

        readonly property var telemedKeys: [
            "active_points", "angle", "correction_angle", "depth", "dynamic", "focus", "frame_averaging",
            "frequency", "gain", "image_enhancement_enable", "image_resolution", "invert",
            "line_selector_pos", "lines_density", "modalityType", "power", "preset_name", "pw_baseline",
            "pw_dynamic", "pw_gain", "pw_mode", "pw_prf", "rejection", "scale", "sound_volume",
            "speckle_reduction", "speckle_reduction_enable", "steering_angle", "sweep_speed",
            "tgc_0", "tgc_1", "tgc_2", "tgc_3", "tgc_4", "tgc_5", "tgc_6", "view_area", "wall_filter"]

        function part(name) {
            const item = findChild(presetInterface.contentItem, name)
            verify(item, name)
            return item
        }
        function field() { return part("inputField") }
        function row(name) { return findChild(presetInterface.contentItem, "presetRow_" + name) }
        function typeName(text) {
            field().forceActiveFocus()
            field().text = text
        }
        function family(name) {
            presets.isClarius = name === "clarius"
            presets.isTelemed = name === "telemed"
            presets.isInterson = name === "interson"
            probeManager.model = { "clarius": "Clarius", "telemed": "MPRO-L40S", "interson": "Curve5.0MHz" }[name] || "Unknown"
        }
        function openPopup() {
            presetInterface.modality = presets.currentModality()
            presets.updatePresetsList()
            presetInterface.open()
            tryCompare(presetInterface, "opened", true)
        }
        function stored(name, modality) {
            PresetManager.refresh()
            return PresetManager.getModalityPreset(modality, name)
        }
        function lastUsed() {
            const text = presetFixture.readFile("presets/last_used_preset.json")
            return text === "" ? {} : JSON.parse(text)
        }
        function startProbe() {
            probeManager.calls = []
            presets.loadInitPreset()
            // The default, or the offer of another model's, comes a turn of
            // the event loop later.
            Settle.picture(this, host)
        }

        function init() {
            host.resetHost()
            presetFixture.clearPresets()
            PresetManager.refresh()
            family("telemed")
            probeManager.tgcPoints = 7
            probeManager.reset()
            presetInterface.currentPreset = ""
            presetInterface.modality = presets.currentModality()
            pages.reinits = 0
            defaultPresetNotPresent.askAgain = true
            defaultPresetNotPresent.availableModel = ""
        }
        function cleanup() {
            for (const d of [presetOverwriteDialog, confirmPresetDeletion, defaultPresetNotPresent,
                             presetInterface.messageDialog])
                if (d.visible)
                    d.close()
            presetInterface.close()
            tryCompare(presetInterface, "visible", false)
        }

        // Each family stores its own keys, read from the probe; Telemed leaves
        // out a level whose feature is off, and every TGC point is kept.
        function test_family_keys_data() {
            return [
                { tag: "clarius", family: "clarius", modality: "Clarius.car",
                  keys: ["depth", "modalityType", "preset_name", "pw_baseline", "pw_mode"] },
                { tag: "telemed", family: "telemed", modality: "MPRO-L40S.car", keys: telemedKeys },
                { tag: "interson", family: "interson", modality: "Curve5.0MHz.car",
                  keys: ["angle", "depth", "dynamic", "focus", "frame_averaging", "frequency", "gain",
                         "image_resolution", "modalityType", "power", "preset_name",
                         "tgc_0", "tgc_1", "tgc_2", "tgc_3", "tgc_4", "tgc_5", "tgc_6"] },
                { tag: "unknown family", family: "", modality: "Unknown.car", keys: ["modalityType", "preset_name"] }
            ]
        }
        function test_family_keys(data) {
            family(data.family)
            verify(presets.savePresetByName("mine"))
            const map = stored("mine", data.modality)
            compare(Object.keys(map).sort(), data.keys)
            compare(map["modalityType"], data.modality)
            if (data.family === "telemed") {
                compare(map["frequency"], 7500000)
                compare(map["tgc_6"], 46)
                compare(map["speckle_reduction"], "Pure View 2")
                compare(map["line_selector_pos"], { "x": 10, "y": 20, "size": 3 })
            }
            compare(presetFixture.files(), ["presets/last_used_preset.json", "presets/probes/mine." + data.modality])
        }

        // The typed name, trimmed and in lower case, becomes current and last
        // used; the list shows it.
        function test_save_from_popup() {
            openPopup()
            typeName("  My Scan ")
            verify(part("savePressetButton").visible)
            mouseClick(part("savePressetButton"))
            compare(presetInterface.currentPreset, "my scan")
            compare(lastUsed()["MPRO-L40S.car"], "my scan")
            compare(presetInterface.presetView.model, ["my scan"])
            compare(field().text, "")
            verify(row("my scan").selected)
        }

        // Refused names: the save button is hidden, Enter tells why, nothing
        // is stored anywhere and the typed text stays.
        function test_refused_names_data() {
            return [
                { tag: "default", typed: "default", reason: "reserved" },
                { tag: "DEFAULT with blanks", typed: " DEFAULT  ", reason: "reserved" },
                { tag: "parent path", typed: "../x", reason: "cannot be used" },
                { tag: "sub folder", typed: "a/b", reason: "cannot be used" }
            ]
        }
        function test_refused_names(data) {
            openPopup()
            const before = presetFixture.files()
            typeName(data.typed)
            verify(!part("savePressetButton").visible)
            keyClick(Qt.Key_Return)
            tryCompare(presetInterface.messageDialog, "visible", true)
            verify(presetInterface.messageDialog.text.indexOf(data.reason) >= 0, presetInterface.messageDialog.text)
            compare(presetFixture.files(), before)
            compare(presetInterface.currentPreset, "")
            compare(field().text, data.typed)
            // Nor through the functions themselves.
            verify(!presets.savePresetByName(data.typed.trim().toLowerCase()))
            compare(presetFixture.files(), before)
        }

        // Blanks: no button, Enter does nothing.
        function test_blank_name() {
            openPopup()
            typeName("   ")
            verify(!part("savePressetButton").visible)
            keyClick(Qt.Key_Return)
            verify(!presetInterface.messageDialog.visible)
            compare(presetFixture.files(), [])
        }

        // The service cannot store (its folder is blocked): a message, and
        // neither the list, the current nor the last used preset change.
        function test_failed_save_changes_nothing() {
            verify(presets.savePresetByName("first"))
            openPopup()
            verify(presetFixture.blockFile("presets/probes/second.MPRO-L40S.car"))
            const listBefore = presetInterface.presetView.model
            compare(listBefore, ["first"])
            typeName("second")
            keyClick(Qt.Key_Return)
            tryCompare(presetInterface.messageDialog, "visible", true)
            verify(presetInterface.messageDialog.text.indexOf("could not be stored") >= 0)
            compare(presetInterface.currentPreset, "first")
            compare(lastUsed()["MPRO-L40S.car"], "first")
            compare(presetInterface.presetView.model, listBefore)
            compare(field().text, "second")
        }

        // A deletion the service refuses is told; the current preset stays.
        function test_failed_delete_is_told() {
            verify(presets.savePresetByName("kept"))
            openPopup()
            verify(presetFixture.removeFile("presets/probes/kept.MPRO-L40S.car"))
            verify(!presets.deletePresetByName("kept"))
            tryCompare(presetInterface.messageDialog, "visible", true)
            verify(presetInterface.messageDialog.text.indexOf("could not be deleted") >= 0)
            compare(presetInterface.currentPreset, "kept")
        }

        // The other letter case asks first; Yes stores the probe's settings now.
        function test_overwrite_asks() {
            verify(presets.savePresetByName("carotid"))
            openPopup()
            probeManager.state["Depth"] = 55
            typeName("CAROTID")
            keyClick(Qt.Key_Return)
            tryCompare(presetOverwriteDialog, "visible", true)
            compare(presetOverwriteDialog.newPresetName, "carotid")
            compare(field().text, "")
            compare(stored("carotid", "MPRO-L40S.car")["depth"], 30)
            presetOverwriteDialog.close()
            presetOverwriteDialog.yes()
            compare(stored("carotid", "MPRO-L40S.car")["depth"], 55)
            compare(presetInterface.presetView.model, ["carotid"])
        }

        // Deletion asks with the name escaped; Yes removes the row; the
        // current preset keeps the deleted name.
        function test_delete_asks_escaped() {
            verify(presets.savePresetByName("<b>x&y"))
            openPopup()
            row("<b>x&y").b2Clicked()
            tryCompare(confirmPresetDeletion, "visible", true)
            compare(confirmPresetDeletion.text, "Are you sure you want to delete the preset \"&lt;b&gt;x&amp;y\"?")
            confirmPresetDeletion.close()
            confirmPresetDeletion.yes()
            compare(presetInterface.presetView.model, [])
            compare(presetInterface.currentPreset, "<b>x&y")
            verify(!part("presetListSection").visible)
        }

        // Applied: pw_mode before everything (the PW keys are then taken),
        // the rest in key order, every TGC point, the level before its flag.
        function test_apply_order() {
            const map = presets.builtInDefault("MPRO-L40S", "MPRO-L40S.car")
            map["preset_name"] = "pw"
            map["pw_mode"] = true
            map["tgc_6"] = 61
            map["image_enhancement"] = 3
            verify(PresetManager.savePreset(map, "pw", "PROBES"))
            PresetManager.refresh()
            probeManager.calls = []
            verify(presets.loadPresetbyName("MPRO-L40S.car", "pw"))
            const calls = probeManager.calls
            compare(calls[0], "setBPWDMode()")
            compare(probeManager.refused, [])
            const order = calls.map((c) => c.replace(/\(.*$/, ""))
            compare(order.slice(0, 12), ["setBPWDMode", "setNumActiveFocusPoints", "setAngleValue",
                                         "setCorrectionAngle", "setDepth", "setDynamicValue",
                                         "setFocusPointIndex", "setFrameAveragingValue",
                                         "setFrequencyValue", "setGain", "setImageEnhancement",
                                         "setImageEnhancementEnabled"])
            verify(calls.indexOf("setFrequencyValue(12000000)") >= 0)
            verify(calls.indexOf("setLineSelector({\"x\":127,\"y\":50,\"size\":5})") >= 0, calls.join(" "))
            compare(calls.filter((c) => c.startsWith("setTgcValue")),
                    ["setTgcValue(0,50)", "setTgcValue(1,50)", "setTgcValue(2,50)", "setTgcValue(3,50)",
                     "setTgcValue(4,50)", "setTgcValue(5,50)", "setTgcValue(6,61)"])
            compare(presetInterface.currentPreset, "pw")
            compare(pages.reinits, 1)
            compare(lastUsed()["MPRO-L40S.car"], "pw")
        }

        // A Clarius preset: the mode first, then depth and baseline.
        function test_clarius_order() {
            family("clarius")
            verify(PresetManager.savePreset(presets.builtInDefault("Clarius", "Clarius.car"), "default", "PROBES"))
            PresetManager.refresh()
            probeManager.calls = []
            verify(presets.loadPresetbyName("Clarius.car", "default"))
            compare(probeManager.calls.map((c) => c.replace(/\(.*$/, "")).filter((c) => !c.startsWith("setTgc")),
                    ["setBPWDMode", "setDepth", "setBaseline"])
        }

        // A preset not stored is not applied: nothing sent, current and last
        // used unchanged; a vanished row tells so and leaves the list.
        function test_missing_preset_not_applied() {
            verify(presets.savePresetByName("here"))
            probeManager.calls = []
            verify(!presets.loadPresetbyName("MPRO-L40S.car", "nowhere"))
            compare(probeManager.calls, [])
            compare(presetInterface.currentPreset, "here")
            compare(pages.reinits, 0)
            openPopup()
            verify(presetFixture.removeFile("presets/probes/here.MPRO-L40S.car"))
            PresetManager.refresh()
            mouseClick(row("here"))
            tryCompare(presetInterface.messageDialog, "visible", true)
            verify(presetInterface.messageDialog.text.indexOf("no longer stored") >= 0)
            compare(probeManager.calls, [])
            compare(presetInterface.presetView.model, [])
        }

        // A first start stores and applies the built-in default (Hz, all TGC
        // points); a later start applies the last used preset while it is
        // stored, else the default again.
        function test_start_default_then_last_used() {
            startProbe()
            tryCompare(presetInterface, "currentPreset", "default")
            const def = stored("default", "MPRO-L40S.car")
            compare(def["frequency"], 12000000)
            compare(def["tgc_6"], 50)
            verify(probeManager.calls.indexOf("setFrequencyValue(12000000)") >= 0)
            compare(presetInterface.modality, "MPRO-L40S.car")

            verify(presets.savePresetByName("mine"))
            presets.updatePresetsList()
            presetInterface.currentPreset = ""
            startProbe()
            compare(presetInterface.currentPreset, "mine")

            verify(presetFixture.removeFile("presets/probes/mine.MPRO-L40S.car"))
            PresetManager.refresh()
            presetInterface.currentPreset = ""
            startProbe()
            tryCompare(presetInterface, "currentPreset", "default")
        }

        // The default row applies the default, and does nothing while it is current.
        function test_default_row() {
            startProbe()
            tryCompare(presetInterface, "currentPreset", "default")
            verify(presets.savePresetByName("other"))
            openPopup()
            const def = part("defaultPresetElement")
            probeManager.calls = []
            mouseClick(def)
            compare(presetInterface.currentPreset, "default")
            verify(probeManager.calls.length > 0)
            verify(def.selected)
            probeManager.calls = []
            mouseClick(def)
            compare(probeManager.calls, [])
            compare(presetInterface.presetView.model, ["other"])
        }

        // A model without a default of its own: the family's known model is
        // offered once; accepted, its default applies (recorded for the known
        // model) and later starts apply it without asking.
        function test_other_models_default() {
            probeManager.model = "L15-7"
            startProbe()
            tryCompare(defaultPresetNotPresent, "visible", true)
            compare(defaultPresetNotPresent.availableModel, "MPRO-L40S")
            verify(defaultPresetNotPresent.text.indexOf("Default preset for probe model L15-7 does not exist.") === 0)
            verify(defaultPresetNotPresent.text.indexOf("MPRO-L40S?") > 0)
            compare(presetInterface.currentPreset, "")
            defaultPresetNotPresent.close()
            defaultPresetNotPresent.yes()
            compare(presetInterface.currentPreset, "default")
            compare(lastUsed()["MPRO-L40S.car"], "default")
            verify(!("L15-7.car" in lastUsed()))

            presetInterface.currentPreset = ""
            startProbe()
            tryCompare(presetInterface, "currentPreset", "default")
            verify(!defaultPresetNotPresent.visible)
        }

        // Keyboard: the default row takes the first focus.
        function test_keyboard_first_focus() {
            openPopup()
            tryVerify(() => part("defaultPresetElement").activeFocus)
            compare(focusManager.groupStack.length, 1)
        }
    }
}
