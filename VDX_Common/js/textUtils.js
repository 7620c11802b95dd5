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
