import QtQuick
import QtTest
import VDX_Tamsel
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
        name: "RoiSections"
        when: windowShown

        function init() {
            host.resetScreen()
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

        // The whole text at once, as a paste would give it, then one key release.
        function enterText(field, text) {
            const input = field.defaultFocusItem
            input.forceActiveFocus()
            input.text = text
            keyClick(Qt.Key_End)
        }

        function placeRoi(roi, x, y, w, h) {
            roi.setData(Qt.point(x, y), Qt.point(w, h), 0)
            roi.testValidity()
        }

        function popupOf(section, title) {
            for (const c of section.children) {
                if (c.title === title)
                    return c
            }
            return null
        }

        function test_noRoiYet() {
            const page = showPage(1, "stiffnessPage")
            compare(findChild(page, "roiPosition").textButton, "---")
            compare(findChild(page, "roiSize").textButton, "---")
            compare(findChild(page, "roiRotation").textButton, "--.-")
            verify(!findChild(page, "roiPosition").enabled)
            verify(!findChild(page, "roiSize").enabled)
            verify(!findChild(page, "roiRotation").enabled)
        }

        function test_bmodeTexts() {
            const page = showPage(2, "imtPage")
            host.diameterCalibrationLine.setValue(10)
            placeRoi(host.diameterRoi, 212.7, 148.2, 65, 32.5)
            compare(findChild(page, "roiPosition").textButton, "212 ; 148")
            compare(findChild(page, "roiSize").textButton, "6.5 x 3.25")
            compare(findChild(page, "roiRotation").textButton, "0.0")
            host.diameterCalibrationLine.setValue(150)     // invalid calibration: size unknown
            compare(findChild(page, "roiSize").textButton, "---")
            verify(!findChild(page, "roiSize").enabled)
        }

        function test_rotationBeyondLimitRefused() {
            const page = showPage(1, "stiffnessPage")
            const section = findChild(page, "bModeRoiSettingsArea")
            placeRoi(host.diameterRoi, 400, 300, 100, 60)
            mouseClick(findChild(page, "roiRotation"))
            const popup = findChild(section, "rotationPopup")
            tryCompare(popup, "opened", true)
            const field = findChild(popup.contentItem, "roiRot")
            enterText(field, "+50.0")
            compare(host.diameterRoi.roiRotation, 0)
            verify(!field.valid)
            const save = findChild(popup.contentItem, "saveValueEdit")
            verify(save.disarmed)
            mouseClick(save)
            compare(host.cannotSaveMessage.opened, 0)        // the rotation popup stays silent
            enterText(field, "+10.0")
            compare(host.diameterRoi.roiRotation, 10)
            verify(field.valid)
            mouseClick(save)
            tryCompare(popup, "opened", false)
        }

        function test_sizeBelowMinimum() {
            const page = showPage(1, "stiffnessPage")
            const section = findChild(page, "bModeRoiSettingsArea")
            host.diameterCalibrationLine.setValue(5)
            placeRoi(host.diameterRoi, 400, 300, 100, 60)
            mouseClick(findChild(page, "roiSize"))
            const popup = findChild(section, "sizePopup")
            tryCompare(popup, "opened", true)
            const field = findChild(popup.contentItem, "roiH")
            enterText(field, "5.0")                          // 25 px, below the 30 px minimum
            compare(host.diameterRoi.roiHeight, 25)          // applied: it fits the image
            verify(!field.valid)
            verify(!host.diameterRoi.testValidity())
            const save = findChild(popup.contentItem, "saveValueEdit")
            mouseClick(save)
            compare(host.cannotSaveMessage.opened, 1)
            verify(popup.opened)
            mouseClick(findChild(popup.contentItem, "cancelValueEdit"))
            tryCompare(popup, "opened", false)
            compare(host.diameterRoi.roiHeight, 60)
            compare(host.diameterRoi.roiWidth, 100)
        }

        function test_positionOutsideImageRefused() {
            const page = showPage(1, "stiffnessPage")
            const section = findChild(page, "bModeRoiSettingsArea")
            placeRoi(host.diameterRoi, 400, 300, 100, 60)
            mouseClick(findChild(page, "roiPosition"))
            const popup = findChild(section, "positionPopup")
            tryCompare(popup, "opened", true)
            const field = findChild(popup.contentItem, "roiX")
            enterText(field, "900")
            compare(host.diameterRoi.roiPosition.x, 400)
            verify(!field.valid)
            enterText(field, "420")
            compare(host.diameterRoi.roiPosition.x, 420)
            verify(field.valid)
            mouseClick(findChild(popup.contentItem, "cancelValueEdit"))
            tryCompare(popup, "opened", false)
            compare(host.diameterRoi.roiPosition.x, 400)
        }

        function test_sensitivitySliderFollowsScreen() {
            const page = showPage(1, "stiffnessPage")
            const section = findChild(page, "bModeRoiSettingsArea")
            host.imtThreshold = 35
            compare(findChild(section, "imtThresholdSlider").value, 35)
            findChild(section, "imtThresholdSlider").value = 70
            compare(host.imtThreshold, 70)
        }

        function test_dopplerSize() {
            const page = showPage(4, "dopplerPage")
            host.dopplerEnabled = true
            host.dopplerXCalibrationLine.setValue(100)
            host.dopplerYCalibrationLine.setValue(2)
            placeRoi(host.dopplerRoi, 400, 300, 450, 180)
            compare(findChild(page, "roiSize").textButton, "4.5 x 90")
            verify(findChild(page, "roiSize").enabled)
        }

        function test_dopplerWidthBelowMinimum() {
            const page = showPage(4, "dopplerPage")
            host.dopplerEnabled = true
            host.dopplerXCalibrationLine.setValue(100)
            host.dopplerYCalibrationLine.setValue(2)
            placeRoi(host.dopplerRoi, 400, 300, 450, 180)
            const section = findChild(page, "dopplerRoiSettingsArea")
            mouseClick(findChild(page, "roiSize"))
            const popup = findChild(section, "sizePopup")
            tryCompare(popup, "opened", true)
            const field = findChild(popup.contentItem, "roiW")
            enterText(field, "0.2")                         // 20 px, below the 40 px minimum
            compare(host.dopplerRoi.roiWidth, 20)
            verify(!field.valid)
            mouseClick(findChild(popup.contentItem, "saveSizeEdit"))
            compare(host.cannotSaveMessage.opened, 1)
            verify(!host.dopplerRoi.testValidity())
            mouseClick(findChild(popup.contentItem, "cancelSizeEdit"))
            tryCompare(popup, "opened", false)
            compare(host.dopplerRoi.roiWidth, 450)
        }

        function test_dopplerThresholdSlider() {
            CAR.dopplerThreshold = 35
            const page = showPage(4, "dopplerPage")
            host.dopplerEnabled = true
            const section = findChild(page, "dopplerRoiSettingsArea")
            const slider = findChild(section, "dopplerThresholdSlider2")
            compare(slider.value, 35)
            CAR.dopplerThreshold = 60
            compare(slider.value, 60)
            slider.setValue(42.6)
            compare(CAR.dopplerThreshold, 43)
            verify(host.refreshed > 0)
        }

        function test_zeroLineRow_data() {
            return [ { tag: "shown", hide: undefined, groups: 6 }, { tag: "hidden", hide: true, groups: 4 } ]
        }

        function test_zeroLineRow(data) {
            verify(testConfig.set(data.hide === undefined ? {} : { "HIDE_CAR_ZEROLINE_ADJ": data.hide }))
            const page = showPage(4, "dopplerPage")
            host.dopplerEnabled = true
            const section = findChild(page, "dopplerRoiSettingsArea")
            compare(section.focusGroups.length, data.groups)
            if (data.groups === 6) {
                mouseMove(section, 20, 20)
                tryCompare(section, "extensionShown", true)
                const down = findChild(section, "testButton2")
                tryCompare(down, "visible", true)
                mouseClick(down)
                compare(CAR.zeroLineMoves, 1)
            }
        }

        function test_dopplerDisabled() {
            const page = showPage(4, "dopplerPage")
            const section = findChild(page, "dopplerRoiSettingsArea")
            verify(!section.enabled)
            verify(!findChild(page, "roiPosition").visible)
            verify(!findChild(page, "roiSize").visible)
        }
    }
}
