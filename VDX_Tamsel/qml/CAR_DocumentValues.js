.pragma library

// Values the analysis screen derives from its buffers when it saves a
// stiffness document.

// Heart cycles from a flat list of (minimum time, maximum time) pairs: one
// [start, time of the maximum, end, valid] for every minimum inside
// [tstart, tend], ending at the next such minimum; the last one ends at its
// own maximum.
function validPulses(list, tstart, tend) {
    const out = []
    if (tstart >= tend)
        return out
    let held = null
    for (let i = 0; i + 1 < list.length; i += 2) {
        const min = list[i], max = list[i + 1]
        if (min < tstart || min > tend)
            continue
        if (held !== null)
            out.push([held[0], held[1], min, true])
        held = [min, max]
    }
    if (held !== null)
        out.push([held[0], held[1], held[1], true])
    return out
}

// Stored cycles [start, maximum, end, valid] as the bands of the diameter
// graph and the flat (start, maximum) list of the acquisition. A cycle not
// marked valid gets neither; the last, open cycle (maximum equal to end) runs
// to endTime instead of making a band of no length.
function cycleBands(cycles, endTime) {
    const bands = [], points = []
    for (const c of cycles) {
        if (!c || c.length !== 4 || c[3] !== true)
            continue
        bands.push([c[0], c[1] === c[2] ? endTime : c[2]])
        points.push(c[0], c[1])
    }
    return { "bands": bands, "points": points }
}
