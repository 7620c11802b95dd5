.pragma library

// Time texts of the players, the timeline and the graph read-outs: minutes and
// seconds, hours in front only when there are any; the long form adds the
// milliseconds. Hours count within a day.

function pad(value, digits) {
    var text = String(value)
    while (text.length < digits)
        text = "0" + text
    return text
}

function shortText(date) {
    var hours = date.getUTCHours()
    var text = hours > 0 ? pad(hours, 2) + ":" : ""
    return text + pad(date.getUTCMinutes(), 2) + ":" + pad(date.getUTCSeconds(), 2)
}

function millisecondsToTimeString(ms) {
    if (!isFinite(ms))
        return "NaN:NaN"
    return shortText(new Date(Math.floor(ms)))
}

function secondsToTimeString(s) {
    return millisecondsToTimeString(s * 1000)
}

function millisecondsToTimeLongString(ms) {
    if (!isFinite(ms))
        return "NaN:NaN.NaN"
    // Half a millisecond first, so that the dropped fraction rounds to the nearest one.
    var date = new Date(Math.floor(ms + 0.5))
    return shortText(date) + "." + pad(date.getUTCMilliseconds(), 3)
}

function secondsToTimeLongString(s) {
    return millisecondsToTimeLongString(s * 1000)
}
