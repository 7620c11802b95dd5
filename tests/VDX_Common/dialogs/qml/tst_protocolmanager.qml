import QtQuick
import QtTest
import VDXCommon
import "../../qml"

// The protocol manager over a temporary archive: choices in memory for a new
// study, written at once for a stored one, creation of protocols, rights.
TestHost {
    id: host

    property QtObject study: QtObject { property int id: -1 }

    Component { id: managerComponent; ProtocolManager { width: 400; height: 400 } }
    Rectangle { id: after; objectName: "after"; y: 900; width: 10; height: 10 }

    TestCase {
        name: "ProtocolManager"
        when: windowShown

        property int studyId: -1

        function init() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            testArchive.clear()
            testArchive.logReadWrite()
            var op = testArchive.addOperator("op" + Math.random(), "Ada", "Lovelace")
            var patient = testArchive.addPatient("PM" + Math.random(), "Ann", "B")
            studyId = testArchive.addStudy("SM" + Math.random(), patient, op)
            for (var name of ["Carotid", "FMD", "Follow-up"])
                testArchive.addProtocol(name)
            host.study.id = -1
        }

        function rows(m) {
            var list = findChild(m, "remainingList")
            list.forceLayout()
            var out = []
            for (var i = 0; i < list.count; ++i)
                out.push(list.itemAtIndex(i))
            return out
        }
        function flags(m) {
            var list = findChild(m, "chosenList")
            list.forceLayout()
            var out = []
            for (var i = 0; i < list.count; ++i)
                out.push(list.itemAtIndex(i))
            return out
        }
        function links() { return testArchive.scalar("SELECT COUNT(*) FROM studies_protocols") }

        function test_newStudy() {
            var m = createTemporaryObject(managerComponent, host, { studyID: -1 })
            var changes = 0
            m.protocolChanged.connect(() => changes++)
            compare(rows(m).map(r => r.text), ["Carotid", "FMD", "Follow-up"])
            mouseClick(rows(m)[1])
            compare(m.newStudyProtocols.map(p => p.name), ["FMD"])
            compare(rows(m).map(r => r.text), ["Carotid", "Follow-up"])
            compare(flags(m).map(f => f.text), ["FMD"])
            compare(flags(m)[0].style, GlobalStyle.protocolFlagStyle)
            compare(changes, 1)
            compare(links(), 0)                     // nothing written for a study not stored
            mouseClick(flags(m)[0])
            compare(m.newStudyProtocols.length, 0)
            compare(rows(m).length, 3)
            compare(changes, 2)
        }

        function test_storedStudy() {
            host.study.id = studyId
            var m = createTemporaryObject(managerComponent, host, { studyID: studyId })
            var linksAtSignal = -1
            m.protocolChanged.connect(() => linksAtSignal = links())
            mouseClick(rows(m)[0])
            compare(linksAtSignal, 1)               // written before the signal
            compare(flags(m).map(f => f.text), ["Carotid"])
            compare(ArchiveLists.protocolsFilter.getAssociatedProtocols(studyId).map(p => p.name), ["Carotid"])
            mouseClick(flags(m)[0])
            compare(links(), 0)
            compare(flags(m).length, 0)
        }

        function test_readOnlyStoredStudy() {
            host.study.id = studyId
            ArchiveLists.protocolsFilter.associateProtocolToStudy(testArchive.scalar("SELECT id FROM protocols WHERE name = 'FMD'"),
                                                     studyId)
            testArchive.logReadOnly()
            var m = createTemporaryObject(managerComponent, host, { studyID: studyId })
            m.refresh()
            mouseClick(rows(m)[0])
            mouseClick(flags(m)[0])
            compare(links(), 1)
            compare(flags(m).map(f => f.text), ["FMD"])
            verify(!findChild(m, "newSection").visible)
        }

        function test_newProtocol_data() {
            return [
                { tag: "blanks kept", typed: "  Stiffness  ", stored: true },
                { tag: "blanks only", typed: "   ", stored: false },
                { tag: "existing name", typed: "FMD", stored: false, refused: true },
                { tag: "markup in the name", typed: "<b>bold</b>", stored: true }
            ]
        }

        function test_newProtocol(data) {
            var m = createTemporaryObject(managerComponent, host, { studyID: -1 })
            var field = findChild(m, "nameField")
            var add = findChild(m, "addButton")
            field.text = data.typed
            compare(add.visible, data.typed.trim() !== "")
            var before = testArchive.scalar("SELECT COUNT(*) FROM protocols")
            var result = m.addNewRrotocol()
            compare(result, data.stored)
            compare(testArchive.scalar("SELECT COUNT(*) FROM protocols"), before + (data.stored ? 1 : 0))
            if (data.stored) {
                compare(testArchive.scalar("SELECT name FROM protocols ORDER BY id DESC LIMIT 1"), data.typed)
                compare(m.newStudyProtocols.map(p => p.name), [data.typed])
                compare(flags(m).map(f => f.text), [data.typed])
                compare(field.text, "")
            } else {
                compare(m.newStudyProtocols.length, 0)
                compare(field.text, data.typed)
            }
            var error = findChild(m, "saveError")
            compare(error.visible, !!data.refused)
            if (data.refused) {
                verify(error.text.indexOf("<b>FMD</b>") >= 0)
                error.close()
            }
            compare(links(), 0)
        }

        function test_errorShowsMarkupAsText() {
            testArchive.addProtocol("<i>x</i>")
            var m = createTemporaryObject(managerComponent, host, { studyID: -1 })
            findChild(m, "nameField").text = "<i>x</i>"
            verify(!m.addNewRrotocol())
            var error = findChild(m, "saveError")
            verify(error.text.indexOf("&lt;i&gt;x&lt;/i&gt;") >= 0)
            error.close()
        }

        function test_keyboardLastRow() {
            KeyboardNavigation.enableKeyboardNavigation = true
            KeyboardNavigation.keyboardActive = true
            testArchive.exec("DELETE FROM protocols WHERE name <> 'FMD'")
            var m = createTemporaryObject(managerComponent, host, { studyID: -1 })
            focusManager.groups = m.focusGroups.concat([after])
            var list = findChild(m, "remainingList")
            focusManager.focusGroupItem(list)
            verify(list.activeFocus)
            keyClick(Qt.Key_Return)
            compare(m.newStudyProtocols.map(p => p.name), ["FMD"])
            compare(list.count, 0)
            // The empty list gives the keyboard to the next group, the name field.
            verify(!list.activeFocus)
            verify(findChild(m, "nameField").activeFocus)
            // Going back skips the empty list and reaches the one flag.
            keyClick(Qt.Key_Backtab)
            var chosen = findChild(m, "chosenList")
            verify(chosen.activeFocus)
            keyClick(Qt.Key_Space)
            compare(m.newStudyProtocols.length, 0)
            // The empty flag list gives the keyboard to the next group, the
            // protocols list that holds the removed protocol again.
            verify(!chosen.activeFocus)
            compare(list.count, 1)
            verify(list.activeFocus)
        }
    }
}
