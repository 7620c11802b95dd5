pragma Singleton
import QtQuick

// Where the program's dialogs go: one instance per engine, read as
// `DialogLayer.overlay` by every popup that must lie over the whole window.
// The main window sets `overlay` to its full-window item over the window's
// popup layer, and `window` to itself; until then, and where there is no main
// window, both are null.
QtObject {
    property Item overlay: null
    // The main window: its quit guard (`enableClose`), which an open dialog
    // holds, and the component of the stored-document review popup
    // (`reviewComponent`). Untyped: the window's type is the program's.
    property var window: null

    // Lets the main window close, or keeps it open while a dialog is shown;
    // a window without the guard is left alone.
    function allowClose(allowed: bool) {
        if (window && window.enableClose !== undefined)
            window.enableClose = allowed
    }

    // The overlay, or `fallback` where there is none (a screen shown alone).
    function overOr(fallback: Item): Item {
        return overlay ? overlay : fallback
    }
}
