import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Window
import QtTest
import VDXCommon
import "../qml"
import "../qmlsupport/settle.js" as Settle

// Both preset popups drawn in a real window, with stored presets, one of
// them current: the frame, the sections and the rows show where they belong.
// The pictures go to the folder named by VDX_SCREENSHOT_OUT, when set.
TestHost {
    id: host
    width: 1000
    height: 760

    Rectangle { anchors.fill: parent; color: "#202020" }

    ProbeManagerDouble { id: probeManager }
    ProbePresets {
        id: probePresets
        probeManager: probeManager
        extension: "car"
        presetInterface: probePopup
        isTelemed: true
    }
    ProbePresetInterface {
        id: probePopup
        presets: probePresets
        accentColor: GlobalStyle.colorOn
        anchors.centerIn: parent
    }

    QtObject {
        id: analysisPresets
        function savePresetByName(name) { return false }
        function loadPresetbyName(name) {}
        function updatePresetsList() {
            PresetManager.refresh()
            analysisPopup.presetView.model = PresetManager.getModalityPresets("car")
        }
    }
    PresetInterface {
        id: analysisPopup
        presets: analysisPresets
        study_modality: "car"
    }

    TestCase {
        name: "PresetPictures"
        when: windowShown

        function shoot(popup, file) {
            tryCompare(popup, "opened", true)
            Settle.picture(this, host)
            const image = grabImage(host.Window.window.contentItem)
            const dir = presetFixture.screenshotDir()
            if (dir !== "")
                image.save(dir + "/" + file)
            // The popup's frame is drawn in the accent blue at its left edge,
            // on the dimmed background beside it.
            const p = popup.contentItem.mapToItem(host.Window.window.contentItem, 0, 0)
            const edge = image.pixel(Math.round(p.x) - 0, Math.round(p.y) + 200)
            verify(Qt.colorEqual(edge, GlobalStyle.colorOn) || edge.b > edge.r, "frame colour " + edge)
            const outside = image.pixel(Math.round(p.x) - 30, Math.round(p.y) + 200)
            verify(outside.r < 0.2 && outside.g < 0.2, "dimmed outside " + outside)
        }

        function test_pictures() {
            presetFixture.clearPresets()
            probePresets.loadInitPreset()
            for (const name of ["carotid left", "carotid right", "femoral", "brachial fmd"])
                verify(probePresets.savePresetByName(name))
            probePresets.updatePresetsList()
            probePopup.currentPreset = "femoral"
            probePopup.open()
            shoot(probePopup, "probe-presets.png")
            // A refused name: the popup's message over it, nothing stored.
            const field = findChild(probePopup.contentItem, "inputField")
            field.forceActiveFocus()
            field.text = " Default"
            keyClick(Qt.Key_Return)
            tryCompare(probePopup.messageDialog, "opened", true)
            shoot(probePopup, "probe-presets-refused.png")
            probePopup.messageDialog.close()
            probePopup.close()
            tryCompare(probePopup, "visible", false)

            for (const name of ["imt left", "imt right", "stiffness"])
                verify(PresetManager.savePreset({ "preset_name": name, "modalityType": "car" }, name, "CAR"))
            analysisPresets.updatePresetsList()
            analysisPopup.open()
            shoot(analysisPopup, "analysis-presets.png")
            analysisPopup.close()
        }
    }
}
