import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon

// The side panel of an analysis screen listing the documents already saved in
// the study under analysis. A row opens its document in the review popup
// (made from the main window's `reviewComponent`) once the document has been
// read in the background, or deletes it. The owner sets `plugin_`, calls
// listSavedDocuments() and open().
Popup {
    id: panel
    objectName: "reviewDocumentsPanel"

    // The screen's player, paused when a document is shown.
    property var player: null
    property var plugin_
    property int buttonSize: 30
    property bool sectionPaddingVisible: false
    property int sectionPadding: sectionPaddingVisible ? GlobalStyle.popup_sectionPadding : 0
    property bool cornersVisible: false
    property var currDoc
    property int openingDocumentIdx: -1
    property bool delegatesDisabled: false
    property var reviewPopup: null
    // The position a Previous or Next request asked for, taken over by the
    // review popup once its document has been read.
    property int pendingIdx: -1
    property var focusGroups: [documentsList]

    readonly property color openColor: GlobalStyle.menuItemColorOn
    readonly property color deleteColor: "red"
    readonly property real lightAlpha: 0.1
    readonly property color openFilterColor: Qt.rgba(openColor.r, openColor.g, openColor.b, lightAlpha)
    readonly property color deleteFilterColor: Qt.rgba(1, 0, 0, lightAlpha)
    readonly property bool keyboardHandling: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    readonly property bool opening: openingDocumentIdx !== -1
    readonly property var study: plugin_ ? plugin_.currentStudy : null

    function documentCount() {
        return study && study.documents ? study.documents.length : 0
    }

    function listSavedDocuments() {
        documentsListModel.clear()
        var n = documentCount()
        for (var i = 0; i < n; ++i)
            documentsListModel.append({ "name": study.documents[i] })
    }

    function clearOpeningMarks() {
        openingDocumentIdx = -1
        delegatesDisabled = false
    }

    function closeAndReviewFunction2(i) {
        console.debug("close and review function")
        if (opening)
            return
        if (i < 0 || i >= documentCount())
            return
        openingDocumentIdx = i
        delegatesDisabled = true
        currDoc = study.documents[i]
        currDoc.loadStudyDocumentAsync(currDoc.id)
    }

    function askDeletion(doc) {
        if (opening || !doc)
            return
        confirmDocumentDeletion.document = doc
        confirmDocumentDeletion.open()
    }

    function step(delta) {
        if (!reviewPopup)
            return
        // Requests in quick succession count from the one still being read.
        var next = (pendingIdx !== -1 ? pendingIdx : reviewPopup.idx) + delta
        if (next < 0 || next >= documentCount())
            return
        pendingIdx = next
        currDoc = study.documents[next]
        currDoc.loadStudyDocumentAsync(currDoc.id)
    }

    function documentRead(doc) {
        if (player && player.isPlaying)
            player.pausePlayer()
        // A document whose stored data could not be read is not reviewed.
        if (!doc || !doc.hasValidData()) {
            clearOpeningMarks()
            pendingIdx = -1
            readFailed.open()
            return
        }
        var window = DialogLayer.window
        var reviewComponent = window ? window.reviewComponent : null
        if (!reviewComponent || reviewComponent.status !== Component.Ready) {
            console.warn(reviewComponent ? reviewComponent.errorString() : "no review component")
            clearOpeningMarks()
            return
        }
        var file = plugin_.getPluginReviewQMLFile(doc.getDocumentType())
        if (reviewPopup === null) {
            var popup = reviewComponent.createObject(window, {
                "mainWindow": window,
                "currentPlugin": plugin_,
                "currentDocument": doc,
                "currentFile": file,
                "currentStudy": plugin_.currentStudy,
                "idx": openingDocumentIdx,
                "totalDocuments": documentCount()
            })
            if (!popup) {
                clearOpeningMarks()
                return
            }
            reviewPopup = popup
            popup.docDeleted.connect(function() { panel.listSavedDocuments() })
            popup.previousPressed.connect(function() { panel.step(-1) })
            popup.nextPressed.connect(function() { panel.step(1) })
            popup.open()
            clearOpeningMarks()
        } else {
            if (pendingIdx !== -1)
                reviewPopup.idx = pendingIdx
            pendingIdx = -1
            reviewPopup.currentDocument = doc
            reviewPopup.currentFile = file
            reviewPopup.currentStudy = plugin_.currentStudy
            reviewPopup.update()
        }
    }

    Connections {
        target: panel.currDoc ? panel.currDoc : null
        ignoreUnknownSignals: true
        function onDocumentLoaded(doc) { panel.documentRead(doc) }
    }

    width: 440
    height: (parent ? parent.height : 0) - GlobalStyle.popup_window_vertical_padding
    topMargin: 70
    leftMargin: (parent ? parent.width : 0) - 440 - 70
    modal: true
    // The keys come to the panel while it is open, so that Escape closes
    // it as it closes the other popups; a review opened from it hands them
    // back when it closes.
    focus: true
    padding: 0

    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: GlobalStyle.fadeIn }
    }

    background: Rectangle {
        color: "#000"
        border.width: 1
        border.color: GlobalStyle.colorOn
    }

    onVisibleChanged: {
        if (!keyboardHandling)
            return
        if (visible)
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
        else
            KeyboardNavigation.focusManager.popGroups()
    }

    ListModel { id: documentsListModel }

    Column {
        id: content
        anchors.fill: parent
        anchors.margins: GlobalStyle.popup_margins
        spacing: GlobalStyle.popup_vertical_padding

        Item {
            width: parent.width
            height: header.implicitHeight
            MultiLabel {
                id: header
                index: 7
                text: qsTr("Documents Review")
            }
        }

        Rectangle {
            id: section
            width: parent.width
            height: parent.height - header.implicitHeight - content.spacing
            color: "transparent"
            readonly property bool hovered: sectionHover.hovered

            HoverHandler { id: sectionHover }

            Corners {
                anchors.fill: parent
                visible: panel.cornersVisible
                dim: 10
                cutMode: false
                colorOn: GlobalStyle.colorOn
                colorOff: GlobalStyle.colorOff
                colorTrigger: section.hovered
            }

            Column {
                anchors.fill: parent
                anchors.margins: panel.sectionPadding
                spacing: GlobalStyle.popup_sectionSpacing

                Row {
                    id: caption
                    spacing: 6
                    Rectangle {
                        width: 12
                        height: 12
                        anchors.verticalCenter: parent.verticalCenter
                        color: section.hovered ? GlobalStyle.colorOn : GlobalStyle.colorOff
                    }
                    Text {
                        text: qsTr("DOCUMENT LIST")
                        font.pixelSize: 12
                        color: section.hovered ? GlobalStyle.colorOn : "#999"
                    }
                }

                ListView {
                    id: documentsList
                    objectName: "documentsList"
                    width: parent.width
                    height: parent.height - caption.height - parent.spacing
                    clip: true
                    spacing: 5
                    snapMode: ListView.SnapToItem
                    model: documentsListModel
                    keyNavigationEnabled: true

                    ScrollBar.vertical: ScrollBar {
                        id: scrollBar
                        policy: documentsList.contentHeight > documentsList.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                        visible: documentsList.contentHeight > documentsList.height
                        active: true
                        implicitWidth: 8
                        background: Rectangle {
                            implicitWidth: 8
                            color: "transparent"
                            Rectangle {
                                anchors.centerIn: parent
                                width: 6
                                height: parent.height
                                radius: 4
                                color: "#22ffffff"
                            }
                        }
                        contentItem: Rectangle {
                            implicitWidth: 6
                            radius: width / 2
                            color: scrollBar.pressed ? "#44ffffff" : scrollBar.hovered ? "#33ffffff" : "#22ffffff"
                        }
                    }

                    delegate: Rectangle {
                        id: row
                        objectName: "documentRow" + index
                        required property int index
                        required property var model
                        readonly property var owner: panel // qmllint disable unqualified
                        readonly property var document: model.name
                        readonly property bool keyboardInUse: KeyboardNavigation.keyboardActive
                        readonly property bool rowHovered: rowMouse.containsMouse
                        readonly property bool focusedByKeys: activeFocus && keyboardInUse
                        readonly property bool showButtons: (rowHovered && !keyboardInUse) || focusedByKeys
                        readonly property bool isOpening: row.owner.openingDocumentIdx === index
                        readonly property var tags: document ? ArchiveLists.tagsFilter.getAssociatedTags(document.id) : []

                        width: documentsList.width - (scrollBar.visible ? 20 : 0) // qmllint disable unqualified
                        height: textColumn.implicitHeight + 20
                        color: "transparent"
                        border.width: activeFocus && KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && keyboardInUse ? 3 : 1
                        border.color: border.width === 3 ? GlobalStyle.focusOutlineColor
                                      : deleteButton.hovered ? row.owner.deleteColor
                                      : rowHovered && !keyboardInUse ? row.owner.openColor : "#333"

                        function openDocument() { row.owner.closeAndReviewFunction2(index) }

                        Keys.onPressed: (event) => {
                            if (!row.owner.keyboardHandling)
                                return
                            if (event.key === Qt.Key_Tab) {
                                KeyboardNavigation.focusManager.focusNextGroup()
                                KeyboardNavigation.keyboardActive = true
                                event.accepted = true
                            } else if (event.key === Qt.Key_Backtab) {
                                KeyboardNavigation.focusManager.focusPreviousGroup()
                                KeyboardNavigation.keyboardActive = true
                                event.accepted = true
                            } else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                                row.openDocument()
                                event.accepted = true
                            } else if (event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace) {
                                row.owner.askDeletion(row.document)
                                event.accepted = true
                            }
                        }

                        MouseArea {
                            id: rowMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            enabled: !row.owner.delegatesDisabled
                            opacity: row.isOpening ? 0.2 : 1
                            onClicked: {
                                KeyboardNavigation.keyboardActive = false
                                row.ListView.view.currentIndex = row.index
                                row.openDocument()
                            }

                            Rectangle {
                                anchors.fill: parent
                                color: deleteButton.hovered ? row.owner.deleteFilterColor
                                       : row.rowHovered ? row.owner.openFilterColor : "transparent"
                            }

                            Column {
                                id: textColumn
                                x: row.owner.buttonSize + 5
                                y: 10
                                width: parent.width - 2 * (row.owner.buttonSize + 5)
                                spacing: 3
                                Text {
                                    objectName: "documentType"
                                    color: "white"
                                    text: row.document ? row.document.getDocumentType() : ""
                                }
                                Text {
                                    objectName: "documentDate"
                                    color: "white"
                                    text: row.document ? DateUtils.toShortDate(row.document.creation_date) + " "
                                                         + Qt.formatTime(row.document.creation_date, "hh:mm:ss") : ""
                                }
                                Text {
                                    objectName: "documentIdentifier"
                                    color: "white"
                                    text: row.document ? row.document.getIdDate() : ""
                                }
                                ListView {
                                    objectName: "tagStrip"
                                    width: parent.width
                                    height: 18
                                    clip: true
                                    interactive: false
                                    orientation: ListView.Horizontal
                                    spacing: 10
                                    model: row.tags
                                    delegate: Rectangle {
                                        id: tagChip
                                        objectName: "tagChip"
                                        required property var modelData
                                        height: 18
                                        width: chipText.implicitWidth + 8
                                        color: modelData.id < 0 ? "steelblue" : "gray"
                                        Text {
                                            id: chipText
                                            x: 4
                                            anchors.verticalCenter: parent.verticalCenter
                                            color: "white"
                                            font.pixelSize: GlobalStyle.table_TextPixelSize - 2
                                            text: tagChip.modelData.name
                                        }
                                    }
                                }
                            }

                            ButtonSet02 {
                                id: openButton
                                objectName: "openButton"
                                width: row.owner.buttonSize
                                height: row.height
                                anchors.left: parent.left
                                borderOn: false
                                visible: row.showButtons
                                imageSource: "qrc:/VDX_Common/images/ok.png"
                                tooltipText: qsTr("Open the document")
                                colorNormal: ((hovered || row.rowHovered) && !deleteButton.hovered && !row.keyboardInUse)
                                             || row.focusedByKeys ? row.owner.openColor : "#555"
                                onClicked: {
                                    KeyboardNavigation.keyboardActive = false
                                    row.openDocument()
                                }
                            }
                            ButtonSet02 {
                                id: deleteButton
                                objectName: "deleteButton"
                                width: row.owner.buttonSize
                                height: row.height
                                anchors.right: parent.right
                                borderOn: false
                                visible: row.showButtons
                                imageSource: "qrc:/VDX_Common/images/cancel.png"
                                tooltipText: qsTr("Delete the document")
                                colorNormal: hovered && !openButton.hovered ? row.owner.deleteColor : "#555"
                                onClicked: row.owner.askDeletion(row.document)
                            }
                        }

                        BusyIndicator {
                            objectName: "openingIndicator"
                            anchors.centerIn: parent
                            running: row.isOpening
                            visible: row.isOpening
                            palette.dark: "white"
                        }
                    }
                }
            }
        }
    }

    DocumentUtils { id: docUtils }

    VDXDialog {
        id: confirmDocumentDeletion
        objectName: "confirmDocumentDeletion"
        property var document
        parent: DialogLayer.overOr(panel.contentItem)
        icon: GlobalStyle.iconQuestion
        title: qsTr("Document deletion confirmation")
        text: qsTr("Are you sure you want to delete the document?")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: {
            if (!document)
                return
            console.debug("document '" + document.getIdDate() + "' deletion")
            // A refused deletion has shown its message; the list shows what
            // the study still holds.
            docUtils.deleteDoc(panel.study, document.id)
            panel.listSavedDocuments()
            document = null
        }
        onNo: document = null
    }

    VDXDialog {
        id: readFailed
        objectName: "documentReadFailed"
        parent: DialogLayer.overOr(panel.contentItem)
        icon: GlobalStyle.iconCritical
        title: qsTr("Error")
        text: qsTr("The document cannot be read from the archive, so it cannot be reviewed.")
    }
}
