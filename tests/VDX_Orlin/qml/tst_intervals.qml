import QtQuick
import QtTest
import "qrc:/VDX_Orlin/qml"

// The phase-intervals manager: defaults per kind, fitting into a video, the
// three kinds of edits and the flags the screens rely on. The root stands in
// for the analysis screen, which gives the manager its source flag and player.
Item {
    id: fmdAnalysis
    width: 100
    height: 100

    property bool isVideoFileSource: false
    property QtObject player: QtObject { property real durationSeconds: 0 }

    Component {
        id: managerComponent
        FMD_IntervalsManager {
            videoLengthRescale: true
            isVideoFileSource: fmdAnalysis.isVideoFileSource
            player: fmdAnalysis.player
        }
    }

    TestCase {
        name: "IntervalsManager"

        function init() {
            fmdAnalysis.isVideoFileSource = false
            fmdAnalysis.player.durationSeconds = 0
        }

        function make(props) {
            const m = createTemporaryObject(managerComponent, fmdAnalysis, props || {})
            verify(m !== null)
            return m
        }

        function test_defaultsPerKind() {
            const m = make()
            compare(m.values, [60, 300, 240])
            compare(m.total, 600)
            compare(m.videoLength, 0)
            verify(m.intervalsValid)
            verify(!m.totalValid, "a live source has no video to hold the total")
            m.analysisMode = "Vasodilation"
            compare(m.values, [60, 0, 240])
            compare(m.maxValues, [300, 0, 1500])
            compare(m.minValues, [5, 0, 5])
            verify(m.intervalsValid)
        }

        function test_kindSwitchClampsAfterAssignment() {
            const m = make()
            m.updateValue(1, 300)
            m.updateValue(0, 250)
            compare(m.values, [180, 300, 240], "clamped to the FMD maximum")
            m.analysisMode = "GTN"
            m.updateValue(1, 0)
            compare(m.values, [180, 0, 240])
            m.analysisMode = "FMD"
            m.updateValue(1, 500)
            compare(m.values, [180, 420, 240], "the remembered ischemia is clamped to its maximum")
        }

        function test_fitIntoVideo_data() {
            return [
                { tag: "425 s", length: 425, values: [42, 212, 170], valid: true },
                { tag: "30 s", length: 30, values: [5, 14, 11], valid: true },
                { tag: "9 s", length: 9, values: [9, 0, 0], valid: false },
                { tag: "600 s", length: 600, values: [60, 300, 240], valid: true },
            ]
        }
        function test_fitIntoVideo(data) {
            fmdAnalysis.isVideoFileSource = true
            const m = make()
            compare(m.videoLength, 600, "the sum of the defaults until the video is known")
            const spy = createTemporaryObject(spyComponent, fmdAnalysis, { target: m })
            fmdAnalysis.player.durationSeconds = data.length + 0.6
            compare(m.videoLength, data.length)
            compare(m.values, data.values)
            compare(m.valid, data.valid)
            if (data.length !== 600)
                compare(spy.count, 1)
        }

        function test_shortVideoThenLonger() {
            fmdAnalysis.isVideoFileSource = true
            const m = make()
            fmdAnalysis.player.durationSeconds = 9
            compare(m.values, [9, 0, 0])
            verify(!m.valid)
            fmdAnalysis.player.durationSeconds = 12
            compare(m.values, [7, 0, 5])
            verify(m.valid)
            verify(m.totalValid)
        }

        function test_noRescaleWithoutTheSwitch() {
            fmdAnalysis.isVideoFileSource = true
            const m = make({ videoLengthRescale: false })
            fmdAnalysis.player.durationSeconds = 100
            compare(m.values, [60, 300, 240])
            verify(!m.totalValid)
        }

        function test_updateValueTakesExcessFromThePhase() {
            fmdAnalysis.isVideoFileSource = true
            fmdAnalysis.player.durationSeconds = 600
            const m = make()
            m.updateValue(1, 400)
            compare(m.values, [60, 300, 240], "the changed phase gives back the excess")
            m.updateValue(0, 10.7)
            compare(m.values, [10, 300, 240], "rounded down with a video")
        }

        function test_guides_data() {
            return [
                { tag: "baseline later", kind: "FMD", start: [60, 300, 240], index: 0, val: 100, length: 0, values: [100, 260, 240] },
                { tag: "baseline past its maximum", kind: "FMD", start: [60, 300, 240], index: 0, val: 400, length: 0, values: [180, 180, 240] },
                { tag: "baseline rounded", kind: "FMD", start: [60, 300, 240], index: 0, val: 99.6, length: 0, values: [100, 260, 240] },
                { tag: "baseline before its minimum", kind: "FMD", start: [60, 300, 240], index: 0, val: 1, length: 0, values: [5, 355, 240] },
                { tag: "ischemia past the pair", kind: "FMD", start: [60, 300, 240], index: 1, val: 600, length: 0, values: [60, 420, 120] },
                { tag: "vasodilation at the video end", kind: "FMD", start: [60, 300, 100], index: 2, val: 200, length: 500, values: [60, 300, 140] },
                { tag: "vasodilation below its minimum", kind: "FMD", start: [60, 300, 100], index: 2, val: 1, length: 500, values: [60, 300, 5] },
                { tag: "GTN baseline", kind: "Vasodilation", start: [60, 0, 240], index: 0, val: 80, length: 0, values: [80, 0, 220] },
            ]
        }
        function test_guides(data) {
            if (data.length > 0) {
                fmdAnalysis.isVideoFileSource = true
                fmdAnalysis.player.durationSeconds = data.length
            }
            const m = make({ analysisMode: data.kind, videoLengthRescale: false })
            m.values = data.start
            const spy = createTemporaryObject(spyComponent, fmdAnalysis, { target: m })
            m.updateValueFromGuide(data.index, data.val)
            compare(m.values, data.values)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], data.values)
        }

        function test_typedValuesAreKept() {
            const m = make()
            m.saveValuesBeforeEdit()
            m.updateValueFromPro(0, "250")
            compare(m.values, [250, 300, 240])
            verify(!m.baselineValid)
            verify(!m.intervalsValid)
            m.updateValueFromPro(2, "")
            compare(m.values, [250, 300, 0])
            m.updateValueFromPro(1, "12.9")
            compare(m.values, [250, 12, 0])
            m.restoreValuesBeforeEdit()
            compare(m.values, [60, 300, 240])
            verify(m.intervalsValid)
        }

        function test_alerts_data() {
            return [
                { tag: "12 s", kind: "FMD", values: [12, 300, 240], baseline: true, vaso: false },
                { tag: "4 s", kind: "FMD", values: [4, 300, 240], baseline: false, vaso: false },
                { tag: "20 s", kind: "FMD", values: [20, 300, 240], baseline: false, vaso: false },
                { tag: "short vasodilation", kind: "FMD", values: [60, 300, 60], baseline: false, vaso: true },
                { tag: "GTN vasodilation never", kind: "Vasodilation", values: [60, 0, 5], baseline: false, vaso: false },
            ]
        }
        function test_alerts(data) {
            const m = make({ analysisMode: data.kind })
            m.values = data.values
            compare(m.baselineLengthAlert, data.baseline)
            compare(m.vasodilationLengthAlert, data.vaso)
        }

        function test_restoreOriginal() {
            const m = make()
            m.originalValues = [30, 100, 200]
            m.updateValueFromPro(0, "45")
            m.restoreOriginalTimeIntervals()
            compare(m.values, [30, 100, 200])
        }
    }

    Component {
        id: spyComponent
        SignalSpy { signalName: "update" }
    }
}
