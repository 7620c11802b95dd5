import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// The protocols of one study: the chosen ones as flags, the rest of the
// archive's protocols as rows, and a field to create a new one. A study not
// stored yet (`studyID` -1) keeps its choice in `newStudyProtocols`; a stored
// study's choice is written to the archive at once.
Rectangle {
    id: manager

    property string title: qsTr("Manage protocols")
    property var newStudyProtocols: []
    property int studyID: -1
    property real focusedViewCurrentIndex: -1
    property var focusGroups: [chosenList, remainingList, nameField, addButton]
    // Stored-study changes and new protocols need the write-archives right.
    // The accent of the section captions.
    property color colorOn: GlobalStyle.menuItemColorOn
    property bool mayWrite: AuthenticationManager.canWriteArchives()
    readonly property bool storedMode: studyID !== -1
    readonly property bool editable: !storedMode || mayWrite

    signal protocolChanged()

    function refresh() {
        mayWrite = AuthenticationManager.canWriteArchives()
        chosenList.model = protocols.getAssociated()
        remainingList.model = protocols.getMissingProtocols()
    }

    width: 400
    height: 300
    color: "transparent"

    readonly property bool keyboardHandling: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility

    QtObject {
        id: protocols

        function getAssociated() {
            if (manager.studyID === -1)
                return manager.newStudyProtocols
            return ArchiveLists.protocolsFilter.getAssociatedProtocols(study.id)
        }
        function getMissingProtocols() {
            var chosen = getAssociated()
            var names = {}
            for (var i = 0; i < chosen.length; ++i)
                names[chosen[i].name] = true
            var all = ArchiveLists.protocolsFilter.getProtocols()
            var out = []
            for (var j = 0; j < all.length; ++j)
                if (!names.hasOwnProperty(all[j].name))
                    out.push(all[j])
            return out
        }
        function reassign(list) {
            chosenList.model = getAssociated()
            remainingList.model = getMissingProtocols()
            if (manager.keyboardHandling && list.activeFocus) {
                list.currentIndex = Math.min(manager.focusedViewCurrentIndex, list.count - 1)
                if (list.currentIndex < 0)
                    KeyboardNavigation.focusManager.focusNextGroup()
            }
            manager.protocolChanged()
        }
        function addProtocolToStudy(protocol) {
            if (!manager.editable)
                return
            if (protocol.id !== -1) {
                if (manager.studyID === -1) {
                    var list = manager.newStudyProtocols.slice()
                    list.push({ id: protocol.id, name: protocol.name })
                    manager.newStudyProtocols = list
                } else {
                    ArchiveLists.protocolsFilter.associateProtocolToStudy(protocol.id, manager.studyID)
                }
            }
            reassign(remainingList)
        }
        function removeProtocolFromStudy(protocol) {
            if (!manager.editable)
                return
            if (protocol.id !== -1) {
                if (manager.studyID === -1) {
                    var list = manager.newStudyProtocols.slice()
                    for (var i = 0; i < list.length; ++i) {
                        if (list[i].id === protocol.id) {
                            list.splice(i, 1)
                            break
                        }
                    }
                    manager.newStudyProtocols = list
                } else {
                    ArchiveLists.protocolsFilter.removeStudyProtocolAssociation(manager.studyID, protocol.id)
                }
            }
            reassign(chosenList)
        }
    }

    function addNewRrotocol() {
        if (nameField.text.trim() === "" || !mayWrite)
            return false
        // Velan's types are registered by the library's start-up, so the
        // record is made when needed rather than declared.
        var protocol = Qt.createQmlObject("import Velan 1.0; Protocol {}", manager, "ProtocolManager")
        protocol.name = nameField.text
        if (!protocol.save()) {
            console.log("ERROR while saving protocol data")
            protocol.destroy()
            saveError.text = qsTr("The protocol %1 could not be stored: a protocol of that name may exist already.")
                             .arg("<b>" + TextUtils.escapeHtml(nameField.text) + "</b>")
            saveError.open()
            return false
        }
        nameField.text = ""
        protocols.addProtocolToStudy(protocol)
        return true
    }

    VDXDialog {
        id: saveError
        objectName: "saveError"
        title: qsTr("Error")
        icon: GlobalStyle.iconCritical
        parent: DialogLayer.overOr(manager)
    }

    Column {
        anchors.fill: parent
        spacing: 20

        // ---- chosen protocols ----
        Item {
            id: chosenSection
            width: parent.width
            height: 90
            HoverHandler { id: chosenHover }
            SectionCaption {
                id: chosenCaption
                text: qsTr("SELECTED PROTOCOLS ")
                highlighted: chosenHover.hovered
                onColor: manager.colorOn
            }
            Rectangle {
                anchors.top: chosenCaption.bottom
                anchors.topMargin: 5
                anchors.bottom: parent.bottom
                width: parent.width
                color: GlobalStyle.lvBackground
                ListView {
                    id: chosenList
                    objectName: "chosenList"
                    anchors.fill: parent
                    anchors.margins: GlobalStyle.lvMargin
                    clip: true
                    orientation: ListView.Horizontal
                    spacing: 5
                    snapMode: ListView.SnapToItem
                    model: protocols.getAssociated()
                    ScrollBar.horizontal: ThinScrollBar {}
                    delegate: Flag {
                        objectName: "protocolFlag"
                        required property var modelData
                        required property int index
                        text: modelData.name
                        style: GlobalStyle.protocolFlagStyle
                        enabled: manager.editable // qmllint disable unqualified
                        focus: ListView.isCurrentItem
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        onStyleChanged: ListView.view.forceLayout()
                        onClicked: {
                            ListView.view.currentIndex = index
                            manager.focusedViewCurrentIndex = ListView.view.currentIndex // qmllint disable unqualified
                            protocols.removeProtocolFromStudy(modelData)
                        }
                    }
                }
            }
        }

        // ---- remaining protocols ----
        Item {
            width: parent.width
            height: parent.height - chosenSection.height - newSection.height - 2 * parent.spacing
            HoverHandler { id: remainingHover }
            SectionCaption {
                id: remainingCaption
                text: qsTr("PROTOCOLS")
                highlighted: remainingHover.hovered
                onColor: manager.colorOn
            }
            Rectangle {
                anchors.top: remainingCaption.bottom
                anchors.topMargin: 5
                anchors.bottom: parent.bottom
                width: parent.width
                color: GlobalStyle.lvBackground
                ListView {
                    id: remainingList
                    objectName: "remainingList"
                    anchors.fill: parent
                    anchors.margins: GlobalStyle.lvMargin
                    clip: true
                    spacing: 5
                    snapMode: ListView.SnapToItem
                    model: protocols.getMissingProtocols()
                    ScrollBar.vertical: ThinScrollBar { id: remainingBar }
                    delegate: CustomListElement {
                        objectName: "protocolRow"
                        required property var modelData
                        required property int index
                        height: 40
                        myWidth: remainingList.width - (remainingBar.visible ? 20 : 0) // qmllint disable unqualified
                        text: modelData.name
                        darkBackground: false
                        b2Visible: false
                        defaultButton: 1
                        enabled: manager.editable // qmllint disable unqualified
                        focus: ListView.isCurrentItem
                        onB1Clicked: {
                            ListView.view.currentIndex = index
                            manager.focusedViewCurrentIndex = ListView.view.currentIndex // qmllint disable unqualified
                            protocols.addProtocolToStudy(modelData)
                        }
                        // Delete and Backspace remove nothing here.
                        onB2Clicked: {}
                    }
                }
            }
        }

        // ---- new protocol ----
        Item {
            id: newSection
            objectName: "newSection"
            width: parent.width
            height: 65
            visible: manager.mayWrite
            HoverHandler { id: newHover }
            SectionCaption {
                id: newCaption
                text: qsTr("NEW PROTOCOL")
                highlighted: newHover.hovered
                onColor: manager.colorOn
            }
            Rectangle {
                id: nameBox
                anchors.top: newCaption.bottom
                anchors.topMargin: GlobalStyle.popup_sectionSpacing
                width: parent.width
                height: 40
                color: GlobalStyle.lvBackground
                HoverHandler { id: boxHover }
                TextField {
                    id: nameField
                    objectName: "nameField"
                    anchors.fill: parent
                    anchors.leftMargin: 5
                    anchors.rightMargin: 40
                    placeholderText: qsTr("new protocol name...")
                    placeholderTextColor: "#888888"
                    color: "black"
                    readonly property bool outline: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                                    && KeyboardNavigation.keyboardActive && activeFocus
                    background: Rectangle {
                        color: "transparent"
                        border.width: nameField.outline ? 3 : 1
                        border.color: nameField.outline ? GlobalStyle.focusOutlineColor
                                                        : (boxHover.hovered ? GlobalStyle.colorOn : "#888888")
                    }
                    onAccepted: manager.addNewRrotocol()
                    Keys.onPressed: (event) => {
                        if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab)
                            return
                        if (!manager.keyboardHandling)
                            return
                        if (event.key === Qt.Key_Tab)
                            KeyboardNavigation.focusManager.focusNextGroup()
                        else
                            KeyboardNavigation.focusManager.focusPreviousGroup()
                        KeyboardNavigation.keyboardActive = true
                        event.accepted = true
                    }
                }
                ButtonSet02 {
                    id: addButton
                    objectName: "addButton"
                    anchors.right: parent.right
                    width: 40
                    height: 40
                    radius: 0
                    borderOn: false
                    colorNormal: "#606060"
                    colorHovered: GlobalStyle.menuItemColorOn
                    imageSource: "qrc:/VDX_Common/images/new.png"
                    tooltipText: qsTr("Add new protocol")
                    visible: nameField.text.trim() !== ""
                    onClicked: manager.addNewRrotocol()
                }
            }
        }
    }
}
