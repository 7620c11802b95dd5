import QtQuick
import QtTest
import VDX_Orlin
import "../../VDX_Common/qml"
import "qrc:/VDX_Orlin/qml"

// The FMD settings page over the scripted plug-in object, which keeps the
// stored map and counts its writes as the plug-in's settings file would.
TestHost {
    id: host

    property Item settingsPanel: panelArea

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
        name: "FmdSettings"
        when: windowShown

        property var page: null

        function open(dark) {
            host.resetHost()
            FMD.resetMock()
            loader.source = ""
            loader.setSource("qrc:/VDX_Orlin/qml/FMD_Settings.qml", { "darkStyle": dark, "hostPanel": host.settingsPanel })
            tryVerify(() => loader.status === Loader.Ready)
            page = loader.item
        }

        function init() { open(true) }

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
                { tag: "12.5", text: "12.5", stored: 12.5, valid: true },
                { tag: "12", text: "12", stored: 12, valid: true },
                { tag: "4.5", text: "4.5", stored: 10, valid: false },
                // 2 and 25 on the way are refused; the map keeps the default.
                { tag: "25", text: "25", stored: 10, valid: false },
            ]
        }
        function test_widthField(data) {
            const field = findChild(page, "roiWidthInput")
            typeInto(field, data.text)
            compare(page.currentSettings["bmodeRoiWidth"], data.stored)
            compare(field.valid, data.valid)
            verify(page.saveCurrentSettings())
            compare(FMD.getPluginSettings()["bmodeRoiWidth"], data.stored)
            compare(FMD.getPluginSettings()["plugin"], "Orlin_5", "the whole map goes back")
        }

        function test_restoreDefaults() {
            typeInto(findChild(page, "roiHeightInput"), "15")
            verify(page.saveCurrentSettings())
            compare(FMD.getPluginSettings()["bmodeRoiHeight"], 15)
            const dialog = findChild(page, "restoreDialog")
            dialog.no()
            compare(page.currentSettings["bmodeRoiHeight"], 15)
            dialog.yes()
            compare(page.currentSettings["bmodeRoiWidth"], 10)
            compare(page.currentSettings["bmodeRoiHeight"], 8)
            compare(findChild(page, "roiHeightInput").defaultFocusItem.text, "8")
        }

        function test_missingKeyShowsDefault() {
            FMD.storeSettings({ "plugin": "Orlin_5", "bmodeRoiWidth": 12 })
            page.updateCurrentSettings()
            compare(findChild(page, "roiWidthInput").defaultFocusItem.text, "12")
            compare(findChild(page, "roiHeightInput").defaultFocusItem.text, "8")
        }

        function test_failedSaveIsShown() {
            FMD.settingsWritable = false
            page.setKey("bmodeRoiWidth", 15)
            verify(!page.saveCurrentSettings())
            verify(page.saveFailed)
            tryCompare(findChild(page, "saveErrorDialog"), "opened", true)
            compare(FMD.settingsWrites, 0)
            findChild(page, "saveErrorDialog").close()
        }

        function test_looks() {
            verify(findChild(page, "restoreButtonDark").visible)
            verify(!findChild(page, "restoreButton").visible)
            verify(!findChild(page, "pluginIcon").visible)
            compare(findChild(page, "sectionTitle").text, "DEFAULT ROI SIZE")
            open(false)
            verify(!findChild(page, "restoreButtonDark").visible)
            verify(findChild(page, "restoreButton").visible)
            verify(findChild(page, "pluginIcon").visible)
            compare(findChild(page, "sectionTitle").text, "Default ROI size")
        }
    }
}
