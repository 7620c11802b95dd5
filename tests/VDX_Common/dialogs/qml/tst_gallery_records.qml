import QtQuick
import QtTest
import VDXCommon
import "../../qml"
import "../../qmlsupport/settle.js" as Settle

// Renders the protocol manager, the tags popup, the patient choice and the
// notes editor over a seeded archive, for a person to look at (written as
// $VDX_GALLERY_OUT, under Xvfb).
TestHost {
    id: host
    width: 1800
    height: 1000

    property int nTagSaved: 0
    property QtObject study: QtObject { property int id: -1; property int patient_id: -1 }
    property QtObject notesDocument: QtObject {
        property string notes: "Plaque at the bifurcation, left side.\nRepeat in six months."
    }

    component Caption: Text { color: "#ddd"; font.pixelSize: 11 }

    Rectangle {
        anchors.fill: parent
        color: "#20273c"
        Caption { x: 10; y: 8; text: "ProtocolManager (new study: one chosen, one created)" }
        Rectangle {
            x: 10; y: 26; width: 420; height: 420; color: "white"
            ProtocolManager { id: protocols; x: 10; y: 10; width: 400; height: 400 }
        }
        Caption { x: 450; y: 8; text: "TagsArea (IMT document: a system and a custom tag chosen)" }
        Item { id: tagsCell; x: 450; y: 26; width: 780; height: 500 }
        Caption { x: 10; y: 470; text: "PatientSelection (DB mode)" }
        Item { id: patientCell; x: 10; y: 488; width: 420; height: 420 }
        Caption { x: 1060; y: 530; text: "NotesEditor (editing)" }
        Item { id: notesCell; x: 1040; y: 535; width: 740; height: 460 }
    }

    TagsArea { id: tags; parent: tagsCell; modal: false; documentType: "IMT"; height: 500 }
    PatientSelection { id: patients; parent: patientCell; modal: false; study: host.study }
    NotesEditor { id: notes; parent: notesCell; modal: false; document: host.notesDocument }

    TestCase {
        name: "GalleryRecords"
        when: windowShown

        function test_render() {
            testArchive.clear()
            testArchive.logReadWrite()
            for (var p of ["Carotid screening", "FMD", "Follow-up", "Research cohort B"])
                testArchive.addProtocol(p)
            for (var t of ["bilateral", "follow-up", "research"])
                testArchive.addTag(t)
            testArchive.addPatient("DCM-77", "Grace", "Hopper", "1906-12-09")
            protocols.refresh()
            findChild(protocols, "remainingList").forceLayout()
            findChild(protocols, "remainingList").itemAtIndex(1).b1Clicked()
            findChild(protocols, "nameField").text = "Stiffness"
            protocols.addNewRrotocol()
            tags.open()
            tags.addTag({ id: -2, name: "Anterior Right" })
            tags.addTag({ id: testArchive.scalar("SELECT id FROM tags WHERE name = 'research'"), name: "research" })
            patients.newPatientData = { PatientID: "DCM-77", PatientFirstName: "Grace", PatientMiddleName: "M.",
                                        PatientLastName: "Hopper", PatientBirthDate: "1906-12-09", PatientSex: "F" }
            patients.isDicomPatientPresentInDatabase()
            notes.open()
            notes.goEdit()
            Settle.picture(this, host)
            var done = false
            verify(host.Window.contentItem.grabToImage(function(result) {
                if (vdxGalleryOut !== "")
                    result.saveToFile(vdxGalleryOut)
                done = true
            }))
            tryVerify(() => done, 5000)
            tags.close()
            notes.close()
            patients.close()
        }
    }
}
