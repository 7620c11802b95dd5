import QtQuick
import QtQuick.Layouts
import VDXCommon

// A filter combo box of the studies panel: its choices are computed each
// time its list is about to show, and a choice hands the chosen element on.
// Whether it shows its icon is the archive's choice, given where it is used.
ExtendedComboBox {
    id: combo
    // Five equal columns in the filter grids.
    Layout.fillWidth: true
    Layout.preferredWidth: 1
    Layout.preferredHeight: 40

    property var choices: function() { return [] }
    signal chosen(var element)
    signal opening()
    signal closing()
    signal opened()

    Connections {
        target: combo.popup
        function onAboutToShow() {
            combo.model = combo.choices()
            combo.opening()
        }
        function onAboutToHide() { combo.closing() }
        function onOpened() { combo.opened() }
    }
    onActivated: (index) => {
        var items = combo.model
        if (index >= 0 && items && index < items.length)
            combo.chosen(items[index])
    }
}
