import QtQuick
import QtTest
import VDXCommon

// The rules both plug-ins' screens take from the library's scripts: one
// calibration for a recording, the shown form of a missing number and the
// set-up panels' ROI texts.
TestCase {
    name: "SharedScripts"

    // The documents' missing marker (largest single float).
    readonly property real missing: 3.4028234663852886e38

    function test_overallCalibration_data() {
        return [
            { tag: "no records", records: [], result: missing },
            { tag: "absent records only", records: [undefined, null, {}], result: missing },
            { tag: "steady within 0.005", records: [{ value: 10 }, { value: 10.004 }, { value: 9.996 }], result: 10 },
            { tag: "changed by 0.006", records: [{ value: 10 }, { value: 10.006 }], result: missing },
            { tag: "absent records skipped", records: [undefined, null, { value: 12.5 }, {}, { value: 12.5 }], result: 12.5 },
            { tag: "the first present record is the reference", records: [{ value: 10.004 }, { value: 10.008 }, { value: 10 }], result: 10.004 },
            { tag: "a stored text is a number", records: [{ value: "7.25" }, { value: 7.25 }], result: 7.25 },
        ]
    }
    function test_overallCalibration(data) {
        compare(CalibrationUtils.overallCalibration(data.records, missing), data.result)
    }

    function test_valueText_data() {
        return [
            { tag: "two decimals", value: 0.6123, decimals: 2, text: "0.61" },
            { tag: "three decimals", value: 0.61251, decimals: 3, text: "0.613" },
            { tag: "zero is a value", value: 0, decimals: 2, text: "0.00" },
            { tag: "negative", value: -1.25, decimals: 1, text: "-1.3" },
            { tag: "marker, three decimals", value: missing, decimals: 3, text: "-.---" },
            { tag: "marker, two decimals", value: missing, decimals: 2, text: "-.--" },
            { tag: "marker, one decimal", value: missing, decimals: 1, text: "-.-" },
            { tag: "marker, no decimals", value: missing, decimals: 0, text: "-.-" },
            { tag: "not a number", value: NaN, decimals: 2, text: "-.--" },
            { tag: "infinite", value: Infinity, decimals: 2, text: "-.--" },
            { tag: "undefined", value: undefined, decimals: 2, text: "-.--" },
            { tag: "null", value: null, decimals: 2, text: "-.--" },
            { tag: "own dashes", value: missing, decimals: 2, shown: "-.---", text: "-.---" },
            { tag: "own dashes unused for a value", value: 2, decimals: 2, shown: "---", text: "2.00" },
        ]
    }
    function test_valueText(data) {
        compare(TextUtils.valueText(data.value, data.decimals, missing, data.shown), data.text)
        compare(TextUtils.isMissing(data.value, missing), data.text.indexOf("-.") === 0 || data.text === "---")
    }

    function test_roiTexts_data() {
        const roi = { roiWidth: 105, roiHeight: 80, roiPosition: { x: 120.7, y: 80.2 } }
        return [
            { tag: "centre floored", f: "centreText", args: [roi], text: "120 ; 80" },
            { tag: "centre of a ROI without width", f: "centreText",
              args: [{ roiWidth: 0, roiHeight: 80, roiPosition: { x: 1, y: 1 } }], text: "---" },
            { tag: "centre of no ROI", f: "centreText", args: [null], text: "---" },
            { tag: "size, trailing zeros dropped", f: "sizeInUnitsText", args: [roi, 10, 10, 2, 2], text: "10.5 x 8" },
            { tag: "size, each axis its own factor and decimals", f: "sizeInUnitsText",
              args: [{ roiWidth: 250, roiHeight: 151, roiPosition: { x: 0, y: 0 } }, 100, 2, 1, 1], text: "2.5 x 75.5" },
            { tag: "size, decimals cut", f: "sizeInUnitsText", args: [roi, 3, 7, 2, 1], text: "35 x 11.4" },
            { tag: "size without a factor", f: "sizeInUnitsText", args: [roi, 0, 10, 2, 2], text: "---" },
            { tag: "size with a factor that is not a number", f: "sizeInUnitsText", args: [roi, 10, NaN, 2, 2], text: "---" },
            { tag: "size of a ROI without height", f: "sizeInUnitsText",
              args: [{ roiWidth: 10, roiHeight: 0, roiPosition: { x: 1, y: 1 } }, 10, 10, 2, 2], text: "---" },
        ]
    }
    function test_roiTexts(data) {
        compare(RoiUtils[data.f].apply(null, data.args), data.text)
    }

    function test_trimmed_data() {
        return [
            { tag: "trailing zero dropped", value: 6.50, decimals: 2, result: 6.5 },
            { tag: "cut and rounded", value: 2.345678, decimals: 3, result: 2.346 },
            { tag: "whole", value: 7.0004, decimals: 2, result: 7 },
        ]
    }
    function test_trimmed(data) {
        compare(RoiUtils.trimmed(data.value, data.decimals), data.result)
        compare(String(RoiUtils.trimmed(data.value, data.decimals)), String(data.result))
    }
}
