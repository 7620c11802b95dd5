import QtQuick

// What the record popup drives in every record editor (patient, institute,
// operator, protocol, tag): the record shown, its state on screen, and the
// operations load, newId, validate, save, clear, clearFlags and remove, which
// each editor has its own way of doing. The popup hands itself over as
// `manager` when it loads the editor.
Item {
    // The record popup: its mode, its save button and the main window;
    // untyped, as that type is made of this one.
    required property var manager
    property string moduleName: ""
    // The record being shown or edited.
    property var item: null
    readonly property int id: item ? item.id : -1
    property bool modified: false
    property bool fieldEnabled: false
    property int relatedStudies: -1
    property int relatedDocuments: -1
    property bool erasable: false
    property bool hasPassword: false
    property var errorList: []
    property var focusGroups: []

    function load(targetID) {}
    function newId() {}
    function validate() { return true }
    function save() { return true }
    function clear() {}
    function clearFlags() {}
    function remove() { return true }
    function openPasswordPopup() {}
}
