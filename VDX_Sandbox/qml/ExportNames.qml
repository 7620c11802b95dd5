import QtQuick

// File names made from stored identifiers. An identifier can come from
// another installation's exchange folder, so it is cleaned before it names a
// file: only letters, digits, "-" and "_" stay, so that a name never leaves
// the chosen folder nor hides itself.
QtObject {
    function clean(text) {
        var name = String(text === undefined || text === null ? "" : text).replace(/[^A-Za-z0-9_-]/g, "_")
        return name === "" ? "_" : name
    }
    // The chosen folder (as a URL text, without a trailing "/") joined with a cleaned name.
    function inFolder(folderUrl, name, suffix) {
        var s = String(folderUrl)
        if (s.endsWith("/"))
            s = s.substring(0, s.length - 1)
        return s + "/" + clean(name) + (suffix || "")
    }
}
