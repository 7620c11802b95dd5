import QtQuick
import QtTest
import VDXCommon
import "../qml"
import "doubles"

// The wireless scanner's page and the two Telemed pages over a stand-in
// probe manager.
TestHost {
    id: host
    width: 400
    height: 1000

    property bool isTelemed: true

    ProbeManagerDouble { id: probeDouble }

    QtObject {
        id: panelDouble
        property int depthUpdates: 0
        function updateDepthScale() { depthUpdates++ }
        function updateDepthScaleFocusPoints() {}
    }

    Component { id: clariusComponent; ClariusControlsPage { probeContainer: panelDouble; probeManager: probeDouble } }
    Component { id: telemed1Component; TelemedControlsPage1 { probeManager: probeDouble } }
    Component { id: telemed2Component; TelemedControlsPage2 { probeManager: probeDouble } }

    TestCase {
        name: "VendorPages"
        when: windowShown

        readonly property var depths: ["10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "110"]

        function make(component, values) {
            probeDouble.reset(values)
            panelDouble.depthUpdates = 0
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

        function init() { host.resetHost() }

        function clarius(values) {
            return make(clariusComponent, Object.assign({ getDepthValues: depths, getBaseline: 50 }, values))
        }

        // The reported depth selects its nearest entry, the smaller on a tie,
        // and sends nothing.
        function test_clariusNearestDepth_data() {
            return [
                { tag: "43.2", real: 43.2, text: "43.200", index: 3 },
                { tag: "45", real: 45, text: "45.000", index: 3 },
                { tag: "46", real: 46, text: "46.000", index: 4 },
                { tag: "200", real: 200, text: "200.000", index: 10 }
            ]
        }

        function test_clariusNearestDepth(data) {
            var page = clarius({ getDepthValue: Math.trunc(data.real), getRealDepthValue: data.real })
            var depth = part(page, "depthCombo")
            if (data.real === 43.2)
                compare(depth.currentIndex, -1)
            page.depthValue = data.text
            compare(part(depth, "title").text, "Depth (mm): " + data.text)
            compare(depth.currentIndex, data.index)
            compare(probeDouble.calls, [])
        }

        function test_clariusDepthSent() {
            var page = clarius({ getDepthValue: 100, getRealDepthValue: 100 })
            var depth = part(page, "depthCombo")
            compare(depth.currentIndex, 9)
            mouseClick(part(depth, "plusButton"))
            compare(probeDouble.calls, ["setDepthValue 110"])
            compare(panelDouble.depthUpdates, 1)
            mouseClick(part(depth, "plusButton"))
            compare(probeDouble.calls, ["setDepthValue 110"])
        }

        function test_clariusSteps() {
            var page = clarius({})
            mouseClick(part(page, "gainDownButton"))
            mouseClick(part(page, "gainUpButton"))
            mouseClick(part(page, "dynamicDownButton"))
            mouseClick(part(page, "dynamicUpButton"))
            compare(probeDouble.calls, ["setGainValue -1", "setGainValue 0", "setDynamicValue -1", "setDynamicValue 0"])
        }

        function test_clariusBaseline() {
            var page = clarius({})
            var slider = part(page, "baselineSlider")
            var text = part(page, "baselineText")
            compare(slider.value, 50)
            slider.moved()
            compare(probeDouble.calls, [])
            slider.value = 60
            slider.moved()
            compare(probeDouble.calls, ["setBaseline 60"])
            compare(text.text, "PW Baseline: 60")
            // Before the first frame the scanner keeps its baseline.
            probeDouble.refused = ["setBaseline"]
            slider.value = 70
            slider.moved()
            compare(text.text, "PW Baseline: 60")
        }

        function test_clariusModes() {
            var page = clarius({ isPWMode: false })
            var b = part(page, "bModeButton")
            var pw = part(page, "pwModeButton")
            compare(b.checked, true)
            mouseClick(b)
            compare(probeDouble.calls, [])
            mouseClick(pw)
            compare(probeDouble.calls, ["setBPWDMode"])
            page.isPWMode = true
            compare(pw.checked, true)
            mouseClick(pw)
            compare(probeDouble.calls, ["setBPWDMode"])
            page.recording = true
            compare(b.enabled, false)
            compare(pw.enabled, false)
        }

        function test_clariusDisabledOnLoss() {
            var page = clarius({})
            var names = ["baselineSlider", "bModeButton", "pwModeButton", "gainDownButton", "gainUpButton",
                         "dynamicDownButton", "dynamicUpButton", "depthCombo"]
            page.disableControls()
            compare(page.initialized, false)
            for (var i = 0; i < names.length; ++i)
                compare(part(page, names[i]).enabled, false, names[i])
            page.initControls()
            for (var j = 0; j < names.length; ++j)
                compare(part(page, names[j]).enabled, true, names[j])
        }

        function telemed1(pw, values) {
            var page = make(telemed1Component, Object.assign({
                getImageEnhancementValues: [0, 1, 2], getImageEnhancement: 1, getImageEnhancementEnabled: true,
                getSpeckleReductionValues: ["Clear View 1", "Pure View 1"], getSpeckleReduction: "Pure View 1",
                getSpeckleReductionEnabled: false,
                getRejectionRange: { min: 0, max: 100, step: 1 }, getRejection: 64,
                getSoundVolumeRange: { min: 0, max: 100, step: 5 }, getSoundVolume: 10,
                getWallFilterRange: { min: 0, max: 10, step: 1 }, getWallFilter: 2,
                getScaleValues: [1, 2, 3], getScaleValue: 4 }, values || {}))
            page.isPWMode = pw
            return page
        }

        function test_telemedImagePage_data() {
            return [ { tag: "B mode", pw: false }, { tag: "B+PW mode", pw: true } ]
        }

        function test_telemedImagePage(data) {
            var page = telemed1(data.pw)
            compare(part(page, "enhancementCombo").currentIndex, 1)
            compare(part(page, "enhancementCombo").enabled, true)
            compare(part(page, "speckleCombo").currentIndex, 1)
            compare(part(page, "speckleCombo").enabled, false)
            compare(page.rejectionTitle.text, "Rejection: 64")
            compare(page.volumeTitle.text, "Sound volume: 10%")
            compare(page.wallFilterTitle.text, "Wall filter: 2%")
            compare(page.wallFilterSlider.enabled, data.pw)
            compare(page.wallFilterSlider.opacity, data.pw ? 1 : 0.5)
            compare(part(page, "scaleCombo").enabled, data.pw)
            // A scale outside its list selects nothing; the first pick sends.
            compare(part(page, "scaleCombo").currentIndex, -1)
            compare(probeDouble.calls, [])
            if (!data.pw)
                return
            mouseClick(part(part(page, "scaleCombo"), "plusButton"))
            compare(probeDouble.calls, ["setScaleValue 1"])
        }

        function test_telemedEnableBox() {
            var page = telemed1(false)
            var list = part(page, "enhancementCombo")
            mouseClick(page.enhancementBox)
            compare(probeDouble.calls, ["setImageEnhancementEnabled false"])
            compare(page.enhancementBox.checked, false)
            compare(list.enabled, false)
            compare(list.currentIndex, 1)
        }

        // The read-out shows what the probe took, the slider where it was put.
        function test_telemedClampedReadout() {
            var page = telemed1(false)
            probeDouble.clamp = { getRejection: [0, 50] }
            page.rejectionSlider.value = 80
            page.rejectionSlider.moved()
            compare(probeDouble.calls, ["setRejection 80"])
            compare(page.rejectionTitle.text, "Rejection: 50")
            compare(page.rejectionSlider.value, 80)
        }

        function test_telemedEmptyRangeKeepsSlider() {
            var page = telemed1(true, { getRejectionRange: {}, getRejection: 64 })
            compare(page.rejectionSlider.from, 0)
            compare(page.rejectionSlider.to, 1)
            compare(page.rejectionTitle.text, "Rejection")
        }

        function telemed2(pw) {
            var page = make(telemed2Component, {
                getPwGainRange: { min: 0, max: 100, step: 1 }, getPwGain: 100,
                getPwPrfRange: { min: 1000, max: 10000, step: 100 }, getPwPrf: 2200,
                getPwDynamicRange: { min: 20, max: 60, step: 1 }, getPwDynamicValue: 40,
                getBaselineRange: { min: 0, max: 255, step: 1 }, getBaseline: 128,
                getSweepSpeedValues: [1, 2, 4], getSweepSpeed: 2, getPwAngleValues: [-20, 0, 20], getPwAngle: 0,
                getCorrectionAngleRange: { min: -80, max: 80, step: 1 }, getCorrectionAngle: 0,
                getInvertState: true })
            page.isPWMode = pw
            return page
        }

        function test_telemedDopplerPage_data() {
            return [ { tag: "B mode", pw: false }, { tag: "B+PW mode", pw: true } ]
        }

        function test_telemedDopplerPage(data) {
            var page = telemed2(data.pw)
            var names = ["lineDownButton", "lineUpButton", "volumePositionDownButton", "volumePositionUpButton",
                         "volumeSizeDownButton", "volumeSizeUpButton", "pwGainSlider", "prfSlider",
                         "pwDynamicSlider", "pwBaselineSlider", "sweepCombo", "steeringCombo", "correctionSlider",
                         "invertBox"]
            for (var i = 0; i < names.length; ++i)
                compare(part(page, names[i]).enabled, data.pw, names[i])
            compare(part(page, "sweepCombo").currentIndex, 1)
            compare(part(page, "steeringCombo").currentIndex, 1)
            compare(part(page, "invertBox").checked, true)
            compare(page.focusGroups.length, 18)
            var readouts = []
            for (var g = 0; g < page.children.length; ++g)
                if (page.children[g].readout !== undefined)
                    readouts.push(page.children[g].readout.text)
            compare(readouts, ["PW Gain: 100%", "PW PRF: 2.2 kHz", "PW Dynamic: 40 dB", "PW Baseline: 128",
                               "Correction Angle: 0°"])
            mouseClick(part(page, "lineDownButton"))
            mouseClick(part(page, "volumePositionUpButton"))
            mouseClick(part(page, "volumeSizeDownButton"))
            compare(probeDouble.calls, data.pw ? ["changePwLinePosition -1", "changeSamleVolumePosition 1",
                                                   "changeSampleVolumeSize -1"] : [])
        }

        function test_telemedPrfSent() {
            var page = telemed2(true)
            var prf = part(page, "prfSlider")
            prf.value = 3500
            prf.moved()
            compare(probeDouble.calls, ["setPwPrf 3500"])
        }
    }
}
