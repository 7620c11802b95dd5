.pragma library
// Carotid documents of the review suites, made with the plug-in's own
// document classes and filled, not stored yet.

var nullValue = 3.4028234663852886e38

// An IMT document; `o` may set diameter, imt (mm) and doppler.
function imt(car, o) {
    const doc = car.createPluginStudyDocument("IMT")
    doc.meanDiameter = o.diameter === undefined ? 6.234 : o.diameter
    doc.meanIMT = o.imt === undefined ? 0.6789 : o.imt
    doc.maxIMT = 0.8
    doc.minIMT = 0.5
    doc.stdDevIMT = 0.05
    doc.dopplerEnabled = o.doppler === true
    doc.meanPosVel = 55.556
    doc.diameter_CalibrationLogicalLength = 10
    doc.setDiameterCalibrationLine(Qt.point(600, 100), Qt.point(600, 200))
    doc.diameter_CalibrationValue = 10
    return doc
}

// A plaque document with two outlines of the walk fixture's `fillPlaque`.
function plaque(car, fixture, stenosi, black) {
    const doc = car.createPluginStudyDocument("Plaque")
    fixture.fillPlaque(doc, 2)
    doc.minDiam = 5.5
    doc.maxDiam = 7.25
    doc.stenosi = stenosi
    doc.stenosiCirc = 44.44
    doc.blackValue = black
    doc.whiteValue = 230
    doc.calibrationLogicalLength = 10
    doc.setCalibrationLine(Qt.point(600, 100), Qt.point(600, 200))
    doc.calibrationValue = 10
    return doc
}

// A stiffness-and-IMT document over a window from 2.0 s to `o.end` (4.0 s)
// at `fps`: three whole heart cycles of 0.5 s from 2.0 s and a fourth,
// incomplete one, each
// valid as `valid` says; IMT present over its first `imtSeconds`. `o` may
// set end, gapAt (a missing diameter sample), imtEditing, sbp, dbp and
// calibration; the results are computed.
function stiffness(car, fps, valid, imtSeconds, o) {
    const doc = car.createPluginStudyDocument("StiffnessAndIMT")
    const end = o.end === undefined ? 4.0 : o.end
    doc.maxDuration = end - 2.0
    doc.endTime = end
    const d = doc.instantDiameter, imt = doc.imt
    d.fps = fps
    imt.fps = fps
    for (const s of [doc.unfilteredDiameter, doc.velocityPositive, doc.velocityNegative,
                     doc.velocityMax, doc.velocityMin, doc.velocityEd])
        s.fps = fps
    for (let i = 0; i <= Math.round(end * fps); ++i) {
        const t = i / fps
        const phase = ((t - 2.0) % 0.5 + 0.5) % 0.5
        const rise = phase < 0.15 ? phase / 0.15 : (0.5 - phase) / 0.35
        // Each cycle has a stroke of its own, so cutting one changes the results.
        const k = ((Math.floor((t - 2.0 + 1e-9) / 0.5) % 4) + 4) % 4
        d.append(o.gapAt !== undefined && Math.abs(t - o.gapAt) < 1e-9 ? nullValue : 6.0 + (0.4 + 0.1 * k) * rise)
        imt.append(t >= 2.0 - 1e-9 && t < 2.0 + imtSeconds - 1e-9 ? 0.60 + 0.02 * (i % 3) : nullValue)
    }
    const pulses = []
    for (let k = 0; k < 4; ++k) {
        const start = 2.0 + 0.5 * k
        pulses.push([start, start + 0.15, k < 3 ? start + 0.5 : start + 0.15, valid[k] === true])
    }
    doc.pulses = pulses
    doc.imtEditing = o.imtEditing || []
    doc.systolicPressure = o.sbp === undefined ? 120 : o.sbp
    doc.diastolicPressure = o.dbp === undefined ? 80 : o.dbp
    doc.calibrationValue = o.calibration === undefined ? 10 : o.calibration
    doc.computeImplicitValues()
    doc.computeResults()
    return doc
}
