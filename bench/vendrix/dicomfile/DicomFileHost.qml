import QtQuick
import VDXCommon
import "../../../VDX_Sandbox/qml"

// What the source page and the creation popup behind it give the DICOM file
// popup, for the popup under measurement: this item stands in for both.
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
    readonly property var parentWindow: mainItem
    property alias fileNamesModel: fileNamesModel
    ListModel { id: fileNamesModel }

    SelectDicomFilePopup {
        id: selectDicomFilePopup
        objectName: "selectDicomFilePopup"
        sourceSelector: mainItem
    }
}
