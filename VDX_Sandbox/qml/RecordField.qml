import QtQuick
import QtQuick.Layouts
import VDXCommon

// A text field of a record editor: enabled with the editor's fields, and
// marking the record modified on every change.
TextFieldCustom {
    Layout.fillWidth: true
    enabled: fieldEnabled
    onChanged: modified = true
}
