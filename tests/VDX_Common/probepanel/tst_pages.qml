import QtQuick
import QtTest
import VDXCommon
import "../qml"
import "doubles"

// The three generic controls pages over a stand-in probe manager: what each
// page shows of the probe's lists and ranges and what it sends back.
TestHost {
    id: host
    width: 400
    height: 1000

    property bool isTelemed: false

    ProbeManagerDouble { id: probeDouble }

    QtObject {
        id: panelDouble
        property int depthUpdates: 0
        property int focusUpdates: 0
        function updateDepthScale() { depthUpdates++ }
        function updateDepthScaleFocusPoints() { focusUpdates++ }
    }

    Component { id: page1Component; ProbeControlsPage1 { probeContainer: panelDouble; probeManager: probeDouble } }
    Component { id: page2Component; ProbeControlsPage2 { probeContainer: panelDouble; isTelemed: host.isTelemed; probeManager: probeDouble } }
    Component { id: page3Component; ProbeControlsPage3 { probeManager: probeDouble } }

    TestCase {
        name: "ProbePages"
        when: windowShown

        function make(component, values) {
            probeDouble.reset(values)
            panelDouble.depthUpdates = 0
            panelDouble.focusUpdates = 0
            var page = createTemporaryObject(component, host)
            verify(page !== null)
            page.initControls()
            return page
        }

        function part(page, name) {
            var item = findChild(page, name)
            verify(item !== null, "no " + name)
            return item
        }

        function init() {
            host.resetHost()
            host.isTelemed = false
        }

        function test_depthMatchesText_data() {
            return [
                { tag: "20 in the list", depth: 20, index: 1, chosen: 20 },
                { tag: "25 not in the list", depth: 25, index: -1, chosen: -1 }
            ]
        }

        function test_depthMatchesText(data) {
            var page = make(page1Component, { getDepthValues: ["10", "20", "30"], getDepthValue: data.depth })
            var depth = part(page, "depthCombo")
            compare(depth.currentIndex, data.index)
            compare(page.spinBoxDepthValue, data.chosen)
            // Nothing of the list's intermediate selection reaches the probe.
            compare(probeDouble.sent("setDepthValue").indexOf("setDepthValue 10"), -1)
            if (data.index < 0)
                compare(probeDouble.sent("setDepthValue"), [])
        }

        function test_depthSentAndRuler() {
            var page = make(page1Component, { getDepthValues: ["10", "20", "30"], getDepthValue: 20 })
            var depth = part(page, "depthCombo")
            probeDouble.calls = []
            var updates = panelDouble.depthUpdates
            mouseClick(part(depth, "plusButton"))
            compare(probeDouble.sent("setDepthValue"), ["setDepthValue 30"])
            compare(page.spinBoxDepthValue, 30)
            compare(panelDouble.depthUpdates, updates + 1)
            // At the end of the list "+" does nothing; at the start "-" does nothing.
            mouseClick(part(depth, "plusButton"))
            compare(probeDouble.calls.length, 1)
            depth.currentIndex = 0
            probeDouble.calls = []
            mouseClick(part(depth, "minusButton"))
            compare(probeDouble.calls, [])
            // The selected entry chosen again sends nothing.
            depth.combo.currentIndex = 0
            compare(probeDouble.calls, [])
            compare(page.depthValue, "")
            compare(part(depth, "title").text, "Depth (mm)")
            page.depthValue = "40.000"
            compare(part(depth, "title").text, "Depth (mm): 40.000")
        }

        // The list shows MHz; the probe gets its own Hz entry back.
        function test_frequency() {
            var page = make(page1Component, { getFrequencyValues: ["5000000", "7500000", "4100000"],
                                              getFrequencyValue: 7500000 })
            var f = part(page, "frequencyCombo")
            compare(f.model, ["5", "7.5", "4.1"])
            compare(f.currentIndex, 1)
            probeDouble.calls = []
            mouseClick(part(f, "plusButton"))
            compare(probeDouble.calls, ["setFrequencyValue 4100000"])
            mouseClick(part(f, "minusButton"))
            compare(probeDouble.calls, ["setFrequencyValue 4100000", "setFrequencyValue 7500000"])
        }

        function test_powerPercent_data() {
            return [
                { tag: "0..200", range: { min: 0, max: 200, step: 1 }, power: 50, slider: 25, moved: 80, sent: "setPowerValue 160" },
                { tag: "10..110", range: { min: 10, max: 110, step: 1 }, power: 60, slider: 50, moved: 33.3, sent: "setPowerValue 43" }
            ]
        }

        function test_powerPercent(data) {
            var page = make(page1Component, { getPowerRange: data.range, getPowerValue: data.power })
            var slider = part(page, "powerSlider")
            compare(slider.enabled, true)
            compare(slider.value, data.slider)
            slider.value = data.moved
            slider.moved()
            compare(probeDouble.sent("setPowerValue"), [data.sent])
        }

        // Without a probe the ranges are empty: the sliders keep their bounds.
        function test_emptyRangesKeepSliders() {
            var page = make(page1Component, {})
            var power = part(page, "powerSlider")
            var gain = part(page, "gainSlider")
            compare(gain.from, 0)
            compare(gain.to, 1)
            power.value = 40
            power.moved()
            compare(probeDouble.sent("setPowerValue"), [])
        }

        function test_modeButtonsFollowProbe() {
            var page = make(page1Component, { getProbeName: "TELEMED", isPWMode: false })
            verify(findChild(page, "modeGroup").visible)
            var b = part(page, "bModeButton")
            var pw = part(page, "pwModeButton")
            compare(b.checked, true)
            mouseClick(pw)
            compare(probeDouble.sent("setBPWDMode"), ["setBPWDMode"])
            page.isPWMode = true
            compare(pw.checked, true)
            compare(b.checked, false)
            page.recording = true
            compare(b.enabled, false)
            compare(pw.enabled, false)
            var other = make(page1Component, { getProbeName: "INTERSON" })
            compare(findChild(other, "modeGroup").visible, false)
        }

        // Fewer active points shorten the focus list: the index is kept
        // within it and sent again.
        function test_focusFollowsActivePoints() {
            var eight = ["5", "10", "15", "20", "25", "30", "35", "40"]
            var four = ["10", "20", "30", "40"]
            var page = make(page2Component, {
                getMaxActiveFocusPoints: 3, getNumActiveFocusPoints: 3, getFocusPointIndex: 6,
                getFocusValues: function () { return probeDouble.values.getNumActiveFocusPoints === 1 ? four : eight }
            })
            var focus = part(page, "focusCombo")
            var points = part(page, "activePointsCombo")
            compare(focus.currentIndex, 6)
            compare(points.enabled, true)
            compare(points.currentIndex, 2)
            probeDouble.calls = []
            points.currentIndex = 0
            compare(probeDouble.calls, ["setNumActiveFocusPoints 1", "setFocusPointIndex 3"])
            compare(focus.currentIndex, 3)
            compare(panelDouble.focusUpdates, 1)
        }

        function test_singleActivePointDisabled() {
            var page = make(page2Component, { getMaxActiveFocusPoints: 1, getNumActiveFocusPoints: 1 })
            var points = part(page, "activePointsCombo")
            compare(points.enabled, false)
            compare(probeDouble.sent("setNumActiveFocusPoints"), [])
        }

        function test_angleList_data() {
            return [
                { tag: "-30..30 step 1", range: { min: -30, max: 30, step: 1 }, count: 61, index: 30 },
                { tag: "empty range", range: {}, count: 0, index: -1 },
                { tag: "step 0", range: { min: -30, max: 30, step: 0 }, count: 0, index: -1 },
                { tag: "step below 0", range: { min: -30, max: 30, step: -5 }, count: 0, index: -1 }
            ]
        }

        function test_angleList(data) {
            var page = make(page2Component, { getAngleRange: data.range, getAngleValue: 0 })
            var angle = part(page, "angleCombo")
            compare(angle.combo.count, data.count)
            compare(angle.currentIndex, data.index)
            compare(probeDouble.sent("setAngleValue"), [])
        }

        // Telemed: a steered beam takes the lines density from the probe; back
        // at 0 the operator's earlier choice returns.
        function test_steeredBeamLinesDensity() {
            host.isTelemed = true
            var page = make(page2Component, { getAngleRange: { min: -10, max: 10, step: 10 }, getAngleValue: 0,
                                              getLinesDensityValues: ["Low", "Medium", "High"],
                                              getLinesDensity: "High",
                                              getViewAreaValues: [50, 100], getViewArea: 100 })
            var density = part(page, "linesDensityCombo")
            var angle = part(page, "angleCombo")
            compare(density.visible, true)
            compare(part(page, "viewAreaCombo").model, ["50%", "100%"])
            compare(part(page, "viewAreaCombo").currentIndex, 1)
            compare(density.currentIndex, 2)
            density.currentIndex = 0
            compare(probeDouble.sent("setLinesDensity"), ["setLinesDensity Low"])
            probeDouble.values = Object.assign({}, probeDouble.values, { getLinesDensity: "Medium" })
            mouseClick(part(angle, "plusButton"))
            compare(density.enabled, false)
            compare(density.currentIndex, 1)
            mouseClick(part(angle, "minusButton"))
            compare(density.enabled, true)
            compare(density.currentIndex, 0)
            compare(probeDouble.sent("setAngleValue"), ["setAngleValue 10", "setAngleValue 0"])
            mouseClick(part(part(page, "viewAreaCombo"), "minusButton"))
            compare(probeDouble.sent("setViewArea"), ["setViewArea 50"])
        }

        function test_resolution() {
            host.isTelemed = true
            var page = make(page2Component, { getImageResolutions: ["Low", "High"], getImageResolutionIdx: 1 })
            var r = part(page, "resolutionCombo")
            compare(part(r, "title").text, "B Image Resolution:")
            compare(r.currentIndex, 1)
            compare(r.enabled, true)
            page.recording = true
            compare(r.enabled, false)
            page.recording = false
            r.currentIndex = 0
            compare(probeDouble.sent("setImageResolution"), ["setImageResolution 0"])
        }

        function test_tgcRows() {
            var page = make(page3Component, { getNumTgcPoints: 3, getTgcRange: { min: 0, max: 100, step: 3 },
                                              getTgcValue: [50, 20, 80], getTgcPointDepth: [12, 24, 36] })
            var rows = part(page, "tgcRepeater")
            compare(rows.count, 3)
            compare(page.tgcSliderComponents.length, 3)
            compare(findChild(rows.itemAt(0), "tgcLabel").text, "12mm 50%")
            var slider = findChild(rows.itemAt(2), "tgcSlider")
            compare(slider.stepSize, 3)
            slider.value = 64
            slider.moved()
            compare(probeDouble.sent("setTgcValue"), ["setTgcValue 2 64"])
            compare(findChild(rows.itemAt(2), "tgcLabel").text, "36mm 64%")
            compare(page.focusGroups.length, 6)
        }

        function test_colourFlow_data() {
            return [
                { tag: "no CFM", has: false, on: false },
                { tag: "CFM off", has: true, on: false },
                { tag: "CFM on", has: true, on: true }
            ]
        }

        function test_colourFlow(data) {
            var page = make(page3Component, { hasCFM: data.has, isCFMEnabled: data.on,
                                              getCfmGainRange: { min: 0, max: 10, step: 1 }, getCfmGainValue: 4,
                                              getCfmPowerRange: { min: 0, max: 200, step: 1 }, getCfmPowerValue: 100 })
            var button = part(page, "cfmButton")
            var power = part(page, "cfmPowerSlider")
            var gain = part(page, "cfmGainSlider")
            compare(button.enabled, data.has)
            compare(button.checked, data.on)
            compare(power.enabled, data.on)
            compare(gain.enabled, data.on)
            compare(power.value, 50)
            compare(gain.value, 4)
            if (!data.has)
                return
            mouseClick(button)
            compare(probeDouble.sent("enableCFM"), ["enableCFM " + !data.on])
            compare(power.enabled, !data.on)
            compare(power.opacity, data.on ? 0.5 : 1)
        }
    }
}
