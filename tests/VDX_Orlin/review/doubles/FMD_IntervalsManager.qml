import QtQuick

// Double of the FMD phase-intervals manager for the review suites: the
// durations with their limits for the examination kind, the guides' move of a
// phase end, and the restore of the original durations.
QtObject {
    property string analysisMode: "FMD"
    readonly property bool fmdKind: analysisMode === "FMD"
    property real videoLength: 0
    property int baselineTimeMin: fmdKind ? FMD.baselineTimeMinFMD : FMD.baselineTimeMinGTN
    property int baselineTimeAlert: fmdKind ? FMD.baselineTimeAlertFMD : FMD.baselineTimeAlertGTN
    property int ischemiaTimeMin: fmdKind ? FMD.ischemiaTimeMinFMD : 0
    property int vasodilationTimeMin: fmdKind ? FMD.vasodilationTimeMinFMD : FMD.vasodilationTimeMinGTN
    property int vasodilationTimeAlert: fmdKind ? FMD.vasodilationTimeAlertFMD : FMD.vasodilationTimeAlertGTN
    property var minValues: [baselineTimeMin, ischemiaTimeMin, vasodilationTimeMin]
    property var maxValues: fmdKind ? [FMD.baselineTimeMaxFMD, FMD.ischemiaTimeMaxFMD, FMD.vasodilationTimeMaxFMD]
                                    : [FMD.baselineTimeMaxGTN, 0, FMD.vasodilationTimeMaxGTN]
    property var values: fmdKind ? [60, 300, 240] : [60, 0, 240]
    property var originalValues: [0, 0, 0]
    readonly property real total: values[0] + values[1] + values[2]

    signal update(var newValues)

    function updateValueFromGuide(index, val) {
        var v = values.slice()
        val = Math.round(val)
        if (index === 2) {
            var l = Math.min(videoLength - (total - v[2]), val, maxValues[2])
            v[2] = Math.max(minValues[2], l)
        } else {
            var next = fmdKind ? index + 1 : 2
            var s = v[index] + v[next]
            v[index] = Math.max(minValues[index], Math.min(val, Math.min(s - minValues[next], maxValues[index])))
            v[next] = Math.min(s - v[index], maxValues[next])
        }
        values = v
        update(v)
    }
    function restoreOriginalTimeIntervals() { values = originalValues.slice() }
}
