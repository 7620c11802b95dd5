import QtQuick
import VDXCommon

// A page of the carotid set-up panel: a row of sections, the keyboard groups
// it offers and whether what it sets up is complete.
Row {
    property var focusGroups: []
    property bool valid: true
    spacing: GlobalStyle.spcSpacing
}
