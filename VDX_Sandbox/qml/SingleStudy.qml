import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon
import Velan 1.0
import VendrixShell

// The modal popup that shows one study of a studies list at a time and steps
// through its rows; its content is the study view.
//
// Opening it (the archive's studies table does this for a row):
//   var popup = Qt.createComponent("SingleStudy.qml").createObject(mainItem, {
//       "mainWindow": mainItem, "studiesTable": table, "docUtils": utilities,
//       "studies_model": model, "study_idx": row, "currentPlugin": plugin,
//       "currentStudyId": model.get(row).study_id, "currentStudy": model.get(row) })
//   popup.open(); popup.reloadStudy()
// or, knowing only the study's database id: create it with `studies_model`
// alone, open() it and call showStudyById(id), which finds the row (false
// when the list has no such study).
Popup {
    id: singleStudyPopup
    objectName: "singleStudyPopup"

    // The main window; untyped, as the window is no type of its own.
    required property var mainWindow
    // The archive's studies list the popup was opened from, whose selection
    // follows the shown study; none elsewhere. Untyped: a stand-in will do.
    property var studiesTable: null
    // The document utilities the documents bar duplicates and deletes with.
    property var docUtils: null
    property var studies_model
    property var study_idx: 0
    property var currentStudy
    property var currentPlugin
    property var currentStudyId
    property int targetWidth: mainWindow.width - 120
    property int targetHeight: mainWindow.height - 30
    // The row whose study the view shows; a row that fails to load leaves it.
    property int shownIdx: -1

    signal previousPressed()
    signal nextPressed()

    width: targetWidth
    height: targetHeight
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0

    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }
    background: Rectangle { color: GlobalStyle.scContentColor; radius: 6 }

    enter: Transition {
        SequentialAnimation {
            PropertyAction { target: content; property: "opacity"; value: 0 }
            PropertyAction { target: singleStudyPopup; property: "width"; value: singleStudyPopup.targetWidth * GlobalStyle.popupEnterAniZoom }
            PropertyAction { target: singleStudyPopup; property: "height"; value: singleStudyPopup.targetHeight * GlobalStyle.popupEnterAniZoom }
            ParallelAnimation {
                NumberAnimation { target: singleStudyPopup; property: "width"; to: singleStudyPopup.targetWidth; duration: GlobalStyle.popupEnterWidthAniTime; easing.type: Easing.InCubic }
                NumberAnimation { target: singleStudyPopup; property: "height"; to: singleStudyPopup.targetHeight; duration: GlobalStyle.popupEnterHeightAniTime; easing.type: Easing.InCubic }
            }
            NumberAnimation { target: content; property: "opacity"; from: 0; to: 1; duration: GlobalStyle.popupEnterOpacityAniTime }
        }
    }
    exit: Transition {
        SequentialAnimation {
            NumberAnimation { target: content; property: "opacity"; from: 1; to: 0; duration: GlobalStyle.popupExitOpacityAniTime }
            ParallelAnimation {
                NumberAnimation { target: singleStudyPopup; property: "height"; from: singleStudyPopup.targetHeight; to: singleStudyPopup.targetHeight * GlobalStyle.popupExitZoomAniTime; duration: GlobalStyle.popupExitHeightAniTime }
                NumberAnimation { target: singleStudyPopup; property: "width"; from: singleStudyPopup.targetWidth; to: singleStudyPopup.targetWidth * GlobalStyle.popupExitZoomAniTime; duration: GlobalStyle.popupExitWidthAniTime }
            }
        }
    }

    function reloadStudy() {
        if (!studies_model || study_idx < 0 || study_idx >= studies_model.count)
            return
        var row = studies_model.get(study_idx)
        var plugin = PluginManager.getPlugin(row.plugin_uuid)
        if (!viewEntity.fillEntity(row, plugin)) {
            // The view keeps the study it shows, and so do the counter and
            // the actions.
            study_idx = shownIdx
            loadFailed.open()
            return
        }
        currentStudy = row
        currentPlugin = plugin
        currentStudyId = row.study_id
        shownIdx = study_idx
    }

    function showStudyById(studyId) {
        if (!studies_model)
            return false
        for (var i = 0; i < studies_model.count; ++i) {
            if (Number(studies_model.get(i).study_id) === Number(studyId)) {
                study_idx = i
                reloadStudy()
                return shownIdx === i
            }
        }
        return false
    }

    onPreviousPressed: {
        study_idx = Math.max(0, study_idx - 1)
        reloadStudy()
    }
    onNextPressed: {
        study_idx = Math.min(studies_model ? studies_model.count - 1 : 0, study_idx + 1)
        reloadStudy()
    }

    Component.onCompleted: {
        if (currentStudy)
            reloadStudy()
    }

    property bool holdsGroups: false
    onVisibleChanged: {
        if (visible) {
            if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
                KeyboardNavigation.focusManager.pushGroups(viewEntity.focusGroups, viewEntity)
                holdsGroups = true
            }
        } else if (holdsGroups) {
            holdsGroups = false
            KeyboardNavigation.focusManager.popGroups()
        }
    }

    onClosed: {
        var id = viewEntity.study ? viewEntity.study.id : -1
        ArchiveLists.studyFilter.refresh()
        viewEntity.unload()
        if (studiesTable)
            studiesTable.selectStudy(id)
    }

    Rectangle {
        id: content
        anchors.fill: parent
        color: "transparent"
        focus: true

        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Left) {
                singleStudyPopup.previousPressed()
                viewEntity.refreshStudy()
                event.accepted = true
            } else if (event.key === Qt.Key_Right) {
                singleStudyPopup.nextPressed()
                viewEntity.refreshStudy()
                event.accepted = true
            } else if (event.key === Qt.Key_Down) {
                event.accepted = true
            }
        }

        StudyView {
            id: viewEntity
            objectName: "viewEntity"
            singleStudyPopup: singleStudyPopup

            // Loads the row's study into a new study object and shows it; the
            // object it replaces goes unless its plug-in still holds it.
            function fillEntity(info, plugin) {
                if (!info) {
                    study = null
                    return true
                }
                if (!plugin) {
                    console.log("An error occurred loading the study.")
                    return false
                }
                var loaded = Qt.createQmlObject("import QtQuick; import Velan 1.0; StudyEntity {}", viewEntity)
                if (!loaded.loadWithFactory(plugin, info.study_id)) {
                    console.log("An error occurred loading the study.")
                    loaded.destroy()
                    return false
                }
                var previous = study
                study = loaded
                if (previous && previous !== loaded && !heldByPlugin(previous))
                    previous.destroy()
                return true
            }

            function heldByPlugin(s) {
                var list = PluginManager.plugins
                if (!list)
                    return false
                for (var i = 0; i < list.length; ++i)
                    if (list[i] && list[i].currentStudy === s)
                        return true
                return false
            }
        }
    }

    VDXDialog {
        id: loadFailed
        objectName: "studyLoadFailed"
        parent: DialogLayer.overlay
        title: qsTr("Error")
        icon: GlobalStyle.iconCritical
        text: qsTr("An error occurred loading the study.")
    }
}
