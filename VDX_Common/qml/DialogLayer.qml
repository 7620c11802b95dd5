pragma Singleton
import QtQuick

// Where the program's dialogs go: one instance per engine, read as
// `DialogLayer.overlay` by every popup that must lie over the whole window.
// The main window sets `overlay` to its full-window item over the window's
// popup layer; until then, and where there is no main window, it is null.
QtObject {
    property Item overlay: null

    // The overlay, or `fallback` where there is none (a screen shown alone).
    function overOr(fallback: Item): Item {
        return overlay ? overlay : fallback
    }
}
