import QtQuick
import VDXCommon
import "../../../VDX_Sandbox/qml"

// The names the main window provides, and one tags popup and one calendar
// under measurement.
Item {
    id: mainItem
    width: 1000
    height: 800

    property bool enableClose: true
    readonly property FocusManager focusManager: KeyboardNavigation.focusManager
    property color colorOn: GlobalStyle.menuItemColorOn
    property int nTagSaved: 0

    property alias tags: tagsPopup
    property alias picker: calendar

    TagsArea { id: tagsPopup; documentType: "IMT" }

    Component.onCompleted: {
        KeyboardNavigation.enableKeyboardNavigation = true
        KeyboardNavigation.keyboardActive = true
    }

    function findNamed(item, name) {
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    property var tagLists: []

    // A custom tag offered in the list, chosen and removed again: two clicks,
    // each with the lists laid out again (their rows built) as before a frame.
    function clickPair() {
        if (tagLists.length === 0)
            tagLists = ["chosenList", "systemList", "customList"].map(n => findNamed(tagsPopup.contentItem, n))
        var row = tagsPopup.customTags[0]
        tagsPopup.addTag(row)
        tagLists.forEach(l => l.forceLayout())
        tagsPopup.removeTag(row)
        tagLists.forEach(l => l.forceLayout())
    }

    DatePicker { id: calendar; x: 500; y: 100 }
    function startCalendar() {
        calendar.setDate(new Date(2024, 0, 15))
        focusManager.groups = [calendar]
        focusManager.focusGroupItem(calendar)
        focusManager.pushGroups(calendar.focusGroups)
        calendar.calendarFocused = true
        focusManager.focusGroup(1)      // the next control of the page
    }
}
