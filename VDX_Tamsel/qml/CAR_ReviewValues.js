.pragma library
.import VDXCommon 1.0 as Common

// What the carotid review screens derive from a stored document: the shown
// forms of its numbers, the heart cycles drawn and cut on the diameter graph,
// the quality alerts, and the inputs of a solver run.

// As the shared value text, but 0 counts as missing too (an unset calibration).
function fmtNonZero(value, decimals, nullValue) {
    return Common.TextUtils.valueText(value === 0 ? nullValue : value, decimals, nullValue)
}

// The end of a cycle's span: its next foot, or the end of the analysed window
// for the last, incomplete cycle (peak time equal to end time).
function spanEnd(cycle, endTime) {
    return cycle[1] === cycle[2] ? endTime : cycle[2]
}

function isCycle(cycle) {
    return cycle !== undefined && cycle !== null && cycle.length === 4
}

function contains(cycle, t, endTime) {
    return cycle[0] <= t && t < spanEnd(cycle, endTime)
}

// The lists the diameter graph draws from the valid cycles: their spans, the
// foot and peak times (alternating) and their indices in the cycle list.
function cycleDisplay(pulses, endTime) {
    const intervals = [], points = [], indices = []
    for (let i = 0; i < pulses.length; ++i) {
        const c = pulses[i]
        if (!isCycle(c) || !c[3])
            continue
        intervals.push([c[0], spanEnd(c, endTime)])
        points.push(c[0], c[1])
        indices.push(i)
    }
    return { intervals: intervals, points: points, indices: indices }
}

function countValidCycles(pulses) {
    let n = 0
    for (let i = 0; i < pulses.length; ++i)
        if (isCycle(pulses[i]) && pulses[i][3])
            ++n
    return n
}

// The first cycle (valid or cut) whose span holds t, or -1.
function cycleAt(pulses, t, endTime) {
    for (let i = 0; i < pulses.length; ++i)
        if (isCycle(pulses[i]) && contains(pulses[i], t, endTime))
            return i
    return -1
}

// The position among the valid cycles of the valid cycle that holds t, or -1.
function validOrdinalAt(pulses, t, endTime) {
    let n = 0
    for (let i = 0; i < pulses.length; ++i) {
        const c = pulses[i]
        if (!isCycle(c) || !c[3])
            continue
        if (contains(c, t, endTime))
            return n
        ++n
    }
    return -1
}

// The index in the cycle list of the n-th valid cycle, or -1.
function nthValid(pulses, n) {
    if (n < 0)
        return -1
    for (let i = 0; i < pulses.length; ++i) {
        if (isCycle(pulses[i]) && pulses[i][3]) {
            if (n === 0)
                return i
            --n
        }
    }
    return -1
}

// A copy of the cycle list with one cycle's valid flag set.
function withValidity(pulses, index, valid) {
    const out = []
    for (let i = 0; i < pulses.length; ++i) {
        const c = pulses[i]
        out.push(i === index ? [c[0], c[1], c[2], valid] : [c[0], c[1], c[2], c[3]])
    }
    return out
}

function allValid(pulses) {
    const out = []
    for (let i = 0; i < pulses.length; ++i) {
        const c = pulses[i]
        out.push(isCycle(c) ? [c[0], c[1], c[2], true] : c)
    }
    return out
}

// The four quality alerts from the number of valid cycles and the seconds of
// valid IMT samples: at most one of each pair is set.
function alerts(validCycles, imtSeconds) {
    return {
        noValidHeartCycles: validCycles === 0,
        fewValidHeartCycles: validCycles > 0 && validCycles < 3,
        noValidImtValues: imtSeconds <= 0,
        fewValidImtValues: imtSeconds > 0 && imtSeconds < 3
    }
}

// The diameter wave handed to the solver: the samples of `series` at
// t = startTime + i / fps for whole i while t < endTime, missing samples left
// out, with their times in whole milliseconds (halves upward). Computing each
// t from i, instead of adding up steps, keeps the last sample from drifting
// in or out of the window.
function diameterWave(series, startTime, endTime) {
    const wave = [], times = []
    const fps = series ? series.fps : 0
    if (!(fps > 0))
        return { wave: wave, times: times }
    const nullValue = series.nullValue()
    const eps = 1e-9
    for (let i = 0; ; ++i) {
        const t = startTime + i / fps
        if (!(t < endTime - eps))
            break
        const v = series.valueAt(t)
        if (v !== nullValue) {
            wave.push(v)
            times.push(Math.floor(t * 1000 + 0.5))
        }
    }
    return { wave: wave, times: times }
}

function isValidDate(d) {
    return d instanceof Date && !isNaN(d.getTime())
}

// Whole years from the birth date to the given date; -1 when either is not a
// valid date.
function ageYears(birth, at) {
    if (!isValidDate(birth) || !isValidDate(at))
        return -1
    let age = at.getFullYear() - birth.getFullYear()
    if (at.getMonth() < birth.getMonth()
            || (at.getMonth() === birth.getMonth() && at.getDate() < birth.getDate()))
        age -= 1
    return age
}

// The solver's sex code: 1 male, 2 female, 0 not known.
function sexCode(sex) {
    return sex === "M" ? 1 : (sex === "F" ? 2 : 0)
}

// A name for an exported file made from a document's identifier: only
// letters, digits, "-" and "_" are kept, so the name stays inside the folder
// the operator chose.
function exportName(idDate, suffix) {
    const clean = String(idDate === undefined || idDate === null ? "" : idDate).replace(/[^A-Za-z0-9_-]/g, "_")
    return (clean === "" ? "document" : clean) + suffix
}
