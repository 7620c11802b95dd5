import QtQuick

// The study of a live recording in the FMD screen's suites: it counts its
// saves and the files it is given and loses, as the archive would keep them.
QtObject {
    id: study
    property int id: 7
    property int saves: 0
    property var files: []
    property var removed: []
    property var documents: []
    function save() { saves += 1; return true }
    function addStudyFile(name) {
        const f = fileComponent.createObject(study, { "name": name, "index": files.length })
        files = files.concat([f])
        return f
    }
    function removeStudyFile(f) { removed = removed.concat([f]); return true }
    // A document's save is started and left running: the suite completes it.
    property var stored: []
    function storeDocumentAsync(doc, options) {
        stored = stored.concat([doc])
        return { "started": true }
    }

    property Component fileComponent: Component {
        QtObject {
            property string name: ""
            property int index: 0
            property string ext: ""
            function computePath() { return "/tmp/" + name + "_" + index + "." + ext }
            function fileUrl() { return "file://" + computePath() }
        }
    }
}
