import QtQuick
import VDXCommon
import "../../../VDX_Sandbox/qml"

// The names the main window, the creation popup and the source page give the
// DICOM file popup, for the popup under measurement.
Item {
    id: mainItem
    width: 1366
    height: 768

    readonly property FocusManager focusManager: KeyboardNavigation.focusManager
    property var fileNames: []
    property bool firstFileChosen: false
    property string sourceType: ""
    property bool sourceDefined: false
    property var sourceFilenames: []
    property var dicom_data: null
    property bool editingSource: true
    property bool live: false
    ListModel { id: fileNamesModel }

    SelectDicomFilePopup {
        id: selectDicomFilePopup
        objectName: "selectDicomFilePopup"
    }
}
