import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import VDXCommon

// The popup in which one record (patient, operator, institute, protocol,
// tag) is viewed, browsed, edited, created or deleted. It knows no record
// type: it loads an editor module and drives it through load, newId,
// validate, save, clear, clearFlags and remove. The links to a record's
// studies and documents are handed to the popup's holder as signals.
Popup {
    id: mm
    modal: true
    focus: true
    padding: 0
    anchors.centerIn: parent
    width: 900
    height: 600

    // The main window, which the editors read their validator and picture
    // patterns from; untyped, as the window is no type of its own.
    required property var mainWindow
    // The list the records are shown in, re-queried after a deletion.
    property RecordTable table: null
    // The editor's file; the editor is made with this popup handed to it.
    property string moduleSource: ""
    readonly property RecordModule module: loader.item as RecordModule
    property int mode: -1
    readonly property int viewMode: 0
    readonly property int editMode: 1
    readonly property int addMode: 2
    readonly property int galleryMode: 3
    property int modelCount: -1
    property int idx: 0
    property int targetWidth: 900
    property int targetHeight: 600
    property color backColor: GlobalStyle.bgDimColorDark
    property string title: "title is not set"
    readonly property bool canWrite: {
        mode
        if (String(moduleSource).endsWith("OperatorModule.qml"))
            return AuthenticationManager.isAdmin() || (module !== null && AuthenticationManager.isCurrentLogged(module.id))
        return AuthenticationManager.canWriteArchives()
    }
    readonly property string lowerName: module ? String(module.moduleName).toLowerCase() : ""
    property var focusGroups: Array.of(previousButton, nextButton, passwordButton, editButton, saveButtonS, closeButton)
                              .concat(module && module.focusGroups ? module.focusGroups : []).concat([deleteButton])
    property alias saveButtonS: saveButtonS

    // Each clear gives the module a record of its own making; the one it
    // replaces goes with it, unless the linked-records link handed it to the
    // studies tab, whose filter still shows it.
    property var madeRecord: null
    property var handedRecord: null

    signal saveEvent()
    signal previousEvent()
    signal nextEvent()
    signal backEvent()
    signal studiesAsked(var item)
    signal documentsAsked(var item)

    function isViewMode() { return mode === viewMode }
    function isEditMode() { return mode === editMode }
    function isAddMode() { return mode === addMode }

    function setMode(newMode, suffix) {
        mode = newMode
        title = module.moduleName + " - " + suffix
    }
    function view(targetID) {
        if (targetID <= -1)
            return
        setMode(viewMode, qsTr("View"))
        module.load(targetID)
        module.modified = false
        module.fieldEnabled = false
        open()
    }
    function edit(targetID) {
        if (targetID <= -1)
            return
        setMode(editMode, qsTr("Edit"))
        module.load(targetID)
        module.modified = false
        module.fieldEnabled = true
        open()
    }
    function viewToEdit() {
        setMode(editMode, qsTr("Edit"))
        module.fieldEnabled = true
    }
    function clearModule() {
        var replaced = module.item
        module.clear()
        if (replaced && replaced === madeRecord && replaced !== handedRecord)
            replaced.destroy()
        madeRecord = module.item
    }
    function add() {
        // A popup reopened while it was still closing never reports closed:
        // a new record starts from empty fields all the same.
        clearModule()
        setMode(addMode, qsTr("Add"))
        module.newId()
        module.modified = false
        module.fieldEnabled = true
        open()
    }
    function cancel(currentMode) {
        if (currentMode === editMode) {
            module.clearFlags()
            view(module.id)
        } else {
            close()
        }
    }
    function saveItem() {
        if (module.validate())
            save()
    }
    function save() {
        if (!module.save())
            return
        view(module.id)
        saveEvent()
    }
    function deleteItem() {
        module.fieldEnabled = false
        module.remove()
        close()
        table.model.refresh()
    }
    function back() { backEvent() }

    function relatedText() {
        if (!module)
            return ""
        var part = function(count, label, target) {
            if (count < 0)
                return ""
            return label + ": " + (count > 0 ? "<a href='" + target + "'>" + count + "</a>" : String(count))
        }
        var studies = part(module.relatedStudies, qsTr("LINKED STUDIES"), "fStudies")
        var documents = part(module.relatedDocuments, qsTr("LINKED DOCUMENTS"), "fDocuments")
        var prefix = mode === editMode ? qsTr("CANNOT BE DELETED BECAUSE THERE ARE") + " " : ""
        return "<p>" + prefix + " " + studies + (studies !== "" ? "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;" : "") + documents + "</p>"
    }

    onModuleSourceChanged: loader.setSource(moduleSource, { "manager": mm })
    onClosed: {
        if (module) {
            clearModule()
            module.modified = false
        }
    }
    onVisibleChanged: {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        if (visible)
            KeyboardNavigation.focusManager.pushGroups(focusGroups, mm)
        else
            KeyboardNavigation.focusManager.popGroups()
    }

    T.Overlay.modal: Rectangle { color: mm.backColor } // qmllint disable unqualified
    background: Rectangle { color: GlobalStyle.scContentColor }

    enter: Transition {
        SequentialAnimation {
            PropertyAction { target: content; property: "opacity"; value: 0 }
            ParallelAnimation {
                NumberAnimation { property: "width"; from: mm.targetWidth * GlobalStyle.popupEnterAniZoom; to: mm.targetWidth
                                  duration: GlobalStyle.popupEnterWidthAniTime; easing.type: Easing.InCubic }
                NumberAnimation { property: "height"; from: mm.targetHeight * GlobalStyle.popupEnterAniZoom; to: mm.targetHeight
                                  duration: GlobalStyle.popupEnterHeightAniTime; easing.type: Easing.InCubic }
            }
            NumberAnimation { target: content; property: "opacity"; to: 1; duration: GlobalStyle.popupEnterOpacityAniTime }
        }
    }
    exit: Transition {
        SequentialAnimation {
            NumberAnimation { target: content; property: "opacity"; to: 0; duration: GlobalStyle.popupExitOpacityAniTime }
            ParallelAnimation {
                NumberAnimation { property: "width"; to: mm.targetWidth * GlobalStyle.popupEnterAniZoom
                                  duration: GlobalStyle.popupEnterWidthAniTime; easing.type: Easing.InCubic }
                NumberAnimation { property: "height"; to: mm.targetHeight * GlobalStyle.popupEnterAniZoom
                                  duration: GlobalStyle.popupEnterHeightAniTime; easing.type: Easing.InCubic }
            }
        }
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: GlobalStyle.scTopHeight
            color: GlobalStyle.scTopColor
            Rectangle { visible: GlobalStyle.scTopLine; width: parent.width; height: 1; anchors.bottom: parent.bottom; color: GlobalStyle.scLineColor }

            Row {
                anchors.left: parent.left
                anchors.leftMargin: GlobalStyle.scLeftMargin
                anchors.verticalCenter: parent.verticalCenter
                spacing: GlobalStyle.archiveTopButtonSpacing
                visible: mm.mode === mm.viewMode
                TopButton {
                    id: previousButton
                    objectName: "previousButton"
                    imageSource: "qrc:/VDX_Common/images/previous.png"
                    tooltipText: qsTr("Go to previous ") + mm.lowerName
                    enabled: mm.idx > 0
                    onClicked: mm.previousEvent()
                }
                TopButton {
                    id: nextButton
                    objectName: "nextButton"
                    imageSource: "qrc:/VDX_Common/images/next.png"
                    tooltipText: qsTr("Go to next ") + mm.lowerName
                    enabled: mm.idx < mm.modelCount - 1
                    onClicked: mm.nextEvent()
                }
                Text {
                    objectName: "positionText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: (mm.idx + 1) + " / " + mm.modelCount
                    font.pixelSize: 13
                    color: "#777"
                }
            }
            MultiLabel {
                objectName: "titleLabel"
                index: 4
                anchors.centerIn: parent
                text: mm.title
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: GlobalStyle.scRightMargin
                anchors.verticalCenter: parent.verticalCenter
                spacing: GlobalStyle.archiveTopButtonSpacing
                TopButton {
                    id: passwordButton
                    objectName: "passwordButton"
                    imageSource: "qrc:/VDX_Common/images/padlock.png"
                    tooltipText: qsTr("Change Password")
                    // Only an administrator can set a password here.
                    visible: mm.canWrite && mm.mode === mm.editMode && !!mm.module && mm.module.hasPassword
                             && AuthenticationManager.isAdmin()
                    onClicked: mm.module.openPasswordPopup()
                }
                TopButton {
                    id: editButton
                    objectName: "editButton"
                    imageSource: "qrc:/VDX_Common/images/edit.png"
                    tooltipText: qsTr("Edit")
                    visible: mm.canWrite && mm.mode === mm.viewMode
                    onClicked: mm.viewToEdit()
                }
                TopButton {
                    id: saveButtonS
                    objectName: "saveButtonS"
                    imageSource: "qrc:/VDX_Common/images/save.png"
                    tooltipText: qsTr("Save")
                    visible: mm.canWrite && (mm.mode === mm.editMode || mm.mode === mm.addMode)
                    viewBadge: !!mm.module && mm.module.modified
                    badgeValue: "*"
                    badgeColor: "red"
                    badgeTextSize: 16
                    onClicked: {
                        forceActiveFocus()
                        mm.saveItem()
                    }
                }
                Item { width: GlobalStyle.archiveTopButtonGroupSpacing; height: 1 }
                TopButton {
                    id: closeButton
                    objectName: "closeButton"
                    imageSource: "qrc:/VDX_Common/images/cancel.png"
                    tooltipText: qsTr("Close")
                    onClicked: {
                        forceActiveFocus()
                        mm.cancel(mm.mode)
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            Loader {
                id: loader
                anchors.fill: parent
                anchors.margins: 10
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: GlobalStyle.scBottomHeight
            color: GlobalStyle.scBottomColor
            Rectangle { visible: GlobalStyle.scBottomLine; width: parent.width; height: 1; color: GlobalStyle.scLineColor }
            Text {
                id: relatedRecords
                objectName: "relatedRecords"
                anchors.centerIn: parent
                visible: mm.mode === mm.viewMode || (mm.mode === mm.editMode && !!mm.module && !mm.module.erasable)
                textFormat: Text.RichText
                text: { mm.module ? [mm.module.relatedStudies, mm.module.relatedDocuments] : null; return mm.relatedText() }
                font.pixelSize: 11
                font.bold: true
                color: "#999"
                onLinkActivated: (link) => {
                    var item = mm.module.item
                    mm.handedRecord = item
                    if (link === "fStudies")
                        mm.studiesAsked(item)
                    else if (link === "fDocuments")
                        mm.documentsAsked(item)
                    mm.close()
                }
            }
            TopButton {
                id: deleteButton
                objectName: "deleteButton"
                anchors.centerIn: parent
                imageSource: "qrc:/VDX_Common/images/trash.png"
                tooltipText: qsTr("Delete")
                visible: mm.mode === mm.editMode && !!mm.module && mm.module.erasable
                onClicked: mm.deleteItem()
            }
        }
    }

    component TopButton: ButtonSet02_archive {
        width: GlobalStyle.archiveTopButtonDim
        height: GlobalStyle.archiveTopButtonDim
        radius: GlobalStyle.archiveTopButtonRadius
        margin: 4
    }
}
