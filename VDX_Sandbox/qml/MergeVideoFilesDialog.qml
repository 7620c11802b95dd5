import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQml.Models
import VDXCommon

// The source page's dialog that collects several video files, or several
// DICOM files, and puts them by dragging in the order they are to be joined.
// It shares the source page's file dialog, its accept handler and its file
// list (names in scope); OK hands the shown order to the study creation popup.
Popup {
    id: mergeVideoFilesDialog

    width: 800
    height: 500
    padding: 0
    modal: true
    anchors.centerIn: parent
    closePolicy: Popup.NoAutoClose
    // Holds the keys while open, and gets them back when the preview closes:
    // otherwise Escape reached the creation popup beneath and closed it with
    // the files taken.
    focus: true

    // The source page that opens the dialog: the files chosen so far, how a
    // file is classified and accepted, and the popup and window behind it;
    // untyped, as that type is made of this one.
    required property var sourceSelector
    property var fileDelegates: []
    property var focusGroups: []
    // Set while a DICOM file is being converted for its preview: clicks then
    // start nothing new.
    property bool converting: false

    function rebuildFocusGroups() {
        focusGroups = Array.of(mergeCancel).concat(fileDelegates).concat([mergeAdd, mergeOk])
    }
    onFileDelegatesChanged: rebuildFocusGroups()

    function keysOn() {
        return KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    }

    // Shows one row's file in the selector's player popup; a DICOM file is
    // converted first, and one that gives no file opens the popup with the
    // reason in place of the picture.
    function filePreview(row, url) {
        if (converting)
            return
        converting = true
        row.isProcessingFile = true
        var path = String(url)
        console.log("file path: " + path)
        if (getFileType(path) === "dicom") {
            var converted = mergeVideoFilesDialog.sourceSelector.parentWindow.plugin.processDicomFile(path)
            mergeVideoFilesDialog.sourceSelector.previewTimer.source = converted ? String(converted) : ""
            mergeVideoFilesDialog.sourceSelector.previewTimer.start()
        } else {
            mergeVideoFilesDialog.sourceSelector.previewWindow.preview(path, "")
        }
        row.isProcessingFile = false
        converting = false
    }

    // "dicom", "video" or "" (no icon, played as it is), from the file's own
    // name as the source page classifies it: a DICOM file without extension
    // is still converted for its preview.
    function getFileType(filename) {
        var kind = mergeVideoFilesDialog.sourceSelector.fileKind(filename)
        return kind === "DICOM" ? "dicom" : (kind === "VIDEO" ? "video" : "")
    }

    function addFile() {
        if (converting)
            return
        mergeVideoFilesDialog.sourceSelector.multipleFiles = true
        var filters
        if (!mergeVideoFilesDialog.sourceSelector.firstFileChosen)
            filters = [qsTr("All supported files ") + "(" + mergeVideoFilesDialog.sourceSelector.parentWindow.mainWindow.supportedVideoFileExts + " " + mergeVideoFilesDialog.sourceSelector.parentWindow.mainWindow.dicomFileExts + ")",
                       "Dicom Files (" + mergeVideoFilesDialog.sourceSelector.parentWindow.mainWindow.dicomFileExts + ")",
                       "Video Files (" + mergeVideoFilesDialog.sourceSelector.parentWindow.mainWindow.supportedVideoFileExts + ")"]
        else if (mergeVideoFilesDialog.sourceSelector.isFirstFileDicom)
            filters = ["Dicom Files (" + mergeVideoFilesDialog.sourceSelector.parentWindow.mainWindow.dicomFileExts + ")"]
        else
            filters = ["Video Files (" + mergeVideoFilesDialog.sourceSelector.parentWindow.mainWindow.supportedVideoFileExts + ")"]
        mergeVideoFilesDialog.sourceSelector.genericFileDialog.nameFilters = filters
        mergeVideoFilesDialog.sourceSelector.genericFileDialog.open()
    }

    function addAccepted(url) {
        return mergeVideoFilesDialog.sourceSelector.fileAccepted(url)
    }

    function singularOrPlural(count) {
        if (mergeVideoFilesDialog.sourceSelector.isFirstFileDicom)
            return count === 1 ? "DICOM file" : "DICOM files"
        return count === 1 ? "Video file" : "Video files"
    }

    function removeFile(filename) {
        for (var i = 0; i < mergeVideoFilesDialog.sourceSelector.fileNamesModel.count; ++i) {
            if (mergeVideoFilesDialog.sourceSelector.fileNamesModel.get(i).filename === filename) {
                mergeVideoFilesDialog.sourceSelector.fileNamesModel.remove(i)
                var names = mergeVideoFilesDialog.sourceSelector.fileNames.slice()
                names.splice(i, 1)
                mergeVideoFilesDialog.sourceSelector.fileNames = names
                break
            }
        }
        if (mergeVideoFilesDialog.sourceSelector.fileNames.length === 0) {
            mergeVideoFilesDialog.sourceSelector.firstFileChosen = false
            mergeVideoFilesDialog.sourceSelector.parentWindow.sourceType = ""
        } else {
            mergeVideoFilesDialog.sourceSelector.parentWindow.sourceType = singularOrPlural(mergeVideoFilesDialog.sourceSelector.fileNames.length)
        }
        mergeVideoFilesDialog.sourceSelector.parentWindow.sourceFilenames = mergeVideoFilesDialog.sourceSelector.fileNames
    }

    // The order shown, as the file URLs.
    function shownOrder() {
        var order = new Array()
        for (var i = 0; i < visualModel.items.count; ++i)
            order.push(visualModel.items.get(i).model.url)
        return order
    }

    function accept() {
        if (converting || mergeVideoFilesDialog.sourceSelector.fileNamesModel.count === 0)
            return
        if (mergeVideoFilesDialog.sourceSelector.parentWindow.editingSource && mergeVideoFilesDialog.sourceSelector.multipleFiles) {
            if (mergeVideoFilesDialog.sourceSelector.isFirstFileDicom) {
                if (mergeVideoFilesDialog.sourceSelector.dicomSettingsOn())
                    mergeVideoFilesDialog.sourceSelector.parentWindow.dicom_data = mergeVideoFilesDialog.sourceSelector.parentWindow.plugin.preprocessFile(String(mergeVideoFilesDialog.sourceSelector.fileNames[0]))
            } else {
                mergeVideoFilesDialog.sourceSelector.parentWindow.dicom_data = null
            }
            mergeVideoFilesDialog.sourceSelector.parentWindow.editingSource = false
        }
        mergeVideoFilesDialog.sourceSelector.fileNames = shownOrder()
        mergeVideoFilesDialog.sourceSelector.parentWindow.sourceFilenames = mergeVideoFilesDialog.sourceSelector.fileNames
        close()
        mergeVideoFilesDialog.sourceSelector.parentWindow.stack.pop()
    }

    function cancel() {
        if (converting)
            return
        mergeVideoFilesDialog.sourceSelector.firstFileChosen = false
        mergeVideoFilesDialog.sourceSelector.parentWindow.sourceType = ""
        mergeVideoFilesDialog.sourceSelector.fileNames = []
        mergeVideoFilesDialog.sourceSelector.parentWindow.sourceFilenames = mergeVideoFilesDialog.sourceSelector.fileNames
        // Last: a change of the popup's files marks the source as defined.
        mergeVideoFilesDialog.sourceSelector.parentWindow.sourceDefined = false
        mergeVideoFilesDialog.sourceSelector.fileNamesModel.clear()
        close()
    }

    onVisibleChanged: {
        if (!keysOn())
            return
        if (visible)
            KeyboardNavigation.focusManager.pushGroups(focusGroups, mergeVideoFilesDialog)
        else
            KeyboardNavigation.focusManager.popGroups()
    }

    background: Rectangle { color: GlobalStyle.scContentColor }
    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }

    DelegateModel {
        id: visualModel
        model: mergeVideoFilesDialog.sourceSelector.fileNamesModel
        delegate: DropArea {
            id: rowSlot
            required property int index
            required property string filename
            required property string url
            readonly property int visualIndex: DelegateModel.itemsIndex
            width: fileList.width // qmllint disable unqualified
            height: 50
            onEntered: (drag) => {
                var from = drag.source.visualIndex
                if (from !== undefined && from !== visualIndex)
                    visualModel.items.move(from, visualIndex)
            }

            Rectangle {
                id: row
                objectName: "mergeRow"
                property bool hold: false
                property bool isProcessingFile: false
                property color previewColor: "green"
                property real lightAlpha: 0.1
                property color previewColorFilter: Qt.rgba(previewColor.r, previewColor.g, previewColor.b, lightAlpha)
                readonly property int visualIndex: rowSlot.visualIndex
                readonly property bool lit: KeyboardNavigation.keyboardActive ? activeFocus : rowArea.containsMouse
                width: rowSlot.width
                height: rowSlot.height
                z: hold ? 10 : 0
                color: hold ? "white" : "#f8f8f8"
                border.color: KeyboardNavigation.keyboardActive && activeFocus ? GlobalStyle.focusOutlineColor
                                                            : (rowArea.containsMouse && !KeyboardNavigation.keyboardActive ? "blue" : "gray")
                border.width: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && activeFocus ? 3 : 1
                transform: Scale {
                    origin.x: row.width / 2
                    origin.y: row.height / 2
                    xScale: row.hold ? 1.01 : 1
                    yScale: row.hold ? 1.01 : 1
                }
                Drag.active: row.hold
                Drag.source: row
                Drag.hotSpot.x: width / 2
                Drag.hotSpot.y: height / 2
                states: State {
                    when: row.hold
                    ParentChange { target: row; parent: fileList } // qmllint disable unqualified
                }
                Component.onCompleted: mergeVideoFilesDialog.fileDelegates = mergeVideoFilesDialog.fileDelegates.concat([row, removeButton]) // qmllint disable unqualified

                Rectangle {
                    anchors.fill: parent
                    color: row.lit || row.isProcessingFile ? row.previewColorFilter : "transparent"
                }
                MouseArea {
                    id: rowArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        KeyboardNavigation.keyboardActive = false
                        mergeVideoFilesDialog.filePreview(row, rowSlot.url) // qmllint disable unqualified
                    }
                }
                Row {
                    anchors.fill: parent
                    spacing: 5
                    Item {
                        width: 40
                        height: parent.height
                        Grid {
                            anchors.centerIn: parent
                            visible: rowArea.containsMouse || handle.containsMouse || row.hold
                            columns: 2
                            spacing: 2
                            Repeater {
                                model: 6
                                Rectangle {
                                    required property int index
                                    width: 4
                                    height: 4
                                    radius: 2
                                    color: handle.containsMouse ? (index < 2 ? "steelblue" : "green") : "gray" // qmllint disable unqualified
                                }
                            }
                        }
                    }
                    // The kind's picture is a mask: tinted as on the summary page.
                    ButtonSet02 {
                        objectName: "kindPicture"
                        width: 26
                        height: 26
                        anchors.verticalCenter: parent.verticalCenter
                        margin: 0
                        enabled: false
                        borderOn: false
                        tooltipEnabled: false
                        backLightDisabledColor: "gray"
                        readonly property string kind: mergeVideoFilesDialog.getFileType(rowSlot.filename) // qmllint disable unqualified
                        visible: kind !== ""
                        imageSource: kind === "video" ? "qrc:/VDX_Common/images/sourceVideo.png"
                                                      : "qrc:/VDX_Common/images/sourceDicom.png"
                    }
                    TextNormalElided {
                        width: parent.width - 40 - 26 - 40 - 15
                        anchors.verticalCenter: parent.verticalCenter
                        text: rowSlot.filename
                        elide: Text.ElideMiddle
                        textPixelSize: 14
                        textColor: "black"
                    }
                    Item {
                        width: 40
                        height: parent.height
                        ButtonSet02 {
                            id: removeButton
                            width: 30
                            height: 30
                            anchors.centerIn: parent
                            radius: 0
                            borderOn: false
                            imageSource: "qrc:/VDX_Common/images/close.png"
                            colorHovered: row.previewColor
                            tooltipText: qsTr("Remove file")
                            visible: (KeyboardNavigation.keyboardActive ? (row.activeFocus || activeFocus) : (rowArea.containsMouse || hovered))
                                     && !row.isProcessingFile
                            onClicked: {
                                if (!mergeVideoFilesDialog.converting) // qmllint disable unqualified
                                    mergeVideoFilesDialog.removeFile(rowSlot.filename)
                            }
                        }
                    }
                }
                // The handle: pressing lifts the row, dragging moves it along the list.
                MouseArea {
                    id: handle
                    objectName: "dragHandle"
                    width: 40
                    height: 40
                    hoverEnabled: true
                    drag.target: row
                    drag.axis: Drag.YAxis
                    onPressed: (mouse) => {
                        if (mergeVideoFilesDialog.converting) {
                            mouse.accepted = false
                            return
                        }
                        row.hold = true
                    }
                    onReleased: {
                        row.hold = false
                        row.y = 0
                    }
                }
                Keys.onPressed: (event) => {
                    if (!mergeVideoFilesDialog.keysOn())
                        return
                    if (event.key === Qt.Key_Tab) {
                        KeyboardNavigation.focusManager.focusNextGroup()
                        KeyboardNavigation.keyboardActive = true
                    } else if (event.key === Qt.Key_Backtab) {
                        KeyboardNavigation.focusManager.focusPreviousGroup()
                        KeyboardNavigation.keyboardActive = true
                    } else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter
                               || event.key === Qt.Key_Return) {
                        mergeVideoFilesDialog.filePreview(row, rowSlot.url)
                    } else {
                        return
                    }
                    event.accepted = true
                }
            }
        }
    }

    Column {
        anchors.fill: parent
        Rectangle {
            width: parent.width
            height: GlobalStyle.scTopHeight
            color: GlobalStyle.scTopColor
            Text {
                x: GlobalStyle.scLeftMargin
                anchors.verticalCenter: parent.verticalCenter
                text: "Merge video files"
                font.family: "Helvetica"
                font.pixelSize: 30
                font.weight: Font.Thin
                color: "#999"
            }
            ButtonSet02_archive {
                id: mergeCancel
                objectName: "mergeCancel"
                width: GlobalStyle.archiveTopButtonDim
                height: GlobalStyle.archiveTopButtonDim
                anchors.right: parent.right
                anchors.rightMargin: GlobalStyle.scRightMargin
                anchors.verticalCenter: parent.verticalCenter
                radius: GlobalStyle.archiveTopButtonRadius
                margin: 4
                imageSource: "qrc:/VDX_Common/images/cancel.png"
                tooltipText: qsTr("Cancel")
                onClicked: mergeVideoFilesDialog.cancel()
            }
            Rectangle {
                width: parent.width
                height: 1
                anchors.bottom: parent.bottom
                color: GlobalStyle.scLineColor
            }
        }
        Item {
            width: parent.width
            height: parent.height - GlobalStyle.scTopHeight
            ListView {
                id: fileList
                objectName: "mergeList"
                anchors.fill: parent
                anchors.leftMargin: 120
                anchors.rightMargin: 120
                anchors.topMargin: 20
                anchors.bottomMargin: 20
                spacing: 10
                clip: true
                model: visualModel
                interactive: false
            }
            ButtonSet02_archive {
                id: mergeOk
                objectName: "mergeOk"
                visible: mergeVideoFilesDialog.sourceSelector.fileNamesModel.count > 0
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: GlobalStyle.scRightMargin
                imageSource: "qrc:/VDX_Common/images/ok.png"
                tooltipText: qsTr("OK")
                onClicked: mergeVideoFilesDialog.accept()
            }
            AddButton {
                id: mergeAdd
                objectName: "mergeAdd"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: GlobalStyle.scRightMargin
                tooltipText: qsTr("Add new file")
                onClicked: mergeVideoFilesDialog.addFile()
            }
        }
    }
}
