import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon

// The tags of one analysis document: the chosen tags as flags, the system
// tags of the document's type and the custom tags not chosen yet, and a field
// for a new custom tag. The choice lives here; `saveAssociation(id)` writes it
// to the archive. A new custom tag is stored at once.
Popup {
    id: popup

    property var documentType: ""
    property int docId: -1
    property var selectedTags: []
    property bool modified_tags: false
    property bool sectionPaddingVisible: false
    property int sectionPadding: sectionPaddingVisible ? GlobalStyle.popup_sectionPadding : 0
    property bool squareVisible: true
    property bool cornersVisible: false
    property real focusedViewCurrentIndex: -1
    property var focusGroups: [chosenList, systemList, customList, nameField, addButton, closeButton]

    // Lists offered and the counts of the choice.
    property var systemTags: []
    property var customTags: []
    property int customCount: 0
    property int systemCount: 0
    // Choosing, removing and new tags need the write-archives right.
    // The accent of the selected and custom tags' captions.
    property color colorOn: GlobalStyle.menuItemColorOn
    property bool editable: AuthenticationManager.canWriteArchives()
    readonly property bool useCustomTags: SettingsManager.getConfigSettingValue("USE_CUSTOM_TAGS") !== false
    readonly property bool systemShown: !(systemCount === 0 && systemTags.length === 0)
    readonly property bool customShown: !(customCount === 0 && customTags.length === 0)

    signal modelUpdated()

    // The three list views show row models that follow the arrays above row
    // by row: a click removes or inserts one row, and the list views keep the
    // rows that stay instead of building every visible row anew.
    ListModel { id: chosenRows }
    ListModel { id: systemRows }
    ListModel { id: customRows }
    property var shownChosen: []
    property var shownSystem: []
    property var shownCustom: []
    onSelectedTagsChanged: {
        shownChosen = mirrorRows(chosenRows, shownChosen, selectedTags)
        keepCurrentRow(chosenList)
    }
    onSystemTagsChanged: {
        shownSystem = mirrorRows(systemRows, shownSystem, systemTags)
        keepCurrentRow(systemList)
    }
    onCustomTagsChanged: {
        shownCustom = mirrorRows(customRows, shownCustom, customTags)
        keepCurrentRow(customList)
    }

    // Rows come one by one: the first one into an empty list becomes its
    // current row, as after a full reset, so the keyboard has a row to act on.
    function keepCurrentRow(view) {
        if (view.currentIndex < 0 && view.count > 0)
            view.currentIndex = 0
    }

    // Brings `rows` (which shows the entries of `before`) to the entries of
    // `after`, by id: rows that left are removed, new ones inserted where they
    // stand. Answers `after`, the entries now shown: row i shows entry i, so
    // a delegate hands on the array's own entry at its index.
    function mirrorRows(rows, before, after) {
        var stays = {}
        for (var i = 0; i < after.length; ++i)
            stays[after[i].id] = true
        var shown = []
        for (var j = before.length - 1; j >= 0; --j) {
            if (stays.hasOwnProperty(before[j].id))
                shown.unshift(before[j])
            else
                rows.remove(j)
        }
        for (i = 0; i < after.length; ++i) {
            var entry = after[i]
            if (i < shown.length && shown[i].id === entry.id) {
                if (shown[i].name !== entry.name)
                    rows.setProperty(i, "name", String(entry.name))
                continue
            }
            var at = -1
            for (var k = i + 1; k < shown.length; ++k) {
                if (shown[k].id === entry.id) {
                    at = k
                    break
                }
            }
            if (at > i) {
                rows.move(at, i, 1)
                shown.splice(at, 1)
            } else {
                rows.insert(i, { tagId: Number(entry.id), name: String(entry.name) })
            }
            shown.splice(i, 0, entry)
        }
        if (rows.count !== after.length) {
            // Entries twice in one list: start the rows afresh.
            rows.clear()
            for (i = 0; i < after.length; ++i)
                rows.append({ tagId: Number(after[i].id), name: String(after[i].name) })
        }
        return after
    }

    function customTagsInUse() { return SettingsManager.getConfigSettingValue("USE_CUSTOM_TAGS") !== false }

    function selectedNames() {
        var names = {}
        for (var i = 0; i < selectedTags.length; ++i)
            names[selectedTags[i].name] = true
        return names
    }

    // Every tag of the archive, once per build of the lists.
    function archiveRows() {
        ArchiveLists.tagsFilter.conditions = []
        ArchiveLists.tagsFilter.refresh()
        var rows = new Array()
        var n = Object(ArchiveLists.tagsFilter).rowCount()
        for (var r = 0; r < n; ++r) {
            var row = Object(ArchiveLists.tagsFilter.get(r))
            rows.push({ id: parseInt(row.id, 10), name: row.name })
        }
        return rows
    }

    function buildLists() {
        var chosen = selectedNames()
        var typeNames = {}
        var typeTags = ArchiveLists.tagsFilter.getDocumentTypeTags(documentType)
        for (var i = 0; i < typeTags.length; ++i)
            if (!chosen.hasOwnProperty(typeTags[i].name))
                typeNames[typeTags[i].name] = true
        var rows = archiveRows()
        var custom = [], system = []
        var withCustom = customTagsInUse()
        for (var r = 0; r < rows.length; ++r) {
            var row = rows[r]
            if (row.id > 0) {
                if (withCustom && !chosen.hasOwnProperty(row.name))
                    custom.push(row)
            } else if (row.id < 0 && typeNames.hasOwnProperty(row.name)) {
                system.push(row)
            }
        }
        customTags = custom
        systemTags = system
    }

    function updateTagsList() {
        var customs = 0
        for (var i = 0; i < selectedTags.length; ++i)
            if (selectedTags[i].id > 0)
                ++customs
        customCount = customs
        systemCount = selectedTags.length - customs
        buildLists()
        nTagSaved = selectedTags.length
        modelUpdated()
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        var lists = [chosenList, systemList, customList]
        for (var k = 0; k < lists.length; ++k) {
            if (!lists[k].activeFocus)
                continue
            lists[k].currentIndex = Math.min(focusedViewCurrentIndex, lists[k].count - 1)
            if (lists[k].currentIndex < 0)
                KeyboardNavigation.focusManager.focusNextGroup()
            break
        }
    }

    function addTag(tag) {
        if (!editable)
            return
        var entry = { id: tag.id, name: tag.name }
        var list
        if (entry.id < 0) {
            list = selectedTags.filter(t => !(t.id < 0))
            list.unshift(entry)
        } else {
            list = selectedTags.slice()
            list.push(entry)
        }
        selectedTags = list
        updateTagsList()
        modified_tags = true
    }

    function removeTag(tag) {
        if (!editable)
            return
        selectedTags = selectedTags.filter(t => t.id !== tag.id)
        updateTagsList()
        modified_tags = true
    }

    function fail(message) {
        errorDialog.text = message
        errorDialog.open()
    }

    function submitTag() {
        var name = nameField.text.trim().toLowerCase()
        if (name === "" || !editable) {
            nameField.text = ""
            return
        }
        var known = selectedTags.find(t => String(t.name).toLowerCase() === name)
        if (!known) {
            var found = ArchiveLists.tagsFilter.findTagByName(name)
            if (found.id !== 0) {
                addTag(found)
            } else {
                console.log("tag [", name, "] not found -> adding it")
                var tag = Qt.createQmlObject("import Velan 1.0; Tag {}", chosenSection, "TagsArea")
                tag.name = name
                tag.system = false
                if (!tag.save() || tag.id <= 0) {
                    tag.destroy()
                    fail(qsTr("The tag %1 could not be stored in the archive.")
                         .arg("<b>" + TextUtils.escapeHtml(name) + "</b>"))
                    return
                }
                addTag(tag)
                ArchiveLists.tagsFilter.refresh()
                updateTagsList()
            }
        }
        nameField.text = ""
        nameField.focus = false
    }

    // Makes the document's links the choice, writing only the difference in
    // one transaction; with custom tags off, its custom links stay.
    function saveAssociation(id) {
        var ids = selectedTags.map(t => t.id)
        if (ArchiveLists.tagsFilter.replaceDocumentTags(id, ids, customTagsInUse()))
            return true
        fail(qsTr("The tags of the document could not be stored; it keeps the tags it had."))
        return false
    }

    Component.onCompleted: {
        if (docId !== -1) {
            var links = ArchiveLists.tagsFilter.getAssociatedTags(docId)
            var withCustom = customTagsInUse()
            var list = []
            for (var i = 0; i < links.length; ++i)
                if (withCustom || links[i].system)
                    list.push({ id: links[i].id, name: links[i].name })
            selectedTags = list
            nTagSaved = selectedTags.length
            modelUpdated()
        }
        buildLists()
    }

    onAboutToShow: editable = AuthenticationManager.canWriteArchives()
    onVisibleChanged: {
        if (visible) {
            updateTagsList()
            if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
                KeyboardNavigation.focusManager.pushGroups(focusGroups)
                holdsGroups = true
            }
        } else {
            nameField.text = ""
            if (holdsGroups) {
                KeyboardNavigation.focusManager.popGroups()
                holdsGroups = false
            }
        }
    }
    property bool holdsGroups: false

    modal: true
    // Takes the keyboard when it opens, so that Escape closes it.
    focus: true
    padding: 0
    width: 440 + (systemShown ? 340 : 0)
    height: parent ? parent.height - GlobalStyle.popup_window_vertical_padding : 600
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0

    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: GlobalStyle.fadeIn }
    }
    background: Rectangle {
        color: "#000"
        border.width: 1
        border.color: GlobalStyle.colorOn
    }

    VDXDialog {
        id: errorDialog
        objectName: "errorDialog"
        title: qsTr("Error")
        icon: GlobalStyle.iconCritical
        parent: DialogLayer.overOr(popup.parent)
    }

    component DarkScrollBar: ThinScrollBar {
        thickness: 8
        handleThickness: 6
        trackBorderColor: "transparent"
        grooveThickness: 6
        grooveColor: "#22ffffff"
        handleColor: "#22ffffff"
        handleHoveredColor: "#33ffffff"
        handlePressedColor: "#44ffffff"
    }

    contentItem: Item {
        Column {
            id: layout
            x: GlobalStyle.popup_margins
            y: GlobalStyle.popup_margins
            width: parent.width - 2 * GlobalStyle.popup_margins
            height: parent.height - 2 * GlobalStyle.popup_margins
            spacing: GlobalStyle.popup_vertical_padding

            Item {
                id: header
                width: parent.width
                height: Math.max(title.height, closeButton.height)
                MultiLabel {
                    id: title
                    index: 7
                    text: qsTr("Select Tags")
                }
                ButtonSet02 {
                    id: closeButton
                    objectName: "closeButton"
                    anchors.right: parent.right
                    width: GlobalStyle.archiveTopButtonDim
                    height: GlobalStyle.archiveTopButtonDim
                    imageSource: "qrc:/VDX_Common/images/cancel.png"
                    tooltipText: qsTr("Close")
                    onClicked: popup.close()
                }
            }

            // ---- chosen tags ----
            Item {
                id: chosenSection
                width: parent.width
                height: 60
                HoverHandler { id: chosenHover }
                Corners {
                    anchors.fill: parent
                    visible: popup.cornersVisible
                    dim: 10
                    colorOn: GlobalStyle.colorOn
                    colorOff: GlobalStyle.colorOff
                    colorTrigger: chosenHover.hovered
                }
                Column {
                    anchors.fill: parent
                    anchors.margins: popup.sectionPadding
                    spacing: GlobalStyle.popup_sectionSpacing
                    SectionCaption {
                        id: chosenCaption
                        text: qsTr("SELECTED TAGS")
                        squareVisible: popup.squareVisible
                        highlighted: chosenHover.hovered
                        onColor: popup.colorOn
                        squareOffColor: GlobalStyle.colorOff
                        textOffColor: "#999"
                    }
                    ListView {
                        id: chosenList
                        objectName: "chosenList"
                        width: parent.width
                        height: parent.height - chosenCaption.height - parent.spacing
                        clip: true
                        orientation: ListView.Horizontal
                        spacing: 5
                        snapMode: ListView.SnapToItem
                        model: chosenRows
                        ScrollBar.horizontal: DarkScrollBar {}
                        delegate: Flag {
                            objectName: "tagFlag"
                            required property var model
                            required property int index
                            text: model.name
                            style: model.tagId < 0 ? GlobalStyle.tagSystemFlagStyle : GlobalStyle.tagCustomFlagStyle
                            enabled: popup.editable // qmllint disable unqualified
                            focus: ListView.isCurrentItem
                            onClicked: {
                                ListView.view.currentIndex = index
                                popup.focusedViewCurrentIndex = ListView.view.currentIndex // qmllint disable unqualified
                                popup.removeTag(popup.selectedTags[index])
                            }
                        }
                    }
                }
            }

            // ---- system and custom tags ----
            Row {
                id: lower
                width: parent.width
                height: parent.height - header.height - chosenSection.height - 2 * parent.spacing
                spacing: 40

                Item {
                    id: systemSection
                    objectName: "systemSection"
                    visible: popup.systemShown
                    width: (lower.width - lower.spacing) / 2
                    height: lower.height
                    HoverHandler { id: systemHover }
                    Corners {
                        anchors.fill: parent
                        visible: popup.cornersVisible
                        dim: 10
                        colorOn: GlobalStyle.colorOn
                        colorOff: GlobalStyle.colorOff
                        colorTrigger: systemHover.hovered
                    }
                    Column {
                        anchors.fill: parent
                        anchors.margins: popup.sectionPadding
                        spacing: GlobalStyle.popup_sectionSpacing
                        SectionCaption {
                            id: systemCaption
                            text: qsTr("SYSTEM TAGS")
                            squareVisible: popup.squareVisible
                            highlighted: systemHover.hovered
                            onColor: GlobalStyle.colorOn
                            squareOffColor: GlobalStyle.colorOff
                            textOffColor: "#999"
                        }
                        ListView {
                            id: systemList
                            objectName: "systemList"
                            width: parent.width
                            height: parent.height - systemCaption.height - parent.spacing
                            clip: true
                            spacing: 5
                            model: systemRows
                            ScrollBar.vertical: DarkScrollBar { id: systemBar }
                            delegate: CustomListElement {
                                objectName: "systemRow"
                                required property var model
                                required property int index
                                height: 40
                                myWidth: systemList.width - (systemBar.visible ? 20 : 0) // qmllint disable unqualified
                                text: StringsManager.getFriendlyName(model.name)
                                b2Visible: false
                                defaultButton: 1
                                enabled: popup.editable // qmllint disable unqualified
                                focus: ListView.isCurrentItem
                                onB1Clicked: {
                                    ListView.view.currentIndex = index
                                    popup.focusedViewCurrentIndex = ListView.view.currentIndex // qmllint disable unqualified
                                    popup.addTag(popup.systemTags[index])
                                }
                                onB2Clicked: {}
                            }
                        }
                    }
                }

                Column {
                    id: rightColumn
                    width: popup.systemShown ? (lower.width - lower.spacing) / 2 : lower.width
                    height: lower.height
                    spacing: 20

                    Item {
                        id: customSection
                        objectName: "customSection"
                        visible: popup.customShown
                        width: parent.width
                        height: parent.height - (newSection.visible ? newSection.height + parent.spacing : 0)
                        HoverHandler { id: customHover }
                        Corners {
                            anchors.fill: parent
                            visible: popup.cornersVisible
                            dim: 10
                            colorOn: GlobalStyle.colorOn
                            colorOff: GlobalStyle.colorOff
                            colorTrigger: customHover.hovered
                        }
                        Column {
                            anchors.fill: parent
                            anchors.margins: popup.sectionPadding
                            spacing: GlobalStyle.popup_sectionSpacing
                            SectionCaption {
                                id: customCaption
                                text: qsTr("CUSTOM TAGS")
                                squareVisible: popup.squareVisible
                                highlighted: customHover.hovered
                                onColor: popup.colorOn
                                squareOffColor: GlobalStyle.colorOff
                                textOffColor: "#999"
                            }
                            ListView {
                                id: customList
                                objectName: "customList"
                                width: parent.width
                                height: parent.height - customCaption.height - parent.spacing
                                clip: true
                                spacing: 5
                                snapMode: ListView.SnapToItem
                                model: customRows
                                ScrollBar.vertical: DarkScrollBar { id: customBar }
                                delegate: CustomListElement {
                                    objectName: "customRow"
                                    required property var model
                                    required property int index
                                    height: 40
                                    myWidth: customList.width - (customBar.visible ? 20 : 0) // qmllint disable unqualified
                                    text: model.name
                                    b2Visible: false
                                    defaultButton: 1
                                    enabled: popup.editable // qmllint disable unqualified
                                    focus: ListView.isCurrentItem
                                    onB1Clicked: {
                                        ListView.view.currentIndex = index
                                        popup.focusedViewCurrentIndex = ListView.view.currentIndex // qmllint disable unqualified
                                        popup.addTag(popup.customTags[index])
                                    }
                                    onB2Clicked: {}
                                }
                            }
                        }
                    }

                    Item {
                        id: newSection
                        objectName: "newSection"
                        visible: popup.useCustomTags && popup.editable
                        width: parent.width
                        height: 65
                        HoverHandler { id: newHover }
                        SectionCaption {
                            id: newCaption
                            text: qsTr("NEW CUSTOM TAG")
                            squareVisible: popup.squareVisible
                            highlighted: newHover.hovered
                            onColor: GlobalStyle.colorOn
                            squareOffColor: GlobalStyle.colorOff
                            textOffColor: "#999"
                        }
                        Rectangle {
                            anchors.top: newCaption.bottom
                            anchors.topMargin: GlobalStyle.popup_sectionSpacing
                            width: parent.width
                            height: 40
                            color: "transparent"
                            border.width: 1
                            border.color: boxHover.hovered ? GlobalStyle.colorOn : "#333"
                            HoverHandler { id: boxHover }
                            TextField {
                                id: nameField
                                objectName: "nameField"
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.leftMargin: 5
                                anchors.rightMargin: 40
                                anchors.verticalCenter: parent.verticalCenter
                                placeholderText: qsTr("new tag name...")
                                placeholderTextColor: "#777"
                                color: GlobalStyle.colorOn
                                readonly property bool outline: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                                                && KeyboardNavigation.keyboardActive && activeFocus
                                background: Rectangle {
                                    color: "#444"
                                    border.width: nameField.outline ? 3 : 1
                                    border.color: nameField.outline ? GlobalStyle.focusOutlineColor : "#333"
                                }
                                onAccepted: popup.submitTag()
                                Keys.onPressed: (event) => {
                                    if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab)
                                        return
                                    if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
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
                                anchors.verticalCenter: parent.verticalCenter
                                width: 40
                                height: 40
                                radius: 0
                                borderOn: false
                                imageSource: "qrc:/VDX_Common/images/new.png"
                                tooltipText: qsTr("Add new tag")
                                visible: nameField.text.trim() !== ""
                                onClicked: popup.submitTag()
                            }
                        }
                    }
                }
            }
        }
    }
}
