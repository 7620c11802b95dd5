import QtQuick
import QtTest
import "qrc:/VDX_Tamsel/qml"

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
        name: "CalibrationSections"
        when: windowShown

        function init() {
            host.resetScreen()
            panel.calibrationIndex = 5
            panel.dopplerCalibrationXIndex = 3
            panel.dopplerCalibrationYIndex = 0
            panel.applyLogicalLengths()
        }

        function showPage(index, name) {
            panel.panelIndex = -1
            panel.panelIndex = index
            tryCompare(findChild(panel, "setupStack").currentItem, "objectName", name)
            tryCompare(findChild(panel, "setupStack"), "busy", false)
            return findChild(panel, "setupStack").currentItem
        }

        function typeInto(field, text) {
            const input = field.defaultFocusItem
            input.forceActiveFocus()
            input.selectAll()
            keyClick(Qt.Key_Delete)
            for (const ch of text)
                keyClick(ch)
        }

        function openPopup(section, buttonName) {
            mouseClick(findChild(section, buttonName))
            const popup = section.editPopup
            tryCompare(popup, "opened", true)
            return popup
        }

        function test_drawnLineAndLengthChoice() {
            const page = showPage(1, "stiffnessPage")
            const button = findChild(page, "calibrationValue")
            compare(button.textButton, "---")
            host.diameterCalibrationLine.draw(300)         // 300 px at 30 mm
            compare(button.textButton, "10.00")
            panel.calibrationIndex = 3                      // 20 mm
            compare(host.diameterCalibrationLine.value, 15)
            compare(button.textButton, "15.00")
            verify(findChild(page, "calibrationSettingsArea").valid)
        }

        function test_typedOutOfRangeValue() {
            const page = showPage(1, "stiffnessPage")
            const section = findChild(page, "calibrationSettingsArea")
            host.diameterCalibrationLine.setValue(10)
            const popup = openPopup(section, "calibrationValue")
            const field = findChild(popup.contentItem, "calibTextInput")
            typeInto(field, "150.00")
            compare(host.diameterCalibrationLine.value, 150)   // handed to the line, which keeps it
            verify(!host.diameterCalibrationLine.valid)
            verify(!field.valid)
            verify(!section.valid)
            verify(!page.valid)
            const save = findChild(popup.contentItem, "saveValueEdit")
            verify(save.disarmed)
            mouseClick(save)
            compare(host.cannotSaveMessage.opened, 1)
            verify(popup.opened)
            mouseClick(findChild(popup.contentItem, "cancelValueEdit"))
            tryCompare(popup, "opened", false)
            compare(host.diameterCalibrationLine.value, 10)
        }

        function test_cancelOnUncalibratedLine() {
            const page = showPage(2, "imtPage")
            const section = findChild(page, "calibrationSettingsArea")
            const popup = openPopup(section, "calibrationValue")
            typeInto(findChild(popup.contentItem, "calibTextInput"), "12.5")
            compare(host.diameterCalibrationLine.value, 12.5)
            mouseClick(findChild(popup.contentItem, "cancelValueEdit"))
            tryCompare(popup, "opened", false)
            compare(host.diameterCalibrationLine.value, 0)
            compare(findChild(page, "calibrationValue").textButton, "---")
        }

        function test_validTypedValueSaves() {
            const page = showPage(1, "stiffnessPage")
            const section = findChild(page, "calibrationSettingsArea")
            const popup = openPopup(section, "calibrationValue")
            typeInto(findChild(popup.contentItem, "calibTextInput"), "12.5")
            const save = findChild(popup.contentItem, "saveValueEdit")
            verify(!save.disarmed)
            mouseClick(save)
            tryCompare(popup, "opened", false)
            compare(host.diameterCalibrationLine.value, 12.5)
            compare(host.cannotSaveMessage.opened, 0)
        }

        function test_dopplerValueTexts_data() {
            return [
                { tag: "X one decimal", section: "dopplerCalibrationSettingsAreaX", button: "xCalibration", line: "x", value: 123.46, text: "123.5" },
                { tag: "X invalid", section: "dopplerCalibrationSettingsAreaX", button: "xCalibration", line: "x", value: 600, text: "---" },
                { tag: "Y three decimals", section: "dopplerCalibrationSettingsAreaY", button: "yCalibration", line: "y", value: 0.125, text: "0.125" },
                { tag: "Y none", section: "dopplerCalibrationSettingsAreaY", button: "yCalibration", line: "y", value: 0, text: "---" },
            ]
        }

        function test_dopplerValueTexts(data) {
            const page = showPage(4, "dopplerPage")
            host.dopplerEnabled = true
            const line = data.line === "x" ? host.dopplerXCalibrationLine : host.dopplerYCalibrationLine
            line.value = data.value
            compare(findChild(page, data.button).textButton, data.text)
        }

        function test_dopplerDisabledHidesValues() {
            const page = showPage(4, "dopplerPage")
            const x = findChild(page, "dopplerCalibrationSettingsAreaX")
            verify(!x.enabled)
            verify(!findChild(page, "comboXIndex").visible)
            verify(!findChild(page, "xCalibration").visible)
            verify(!findChild(page, "yCalibration").visible)
            mouseMove(x, 20, 40)
            verify(!x.elementHovered)
            host.dopplerEnabled = true
            verify(findChild(page, "xCalibration").visible)
        }

        function test_dopplerSaveDisabledWhileInvalid() {
            const page = showPage(4, "dopplerPage")
            host.dopplerEnabled = true
            const section = findChild(page, "dopplerCalibrationSettingsAreaX")
            host.dopplerXCalibrationLine.setValue(100)
            const popup = openPopup(section, "xCalibration")
            typeInto(findChild(popup.contentItem, "dopplerCalibXTextInput"), "600.0")
            const save = findChild(popup.contentItem, "saveValueEditing")
            verify(!save.enabled)
            mouseClick(save)
            compare(host.cannotSaveMessage.opened, 0)
            mouseClick(findChild(popup.contentItem, "cancelValueEditing"))
            tryCompare(popup, "opened", false)
            compare(host.dopplerXCalibrationLine.value, 100)
        }

        function test_traceInReviewReturnsToAnalysis() {
            const page = showPage(1, "stiffnessPage")
            host.reviewMode = true
            mouseClick(findChild(page, "lineCalibrationButton"))
            compare(host.cleared, 1)
            verify(!host.reviewMode)
            verify(host.diameterCalibrationLineSelector.enabled)
        }
    }
}
