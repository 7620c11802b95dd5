import QtQuick
import QtQuick.Layouts
import VDXCommon

// A text field of a record editor: enabled with the editor's fields, and
// marking the record modified on every change.
TextFieldCustom {
    id: field
    // The editor this field belongs to.
    required property RecordModule module
    Layout.fillWidth: true
    enabled: field.module.fieldEnabled
    onChanged: field.module.modified = true
}
