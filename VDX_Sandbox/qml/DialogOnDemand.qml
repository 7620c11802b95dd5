import QtQuick

// One of the window's dialogs, made the first time it is opened and kept
// from then on: the login shows none of them, and making them all with the
// window held up its first frame. Callers open it through this holder as
// they would the dialog, which is found by its own object name once made.
QtObject {
    // What the dialog is made of; it names its own parent item.
    default property Component component
    // The object the dialog is made a child of, to go with it.
    required property QtObject host

    property var dialog: null

    function open() {
        if (dialog === null)
            dialog = component.createObject(host)
        dialog.open()
    }
}
