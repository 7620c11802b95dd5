import QtQuick
import Velan
import VDXCommon
import VendrixShell

// Study import of the studies panel: one exchange folder, or every exchange
// folder inside a folder, one study at a time through the plug-in that owns
// it. A stored study that collides is replaced, kept beside the new one or
// left alone, as the operator answers. Afterwards the studies list shows the
// imported studies through the Last Import filter.
Item {
    id: importer
    visible: false

    // ---- one study ----------------------------------------------------------

    function pluginFilters() {
        var plugins = PluginManager.plugins
        var filters = new Array()
        for (var i = 0; i < plugins.length; ++i)
            filters.push("(" + plugins[i].getPluginName() + " *." + plugins[i].getPluginStudyExtension() + ")")
        return filters
    }
    function pluginExtensions() {
        var plugins = PluginManager.plugins
        var patterns = new Array()
        for (var i = 0; i < plugins.length; ++i)
            patterns.push("*." + plugins[i].getPluginStudyExtension())
        return patterns
    }

    // ---- the collision question -------------------------------------------

    function escaped(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
    }
    function studyLine(label, summary) {
        if (!summary || !summary.study_id_vdx)
            return label + " " + qsTr("no stored study found")
        return label + " " + qsTr("study") + " " + summary.study_id_vdx + ", " + qsTr("patient") + " "
               + (summary.patient_name ? summary.patient_name : "-")
               + " (" + (summary.patient_id_vdx ? summary.patient_id_vdx : "-") + ")"
    }
    // The question's lines followed by both studies' patient and identifiers,
    // read from the folder without importing it. The names come from another
    // installation: they are shown as text, never as markup.
    function collisionText(lines, plugin, folderUrl) {
        var info = plugin.readImportStudyInfo(folderUrl)
        var out = lines.concat([""])
        if (info.error)
            out.push(info.error)
        else
            out.push(studyLine(qsTr("In the archive:"), info.stored), studyLine(qsTr("To import:"), info.imported))
        return out.map(escaped).join("<br>")
    }

    function startSingleImport() {
        importStudyDialog.nameFilters = pluginFilters()
        FileChoice.open(importStudyDialog, multipleImportCompleted, GlobalStyle.iconCritical)
    }

    function acceptSingle(folderUrl) {
        importStudyDialog.file = folderUrl
        importStudyDialog.importingPlugin = PluginManager.pluginForStudyImport(folderUrl)
        var plugin = importStudyDialog.importingPlugin
        if (!plugin) {
            importStudyDialog.importingPlugin = undefined
            errorImportingStudy.open()
            return
        }
        console.log("Importing using " + plugin.getPluginName() + " plugin")
        if (plugin.checkImportStudyUnique(folderUrl)) {
            launchImport(true)
        } else {
            collisionDialog.text = collisionText([qsTr("The study is already present in the archive. "),
                                                  qsTr("Do you want to overwrite the study?"), "",
                                                  qsTr("Click 'OK' to overwrite the study."),
                                                  qsTr("Click 'Cancel' to abort the study import."),
                                                  qsTr("Click 'Add new' to import it as new study.")],
                                                 plugin, folderUrl)
            collisionDialog.open()
        }
    }

    function launchImport(overwrite) {
        var plugin = importStudyDialog.importingPlugin
        studyImportLoading.open()
        plugin.studyImportComplete.connect(importComplete)
        if (!plugin.importStudy(importStudyDialog.file, overwrite)) {
            plugin.studyImportComplete.disconnect(importComplete)
            importStudyDialog.importingPlugin = undefined
            studyImportLoading.close()
            errorImportingStudy.open()
        }
    }

    function importComplete(result) {
        studyImportLoading.close()
        var plugin = importStudyDialog.importingPlugin
        if (!plugin)
            return
        plugin.studyImportComplete.disconnect(importComplete)
        importStudyDialog.importingPlugin = undefined
        if (result === -1) {
            errorImportingStudy.open()
            return
        }
        ArchiveLists.studyFilter.refresh()
        lastImport.clearImportedStudiesList()
        lastImport.addImportedStudiesList(result)
        lastImport.removeFilter()
        lastImport.applyFilter()
        singleImportCompleted.open()
    }

    // ---- a folder of studies ------------------------------------------------

    function startFolderImport() {
        multiImportStudyDialog.extensions = pluginExtensions()
        FileChoice.open(multiImportStudyDialog, multipleImportCompleted, GlobalStyle.iconCritical)
    }

    function acceptFolder(folderUrl) {
        var d = multiImportStudyDialog
        d.folder = folderUrl
        d.indexString = SettingsManager.getFilesList(folderUrl, d.extensions)
        if (!d.indexString || d.indexString.length === 0) {
            resetFolderRun()
            multipleImportEmptyFolderError.open()
            return
        }
        d.currentImportingIndex = 0
        d.errors = ""
        multipleStudiesImportLoading.indeterminateProgressBar = false
        multipleStudiesImportLoading.setTo(d.indexString.length)
        multipleStudiesImportLoading.open()
        importEntry()
    }

    function folderUrlOf(folder, name) {
        var s = String(folder)
        return (s.endsWith("/") ? s : s + "/") + name
    }

    function importEntry() {
        var d = multiImportStudyDialog
        var i = d.currentImportingIndex
        multipleStudiesImportLoading.setLabelText(qsTr("Importing study") + " " + (i + 1) + "/" + d.indexString.length)
        multipleStudiesImportLoading.setValue(i + 1)
        d.currentImportingStudy = d.indexString[i]
        d.file = folderUrlOf(d.folder, d.currentImportingStudy)
        var plugin = PluginManager.pluginForStudyImport(d.file)
        if (!plugin) {
            console.log("Error plugin for study import")
            d.errors += "study ID: " + d.currentImportingStudy + "\n"
            continueImport()
            return
        }
        d.importingPlugin_multiple = plugin
        if (plugin.checkImportStudyUnique(d.file)) {
            startMultiple(true)
        } else {
            multipleStudiesImportLoading.close()
            collisionDialog_multiImport.text = collisionText(
                        [qsTr("The study %1 is already present in the archive. ").arg(d.currentImportingStudy),
                         qsTr("Do you want to overwrite the study?"), "", qsTr("Click 'Yes' to overwrite the study."),
                         qsTr("Click 'Cancel' to skip this study."), qsTr("Click 'Add new' to import it as new study.")],
                        plugin, d.file)
            collisionDialog_multiImport.open()
        }
    }

    function startMultiple(overwrite) {
        var d = multiImportStudyDialog
        var plugin = d.importingPlugin_multiple
        plugin.studyImportComplete.connect(importComplete_multiple)
        if (!plugin.importStudy(d.file, overwrite)) {
            plugin.studyImportComplete.disconnect(importComplete_multiple)
            d.importingPlugin_multiple = undefined
            d.errors += "study ID: " + d.currentImportingStudy + "\n"
            continueImport()
        }
    }

    function importComplete_multiple(result) {
        var d = multiImportStudyDialog
        var plugin = d.importingPlugin_multiple
        if (!plugin)
            return
        plugin.studyImportComplete.disconnect(importComplete_multiple)
        d.importingPlugin_multiple = undefined
        if (d.currentImportingIndex === 0)
            lastImport.clearImportedStudiesList()
        if (result === -1)
            d.errors += "study ID: " + d.currentImportingStudy + "\n"
        else
            lastImport.addImportedStudiesList(result)
        continueImport()
    }

    function continueImport() {
        var d = multiImportStudyDialog
        d.currentImportingIndex += 1
        if (d.currentImportingIndex < d.indexString.length) {
            Qt.callLater(importEntry)
            return
        }
        ArchiveLists.studyFilter.refresh()
        multipleStudiesImportLoading.close()
        if (d.errors === "") {
            multipleImportCompleted.setIcon(GlobalStyle.iconInformation)
            multipleImportCompleted.setText(qsTr("Multiple import successfully completed!"))
        } else {
            multipleImportCompleted.setIcon(GlobalStyle.iconCritical)
            multipleImportCompleted.setText(qsTr("Multiple import completed with error!\n\nErrors occurred when importing following studies:")
                                            + "\n" + d.errors)
        }
        multipleImportCompleted.open()
        resetFolderRun()
        lastImport.removeFilter()
        lastImport.applyFilter()
    }

    function resetFolderRun() {
        var d = multiImportStudyDialog
        d.indexString = []
        d.currentImportingStudy = ""
        d.errors = ""
        d.extensions = []
        d.currentImportingIndex = 0
        d.file = ""
        d.importingPlugin_multiple = undefined
    }

    FolderSelectDialog {
        id: importStudyDialog
        objectName: "importStudyDialog"
        title: qsTr("Select File")
        selectFolder: true
        property url file
        property var importingPlugin
        onAccepted: importer.acceptSingle(fileUrl)
        onRejected: console.log("study import canceled")
    }
    VDXDialogWithProgressBar {
        id: studyImportLoading
        objectName: "studyImportLoading"
        parent: DialogLayer.overlay
        indeterminateProgressBar: true
        displayedText: qsTr("Importing study ...")
    }
    VDXDialog {
        id: errorImportingStudy
        objectName: "errorImportingStudy"
        parent: DialogLayer.overlay
        title: qsTr("Error")
        text: qsTr("An error occurred while opening the study!")
        icon: GlobalStyle.iconCritical
    }
    VDXDialog {
        id: collisionDialog
        objectName: "collisionDialog"
        parent: DialogLayer.overlay
        title: qsTr("Study already present")
        icon: GlobalStyle.iconWarning
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo | GlobalStyle.buttonAddNew
        // The question tells its buttons by name.
        labelledButtons: true
        onYes: importer.launchImport(true)
        onAddnew: importer.launchImport(false)
        onNo: importStudyDialog.importingPlugin = undefined
    }
    VDXDialog {
        id: singleImportCompleted
        objectName: "singleImportCompleted"
        parent: DialogLayer.overlay
        title: qsTr("Done")
        text: qsTr("Import successfully completed!")
        icon: GlobalStyle.iconInformation
    }
    FolderSelectDialog {
        id: multiImportStudyDialog
        objectName: "multiImportStudyDialog"
        title: qsTr("Select folder from which you want to import studies")
        selectFolder: true
        property var extensions: []
        property var indexString: []
        property int currentImportingIndex: 0
        property string currentImportingStudy: ""
        property url folder
        property url file
        property var importingPlugin_multiple
        property string errors: ""
        onAccepted: importer.acceptFolder(fileUrl)
    }
    VDXDialogWithProgressBar {
        id: multipleStudiesImportLoading
        objectName: "multipleStudiesImportLoading"
        parent: DialogLayer.overlay
        indeterminateProgressBar: false
    }
    VDXDialog {
        id: multipleImportEmptyFolderError
        objectName: "multipleImportEmptyFolderError"
        parent: DialogLayer.overlay
        title: qsTr("Error")
        text: qsTr("Unable to import studies from selected folder!")
        icon: GlobalStyle.iconCritical
    }
    VDXDialog {
        id: collisionDialog_multiImport
        objectName: "collisionDialog_multiImport"
        parent: DialogLayer.overlay
        title: qsTr("Study already present")
        icon: GlobalStyle.iconWarning
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo | GlobalStyle.buttonAddNew
        // The question tells its buttons by name.
        labelledButtons: true
        onYes: {
            multipleStudiesImportLoading.open()
            importer.startMultiple(true)
        }
        onAddnew: {
            multipleStudiesImportLoading.open()
            importer.startMultiple(false)
        }
        onNo: {
            console.log("Study import skipped")
            multiImportStudyDialog.importingPlugin_multiple = undefined
            multipleStudiesImportLoading.open()
            importer.continueImport()
        }
    }
    VDXDialog {
        id: multipleImportCompleted
        objectName: "multipleImportCompleted"
        parent: DialogLayer.overlay
        title: qsTr("Done")
    }
}
