.pragma library

// Date tests and locale date texts shared by every screen: one stateless
// instance for all importers of the module.

// True only for a Date object holding a real time (not an invalid date).
function isValidDate(d) {
    return Object.prototype.toString.call(d) === "[object Date]" && !isNaN(d.getTime())
}

// The date in the default locale's short format (QLocale::ShortFormat).
function toShortDate(d) {
    return d.toLocaleString(Qt.locale(), Qt.locale().dateFormat(1))
}

// The date in the default locale's long format (QLocale::LongFormat).
function toLongDate(d) {
    return d.toLocaleString(Qt.locale(), Qt.locale().dateFormat(0))
}
