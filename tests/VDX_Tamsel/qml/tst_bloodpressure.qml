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
        name: "BloodPressure"
        when: windowShown

        property var page: null
        property var section: null
        property var popup: null

        function init() {
            host.resetScreen()
            panel.panelIndex = -1
            panel.panelIndex = 1
            tryCompare(findChild(panel, "setupStack").currentItem, "objectName", "stiffnessPage")
            tryCompare(findChild(panel, "setupStack"), "busy", false)
            page = findChild(panel, "setupStack").currentItem
            section = findChild(page, "bloodPressureSettingsArea")
            mouseClick(findChild(page, "systolicFieldView"))
            popup = findChild(section, "pressurePopup")
            tryCompare(popup, "opened", true)
        }

        function cleanup() {
            if (popup.opened) {
                mouseClick(findChild(popup.contentItem, "cancelValueEdit"))
                tryCompare(popup, "opened", false)
            }
        }

        function typeInto(name, text) {
            const input = findChild(popup.contentItem, name).defaultFocusItem
            input.forceActiveFocus()
            // The popup hands the keyboard to its first group once it has
            // opened; typing before that lands in the wrong field.
            waitForRendering(popup.contentItem)
            tryVerify(() => input.activeFocus)
            input.selectAll()
            keyClick(Qt.Key_Delete)
            for (const ch of text)
                keyClick(ch)
        }

        function test_pressures_data() {
            const alert = "ATTENTION: Diastolic pressure is greater than systolic pressure"
            return [
                { tag: "120/80", sys: "120", dia: "80", armed: true, alert: "", sysValid: true },
                { tag: "90/90", sys: "90", dia: "90", armed: false, alert: alert, sysValid: true },
                { tag: "80/100", sys: "80", dia: "100", armed: false, alert: alert, sysValid: true },
                { tag: "65 systolic", sys: "65", dia: "80", armed: false, alert: "", sysValid: false },
                { tag: "one typed", sys: "120", dia: "", armed: false, alert: "", sysValid: true },
                { tag: "201 systolic", sys: "201", dia: "80", armed: false, alert: "", sysValid: false },
            ]
        }

        function test_pressures(data) {
            typeInto("sysP", data.sys)
            if (data.dia !== "")
                typeInto("diaP", data.dia)
            compare(section.alertMessage, data.alert)
            compare(findChild(popup.contentItem, "sysP").valid, data.sysValid)
            const save = findChild(popup.contentItem, "saveValueEdit")
            compare(save.disarmed, !data.armed)
            mouseClick(save)
            if (data.armed) {
                tryCompare(popup, "opened", false)
                compare(findChild(page, "systolicFieldView").textButton, data.sys)
                compare(findChild(page, "diastolicFieldView").textButton, data.dia)
                compare(host.cannotSaveMessage.opened, 0)
            } else {
                verify(popup.opened)
                compare(host.cannotSaveMessage.opened, 1)
            }
        }

        function test_cancelRestoresNothingEntered() {
            typeInto("sysP", "120")
            typeInto("diaP", "80")
            compare(host.systolicPressure, 120)
            mouseClick(findChild(popup.contentItem, "cancelValueEdit"))
            tryCompare(popup, "opened", false)
            compare(host.systolicPressure, 0)
            compare(host.diastolicPressure, 0)
            compare(findChild(page, "systolicFieldView").textButton, "---")
            compare(findChild(page, "diastolicFieldView").textButton, "---")
        }

        function test_singleDigitNotAccepted() {
            typeInto("sysP", "9")
            verify(!findChild(popup.contentItem, "sysP").defaultFocusItem.acceptableInput)
            verify(!findChild(popup.contentItem, "sysP").valid)
        }
    }
}
