import QtQuick
import QtQuick.Controls.Basic

// Stands in for the single-study popup: records how it was opened.
Popup {
    property var studies_model
    property int study_idx: -1
    property var currentPlugin
    property var currentStudyId
    property var currentStudy
    property int reloads: 0
    objectName: "singleStudyDouble"
    function reloadStudy() { reloads += 1 }
}
