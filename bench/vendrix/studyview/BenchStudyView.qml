import QtQuick
import VDXCommon
import "../../../tests/vendrix/studyview"
import "../../../VDX_Sandbox/qml"

// The benchmark's window: the single-study popup over the archive's studies
// list, opened at its first row.
StudyHost {
    id: host
    property var popup: null
    property var view: null

    function find(item, name) {
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    Component {
        id: singleComponent
        SingleStudy {}
    }

    function openFirst() {
        ArchiveLists.studyFilter.refresh()
        popup = singleComponent.createObject(host, { "studies_model": ArchiveLists.studyFilter, "study_idx": 0,
                                                     "mainWindow": host, "docUtils": host.docUtils,
                                                     "currentStudy": ArchiveLists.studyFilter.get(0) })
        popup.open()
        popup.reloadStudy()
        view = find(popup.contentItem, "viewEntity")
    }
    // One step forward, or back to the first row after the last.
    function step() {
        if (popup.study_idx >= ArchiveLists.studyFilter.count - 1) {
            popup.study_idx = 0
            popup.reloadStudy()
        } else {
            popup.nextPressed()
        }
    }
    function buttons() { return find(view, "documentsTableButtons") }
    function openReview(row) {
        find(view, "tableDocsSingleStudy").selectRow(row)
        buttons().openCurrentDocumentReview()
    }
    function reviewOpen() { return buttons().reviewPopup !== null && buttons().reviewPopup.opened }
    function closeReview() { if (buttons().reviewPopup) buttons().reviewPopup.close() }
    function reviewGone() { return buttons().reviewPopup === null }
}
