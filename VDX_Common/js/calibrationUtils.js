.pragma library

// The logical length (mm) of the B-mode calibration line placed from a DICOM
// file's ultrasound region: 20 mm, drawn from 10 px below the region's top;
// in a region too short for that (a B-mode image above a Doppler strip) the
// longest of `lengths` up to 20 mm that ends 10 px above the region's bottom,
// so that the line stays on the picture it calibrates; the shortest of
// `lengths` when none does. Bounds that are not numbers leave 20 mm.
function dicomLineLength(lengths, pxPerMm, regionTop, regionBottom) {
    var preferred = 20
    var room = Number(regionBottom) - Number(regionTop) - 20
    if (!isFinite(room) || !(pxPerMm > 0) || preferred * pxPerMm <= room)
        return preferred
    var fitting = lengths.filter(function(l) { return l <= preferred && l * pxPerMm <= room })
    if (fitting.length > 0)
        return Math.max.apply(null, fitting)
    return Math.min.apply(null, lengths)
}

// One calibration for a whole recording: the first present record's "value",
// or `missing` when a later one differs from it by more than 0.005 (a wrong
// single factor would be worse than none) or no record is present.
function overallCalibration(records, missing) {
    var reference = null
    for (var k = 0; k < records.length; ++k) {
        var r = records[k]
        if (r === undefined || r === null || r.value === undefined)
            continue
        if (reference === null)
            reference = Number(r.value)
        else if (Math.abs(Number(r.value) - reference) > 0.005)
            return missing
    }
    return reference === null ? missing : reference
}
