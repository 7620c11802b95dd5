import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// A page of the study creation popup where the study's patient or institute
// is chosen from the archive's table (a double click, or Enter on a focused
// cell, chooses; Back leaves the choice as it was) or added through the
// record editor, or its protocols are chosen in the library's protocol
// manager. `select(id)` is given by the popup's declaration of the page.
Item {
    id: page
    // The study creation popup the page is shown in: its choices, its style
    // values and its page stack; untyped, as that type is made of this one.
    required property var studyCreationPopup

    // "patient", "institute" or "protocol".
    property string kind: "patient"
    property string title
    property string infoText
    property string addTooltip
    property string moduleFile
    readonly property bool hasRecords: kind !== "protocol"
    property var focusGroups: Array.of(backButton, infoButton, cancelButton).concat(
                                  !hasRecords ? (pManagerLoader.item ? (pManagerLoader.item as ProtocolManager).focusGroups : [])
                                              : (recordTable ? [recordTable.table, addButton] : [addButton]))
    // The patients or institutes table.
    readonly property RecordTable recordTable: tableLoader.item
    readonly property Item pManager: pManagerLoader.item
    readonly property alias mm: mm

    function select(id) {}

    function choose(row) {
        var model = recordTable ? recordTable.model : null
        if (!model || row < 0 || row >= model.rowCount())
            return
        select(model.get(row).id)
    }

    // A new record comes first, selected, with the table sorted newest
    // first; it becomes the study's only once it is chosen.
    function afterSave() {
        mm.close()
        var model = recordTable.model
        var role = recordTable.columnRoles[recordTable.columnRoles.length - 1]
        model.sortColumn = Qt.binding(function() { return role })
        model.sortOrder = Qt.binding(function() { return Qt.DescendingOrder })
        model.refresh()
        recordTable.table.positionViewAtRow(0, TableView.Contain)
        recordTable.table.selectRow(0)
    }

    Column {
        anchors.fill: parent

        Rectangle {
            width: parent.width
            height: GlobalStyle.scTopHeight
            color: page.studyCreationPopup.cTopColor
            ButtonSet02_archive {
                id: backButton
                objectName: "backButton"
                x: 10 + page.studyCreationPopup.cLeftMargin
                width: GlobalStyle.archiveTopButtonDim
                height: GlobalStyle.archiveTopButtonDim
                anchors.verticalCenter: parent.verticalCenter
                radius: GlobalStyle.archiveTopButtonRadius
                imageSource: "qrc:/VDX_Common/images/previous.png"
                tooltipText: qsTr("Back")
                onClicked: page.studyCreationPopup.stack.pop()
            }
            Row {
                anchors.centerIn: parent
                spacing: 8
                AppIcon {
                    width: 40
                    height: 40
                    anchors.verticalCenter: parent.verticalCenter
                    plugin: page.studyCreationPopup.plugin
                }
                MultiLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    index: 4
                    text: page.title
                }
                ButtonSet02_archive {
                    id: infoButton
                    objectName: "infoButton"
                    width: GlobalStyle.archiveTopButtonDim
                    height: GlobalStyle.archiveTopButtonDim
                    anchors.verticalCenter: parent.verticalCenter
                    radius: GlobalStyle.archiveTopButtonRadius
                    imageSource: "qrc:/VDX_Common/images/info.png"
                    tooltipText: qsTr("Info")
                    onClicked: infoMessage.open()
                }
            }
            ButtonSet02_archive {
                id: cancelButton
                objectName: "cancelButton"
                width: GlobalStyle.archiveTopButtonDim
                height: GlobalStyle.archiveTopButtonDim
                anchors.right: parent.right
                anchors.rightMargin: page.studyCreationPopup.cRightMargin
                anchors.verticalCenter: parent.verticalCenter
                radius: GlobalStyle.archiveTopButtonRadius
                imageSource: "qrc:/VDX_Common/images/cancel.png"
                tooltipText: qsTr("Cancel")
                onClicked: page.studyCreationPopup.close()
            }
            Rectangle {
                visible: GlobalStyle.scTopLine
                width: parent.width
                height: 1
                anchors.bottom: parent.bottom
                color: GlobalStyle.scLineColor
            }
        }

        Item {
            width: parent.width
            height: parent.height - GlobalStyle.scTopHeight - GlobalStyle.scBottomHeight
            Rectangle {
                anchors.fill: parent
                anchors.topMargin: page.studyCreationPopup.cTopMargin
                anchors.bottomMargin: page.studyCreationPopup.cBottomMargin
                anchors.leftMargin: page.studyCreationPopup.cLeftMargin
                anchors.rightMargin: page.studyCreationPopup.cRightMargin
                color: page.studyCreationPopup.cContentColor
                border.width: 1
                border.color: GlobalStyle.scLineColor

                // The table lists the archive as it is now, new records included.
                Loader {
                    id: tableLoader
                    anchors.fill: parent
                    anchors.margins: 1
                    active: page.hasRecords
                    focus: page.hasRecords
                    sourceComponent: page.kind === "patient" ? patientsTableComponent : institutesTableComponent
                    onLoaded: {
                        var table = item as RecordTable
                        table.model.refresh()
                        table.table.forceActiveFocus()
                    }
                }
                Component {
                    id: patientsTableComponent
                    PatientsTable {
                        objectName: "patientsTable"
                        focus: true
                        onDoubleClicked: (row) => page.choose(row)
                    }
                }
                Component {
                    id: institutesTableComponent
                    InstitutesTable {
                        objectName: "instituteTable"
                        focus: true
                        onDoubleClicked: (row) => page.choose(row)
                    }
                }

                AddButton {
                    id: addButton
                    objectName: page.kind + "AddButton"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 20
                    visible: page.hasRecords
                    tooltipText: page.addTooltip
                    onClicked: mm.add()
                }

                // A new study's protocols: chosen in the popup's list only,
                // linked once the study is stored. New protocols are stored
                // by the manager at once.
                Loader {
                    id: pManagerLoader
                    anchors.fill: parent
                    anchors.margins: 1
                    active: page.kind === "protocol"
                    sourceComponent: ProtocolManager {
                        objectName: "pManager"
                        newStudyProtocols: page.studyCreationPopup.protocolsList // qmllint disable unqualified
                        studyID: page.studyCreationPopup.study.id // qmllint disable unqualified
                        focus: true
                        onVisibleChanged: {
                            if (visible)
                                refresh()
                        }
                        Component.onCompleted: refresh()
                        onProtocolChanged: {
                            var popup = page.studyCreationPopup // qmllint disable unqualified
                            popup.protocolsList = popup.newStudy ? newStudyProtocols
                                                                 : ArchiveLists.protocolsFilter.getAssociatedProtocols(popup.study.id)
                        }
                    }
                }
            }
        }

        Rectangle {
            width: parent.width
            height: GlobalStyle.scBottomHeight
            color: GlobalStyle.scBottomColor
        }
    }

    ModuleManager {
        id: mm
        objectName: "mm"
        parent: DialogLayer.overlay
        // The editor's links to the archive's lists are not followed here: a
        // record made here has no studies yet, and the archive's tabs are not
        // behind this popup.
        mainWindow: page.studyCreationPopup.mainWindow
        table: page.recordTable
        moduleSource: page.hasRecords ? page.moduleFile : ""
        onSaveEvent: page.afterSave()
    }

    WarningMessagePopup {
        id: infoMessage
        objectName: "infoMessage"
        accentColor: GlobalStyle.menuItemColorOn
        info: true
        message: "INFO"
        content: page.infoText
    }
}
