.pragma library

// The review screen's arithmetic, kept apart from the screen so that every
// rule can be checked on plain numbers: number formats with the dashes of a
// missing value, the derived results and the window of the maximum time.

// The largest single-precision float: a missing sample, as the documents and
// the series store it.
var missing = 3.4028234663852886e38

function isValid(v) {
    return v !== undefined && v !== null && !isNaN(v) && v !== missing
}

// A ratio shown as a percentage with two decimals, "-.--" when missing.
function percent(ratio) {
    return isValid(ratio) ? (ratio * 100).toFixed(2) + " %" : "-.--"
}

// (maximum - reference) / reference, missing unless both are valid and the
// reference is not 0.
function dilation(maximum, reference) {
    if (!isValid(maximum) || !isValid(reference) || reference === 0)
        return missing
    return (maximum - reference) / reference
}

// The maximum time kept inside its window: the first 120 s of vasodilation
// (FMD), or the whole vasodilation (GTN). A missing time stays missing.
function clampMaximumTime(value, timings, gtn) {
    if (!isValid(value))
        return value
    var upper = gtn ? timings[2] : Math.min(timings[1] + 120, timings[2])
    return Math.max(timings[1], Math.min(upper, value))
}

// The span of the maximum guide lines: [start of vasodilation, start + w],
// w = min(120, vasodilation) for FMD, the whole vasodilation for GTN.
function maximumWindow(timings, gtn) {
    var v = timings[2] - timings[1]
    return [timings[1], timings[1] + (gtn ? v : Math.min(120, v))]
}

// The span of the recovery line: the last 30 s of vasodilation.
function recoveryWindow(timings) {
    return [Math.max(timings[1], timings[2] - 30), timings[2]]
}

// The area of `series` above `zero` over [from, to], missing unless every
// input is there and the vasodilation lasts.
function area(series, from, to, zero, inputsValid, vasodilation) {
    if (!series || !inputsValid || !isValid(zero) || vasodilation === 0)
        return missing
    return series.computeArea(from, to, zero)
}

// The stem of an export file: the document's creation date and time, with
// every character that a file name must not hold replaced by "_".
function exportStem(idDate) {
    return String(idDate).replace(/[^A-Za-z0-9_.-]/g, "_")
}
