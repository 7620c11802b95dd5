import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// A page of the study creation popup where the study's patient or institute
// is chosen from the archive's list (a double click, or Enter on the focused
// row, chooses; Back leaves the choice as it was), or its protocols are
// ticked. The popup's names are in scope; `select(id)` is given by the
// popup's declaration of the page.
Item {
    id: page

    // "patient", "institute" or "protocol".
    property string kind: "patient"
    property string title
    property string infoText
    property var model: null
    property var focusGroups: [backButton, infoButton, cancelButton, list]
    readonly property alias list: list

    // Every protocol of the archive, for the protocol page.
    property var allProtocols: kind === "protocol" ? protocolsFilter.getProtocols() : []

    function select(id) {}

    // The list shows the archive as it is now, new records included.
    Component.onCompleted: {
        if (model && typeof model.refresh === "function")
            model.refresh()
    }

    function keysOn() {
        return enableKeyboardNavigation || enableAccessibility
    }

    function rowText(row) {
        if (kind === "patient")
            return [row.last_name, row.first_name, row.id_vdx].join("   ")
        if (kind === "institute")
            return row.name
        return row.name
    }

    function protocolIndex(id) {
        for (var i = 0; i < protocolsList.length; ++i)
            if (String(protocolsList[i].id) === String(id))
                return i
        return -1
    }

    // A new study's protocols live in the popup's list until the study is started.
    function toggleProtocol(entry) {
        var next = protocolsList.slice()
        var at = protocolIndex(entry.id)
        if (at >= 0)
            next.splice(at, 1)
        else
            next.push({ "id": String(entry.id), "name": entry.name })
        protocolsList = next
    }

    function choose(index) {
        if (index < 0 || index >= list.count)
            return
        if (kind === "protocol")
            toggleProtocol(allProtocols[index])
        else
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
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.title
                    font.family: "Helvetica"
                    font.pixelSize: 30
                    font.weight: Font.Thin
                    color: "#999"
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
                    focus: true
                    currentIndex: -1
                    model: page.kind === "protocol" ? page.allProtocols : page.model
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
                        readonly property var row: page.kind === "protocol" ? page.allProtocols[index] : page.model.get(index)
                        readonly property bool ticked: page.kind === "protocol" && page.protocolIndex(row.id) >= 0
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
                            font.bold: rowItem.ticked
                            text: (rowItem.ticked ? "\u2713 " : "") + page.rowText(rowItem.row)
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                keyboardActive = false
                                list.currentIndex = rowItem.index
                                list.forceActiveFocus()
                                if (page.kind === "protocol")
                                    page.choose(rowItem.index)
                            }
                            onDoubleClicked: {
                                if (page.kind !== "protocol")
                                    page.choose(rowItem.index)
                            }
                        }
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

    VDXDialog {
        id: infoMessage
        objectName: "infoMessage"
        icon: vdxGS.iconInformation
        title: "INFO"
        text: page.infoText
    }
}
