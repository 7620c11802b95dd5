import QtQuick
import QtTest
import "qrc:/VDX_Tamsel/qml"
import "../../VDX_Common/qmlsupport/setuptooltips.js" as Tips

SetupHost {
    id: host

    CAR_Analysis_SetupPanel {
        id: panel
        carotidAnalysis: host
        y: 620
        width: 1300
        height: 150
    }

    TestCase {
        name: "SetupPanel"
        when: windowShown

        function init() {
            host.resetScreen()
            panel.calibrationIndex = 5
            panel.dopplerCalibrationXIndex = 3
            panel.dopplerCalibrationYIndex = 0
            panel.bmodeCalibrationChanged = false
            panel.dopplerCalibrationChanged = false
        }

        function page() { return findChild(panel, "setupStack").currentItem }

        function test_lengthSetters_data() {
            return [
                { tag: "B-mode 20", fn: "setCalibrationLength", value: 20, ok: true, index: 3, prop: "calibrationIndex", line: "bLine" },
                { tag: "B-mode 12", fn: "setCalibrationLength", value: 12, ok: false, index: 5, prop: "calibrationIndex", line: "bLine" },
                { tag: "B-mode 55", fn: "setCalibrationLength", value: 55, ok: false, index: 5, prop: "calibrationIndex", line: "bLine" },
                { tag: "X 2", fn: "setDopplerCalibrationX", value: 2, ok: true, index: 1, prop: "dopplerCalibrationXIndex", line: "xLine" },
                { tag: "Y 250", fn: "setDopplerCalibrationY", value: 250, ok: true, index: 12, prop: "dopplerCalibrationYIndex", line: "yLine" },
                { tag: "Y 210", fn: "setDopplerCalibrationY", value: 210, ok: false, index: 0, prop: "dopplerCalibrationYIndex", line: "yLine" },
            ]
        }

        function test_lengthSetters(data) {
            const line = { bLine: host.diameterCalibrationLine, xLine: host.dopplerXCalibrationLine,
                           yLine: host.dopplerYCalibrationLine }[data.line]
            line.logicalLength = 7
            compare(panel[data.fn](data.value), data.ok)
            compare(panel[data.prop], data.index)
            compare(line.logicalLength, data.ok ? data.value : 7)
        }

        function test_defaultLengthsDriveTheLines() {
            // Each choice drives its line's logical length (30 mm, 4 s, 100 cm/s by default).
            panel.calibrationIndex = 0
            panel.calibrationIndex = 5
            compare(host.diameterCalibrationLine.logicalLength, 30)
            panel.dopplerCalibrationXIndex = 0
            panel.dopplerCalibrationXIndex = 3
            compare(host.dopplerXCalibrationLine.logicalLength, 4)
            panel.dopplerCalibrationYIndex = 1
            panel.dopplerCalibrationYIndex = 0
            compare(host.dopplerYCalibrationLine.logicalLength, 100)
            compare(panel.findIndexByValue(panel.calibrationLengthModel, "length", 45), 8)
            compare(panel.findIndexByValue(panel.calibrationLengthModel, "length", "45"), -1)
        }

        function test_pageDirection() {
            panel.panelIndex = 4
            tryCompare(page(), "objectName", "dopplerPage")
            verify(panel.forward)
            panel.panelIndex = 1
            verify(!panel.forward)
            tryCompare(page(), "objectName", "stiffnessPage")
            compare(panel.previousIndex, 1)
            const before = page()
            panel.panelIndex = 1
            compare(page(), before)
            panel.panelIndex = 99
            compare(page(), before)
        }

        function test_pagesAndFocusGroups_data() {
            return [
                { tag: "notice", index: 0, name: "calibrationPage", groups: [] },
                { tag: "stiffness", index: 1, name: "stiffnessPage",
                  groups: ["calibrationSettingsArea", "bModeRoiSettingsArea", "bloodPressureSettingsArea", "infoButtonStiffness"] },
                { tag: "imt", index: 2, name: "imtPage",
                  groups: ["calibrationSettingsArea", "bModeRoiSettingsArea", "infoButtonImt"] },
                { tag: "plaque", index: 3, name: "plaquePage",
                  groups: ["calibrationSettingsArea", "plaquesControls", "infoButtonPlaque"] },
                { tag: "doppler", index: 4, name: "dopplerPage",
                  groups: ["dopplerSwitch", "dopplerCalibrationSettingsAreaX", "dopplerCalibrationSettingsAreaY",
                           "dopplerRoiSettingsArea", "infoButtonSetupPanelDoppler"] },
            ]
        }

        // Every button of every page names itself when the pointer rests
        // on it, as the help and the manual name them: the sections' own
        // hover must not take the pointer from their buttons.
        function test_everyButtonShowsItsTooltip_data() {
            return test_pagesAndFocusGroups_data().filter(d => d.index > 0)
        }
        function test_everyButtonShowsItsTooltip(data) {
            host.dopplerEnabled = true
            panel.panelIndex = -1
            panel.panelIndex = data.index
            tryCompare(page(), "objectName", data.name)
            tryCompare(findChild(panel, "setupStack"), "busy", false)
            const buttons = Tips.buttons(page())
            verify(buttons.length >= 3, "only " + buttons.length + " buttons found")
            for (const b of buttons) {
                mouseMove(b, b.width / 2, b.height / 2)
                tryVerify(function() { return Tips.shownTip(b) !== null }, 3000,
                          "no tooltip over \"" + Tips.tipOf(b) + "\"")
                compare(Tips.shownTip(b).text, Tips.tipOf(b))
                mouseMove(host, 5, 5)
                tryVerify(function() { return Tips.shownTip(b) === null }, 3000)
            }
        }

        function test_pagesAndFocusGroups(data) {
            panel.panelIndex = -1
            panel.panelIndex = data.index
            tryCompare(page(), "objectName", data.name)
            compare(panel.focusGroups.map(g => g.objectName), data.groups)
        }

        // Each page's info button opens the library's help card with the
        // page's title and one entry per section it explains.
        function test_infoCards_data() {
            return [
                { tag: "stiffness", index: 1, page: "stiffnessPage", cell: "infoButtonStiffness",
                  title: "Stiffness and IMT analysis", sections: 4 },
                { tag: "imt", index: 2, page: "imtPage", cell: "infoButtonImt", title: "IMT Analysis", sections: 3 },
                { tag: "plaque", index: 3, page: "plaquePage", cell: "infoButtonPlaque", title: "Plaques Analysis", sections: 4 },
                { tag: "doppler", index: 4, page: "dopplerPage", cell: "infoButtonSetupPanelDoppler",
                  title: "Stiffness and IMT analysis - Doppler setup", sections: 6 },
            ]
        }

        function test_infoCards(data) {
            panel.panelIndex = -1
            panel.panelIndex = data.index
            tryCompare(page(), "objectName", data.page)
            tryCompare(findChild(panel, "setupStack"), "busy", false)
            const cell = findChild(page(), data.cell)
            const loader = findChild(cell, "infoCardLoader")
            verify(loader.item === null, "the card is made on first use")
            mouseClick(findChild(cell, data.cell + "Button"))
            tryVerify(function() { return loader.item !== null && loader.item.opened })
            compare(loader.item.title, data.title)
            compare(loader.item.infoModel.length, data.sections)
            for (const entry of loader.item.infoModel)
                verify(entry.section !== "" && entry.content !== "", "an empty help entry")
            loader.item.close()
            tryVerify(function() { return !loader.item.visible })
        }

        function test_notice_data() {
            const fixed = " calibration values in the DICOM file vary between frames. Calibration from the first frame is being used."
            return [
                { tag: "both", b: true, d: true, text: "B-mode and Doppler" + fixed },
                { tag: "bmode", b: true, d: false, text: "B-mode" + fixed },
                { tag: "doppler", b: false, d: true, text: "Doppler" + fixed },
                { tag: "neither", b: false, d: false, text: fixed },
            ]
        }

        function test_notice(data) {
            panel.panelIndex = -1
            panel.panelIndex = 0
            tryCompare(page(), "objectName", "calibrationPage")
            panel.bmodeCalibrationChanged = data.b
            panel.dopplerCalibrationChanged = data.d
            compare(findChild(page(), "calibrationNotice").text, data.text)
        }

        function test_pageValidity() {
            panel.panelIndex = -1
            panel.panelIndex = 4
            tryCompare(page(), "objectName", "dopplerPage")
            verify(panel.valid)            // Doppler off: valid whatever the calibrations
            host.dopplerEnabled = true
            verify(!panel.valid)
            panel.panelIndex = 3
            tryCompare(page(), "objectName", "plaquePage")
            verify(panel.valid)
            panel.panelIndex = 1
            tryCompare(page(), "objectName", "stiffnessPage")
            verify(!panel.valid)
            host.diameterCalibrationLine.setValue(10)
            host.diameterRoi.setData(Qt.point(400, 300), Qt.point(100, 60), 0)
            host.diameterRoi.testValidity()
            verify(panel.valid)
        }

        function test_collectingDisablesCalibrationAndSwitch() {
            panel.panelIndex = -1
            panel.panelIndex = 4
            tryCompare(page(), "objectName", "dopplerPage")
            host.dopplerEnabled = true
            host.dataCollecting = true
            verify(!findChild(page(), "dopplerSwitch").enabled)
            verify(!findChild(page(), "dopplerCalibrationSettingsAreaX").enabled)
            verify(findChild(page(), "dopplerRoiSettingsArea").enabled)
            panel.panelIndex = 1
            tryCompare(page(), "objectName", "stiffnessPage")
            verify(!findChild(page(), "calibrationSettingsArea").enabled)
            verify(findChild(page(), "bloodPressureSettingsArea").enabled)
            host.dataCollecting = false
            host.isProbeSource = true
            verify(!findChild(page(), "calibrationSettingsArea").enabled)
        }

        function test_drawingRequests() {
            panel.panelIndex = -1
            panel.panelIndex = 1
            tryCompare(page(), "objectName", "stiffnessPage")
            tryCompare(findChild(panel, "setupStack"), "busy", false)
            host.diameterCalibrationLine.setValue(10)
            mouseClick(findChild(page(), "lineCalibrationButton"))
            compare(host.diameterCalibrationLine.value, 0)
            verify(host.diameterCalibrationLineSelector.enabled)
            compare(panel.activeSelector, host.diameterCalibrationLineSelector)
            mouseClick(findChild(page(), "roiCalibrationButton"))
            compare(host.diameterRoi, host.mediaPanel.aROI_rectangleVP)
            compare(host.diameterRoi.state, 2)   // CREATION
            compare(panel.activeSelector, host.diameterRoi)
        }

        function test_dopplerSwitch() {
            panel.panelIndex = -1
            panel.panelIndex = 4
            tryCompare(page(), "objectName", "dopplerPage")
            tryCompare(findChild(panel, "setupStack"), "busy", false)
            const sw = findChild(page(), "dopplerSwitch")
            compare(sw.tooltipText, "Enable Doppler analysis")
            mouseClick(sw)
            verify(host.dopplerEnabled)
            compare(sw.tooltipText, "Disable Doppler analysis")
            verify(findChild(page(), "dopplerCalibrationSettingsAreaX").enabled)
            mouseClick(sw)
            verify(!host.dopplerEnabled)
        }
    }
}
