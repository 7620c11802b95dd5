import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// A page of the study creation popup where the study's patient or institute
// is chosen from the archive's list (a double click, or Enter on the focused
// row, chooses; Back leaves the choice as it was), or its protocols are
// chosen in the library's protocol manager. The popup's names are in scope;
// `select(id)` is given by the popup's declaration of the page.
Item {
    id: page

    // "patient", "institute" or "protocol".
    property string kind: "patient"
    property string title
    property string infoText
    property var model: null
    property var focusGroups: [backButton, infoButton, cancelButton].concat(
                                  kind === "protocol" ? (pManagerLoader.item ? pManagerLoader.item.focusGroups : []) : [list])
    readonly property alias list: list
    readonly property Item pManager: pManagerLoader.item

    function select(id) {}

    // The list shows the archive as it is now, new records included.
    Component.onCompleted: {
        if (model && typeof model.refresh === "function")
            model.refresh()
    }

    function keysOn() {
        return enableKeyboardNavigation || enableAccessibility
    }

    // A row the model is still loading has no fields yet.
    function rowText(row) {
        if (!row)
            return ""
        if (kind === "patient")
            return [row.last_name, row.first_name, row.id_vdx].join("   ")
        return row.name !== undefined ? String(row.name) : ""
    }

    function choose(index) {
        if (index < 0 || index >= list.count)
            return
        select(model.get(index).id)
    }

    Column {
        anchors.fill: parent

        Rectangle {
            width: parent.width
            height: vdxGS.scTopHeight
            color: cTopColor
            ButtonSet02_archive {
                id: backButton
                objectName: "backButton"
                x: 10 + cLeftMargin
                width: vdxGS.archiveTopButtonDim
                height: vdxGS.archiveTopButtonDim
                anchors.verticalCenter: parent.verticalCenter
                radius: vdxGS.archiveTopButtonRadius
                imageSource: "qrc:/VDX_Common/images/previous.png"
                tooltipText: qsTr("Back")
                onClicked: stack.pop()
            }
            Row {
                anchors.centerIn: parent
                spacing: 8
                AppIcon {
                    width: 40
                    height: 40
                    anchors.verticalCenter: parent.verticalCenter
                    plugin: studyCreationPopup.plugin
                }
                MultiLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    index: 4
                    text: page.title
                }
                ButtonSet02_archive {
                    id: infoButton
                    objectName: "infoButton"
                    width: vdxGS.archiveTopButtonDim
                    height: vdxGS.archiveTopButtonDim
                    anchors.verticalCenter: parent.verticalCenter
                    radius: vdxGS.archiveTopButtonRadius
                    imageSource: "qrc:/VDX_Common/images/info.png"
                    tooltipText: qsTr("Info")
                    onClicked: infoMessage.open()
                }
            }
            ButtonSet02_archive {
                id: cancelButton
                objectName: "cancelButton"
                width: vdxGS.archiveTopButtonDim
                height: vdxGS.archiveTopButtonDim
                anchors.right: parent.right
                anchors.rightMargin: cRightMargin
                anchors.verticalCenter: parent.verticalCenter
                radius: vdxGS.archiveTopButtonRadius
                imageSource: "qrc:/VDX_Common/images/cancel.png"
                tooltipText: qsTr("Cancel")
                onClicked: studyCreationPopup.close()
            }
            Rectangle {
                visible: vdxGS.scTopLine
                width: parent.width
                height: 1
                anchors.bottom: parent.bottom
                color: vdxGS.scLineColor
            }
        }

        Item {
            width: parent.width
            height: parent.height - vdxGS.scTopHeight - vdxGS.scBottomHeight
            Rectangle {
                anchors.fill: parent
                anchors.topMargin: cTopMargin
                anchors.bottomMargin: cBottomMargin
                anchors.leftMargin: cLeftMargin
                anchors.rightMargin: cRightMargin
                color: cContentColor
                border.width: 1
                border.color: vdxGS.scLineColor

                ListView {
                    id: list
                    objectName: "recordList"
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    focus: page.kind !== "protocol"
                    visible: page.kind !== "protocol"
                    currentIndex: -1
                    model: page.kind === "protocol" ? null : page.model
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_Enter || event.key === Qt.Key_Return || event.key === Qt.Key_Space) {
                            page.choose(list.currentIndex)
                        } else if (page.keysOn() && event.key === Qt.Key_Tab) {
                            focusManager.focusNextGroup()
                        } else if (page.keysOn() && event.key === Qt.Key_Backtab) {
                            focusManager.focusPreviousGroup()
                        } else {
                            return
                        }
                        keyboardActive = true
                        event.accepted = true
                    }
                    delegate: Rectangle {
                        id: rowItem
                        required property int index
                        readonly property var row: page.model.get(index)
                        width: ListView.view.width
                        height: 36
                        color: ListView.isCurrentItem ? Qt.rgba(colorOn.r, colorOn.g, colorOn.b, 0.2)
                                                      : (index % 2 ? "#f7f7f7" : "white")
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            x: 12
                            width: parent.width - 24
                            elide: Text.ElideRight
                            font.family: vdxGS.textNormalFontFamily
                            font.pixelSize: vdxGS.table_TextPixelSize
                            text: page.rowText(rowItem.row)
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                keyboardActive = false
                                list.currentIndex = rowItem.index
                                list.forceActiveFocus()
                            }
                            onDoubleClicked: page.choose(rowItem.index)
                        }
                    }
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
                        newStudyProtocols: protocolsList
                        studyID: study.id
                        focus: true
                        onVisibleChanged: {
                            if (visible)
                                refresh()
                        }
                        Component.onCompleted: refresh()
                        onProtocolChanged: protocolsList = newStudy ? newStudyProtocols
                                                                    : protocolsFilter.getAssociatedProtocols(study.id)
                    }
                }
            }
        }

        Rectangle {
            width: parent.width
            height: vdxGS.scBottomHeight
            color: vdxGS.scBottomColor
        }
    }

    WarningMessagePopup {
        id: infoMessage
        objectName: "infoMessage"
        accentColor: vdxGS.menuItemColorOn
        info: true
        message: "INFO"
        content: page.infoText
    }
}
