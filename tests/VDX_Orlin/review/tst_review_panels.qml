import QtQuick
import QtTest
import VDXCommon
import "../../VDX_Common/qmlsupport/settle.js" as Settle

// The lower graph (shear rate and flow velocity), the stored overlays by
// time, the data panel's formats and warnings, and the blood pressures.
ReviewHost {
    id: host

    ReviewCase {
        name: "ReviewPanels"

        function cleanup() {
            host.closeReview()
            fixture.logAs(15)
            fixture.setSwitches({})
            KeyboardNavigation.keyboardActive = false
        }

        // The value buttons' tooltip stays up while the pointer rests on
        // them and would take the next click: move away first.
        // A message closed at once, during its fade-in, and the panel shown
        // again as a user would see it before clicking on it.
        function dismiss(message) {
            message.close()
            tryVerify(function () { return !message.visible })
            Settle.picture(this, host)
        }

        function leaveTooltip() {
            mouseMove(host, 2, 2)
            Settle.picture(this, host)
        }

        function test_dopplerOff() {
            var s = open({ doppler: false })
            verify(item("dopplerDisabledText").visible)
            verify(!item("shearRateGraph").visible)
            verify(!item("buttonShearRate").visible)
            verify(!item("dopplerResults").visible)
            verify(!item("shearSection").visible && !item("velocitySection").visible)
            compare(item("calibrationDopplerXDisplay").textButton, "-.---")
            verify(!item("noValidCalibrationDopplerXSet").visible)
            verify(!item("noValidCalibrationDopplerYSet").visible)
        }

        function test_velocityButtonSwitch_data() {
            return [ { tag: "shown", hide: false }, { tag: "hidden", hide: true } ]
        }
        function test_velocityButtonSwitch(data) {
            fixture.setSwitches({ "HIDE_FMD_FLOW_VELOCITY": data.hide })
            var s = open({ doppler: true })
            var button = item("buttonFlowVelocity")
            compare(button.visible, !data.hide)
            verify(item("shearRateGraph").visible)
            verify(item("shearSection").visible)
            if (data.hide)
                return
            mouseClick(button)
            verify(item("flowVelocityGraph").visible && !item("shearRateGraph").visible)
            verify(item("velocitySection").visible && !item("shearSection").visible)
            compare(item("velocitySection").height, item("shearSection").height)
        }

        function test_mirrorMovesTheBaseline() {
            var s = open({ doppler: true, b: 60, i: 300, v: 240 })
            var before = s.areaVasodilationShear
            var mirror = item("baselineShearLineDummy")
            compare(mirror.value, s.baselineShear)
            mirror.store(150)
            compare(s.baselineShear, 150)
            compare(item("baselineShearLine").value, 150)
            verify(s.areaVasodilationShear < before)
            // 200 - 150 over 240 s of vasodilation.
            fuzzyCompare(s.areaVasodilationShear, 50 * 240, 50)
            verify(s.modified_shearRateGraph)
            compare(item("baselineShearDisplay").textButton, "150.00")
        }

        function test_instantBox() {
            fixture.setSwitches({ "SHOW_DOPPLER_INST_RESULTS": true })
            var s = open({ doppler: true })
            var box = item("dopplerResults")
            verify(box.visible)
            compare(item("instant0").value, "10.00")
            s.player.seekToPlayer(5.5)
            tryCompare(item("instant1"), "value", "---")
            compare(item("instant2").value, "---")
            s.player.seekToPlayer(2)
            tryCompare(item("instant2"), "value", "30.00")
            compare(item("instant0").value, "10.00")
        }

        function test_videoFaultHidesLines() {
            var s = open({ doppler: true })
            s.currentDocument.videoDurationFault = true
            verify(!item("baselineShearLine").visible)
            verify(!item("maximumShearLine").visible)
            verify(!item("baselineVelocityLine").visible)
            verify(!item("maximumTimeDiameterLine").visible)
            verify(item("videoFaultButton").visible)
            verify(!item("baselineFaultButton").visible)
        }

        function test_overlaysByTime_data() {
            return [
                { tag: "stored", time: 2, shown: true },
                { tag: "paused", time: 4.5, shown: false },
                { tag: "after the last", time: 12, shown: false }
            ]
        }
        function test_overlaysByTime(data) {
            var s = open({ doppler: true, overlays: true })
            item("videoSection").drawOverlay(data.time)
            compare(s.guiDiameterRoi.visible, data.shown)
            compare(s.guiDopplerRoi.visible, data.shown)
            compare(s.guiDiameterCalibrationLine.visible, data.shown)
            compare(s.guiDopplerYCalibrationLine.visible, data.shown)
            if (data.shown) {
                compare(s.guiDiameterRoi.roiWidth, 120)
                compare(s.guiDopplerYCalibrationLine.value, 2.5)
                compare(s.guiDopplerYCalibrationLine.logicalLength, 10)
            }
        }

        function test_overlaysWithoutDoppler() {
            var s = open({ doppler: false, overlays: true })
            item("videoSection").drawOverlay(2)
            verify(s.guiDiameterRoi.visible)
            verify(!s.guiDopplerRoi.visible)
            verify(!s.guiDopplerXCalibrationLine.visible)
        }

        function test_formats_data() {
            return [
                { tag: "FMD", recipe: { doppler: true },
                  fields: { baselineDisplay: "4.000", maximumDisplay: "4.280", recoveryDisplay: "4.050",
                            maximumTimeDisplay: "420.0", calibrationBModeDisplay: "10.00",
                            calibrationDopplerXDisplay: "100.00", calibrationDopplerYDisplay: "2.500",
                            baselineShearDisplay: "100.00", maximumShearDisplay: "200.00",
                            areaShearDisplay: "24004.0", fmdRDisplay: "5.68 %" } },
                { tag: "no calibration", recipe: { calibration: 3.4028234663852886e38 },
                  fields: { calibrationBModeDisplay: "-.---" }, warn: ["noValidCalibrationSet"] },
                { tag: "few baseline data", recipe: { validBaseline: 12 },
                  fields: { baselineDisplay: "4.000" }, warn: ["baselineAlertButton"], quiet: ["baselineFaultButton"] },
                { tag: "baseline fault", recipe: { validBaseline: 3 },
                  fields: { baselineDisplay: "-.---" }, warn: ["baselineFaultButton"], quiet: ["baselineAlertButton"] },
                { tag: "short vasodilation", recipe: { v: 100, peakAt: 50 },
                  fields: { recoveryDisplay: "-.---" }, warn: ["recoveryFaultButton"], quiet: ["recoveryAlertButton"] },
                { tag: "GTN", recipe: { type: "Vasodilation", doppler: true }, fields: {},
                  hidden: ["recoveryDisplay", "fmdRDisplay", "areaToMaxShearDisplay"] }
            ]
        }
        function test_formats(data) {
            var s = open(data.recipe)
            for (var name in data.fields)
                compare(item(name).textButton, data.fields[name], name)
            for (var w in data.warn || [])
                verify(item(data.warn[w]).visible, data.warn[w])
            for (var q in data.quiet || [])
                verify(!item(data.quiet[q]).visible, data.quiet[q])
            for (var h in data.hidden || []) {
                var it = item(data.hidden[h])
                verify(!it.visible || !it.parent.visible, data.hidden[h])
            }
        }

        function test_warningMessages() {
            var s = open({ validBaseline: 3 })
            mouseClick(item("baselineFaultButton"))
            var popup = item("baselineNotEnoughDataMessage")
            tryVerify(function () { return popup.visible })
            verify(popup.content.indexOf("5 sec") >= 0)
            compare(item("videoFaultMessage").message, "This video is less than 10 sec long.")
            compare(item("maximumDiameterFaultMessage").content.indexOf("120 sec") > 0, true)
        }

        function test_pressures() {
            fixture.setSwitches({ "ORLIN_PRESSURE_IN_FMD": true })
            var s = open({ systolic: 0, diastolic: 0 })
            var panel = item("bloodPressureSettingsArea")
            verify(panel.visible)
            compare(item("systolicFieldView").textButton, "---")
            verify(item("pbNotValidPressure").visible)
            var invalid = 0, illogical = 0
            panel.notValidPressureClicked.connect(function () { invalid++ })
            panel.notLogicalPressureClicked.connect(function () { illogical++ })
            mouseClick(item("pbNotValidPressure"))
            compare(invalid, 1)

            // 80 / 90: a yellow warning, Save disabled, the document cannot be saved.
            var message = item("notValidPressureMessage")
            tryVerify(function () { return message.visible })
            dismiss(message)
            mouseClick(item("systolicFieldView"))
            verify(panel.inEditing)
            leaveTooltip()
            panel.editSystolic = 80
            panel.editDiastolic = 90
            verify(item("bpAlertButton").visible)
            compare(String(item("bpAlertButton").colorOn), String(Qt.color("yellow")))
            verify(!item("saveEditingButton").enabled)
            verify(s.pressureBlocksSave)
            item("bpAlertButton").clicked()
            compare(illogical, 1)
            var wrong = item("wrongPressureMessage")
            tryVerify(function () { return wrong.visible })
            dismiss(wrong)
            compare(s.currentDocument.systolicPressure, 0, "typed values stay in the panel")

            // Cancel leaves the document as it was.
            mouseClick(item("cancelEditingButton"))
            verify(!panel.inEditing)
            compare(s.currentDocument.systolicPressure, 0)
            verify(!s.modified_pressure)

            // 130 / 80 confirmed.
            mouseClick(item("diastolicFieldView"))
            leaveTooltip()
            panel.editSystolic = 130
            panel.editDiastolic = 80
            verify(!item("bpAlertButton").visible)
            mouseClick(item("saveEditingButton"))
            compare(s.currentDocument.systolicPressure, 130)
            compare(s.currentDocument.diastolicPressure, 80)
            compare(item("systolicFieldView").textButton, "130")
            verify(s.modified_pressure && s.modifiedDocument)
        }

        function test_pressureTypedThenCancelledWithKeyboard() {
            fixture.setSwitches({ "ORLIN_PRESSURE_IN_FMD": true })
            var s = open({ systolic: 120, diastolic: 70 })
            var panel = item("bloodPressureSettingsArea")
            KeyboardNavigation.keyboardActive = true
            panel.forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(panel.inEditing)
            compare(panel.editSystolic, 120)
            panel.editSystolic = 95
            compare(item("systolicFieldView").textButton, "120", "the document keeps its pressure while editing")
            mouseClick(item("cancelEditingButton"))
            compare(s.currentDocument.systolicPressure, 120)
            compare(item("systolicFieldView").textButton, "120")
        }

        function test_pressureLimits_data() {
            return [
                { tag: "70/50", sys: 70, dia: 50, valid: true },
                { tag: "200/120", sys: 200, dia: 120, valid: true },
                { tag: "69", sys: 69, dia: 50, valid: false },
                { tag: "201", sys: 201, dia: 80, valid: false },
                { tag: "49", sys: 120, dia: 49, valid: false },
                { tag: "121", sys: 130, dia: 121, valid: false },
                { tag: "equal", sys: 90, dia: 90, valid: false }
            ]
        }
        function test_pressureLimits(data) {
            fixture.setSwitches({ "ORLIN_PRESSURE_IN_FMD": true })
            var s = open({ systolic: data.sys, diastolic: data.dia })
            var panel = item("bloodPressureSettingsArea")
            compare(panel.bpValid, data.valid)
            // A stored illogical pair within the limits shows no warning outside editing.
            compare(item("pbNotValidPressure").visible, !panel.bpValidValues)
        }
    }
}
