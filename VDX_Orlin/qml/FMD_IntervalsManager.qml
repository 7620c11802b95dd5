import QtQuick
import VDX_Orlin

// The three phase durations of an examination in whole seconds, [baseline,
// ischemia, vasodilation], with their limits for the kind at hand. Duration
// fields, phase guides and the screens change them only through the operations
// below; each publishes a new list by assigning `values`, so bindings follow.
// Out-of-range durations are kept and reported by the validity flags: the
// screens refuse to start or confirm with them, nothing here refuses them.
QtObject {
    id: manager

    // "FMD" selects the FMD limits; any other kind ("Vasodilation", "GTN") the
    // GTN limits, where the ischemia is always 0.
    property string analysisMode: "FMD"
    readonly property bool isFmd: analysisMode === "FMD"

    readonly property int baselineTimeMin: isFmd ? FMD.baselineTimeMinFMD : FMD.baselineTimeMinGTN
    readonly property int baselineTimeAlert: isFmd ? FMD.baselineTimeAlertFMD : FMD.baselineTimeAlertGTN
    readonly property int baselineTimeMax: isFmd ? FMD.baselineTimeMaxFMD : FMD.baselineTimeMaxGTN
    readonly property int baselineTimeDefault: isFmd ? FMD.baselineTimeDefaultFMD : FMD.baselineTimeDefaultGTN
    readonly property int ischemiaTimeMin: isFmd ? FMD.ischemiaTimeMinFMD : 0
    readonly property int ischemiaTimeAlert: isFmd ? FMD.ischemiaTimeAlertFMD : 0
    readonly property int ischemiaTimeMax: isFmd ? FMD.ischemiaTimeMaxFMD : 0
    readonly property int ischemiaTimeDefault: isFmd ? FMD.ischemiaTimeDefaultFMD : 0
    readonly property int vasodilationTimeMin: isFmd ? FMD.vasodilationTimeMinFMD : FMD.vasodilationTimeMinGTN
    readonly property int vasodilationTimeAlert: isFmd ? FMD.vasodilationTimeAlertFMD : FMD.vasodilationTimeAlertGTN
    readonly property int vasodilationTimeMax: isFmd ? FMD.vasodilationTimeMaxFMD : FMD.vasodilationTimeMaxGTN
    readonly property int vasodilationTimeDefault: isFmd ? FMD.vasodilationTimeDefaultFMD : FMD.vasodilationTimeDefaultGTN

    readonly property var minValues: [baselineTimeMin, ischemiaTimeMin, vasodilationTimeMin]
    readonly property var maxValues: [baselineTimeMax, ischemiaTimeMax, vasodilationTimeMax]
    readonly property var minAlerts: [baselineTimeAlert, ischemiaTimeAlert, vasodilationTimeAlert]

    // Follows the defaults of the kind until the first assignment.
    property var values: [baselineTimeDefault, ischemiaTimeDefault, vasodilationTimeDefault]
    property var originalValues: [0, 0, 0]
    property var valuesBeforeEdit: []
    readonly property real total: sumArray(values)

    // The screen's player, null for none, and whether it plays a video file
    // (the analysis screen gives both; the review screen only its player).
    property var player: null
    property bool isVideoFileSource: false

    // Seconds of video, 0 for a live source. The analysis screen keeps this
    // binding: the player's duration once known, the sum of the defaults until
    // then; the review screen binds its own player.
    property real videoLength: {
        if (!manager.isVideoFileSource)
            return 0
        var d = manager.player ? manager.player.durationSeconds : 0
        if (d > 0)
            return Math.floor(d)
        return baselineTimeDefault + ischemiaTimeDefault + vasodilationTimeDefault
    }
    property bool videoLengthRescale: false
    // False once the durations were fitted into a video shorter than the sum of
    // the minima: the whole video then counts as baseline.
    property bool valid: true

    readonly property bool baselineValid: values[0] >= minValues[0] && values[0] <= maxValues[0]
    readonly property bool ischemiaValid: values[1] >= minValues[1] && values[1] <= maxValues[1]
    readonly property bool vasodilationValid: values[2] >= minValues[2] && values[2] <= maxValues[2]
    readonly property bool intervalsValid: baselineValid && ischemiaValid && vasodilationValid
    readonly property bool totalValid: total <= videoLength
    readonly property bool baselineLengthAlert: values[0] < minAlerts[0] && values[0] >= minValues[0]
    readonly property bool vasodilationLengthAlert: values[2] < minAlerts[2] && values[2] >= minValues[2]

    signal update(var newValues)

    readonly property bool mediaLengthKnown: manager.player !== null && manager.player !== undefined && manager.player.durationSeconds > 0

    onVideoLengthChanged: {
        console.debug("video length changed to", videoLength)
        // Before the video is open the length is only the sum of the defaults,
        // which follows the kind: fitting the durations into it would cut
        // them on a kind switch for nothing.
        const placeholder = !mediaLengthKnown
                && videoLength === baselineTimeDefault + ischemiaTimeDefault + vasodilationTimeDefault
        if (videoLengthRescale && videoLength !== 0 && !placeholder)
            rescaleIntervals(values.slice())
    }

    function clamp(val, min, max) {
        return Math.max(min, Math.min(max, val))
    }

    function clampArray(list) {
        for (var i = 0; i < list.length; ++i)
            list[i] = clamp(list[i], minValues[i], maxValues[i])
    }

    function floorArray(list) {
        for (var i = 0; i < list.length; ++i)
            list[i] = Math.floor(list[i])
    }

    function sumArray(list) {
        var sum = 0
        for (var i = 0; i < list.length; ++i)
            sum += Number(list[i])
        return sum
    }

    function publish(list) {
        values = list
        update(list)
    }

    // Sets one duration, clamps all three and fits them into the video; the
    // excess of a too long total is taken from the changed phase alone.
    function updateValue(index, val) {
        var v = values.slice()
        v[index] = val
        clampArray(v)
        if (videoLength === 0) {
            publish(v)
            return
        }
        var sum = sumArray(v)
        if (sum > videoLength)
            v[index] -= sum - videoLength
        if (sumArray(v) > videoLength) {
            rescaleIntervals(v)
            return
        }
        floorArray(v)
        publish(v)
    }

    // A typed duration is kept as typed (whole seconds, an empty or unreadable
    // text as 0); the flags tell the panel whether it may be confirmed.
    function updateValueFromPro(index, val) {
        var v = values.slice()
        var n = Number(val)
        v[index] = isNaN(n) ? 0 : n
        floorArray(v)
        publish(v)
    }

    // Moves the end of phase `index` to `val` seconds of that phase. The end of
    // the following phase stays where it is (the pair trades time) unless that
    // phase would pass its maximum; the last phase stays inside the video.
    function updateValueFromGuide(index, val) {
        var v = values.slice()
        val = Math.round(val)
        if (index === 2) {
            var limit = Math.min(val, maxValues[2])
            // Without a video (a live source) there is no end to respect.
            if (videoLength > 0)
                limit = Math.min(limit, videoLength - (total - v[2]))
            v[2] = Math.max(minValues[2], limit)
        } else {
            var next = isFmd ? index + 1 : 2
            var pair = v[index] + v[next]
            v[index] = clamp(val, minValues[index], Math.min(pair - minValues[next], maxValues[index]))
            v[next] = Math.min(pair - v[index], maxValues[next])
        }
        publish(v)
    }

    // Fits the list into the video: scaled down in whole seconds and clamped to
    // the limits until it fits or no longer shrinks.
    function rescaleIntervals(v) {
        var minSum = sumArray(minValues)
        if (videoLength < minSum) {
            v = [videoLength, 0, 0]
            publish(v)
            valid = false
            return
        }
        valid = true
        floorArray(v)
        clampArray(v)
        var sum = sumArray(v)
        while (sum > videoLength) {
            var factor = videoLength / sum
            for (var i = 0; i < v.length; ++i)
                v[i] *= factor
            floorArray(v)
            clampArray(v)
            var newSum = sumArray(v)
            console.debug("Timeline clamped: [" + v + "]    newSum=" + newSum + "   sum=" + sum
                          + "   videoLength=" + videoLength)
            if (newSum === sum)
                break
            sum = newSum
        }
        publish(v)
    }

    function saveValuesBeforeEdit() {
        valuesBeforeEdit = values.slice()
    }

    function restoreValuesBeforeEdit() {
        values = valuesBeforeEdit.slice()
    }

    function restoreOriginalTimeIntervals() {
        values = originalValues.slice()
    }
}
