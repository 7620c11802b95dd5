import QtQuick
import QtTest
import VDXCommon

// The information cards and popup over doubles of a study and a document:
// "---" for what is missing, date-time texts, names, the cards shown.
TestHost {
    id: host

    property string title: "Vendrix"

    QtObject {
        id: plugin
        function getPluginUUID() { return "{11111111-1111-1111-1111-111111111111}" }
        function getPluginName() { return "Tamsel" }
        function getPluginColor() { return "#FFB10000" }
    }
    QtObject {
        id: ada
        property string first_name: "Ada"
        property string last_name: "Lovelace"
    }
    QtObject {
        id: longName
        property string first_name: "Maximilianus Bartholomaeus Fredericus"
        property string last_name: "von Hohenzollern-Sigmaringen und Weitere"
    }
    Component {
        id: documentDouble
        QtObject {
            property var creation_date: new Date(2024, 2, 10, 15, 4, 5)
            property var modification_date: new Date(2024, 2, 11, 9, 0, 1)
            property var creator: ada
            property var lastModifier: null
            function getIdDate() { return "D240310140405000" }
        }
    }
    Component {
        id: studyDouble
        QtObject {
            property var creation_date: new Date(2024, 2, 9, 8, 30, 0)
            property var creator: ada
            property var institute: null
            property var patient: QtObject {
                property string id_vdx: "P1"
                property string first_name: "Ann"
                property string middle_name: ""
                property string last_name: ""
                property var birthdate: new Date(NaN)
            }
            function getIdDate() { return "S240309083000000" }
            function patientAgeAtStudyTime() { return 23 }
        }
    }
    Component { id: documentCard; InfoDocument {} }
    Component { id: studyCard; InfoStudy {} }
    Component { id: globalPopup; InfoGlobal {} }

    TestCase {
        name: "InfoCards"
        when: windowShown

        function t(card, name) { return findChild(card, name).text }
        function timeText(d) { return d.toLocaleTimeString(Qt.locale(), "hh:mm:ss") }

        function test_document() {
            var doc = createTemporaryObject(documentDouble, host)
            var card = createTemporaryObject(documentCard, host, { document: doc })
            compare(t(card, "documentId"), "D240310140405000")
            compare(t(card, "createdOn"), DateUtils.toShortDate(doc.creation_date) + " 15:04:05")
            compare(t(card, "modifiedOn"), DateUtils.toShortDate(doc.modification_date) + " 09:00:01")
            compare(t(card, "creatorName"), "Ada Lovelace")
            compare(t(card, "modifierName"), "")          // no last modifier: empty, card shown
            compare(card.width, 700)
            doc.creation_date = null
            compare(t(card, "documentId"), "---")
            compare(t(card, "createdOn"), "---")
            doc.modification_date = undefined
            compare(t(card, "modifiedOn"), "---")
            doc.creator = longName
            var name = findChild(card, "creatorName")
            verify(name.width <= 350)
            verify(name.truncated)
            verify(card.height === card.children[1].implicitHeight + 2 * card.messageMargin)
        }

        function test_study() {
            var study = createTemporaryObject(studyDouble, host)
            var card = createTemporaryObject(studyCard, host, { study: study })
            compare(t(card, "studyId"), "S240309083000000")
            compare(t(card, "createdOn"), DateUtils.toShortDate(study.creation_date) + " 08:30:00")
            compare(t(card, "creatorName"), "Ada Lovelace")
            compare(t(card, "patientId"), "P1")
            compare(t(card, "patientName"), "Ann ---")
            compare(t(card, "birthDate"), "---")
            compare(t(card, "age"), "---")
            compare(t(card, "institute"), "---")
            study.patient.birthdate = new Date(2000, 2, 10)
            compare(t(card, "birthDate"), DateUtils.toShortDate(new Date(2000, 2, 10)))
            compare(t(card, "age"), "23 years")
            study.patient.id_vdx = ""
            compare(t(card, "patientId"), "---")
            study.institute = { name: "Clinic <b>A</b>" }
            compare(t(card, "institute"), "Clinic <b>A</b>")
            compare(findChild(card, "institute").textFormat, Text.AutoText)
        }

        function test_popup() {
            var study = createTemporaryObject(studyDouble, host)
            var p = createTemporaryObject(globalPopup, host, { plugin: plugin, study: study })
            p.open()
            tryCompare(p, "opened", true)
            compare(findChild(p.contentItem, "documentLoader").item, null)
            compare(findChild(p.contentItem, "modalityInfo").text, "Vendrix")   // the window's title
            compare(findChild(p.contentItem, "pluginName").text, "Tamsel")
            var identity = findChild(p.contentItem, "identity").text.split("\n")
            // The software's identity as the library's settings give it.
            verify(SettingsManager.softwareVersion !== "")
            verify(DateUtils.isValidDate(SettingsManager.softwareReleaseDate))
            verify(SettingsManager.copyrightStatement !== "")
            compare(identity[0], "Vendrix")
            compare(identity[1], "Version " + SettingsManager.softwareVersion)
            compare(identity[2], "Released on " + DateUtils.toLongDate(SettingsManager.softwareReleaseDate))
            compare(identity[3], SettingsManager.copyrightStatement)
            var twoCards = p.height
            p.document = createTemporaryObject(documentDouble, host)
            var loader = findChild(p.contentItem, "documentLoader")
            verify(loader.item)
            tryVerify(() => loader.y > findChild(p.contentItem, "studyCard").y)
            tryVerify(() => p.height > twoCards)
            p.document = null
            compare(loader.item, null)
            keyClick(Qt.Key_Escape)
            tryCompare(p, "visible", false)
        }

        function test_reviewTitle() {
            var screen = createTemporaryQmlObject(
                        "import QtQuick; import VDXCommon; Item { id: screen; property string title: 'FMD - Review'; "
                        + "property alias popup: info; InfoGlobal { id: info; screenTitle: screen.title } }", host)
            compare(findChild(screen.popup.contentItem, "modalityInfo").text, "FMD - Review")
        }
    }
}
