import QtQuick

// The same road in the program's default window, 1366 x 768, as a new user
// meets it: at every step nothing lies outside the window or its popup, and
// no QML warning or error is logged.
FmdRoad {
    name: "FmdFit"
    walk: "fit_fmd"
    windowWidth: 1366
    windowHeight: 768
    fitChecks: true
    // Pixels wider than they are high: the calibration warning shows too.
    pixelDeltaX: 0.012
}
