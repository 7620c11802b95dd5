import QtQuick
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
        studyFilter.refresh()
        popup = singleComponent.createObject(host, { "studies_model": studyFilter, "study_idx": 0,
                                                     "currentStudy": studyFilter.get(0) })
        popup.open()
        popup.reloadStudy()
        view = find(popup.contentItem, "viewEntity")
    }
    // One step forward, or back to the first row after the last.
    function step() {
        if (popup.study_idx >= studyFilter.count - 1) {
            popup.study_idx = 0
            popup.reloadStudy()
        } else {
            popup.nextPressed()
        }
    }
    function openReview(row) { view.openDocumentReview(row) }
    function reviewOpen() { return view.reviewPopup !== null && view.reviewPopup.opened }
    function closeReview() { if (view.reviewPopup) view.reviewPopup.close() }
    function reviewGone() { return view.reviewPopup === null }
}
