.pragma library

// The rules for a typed preset name, shared by the preset popups. A preset is
// stored as the file "<name>.<modality>", so a name must be one plain file
// name; the preset service checks that again before it writes anything.

// The name as stored: trimmed of blanks at both ends and in lower case.
function normalized(text) {
    if (text === undefined || text === null)
        return ""
    return String(text).trim().toLowerCase()
}

// Why a normalized name cannot be stored, or "" when it can:
// "empty"    nothing typed (blanks only);
// "reserved" the built-in preset "default" (the lists never show it, so it
//            would be stored unseen, or replace the built-in one unasked);
// "unsafe"   "." or "..", a path separator or a control character.
function refusal(name) {
    if (name === "")
        return "empty"
    if (name === "default")
        return "reserved"
    if (name === "." || name === ".." || /[\/\\\u0000-\u001f\u007f-\u009f]/.test(name))
        return "unsafe"
    return ""
}

// Whether the list `names` holds `name`, letter case ignored.
function listed(names, name) {
    if (!names || names.length === undefined)
        return false
    const wanted = String(name).toLowerCase()
    for (let i = 0; i < names.length; ++i) {
        if (names[i] !== undefined && names[i] !== null && String(names[i]).toLowerCase() === wanted)
            return true
    }
    return false
}
