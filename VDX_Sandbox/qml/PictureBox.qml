import QtQuick
import QtQuick.Layouts
import QtQuick.Dialogs
import VDXCommon

// The 80 x 80 picture of a record as the picture provider serves it, with
// buttons to choose a new picture file or remove the picture. Nothing is
// stored here: the editor stores `imageSource` with the record.
GridLayout {
    id: box
    columns: 2
    columnSpacing: 6
    // The editor this picture belongs to.
    required property RecordModule module
    property string imageProviderUrl: ""
    property int imageId: -1
    property url imageSource: imageProviderUrl + imageId
    property Item defaultFocusItem: frame
    readonly property bool isProviderAddress: String(imageSource).indexOf("image://") === 0
    readonly property bool removed: String(imageSource) === imageProviderUrl + "-1"

    function reset() {
        imageSource = Qt.binding(function() { return box.imageProviderUrl + box.imageId })
    }

    Rectangle {
        id: frame
        objectName: "pictureFrame"
        Layout.rowSpan: 2
        width: 80
        height: 80
        color: "transparent"
        border.width: KeyboardNavigation.enableKeyboardNavigation && KeyboardNavigation.keyboardActive && activeFocus ? 3 : 1
        border.color: border.width === 3 ? GlobalStyle.focusOutlineColor : "#FF999999"
        activeFocusOnTab: false
        Image {
            anchors.fill: parent
            anchors.margins: 2
            fillMode: Image.PreserveAspectFit
            cache: false
            source: box.imageId === -1 ? "" : box.imageSource
        }
        Keys.onTabPressed: addButton.forceActiveFocus()
        Keys.onBacktabPressed: KeyboardNavigation.focusManager.focusPreviousGroup()
    }
    ButtonSet02_archive {
        id: addButton
        objectName: "addPictureButton"
        width: 20
        height: 20
        radius: 10
        imageSource: "qrc:/VDX_Common/images/MD-ZoomIn.png"
        tooltipText: qsTr("Add New Picture")
        enabled: box.module.fieldEnabled
        onClicked: fileDialog.open()
        Keys.onTabPressed: removeButton.forceActiveFocus()
        Keys.onBacktabPressed: frame.forceActiveFocus()
    }
    ButtonSet02_archive {
        id: removeButton
        objectName: "removePictureButton"
        width: 20
        height: 20
        radius: 10
        imageSource: "qrc:/VDX_Common/images/MD-ZoomOut.png"
        tooltipText: qsTr("Remove Picture")
        enabled: box.module.fieldEnabled
        onClicked: {
            box.imageSource = box.imageProviderUrl + "-1"
            box.module.modified = true
        }
        Keys.onTabPressed: KeyboardNavigation.focusManager.focusNextGroup()
        Keys.onBacktabPressed: addButton.forceActiveFocus()
    }
    FileDialog {
        id: fileDialog
        title: qsTr("Please choose a file")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("Image files (") + box.module.manager.mainWindow.supportedImageFileExts + ")"]
        onAccepted: box.chooseFile(selectedFile)
    }
    function chooseFile(url) {
        imageSource = url
        module.modified = true
    }

    // Stores the picture for an entity, as the institute and operator editors
    // do before the record itself: a removal clears it, a chosen file is read in.
    // Answers false when a file or a removal could not be stored.
    function storeFor(entity) {
        if (removed)
            imageSource = ""
        if (entity.saveImage(imageSource))
            reset()
        if (!isProviderAddress) {
            reset()
            return false
        }
        return true
    }
}
