import QtQuick
import QtTest
import VDXCommon
import "../../../VDX_Sandbox/qml"
import "../../VDX_Common/qmlsupport/settle.js" as Settle

// A walk through the archive in a real window: the studies tab filtered by
// chips and sorted, the documents tab with an expanded preview, the
// operator editor and the question of an import that collides; each step
// saved as a screenshot to look at.
ArchiveHost {
    id: host
    width: 1600
    height: 900

    Component {
        id: archiveComponent
        Archive { mainWindow: host }
    }

    TestCase {
        name: "WalkArchive"
        when: windowShown

        function shot(name) {
            var dir = fixture.shotsDir()
            if (dir === "")
                return
            Settle.picture(this, host)
            var image = grabImage(host)
            image.save(dir + "/" + name + ".png")
        }
        function obj(root, name) {
            var o = fixture.findObject(root, name)
            verify(o, name)
            return o
        }

        function test_walk() {
            fixture.logAs(15, fixture.admin())
            var ids = fixture.seed()
            var tag = fixture.addTag("Follow-up")
            fixture.tagDocument(-1, ids.documents[0])
            fixture.tagDocument(tag, ids.documents[0])
            fixture.tagDocument(-2, ids.documents[2])
            var archive = createTemporaryObject(archiveComponent, host)
            verify(archive)
            obj(archive, "studies").docUtils = docUtils
            Settle.picture(this, host)
            shot("archive_studies")

            // Two chips, then sorted by patient name.
            obj(archive, "comboSex").chosen(1)
            obj(archive, "comboDocumentType").chosen("Alpha")
            var studies = obj(archive, "tableEntities_studies")
            studies.header.setSorting(1, Qt.AscendingOrder)
            studies.table.selectRow(0, false)
            compare(ArchiveLists.studyFilter.count, 2)
            shot("archive_studies_chips_sorted")

            // The documents of the filtered studies, one expanded with its preview.
            obj(archive, "documentsButton").activated()
            var docs = obj(archive, "tableEntities_documents")
            docs.table.selectRow(0, false)
            docs.table.forceLayout()
            Settle.picture(this, host)
            shot("archive_documents_preview")

            // The operator editor of an account, then a new one.
            obj(archive, "archiveTabs").currentIndex = 2
            var operators = obj(archive, "operators")
            operators.openRow(0)
            operators.mm.viewToEdit()
            Settle.picture(this, host)
            shot("archive_operator_editor")
            operators.mm.close()
            Settle.picture(this, host)
            operators.mm.add()
            Settle.picture(this, host)
            shot("archive_operator_new")
            operators.mm.close()

            obj(archive, "archiveTabs").currentIndex = 1
            var patients = obj(archive, "patients")
            patients.showFilterGrid = true
            Settle.picture(this, host)
            obj(patients, "comboSex").chosen(1)
            shot("archive_patients")
        }
    
        function test_importQuestion() {
            fixture.logAs(15, fixture.admin())
            fixture.seed()
            var archive = createTemporaryObject(archiveComponent, host)
            verify(archive)
            obj(archive, "studies").docUtils = docUtils
            obj(archive, "tableEntities_studies").table.selectRow(0, false)
            var exporter = obj(archive, "studyExport")
            exporter.startSingle()
            var folder = fixture.tempDir("walk-exchange") + "/" + obj(archive, "exportStudyDialog").filename + ".tst"
            // The name is chosen: the dialog goes, as the operator's choice closes it.
            obj(archive, "exportStudyDialog").close()
            exporter.exportSingleTo("file://" + folder)
            tryVerify(function() { return obj(archive, "singleExportCompleted").visible }, 10000)
            obj(archive, "singleExportCompleted").close()
            obj(archive, "studyImport").acceptSingle("file://" + folder)
            var question = obj(archive, "collisionDialog")
            verify(question.visible)
            shot("archive_import_question")
            question.no()
            question.close()
        }
    }
}
