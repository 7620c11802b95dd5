.pragma library

// What every screen does around its file and folder dialogs, so that they
// all behave alike: a dialog that cannot be shown is said, a file name
// typed without its type's ending gets it (a spreadsheet or a PDF viewer
// opens the file by that ending, the import finds an exchange folder by it),
// and the completion message tells where the file went.

// Opens `dialog`. Where no dialog can be shown, `notice` (a message dialog)
// tells the operator so with `icon`, instead of the button doing nothing;
// the answer is then false.
function open(dialog, notice, icon) {
    if (dialog && dialog.valid) {
        dialog.open()
        return true
    }
    if (notice) {
        notice.icon = icon
        notice.text = qsTr("No file or folder dialog can be shown on this desktop.")
        notice.open()
    }
    return false
}

// The chosen URL as text, with "." + `suffix` added when the chosen name does
// not already end so (in any case). An empty choice stays empty.
function withSuffix(url, suffix) {
    var text = url ? url.toString() : ""
    if (text === "" || !suffix)
        return text
    var ending = "." + String(suffix).toLowerCase()
    var name = text.substring(text.lastIndexOf("/") + 1)
    if (name === "" || name.toLowerCase().endsWith(ending))
        return text
    return text + ending
}

// The path of a local file URL as the operator reads it.
function localPath(url) {
    var text = url ? url.toString() : ""
    if (text.indexOf("file://") === 0)
        return decodeURIComponent(text.substring(7))
    return text
}

// The line of a completion message that says where the export went.
function savedAs(url) {
    return qsTr("Saved as:") + " " + localPath(url)
}

// The same for an export of several files into one folder.
function savedIn(url) {
    return qsTr("Saved in:") + " " + localPath(url)
}
