import QtQuick
import QtTest
import VDX_Tamsel
import "../../VDX_Common/qml"
import "qrc:/VDX_Tamsel/qml"

// The carotid settings page over a plug-in double that keeps the stored map
// and counts its writes, as the plug-in's settings file would.
TestHost {
    id: host

    property Item settingsPanel: panelArea

    Connections {
        target: CAR
        function onSettingsChanged() { CAR.changes += 1 }
    }

    Item {
        id: panelArea
        width: 500
        height: 700
        Loader {
            id: loader
            anchors.fill: parent
        }
    }

    TestCase {
        name: "CarotidSettings"
        when: windowShown

        property var page: null

        function init() {
            host.resetHost()
            CAR.resetStandIn()
            loader.source = ""
            loader.setSource("qrc:/VDX_Tamsel/qml/CAR_Settings.qml", { "darkStyle": true, "hostPanel": host.settingsPanel })
            tryVerify(() => loader.status === Loader.Ready)
            page = loader.item
        }

        function typeInto(field, text) {
            const input = field.defaultFocusItem
            input.forceActiveFocus()
            input.selectAll()
            keyClick(Qt.Key_Delete)
            for (const ch of text)
                keyClick(ch)
        }

        function test_widthField_data() {
            return [
                { tag: "12", text: "12", stored: 12, valid: true },
                { tag: "12.25", text: "12.25", stored: 12.25, valid: true },
                { tag: "4.5", text: "4.5", stored: 10, valid: false },
                // 20 was valid on the way and is kept; 20.5 itself is not stored.
                { tag: "20.5", text: "20.5", stored: 20, valid: false },
                { tag: "third digit", text: "123", stored: 12, valid: true },
            ]
        }

        function test_widthField(data) {
            const field = findChild(page, "roiWidthInput")
            typeInto(field, data.text)
            compare(page.currentSettings["bmodeRoiWidth"], data.stored)
            compare(field.valid, data.valid)
            verify(page.saveCurrentSettings())
            compare(CAR.getPluginSettings()["bmodeRoiWidth"], data.stored)
        }

        function test_saveOnlyOnRealChange() {
            // Leaving the page without a change writes nothing, so the analysis
            // screen is not told to drop its recorded data.
            verify(page.saveCurrentSettings())
            compare(CAR.writes, 0)
            compare(CAR.changes, 0)
            mouseClick(findChild(page, "greyLevelsCheckBox"))
            compare(page.currentSettings["grayLevelNormalization"], false)
            verify(page.saveCurrentSettings())
            compare(CAR.writes, 1)
            compare(CAR.changes, 1)
            verify(page.saveCurrentSettings())
            compare(CAR.writes, 1)
        }

        function test_failedSaveIsShown() {
            CAR.writable = false
            page.setKey("recordingTime", 15)
            verify(!page.saveCurrentSettings())
            verify(page.saveFailed)
            tryCompare(findChild(page, "saveErrorDialog"), "opened", true)
            compare(page.currentSettings["recordingTime"], 15)
            compare(CAR.changes, 0)
            findChild(page, "saveErrorDialog").close()
        }

        function test_durationIndex_data() {
            return [
                { tag: "5", stored: 5, index: 0 },
                { tag: "20", stored: 20, index: 3 },
                { tag: "not offered", stored: 12, index: 1 },
            ]
        }

        function test_durationIndex(data) {
            CAR.stored = { "recordingTime": data.stored }
            page.updateCurrentSettings()
            compare(page.durationIndex, data.index)
            compare(findChild(page, "recordingTimeCombobox").currentIndex, data.index)
            compare(page.currentSettings["recordingTime"], data.stored)
        }

        function test_choosingTime() {
            const combo = findChild(page, "recordingTimeCombobox")
            combo.activated(2)
            compare(page.currentSettings["recordingTime"], 15)
            verify(page.saveCurrentSettings())
            compare(CAR.getPluginSettings()["recordingTime"], 15)
        }

        function test_restoreDefaults() {
            CAR.stored = { "recordingTime": 20, "bmodeRoiWidth": 15, "grayLevelNormalization": false }
            page.updateCurrentSettings()
            page.setKey("bmodeRoiHeight", 7)
            mouseClick(findChild(page, "restoreButtonDark"))
            const dialog = findChild(page, "restoreDialog")
            tryCompare(dialog, "opened", true)
            dialog.yes()
            compare(page.currentSettings["recordingTime"], 10)
            compare(page.currentSettings["bmodeRoiWidth"], 10)
            compare(page.currentSettings["bmodeRoiHeight"], 10)
            compare(page.currentSettings["grayLevelNormalization"], true)
            compare(page.durationIndex, 1)
            compare(CAR.changes, 0)
            dialog.close()
        }

        function test_lightStyle() {
            loader.setSource("qrc:/VDX_Tamsel/qml/CAR_Settings.qml", { "darkStyle": false, "hostPanel": host.settingsPanel })
            tryVerify(() => loader.status === Loader.Ready)
            page = loader.item
            verify(findChild(page, "restoreButton").visible)
            verify(!findChild(page, "restoreButtonDark").visible)
            compare(String(page.optionColor), "#f8f8f8")
            compare(page.focusGroups.length, 6)
        }
    }
}
