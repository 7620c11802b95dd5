import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtTest
import VDXCommon
import "../qml"

// The analysis screens' preset popup over the real preset service, held by a
// screen double that declares what the carotid and FMD screens declare: its
// preset functions and the overwrite and deletion questions.
TestHost {
    id: host

    // The screen's preset functions, as the analysis screens write them: the
    // preset holds the screen's one setting, `level`.
    QtObject {
        id: presets
        property string owner: "CAR"
        property string modality: "car"
        property var presetView: null
        property int level: 0
        property var loaded: []
        property int saves: 0

        function savePresetByName(presetName) {
            ++saves
            const ok = PresetManager.savePreset({ "preset_name": presetName, "modalityType": modality,
                                                  "level": level }, presetName, owner)
            if (ok)
                updatePresetsList()
            return ok
        }
        function loadPresetbyName(presetName) {
            loaded = loaded.concat([presetName])
            const map = PresetManager.getModalityPreset(modality, presetName)
            if (map["level"] !== undefined)
                level = map["level"]
        }
        function updatePresetsList() {
            PresetManager.refresh()
            if (presetView) {
                presetView.model = PresetManager.getModalityPresets(modality)
                presetView.update()
            }
        }
    }

    VDXDialog {
        id: presetOverwriteDialog
        property string newPresetName: ""
        parent: T.Overlay.overlay
        title: qsTr("Overwrite confirmation")
        icon: GlobalStyle.iconQuestion
        text: qsTr("Preset already exists! Overwrite?")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: presets.savePresetByName(newPresetName)
    }
    VDXDialog {
        id: confirmPresetDeletion
        property string presetName: ""
        parent: T.Overlay.overlay
        title: qsTr("Preset deletion confirmation")
        icon: GlobalStyle.iconQuestion
        text: popup.deletionQuestion(presetName)
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: {
            PresetManager.deletePreset(presets.owner, presets.modality, presetName)
            presets.updatePresetsList()
        }
    }

    PresetInterface {
        id: popup
        presets: presets
        overwriteConfirmation: presetOverwriteDialog
        deletionConfirmation: confirmPresetDeletion
        study_modality: "car"
        accentColor: "gold"
        Component.onCompleted: presets.presetView = presetView
    }

    TestCase {
        name: "PresetInterface"
        when: windowShown

        function part(name) {
            const item = findChild(popup.contentItem, name)
            verify(item, name)
            return item
        }
        function field() { return part("inputField") }
        function saveButton() { return part("savePressetButton") }
        function row(name) { return findChild(popup.contentItem, "presetRow_" + name) }
        function store(name, level) {
            verify(PresetManager.savePreset({ "preset_name": name, "modalityType": "car", "level": level },
                                            name, "CAR"))
        }
        function typeName(text) {
            field().forceActiveFocus()
            field().text = text
        }
        function closeDialogs() {
            for (const d of [presetOverwriteDialog, confirmPresetDeletion, popup.messageDialog])
                if (d.visible)
                    d.close()
        }
        function openPopup() {
            presets.updatePresetsList()
            popup.open()
            tryCompare(popup, "opened", true)
        }

        function init() {
            host.resetHost()
            presetFixture.clearPresets()
            PresetManager.refresh()
            presets.loaded = []
            presets.saves = 0
            presets.level = 0
        }
        function cleanup() {
            closeDialogs()
            popup.close()
            tryCompare(popup, "visible", false)
        }

        // A stored name is the typed one trimmed and in lower case, in the
        // screen's owner folder; refused names store nothing anywhere, show
        // their message and keep the typed text for correcting.
        function test_names_data() {
            return [
                { tag: "trimmed lower case", typed: "  Carotid Left ", stored: "carotid left", refused: "" },
                { tag: "default", typed: "default", stored: "", refused: "reserved" },
                { tag: "DeFault with blanks", typed: "  DeFault ", stored: "", refused: "reserved" },
                { tag: "parent path", typed: "../x", stored: "", refused: "unsafe" },
                { tag: "sub folder", typed: "a/b", stored: "", refused: "unsafe" },
                { tag: "back slash", typed: "a\\b", stored: "", refused: "unsafe" },
                { tag: "dot dot", typed: "..", stored: "", refused: "unsafe" },
                { tag: "control character", typed: "a\u0001b", stored: "", refused: "unsafe" }
            ]
        }
        function test_names(data) {
            openPopup()
            const before = presetFixture.files()
            typeName(data.typed)
            verify(saveButton().enabled)
            mouseClick(saveButton())
            if (data.refused === "") {
                compare(presets.saves, 1)
                compare(presetFixture.files(), ["presets/car/" + data.stored + ".car"])
                compare(popup.presetView.model, [data.stored])
                compare(field().text, "")
                verify(!popup.messageDialog.visible)
            } else {
                compare(presets.saves, 0)
                tryCompare(popup.messageDialog, "visible", true)
                verify(popup.messageDialog.text.indexOf(data.refused === "reserved" ? "reserved" : "cannot be used") >= 0,
                       popup.messageDialog.text)
                compare(presetFixture.files(), before)
                compare(popup.presetView.model, [])
                compare(field().text, data.typed)
                verify(popup.visible)
            }
        }

        // Blanks alone: the button is disabled and Enter does nothing.
        function test_blank_name_does_nothing() {
            openPopup()
            for (const typed of ["", "   "]) {
                typeName(typed)
                verify(!saveButton().enabled)
                keyClick(Qt.Key_Return)
                compare(presets.saves, 0)
                verify(!popup.messageDialog.visible)
            }
        }

        // Enter stores like the button.
        function test_enter_stores() {
            openPopup()
            typeName("Bulb")
            keyClick(Qt.Key_Return)
            compare(presets.saves, 1)
            compare(popup.presetView.model, ["bulb"])
        }

        // A stored name in other letter case asks first, with the field
        // already empty; Yes replaces the preset, No stores nothing.
        function test_overwrite_asks() {
            store("alpha", 1)
            openPopup()
            presets.level = 7
            typeName(" ALPHA")
            mouseClick(saveButton())
            tryCompare(presetOverwriteDialog, "visible", true)
            compare(presetOverwriteDialog.newPresetName, "alpha")
            compare(field().text, "")
            compare(presets.saves, 0)
            presetOverwriteDialog.no()
            presetOverwriteDialog.close()
            compare(PresetManager.getModalityPreset("car", "alpha")["level"], 1)

            typeName("Alpha")
            keyClick(Qt.Key_Return)
            tryCompare(presetOverwriteDialog, "visible", true)
            presetOverwriteDialog.close()
            presetOverwriteDialog.yes()
            compare(presets.saves, 1)
            PresetManager.refresh()
            compare(PresetManager.getModalityPreset("car", "alpha")["level"], 7)
            compare(popup.presetView.model, ["alpha"])
        }

        // The service refuses (its folder cannot be made): a message, the list
        // as it was, the typed name kept.
        function test_failed_save_changes_nothing() {
            store("kept", 2)
            openPopup()
            verify(presetFixture.blockFile("presets/car/new one.car"))
            typeName("new one")
            mouseClick(saveButton())
            compare(presets.saves, 1)
            tryCompare(popup.messageDialog, "visible", true)
            verify(popup.messageDialog.text.indexOf("could not be stored") >= 0)
            compare(popup.presetView.model, ["kept"])
            compare(field().text, "new one")
        }

        // A row applies its preset and closes the popup; no row is drawn selected.
        function test_row_applies_and_closes() {
            store("beta", 3)
            store("alpha", 5)
            openPopup()
            compare(popup.presetView.model, ["alpha", "beta"])
            const r = row("beta")
            verify(r)
            verify(!r.selected)
            mouseClick(r)
            compare(presets.loaded, ["beta"])
            compare(presets.level, 3)
            tryCompare(popup, "visible", false)
            openPopup()
            verify(!row("beta").selected)
        }

        // A preset gone since the list was filled is not applied: a message,
        // the list refreshed, the popup still open.
        function test_vanished_preset_not_applied() {
            store("gone", 4)
            openPopup()
            verify(presetFixture.removeFile("presets/car/gone.car"))
            PresetManager.refresh()
            mouseClick(row("gone"))
            compare(presets.loaded, [])
            compare(presets.level, 0)
            tryCompare(popup.messageDialog, "visible", true)
            verify(popup.messageDialog.text.indexOf("no longer stored") >= 0)
            compare(popup.presetView.model, [])
            verify(popup.visible)
        }

        // The delete button asks with the name shown as typed (escaped), and
        // Yes removes the preset's file and its row.
        function test_delete_asks_with_escaped_name() {
            store("a<b>&c", 1)
            store("other", 1)
            openPopup()
            const r = row("a<b>&c")
            verify(r)
            r.b2Clicked()
            tryCompare(confirmPresetDeletion, "visible", true)
            compare(confirmPresetDeletion.presetName, "a<b>&c")
            compare(confirmPresetDeletion.text,
                    "Are you sure you want to delete the preset \"a&lt;b&gt;&amp;c\"?")
            confirmPresetDeletion.close()
            confirmPresetDeletion.yes()
            compare(presetFixture.files(), ["presets/car/other.car"])
            compare(popup.presetView.model, ["other"])
        }

        // The list section shows only with names; "default" is never listed.
        function test_list_section_and_default() {
            openPopup()
            const section = part("presetListSection")
            verify(!section.visible)
            popup.close()
            store("default", 1)
            openPopup()
            verify(!section.visible)
            store("zeta", 1)
            presets.updatePresetsList()
            verify(section.visible)
            compare(popup.presetView.model, ["zeta"])
        }

        // Closing (the close button, Escape) empties the field.
        function test_close_clears_field() {
            openPopup()
            typeName("half typed")
            mouseClick(part("closeButton"))
            tryCompare(popup, "visible", false)
            compare(field().text, "")
            openPopup()
            typeName("again")
            keyClick(Qt.Key_Escape)
            tryCompare(popup, "visible", false)
            compare(field().text, "")
        }

        // Made on demand from its resource, as the carotid screen makes it,
        // with the screen's questions.
        function test_created_on_demand() {
            store("alpha", 1)
            const c = Qt.createComponent("qrc:/VDX_Common/qml/VDXCommon/PresetInterface.qml")
            compare(c.status, Component.Ready, c.errorString())
            const made = c.createObject(host, { "presets": presets, "study_modality": "car", "accentColor": "gold",
                                                "overwriteConfirmation": presetOverwriteDialog,
                                                "deletionConfirmation": confirmPresetDeletion })
            verify(made)
            presets.presetView = made.presetView
            presets.updatePresetsList()
            made.open()
            tryCompare(made, "opened", true)
            const f = findChild(made.contentItem, "inputField")
            f.forceActiveFocus()
            f.text = "Alpha"
            keyClick(Qt.Key_Return)
            tryCompare(presetOverwriteDialog, "visible", true)
            compare(presetOverwriteDialog.newPresetName, "alpha")
            presetOverwriteDialog.close()
            made.close()
            tryCompare(made, "visible", false)
            made.destroy()
            presets.presetView = popup.presetView
        }

        // With keyboard navigation the popup pushes its groups on show (the
        // list first when it has rows, else the field) and pops them on hide;
        // Tab in the field moves on and marks keyboard use.
        function test_keyboard_groups() {
            openPopup()
            tryVerify(() => field().activeFocus)
            compare(focusManager.groupStack.length, 1)
            popup.close()
            tryCompare(popup, "visible", false)
            compare(focusManager.groupStack.length, 0)

            store("one", 1)
            openPopup()
            tryVerify(() => popup.presetView.activeFocus)
            // Keyboard use starting moves the focus to the first group again.
            KeyboardNavigation.keyboardActive = true
            tryVerify(() => popup.presetView.activeFocus)
            keyClick(Qt.Key_Tab)
            tryVerify(() => field().activeFocus)
            keyClick(Qt.Key_X)
            keyClick(Qt.Key_Tab)
            tryVerify(() => saveButton().activeFocus)
        }
    }
}
