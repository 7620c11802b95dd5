.pragma library

// Pure rules of the FMD analysis screen, kept apart so that they can be
// checked in tables without a player or a plug-in.

// The missing-number marker of the time series (largest single float).
var nullValue = 3.4028234663852886e38

function isMissing(v) {
    return v === undefined || v === null || v === nullValue || isNaN(v)
}

// Shear rate in 1/s from a velocity in cm/s and a diameter in mm.
function computeShear(vel, diameter, missing) {
    if (vel === missing || diameter === 0 || diameter === missing)
        return missing
    return 40 * vel / diameter
}

// True when the phase sound is due for a result at t1 after one at t0: a
// crossing of 2 s before the end of the baseline, or (FMD only) of the ischemia.
function alertCrossed(t0, t1, alert1, alert2, fmdMode) {
    if (t0 < alert1 && alert1 <= t1)
        return true
    return fmdMode && t0 < alert2 && alert2 <= t1
}

// Durations stored with a document: a live recording saved at second p before
// its planned end keeps only the phases it reached; otherwise the plan.
function savedDurations(p, values, fmdMode, live) {
    var b = values[0], i = fmdMode ? values[1] : 0, v = values[2]
    if (!live || p >= b + i + v)
        return [b, i, v]
    if (p <= b)
        return [p, 0, 0]
    if (fmdMode) {
        if (p <= b + i)
            return [b, p - b, 0]
        return [b, i, p - b - i]
    }
    return [b, 0, p - b]
}

function coordinateText(c) {
    return String(Number(Number(c).toFixed(2)))
}

// "(x, y)" with at most two decimals and no trailing zeros, independent of the
// locale, as the study file stores points.
function pointFToString(p) {
    return "(" + coordinateText(p.x) + ", " + coordinateText(p.y) + ")"
}

// The stored text back as {x, y}; null for an empty or unreadable text.
function stringToPointF(text) {
    if (text === undefined || text === null)
        return null
    var t = String(text).replace("(", "").replace(")", "")
    var parts = t.split(",")
    if (parts.length !== 2)
        return null
    var x = parseFloat(parts[0].trim()), y = parseFloat(parts[1].trim())
    if (isNaN(x) || isNaN(y))
        return null
    return { x: x, y: y }
}

// The B-mode ROI's size in mm for its label.
function roiSizeText(width, height, calibration, rotation, rotationEnabled) {
    if (!(calibration > 0))
        return "(--- x ---)"
    var text = "(" + (width / calibration).toFixed(2) + "x" + (height / calibration).toFixed(2) + ")"
    if (rotationEnabled)
        text += "\nrot " + Number(rotation).toFixed(1) + "°"
    return text
}

// Value ranges of the mean-diameter graph: [min, max].
function resetRange(pivot, valid) {
    if (!valid)
        return [1, 2]
    return [pivot, pivot * 1.15]
}
function zoomInRange(min, max) {
    var c = (min + max) / 2
    return [(min - c) * 0.8 + c, max * 0.8 + c * 0.2]
}
function zoomOutRange(min, max) {
    var c = (min + max) / 2
    return [min / 0.8 + c * (1 - 1 / 0.8), max / 0.8 + c * (1 - 1 / 0.8)]
}
function moveUpRange(min, max) {
    var step = (max - min) / 4
    return [min - step, max - step]
}
function moveDownRange(min, max) {
    var step = (max - min) / 4
    return [min + step, max + step]
}

// The blood pressures: whole mmHg, valid when both lie in their ranges and the
// systolic is above the diastolic.
function pressuresValid(sys, dia, limits) {
    return sys >= limits[0] && sys <= limits[1] && dia >= limits[2] && dia <= limits[3] && sys > dia
}

// The calibration length for a probe: the largest listed length that the
// imaged depth holds, 0 when the depth is below every length.
function probeCalibrationLength(lengths, depth) {
    let best = 0
    for (let i = 0; i < lengths.length; ++i)
        if (lengths[i] <= depth && lengths[i] > best)
            best = lengths[i]
    return best
}

// The probe's calibration line along the right edge of the image, starting
// where the imaged depth starts when the image is centred above the Doppler
// strip: [x, y0, y1] in frame pixels.
function probeCalibrationPoints(width, height, pwHeight, depth, factor, length) {
    const x = width - 10
    const y0 = (height - pwHeight - depth * factor) / 2
    return [x, y0, y0 + length * factor]
}
