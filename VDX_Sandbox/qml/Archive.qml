import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VDXCommon

// The archive: a tab bar (home, six tabs, the title) over one panel per tab.
// It carries the opening mode its loader sets, the hand-over properties on
// the Studies tab through which a record panel shows one record's studies or
// documents, and what its panels read of it.
Rectangle {
    id: archive
    color: "lightgray"
    anchors.fill: parent

    // The main window: the way home, the review popup, the validator and
    // file patterns the panels use; untyped, as the window is no type of its own.
    required property var mainWindow
    property bool highlightLast: false
    property bool studyOpen: false
    property var studyToOpen: -1
    property color colorOn: GlobalStyle.menuItemColorOn
    property bool tabIconAlwaysOn: false
    property bool tabIconVisible: true
    property bool comboIconVisible: true
    property color filterAreaBackground: "#ccc"
    property int windowPadding: 25
    // The tab bar and the Studies tab, through which a record tab hands over
    // the record whose studies or documents it asks for.
    readonly property alias archiveTabs: archiveTabs
    readonly property alias studiesTab: studiesTab
    readonly property bool customTags: SettingsManager.getConfigSettingValue("USE_CUSTOM_TAGS") === true
    readonly property var panels: [studies, patients, operators, institutes, protocols, tags]
    property var focusGroups: {
        var tabs = Array.of(studiesTab, patientsTab, operatorsTab, institutesTab, protocolsTab)
        if (customTags)
            tabs.push(tagsTab)
        var panel = panels[archiveTabs.currentIndex]
        var inner = panel && panel.focusGroups ? panel.focusGroups : []
        return tabs.concat(inner).concat([homeButton])
    }

    Component.onCompleted: {
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)
            KeyboardNavigation.focusManager.pushGroups(focusGroups, archive)
    }
    Component.onDestruction: {
        // At shut-down the main window may be gone before the archive.
        if ((KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) && KeyboardNavigation.focusManager
                && typeof KeyboardNavigation.focusManager.popGroups === "function")
            KeyboardNavigation.focusManager.popGroups()
    }

    Rectangle {
        anchors.fill: parent
        color: "#eeeeee"
    }

    Rectangle {
        id: tabBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 40
        color: "#000000"

        ButtonSet02 {
            id: homeButton
            objectName: "homeButton"
            width: 30
            height: 30
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            imageSource: "qrc:/VDX_Common/images/home.png"
            tooltipText: qsTr("Home")
            onClicked: archive.mainWindow.showDashboardScreen()
        }

        TabBar {
            id: archiveTabs
            objectName: "archiveTabs"
            anchors.centerIn: parent
            background: Rectangle { color: "#000000" }
            currentIndex: 0

            ArchiveTab {
                id: studiesTab

                archive: archive
                objectName: "studiesTab"
                text: qsTr("Studies")
                description: qsTr("Switches to the studies")
                icon.source: "qrc:/VDX_Common/images/study.png"
                property var patientIdFilter
                property var patientSelected
                property var operatorIdFilter
                property var operatorSelected
                property var instituteIdFilter
                property var instituteSelected
                property var protocolIdFilter
                property var protocolSelected
                property var tagIdFilter
                property var tagSelected
                property var tableFilter
            }
            ArchiveTab {
                id: patientsTab
                archive: archive
                objectName: "patientsTab"
                text: qsTr("Patients")
                description: qsTr("Switches to the patients")
                icon.source: "qrc:/VDX_Common/images/patient.png"
            }
            ArchiveTab {
                id: operatorsTab
                archive: archive
                objectName: "operatorsTab"
                text: qsTr("Operators")
                description: qsTr("Switches to the operators")
                icon.source: "qrc:/VDX_Common/images/operator.png"
            }
            ArchiveTab {
                id: institutesTab
                archive: archive
                objectName: "institutesTab"
                text: qsTr("Institutes")
                description: qsTr("Switches to the institutes")
                icon.source: "qrc:/VDX_Common/images/institute.png"
            }
            ArchiveTab {
                id: protocolsTab
                archive: archive
                objectName: "protocolsTab"
                text: qsTr("Protocols")
                description: qsTr("Switches to the protocols")
                icon.source: "qrc:/VDX_Common/images/protocol.png"
            }
            ArchiveTab {
                id: tagsTab
                archive: archive
                objectName: "tagsTab"
                text: qsTr("Tags")
                description: qsTr("Switches to the tags")
                icon.source: "qrc:/VDX_Common/images/tag.png"
                visible: archive.customTags
                enabled: archive.customTags
                width: archive.customTags ? 120 : 0
            }
        }

        Text {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Archive")
            font.pixelSize: GlobalStyle.textTitle2Size
            color: GlobalStyle.textTitle2Color
            font.bold: GlobalStyle.textTitle2Bold
        }
    }

    StackLayout {
        id: swipeView
        objectName: "swipeView"
        anchors.top: tabBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        currentIndex: archiveTabs.currentIndex

        StudiesPanel { id: studies; objectName: "studies"; archive: archive }
        PatientsPanel { id: patients; objectName: "patients"; archive: archive }
        OperatorsPanel { id: operators; objectName: "operators"; archive: archive }
        InstitutesPanel { id: institutes; objectName: "institutes"; archive: archive }
        ProtocolsPanel { id: protocols; objectName: "protocols"; archive: archive }
        TagsPanel { id: tags; objectName: "tags"; archive: archive }
    }
}
