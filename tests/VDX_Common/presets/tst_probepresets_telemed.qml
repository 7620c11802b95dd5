import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtTest
import VDXCommon
import "../qml"

// The panel's preset functions over the real probe manager driving the
// simulated Telemed probe: the built-in default reaches the probe in its own
// units (frequency in Hz, every TGC point), and a stored preset brings the
// probe's settings back.
TestHost {
    id: host

    property var realManager: null

    ProbePresets {
        id: presets
        probeManager: host.realManager
        extension: "fmd"
        presetInterface: presetInterface
        isTelemed: true
        defaultPresetNotPresent: defaultPresetNotPresent
    }
    ProbePresetInterface {
        id: presetInterface
        presets: presets
    }
    VDXDialog {
        id: defaultPresetNotPresent
        property string availableModel: ""
        property bool askAgain: true
        parent: T.Overlay.overlay
        text: presets.defaultMissingText(availableModel)
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: presets.acceptDifferentDefault()
    }

    TestCase {
        name: "ProbePresetsTelemed"
        when: windowShown

        function initTestCase() {
            realManager = presetFixture.telemedManager()
            verify(realManager, "the simulated Telemed probe did not open")
        }
        function init() {
            presetFixture.clearPresets()
            PresetManager.refresh()
        }
        function cleanupTestCase() {
            presetFixture.releaseProbe()
        }

        function tgcValues() {
            const out = []
            for (let i = 0; i < realManager.getNumTgcPoints(); ++i)
                out.push(realManager.getTgcValue(i))
            return out
        }

        // The simulated model has no default: the Telemed family's known model
        // is offered and its default reaches the probe.
        function test_builtin_default_reaches_probe() {
            verify(realManager.setFrequencyValue(5000000))
            verify(realManager.setTgcValue(4, 80))
            verify(realManager.setPowerValue(30))
            realManager.setPwPrf(4000)
            presets.loadInitPreset()
            tryCompare(defaultPresetNotPresent, "visible", true)
            compare(defaultPresetNotPresent.availableModel, "MPRO-L40S")
            defaultPresetNotPresent.close()
            defaultPresetNotPresent.yes()
            compare(presetInterface.currentPreset, "default")
            compare(realManager.getFrequencyValue(), 12000000)
            compare(realManager.getPowerValue(), 100)
            compare(realManager.getPwPrf(), 2200)
            compare(realManager.isPWMode(), false)
            verify(realManager.getNumTgcPoints() > 0)
            compare(tgcValues(), new Array(realManager.getNumTgcPoints()).fill(50))
        }

        // Stored from the probe and applied again after the probe changed.
        function test_stored_preset_restores_probe() {
            verify(realManager.setFrequencyValue(10000000))
            verify(realManager.setTgcValue(2, 70))
            verify(realManager.setGainValue(65))
            verify(presets.savePresetByName("scan"))
            PresetManager.refresh()
            const map = PresetManager.getModalityPreset(presets.currentModality(), "scan")
            compare(map["frequency"], 10000000)
            compare(map["tgc_2"], 70)
            verify(realManager.setFrequencyValue(6000000))
            verify(realManager.setTgcValue(2, 20))
            verify(realManager.setGainValue(15))
            verify(presets.loadPresetbyName(presets.currentModality(), "scan"))
            compare(realManager.getFrequencyValue(), 10000000)
            compare(realManager.getTgcValue(2), 70)
            compare(realManager.getGainValue(), 65)
        }
    }
}
