import QtQuick
import VDXCommon

// What a review shows while it writes the document it exports.
VDXDialogWithProgressBar {
    objectName: "exportProgressDialog"
    displayedText: qsTr("Exporting document...")
    indeterminateProgressBar: true
}
