import QtQuick
import QtTest
import "qrc:/VDX_Orlin/qml/FMD_AnalysisLogic.js" as Logic

// The analysis screen's pure rules: stored durations, one calibration for a
// recording, point texts, shear, phase-sound crossings, ROI labels, pressure
// pairs and the mean-diameter graph's ranges.
TestCase {
    name: "AnalysisLogic"
    readonly property real n: Logic.nullValue

    function test_savedDurations_data() {
        return [
            { tag: "FMD at 70 s", p: 70, fmd: true, live: true, expected: [60, 10, 0] },
            { tag: "FMD at 400 s", p: 400, fmd: true, live: true, expected: [60, 300, 40] },
            { tag: "FMD at 30 s", p: 30, fmd: true, live: true, expected: [30, 0, 0] },
            { tag: "FMD at the baseline end", p: 60, fmd: true, live: true, expected: [60, 0, 0] },
            { tag: "FMD after the end", p: 650, fmd: true, live: true, expected: [60, 300, 240] },
            { tag: "FMD video file", p: 70, fmd: true, live: false, expected: [60, 300, 240] },
            { tag: "GTN at 45 s", p: 45, fmd: false, live: true, expected: [45, 0, 0] },
            { tag: "GTN at 100 s", p: 100, fmd: false, live: true, expected: [60, 0, 40] },
        ]
    }
    function test_savedDurations(data) {
        const values = data.fmd ? [60, 300, 240] : [60, 0, 240]
        compare(Logic.savedDurations(data.p, values, data.fmd, data.live), data.expected)
    }

    function test_pointTexts_data() {
        return [
            { tag: "decimals cut", x: 3.14159, y: -2, text: "(3.14, -2)" },
            { tag: "trailing zeros dropped", x: 12.5, y: 30.004, text: "(12.5, 30)" },
            { tag: "whole", x: 0, y: 480, text: "(0, 480)" },
        ]
    }
    function test_pointTexts(data) {
        compare(Logic.pointFToString({ x: data.x, y: data.y }), data.text)
        const back = Logic.stringToPointF(data.text)
        fuzzyCompare(back.x, data.x, 0.005)
        fuzzyCompare(back.y, data.y, 0.005)
    }

    function test_unreadablePoint() {
        compare(Logic.stringToPointF(""), null)
        compare(Logic.stringToPointF("(1; 2)"), null)
        compare(Logic.stringToPointF("(a, 2)"), null)
    }

    function test_shear_data() {
        return [
            { tag: "40 x v / d", vel: 20, d: 4, expected: 200 },
            { tag: "missing velocity", vel: Logic.nullValue, d: 4, expected: Logic.nullValue },
            { tag: "missing diameter", vel: 20, d: Logic.nullValue, expected: Logic.nullValue },
            { tag: "diameter 0", vel: 20, d: 0, expected: Logic.nullValue },
            { tag: "negative velocity", vel: -5, d: 4, expected: -50 },
        ]
    }
    function test_shear(data) {
        compare(Logic.computeShear(data.vel, data.d, n), data.expected)
    }

    function test_alertCrossing_data() {
        return [
            { tag: "between frames", t0: 57.9, t1: 58.1, fmd: true, expected: true },
            { tag: "exactly at the alert", t0: 57.96, t1: 58, fmd: true, expected: true },
            { tag: "just after", t0: 58, t1: 58.04, fmd: true, expected: false },
            { tag: "ischemia end in FMD", t0: 357.9, t1: 358.0, fmd: true, expected: true },
            { tag: "no ischemia sound in GTN", t0: 357.9, t1: 358.0, fmd: false, expected: false },
            { tag: "first result after start", t0: -10, t1: 0, fmd: true, expected: false },
        ]
    }
    function test_alertCrossing(data) {
        compare(Logic.alertCrossed(data.t0, data.t1, 58, 358, data.fmd), data.expected)
    }

    function test_roiSizeText() {
        compare(Logic.roiSizeText(100, 80, 10, 0, false), "(10.00x8.00)")
        compare(Logic.roiSizeText(100, 80, 0, 0, false), "(--- x ---)")
        compare(Logic.roiSizeText(100, 80, 10, 12.34, true), "(10.00x8.00)\nrot 12.3°")
    }

    function test_pressures_data() {
        return [
            { tag: "130 / 80", sys: 130, dia: 80, expected: true },
            { tag: "boundaries", sys: 70, dia: 50, expected: true },
            { tag: "upper boundaries", sys: 200, dia: 120, expected: true },
            { tag: "69", sys: 69, dia: 50, expected: false },
            { tag: "201", sys: 201, dia: 80, expected: false },
            { tag: "49", sys: 120, dia: 49, expected: false },
            { tag: "121", sys: 130, dia: 121, expected: false },
            { tag: "equal", sys: 90, dia: 90, expected: false },
            { tag: "systolic below diastolic", sys: 80, dia: 90, expected: false },
            { tag: "not entered", sys: 0, dia: 0, expected: false },
        ]
    }
    function test_pressures(data) {
        compare(Logic.pressuresValid(data.sys, data.dia, [70, 200, 50, 120]), data.expected)
    }

    function test_meanDiameterRanges() {
        let r = Logic.resetRange(3.2, true)
        fuzzyCompare(r[0], 3.20, 1e-9)
        fuzzyCompare(r[1], 3.68, 1e-9)
        const z = Logic.zoomInRange(r[0], r[1])
        fuzzyCompare(z[0], 3.248, 1e-9)
        fuzzyCompare(z[1], 3.632, 1e-9)
        const back = Logic.zoomOutRange(z[0], z[1])
        fuzzyCompare(back[0], 3.20, 1e-9)
        fuzzyCompare(back[1], 3.68, 1e-9)
        const up = Logic.moveUpRange(r[0], r[1])
        fuzzyCompare(up[0], 3.08, 1e-9)
        fuzzyCompare(up[1], 3.56, 1e-9)
        const down = Logic.moveDownRange(up[0], up[1])
        fuzzyCompare(down[0], 3.20, 1e-9)
        compare(Logic.resetRange(n, false), [1, 2])
    }
}
