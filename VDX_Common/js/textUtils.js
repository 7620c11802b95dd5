.pragma library

// Text helpers for styled (rich) texts.

// Data put into a styled text (names, identifiers, server answers, typed
// names) must show as typed, never as markup: "<b>" stays "<b>".
function escapeHtml(value) {
    if (value === undefined || value === null)
        return ""
    return String(value).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                        .replace(/"/g, "&quot;").replace(/'/g, "&#39;")
}

// A remaining time in milliseconds as "h:mm:ss" from one hour on, else "mm:ss";
// parts of a second are dropped.
function remainingTime(milliseconds) {
    var s = Math.floor(milliseconds / 1000)
    var hours = Math.floor(s / 3600)
    s -= 3600 * hours
    var minutes = Math.floor(s / 60)
    var seconds = s - 60 * minutes
    function two(n) { return (n < 10 ? "0" : "") + n }
    return hours > 0 ? hours + ":" + two(minutes) + ":" + two(seconds) : two(minutes) + ":" + two(seconds)
}

// A person's name as shown: the parts that are there, one blank between
// them ("Mario Rossi" for a patient without a middle name).
function fullName(first, middle, last) {
    return [first, middle, last].filter(function(part) {
        return part !== undefined && part !== null && String(part).trim() !== ""
    }).map(function(part) { return String(part).trim() }).join(" ")
}

// The dashes that stand for a missing number in the width of `decimals`
// decimals: "-.--" for two, "-.---" for three, "-.-" for one or none.
function dashes(decimals) {
    return "-." + "-".repeat(Math.max(1, decimals))
}

// A number is missing when it is absent, not finite, or the documents'
// `missing` marker.
function isMissing(value, missing) {
    return value === undefined || value === null || value === missing || !isFinite(value)
}

// `value` with `decimals` decimals, or for a missing one `shownWhenMissing`
// (the dashes of that width unless given), so that a gap never reads as 0.
function valueText(value, decimals, missing, shownWhenMissing) {
    if (isMissing(value, missing))
        return shownWhenMissing === undefined ? dashes(decimals) : shownWhenMissing
    return Number(value).toFixed(decimals)
}
