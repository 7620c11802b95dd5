import QtQuick
import VDXCommon
import Velan 1.0

// The study view's header: the steps to the previous and next study of the
// list with the row counter, the study's plug-in and the title, and the
// study-level actions report, export and deletion with the close button.
// The view decides what each click does; the header only says which.
Rectangle {
    id: header

    required property StudyEntity study
    // The plug-in of the shown study: whether it makes study reports.
    required property var currentPlugin
    required property bool hasStudy
    required property bool mayWrite
    // The shown row of the studies list and the list's length.
    required property int studyIndex
    required property int rowCount

    readonly property var focusGroups: [previousButton, nextButton, reportButton, exportButton, deleteButton,
                                        closeButton]

    signal previousClicked()
    signal nextClicked()
    signal reportClicked()
    signal exportClicked()
    signal deleteClicked()
    signal closeClicked()

    color: GlobalStyle.scTopColor
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: GlobalStyle.scLineColor }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 40
        anchors.verticalCenter: parent.verticalCenter
        spacing: GlobalStyle.archiveTopButtonSpacing
        ButtonSet02_archive {
            id: previousButton
            objectName: "previousStudyButton"
            width: GlobalStyle.archiveTopButtonDim
            height: width
            radius: GlobalStyle.archiveTopButtonRadius
            imageSource: "qrc:/VDX_Common/images/previous.png"
            tooltipText: qsTr("Go to previous study")
            enabled: header.studyIndex > 0
            onClicked: header.previousClicked()
        }
        ButtonSet02_archive {
            id: nextButton
            objectName: "nextStudyButton"
            width: GlobalStyle.archiveTopButtonDim
            height: width
            radius: GlobalStyle.archiveTopButtonRadius
            imageSource: "qrc:/VDX_Common/images/next.png"
            tooltipText: qsTr("Go to next study")
            enabled: header.studyIndex < header.rowCount - 1
            onClicked: header.nextClicked()
        }
        Text {
            objectName: "studyCounter"
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 13
            color: "#777"
            text: (header.studyIndex + 1) + " / " + header.rowCount
        }
    }

    Row {
        anchors.centerIn: parent
        spacing: 5
        Image {
            width: 30
            height: 30
            anchors.verticalCenter: parent.verticalCenter
            sourceSize: Qt.size(60, 60)
            source: header.hasStudy ? "image://plugins/" + header.study.plugin_uuid : ""
        }
        MultiLabel {
            anchors.verticalCenter: parent.verticalCenter
            index: 4
            text: "Study view"
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 40
        anchors.verticalCenter: parent.verticalCenter
        spacing: GlobalStyle.archiveTopButtonSpacing
        ButtonSet02_archive {
            id: reportButton
            objectName: "reportButton"
            width: GlobalStyle.archiveTopButtonDim
            height: width
            radius: GlobalStyle.archiveTopButtonRadius
            imageSource: "qrc:/VDX_Common/images/report.png"
            tooltipText: qsTr("Generate study report")
            enabled: header.currentPlugin !== null && header.currentPlugin !== undefined
                     && header.currentPlugin.exportStudyReportAvailable()
                     && header.study !== null && header.study.documents.length > 0
            onClicked: header.reportClicked()
        }
        ButtonSet02_archive {
            id: exportButton
            objectName: "exportButton"
            width: GlobalStyle.archiveTopButtonDim
            height: width
            radius: GlobalStyle.archiveTopButtonRadius
            imageSource: "qrc:/VDX_Common/images/export-single.png"
            tooltipText: qsTr("Export the study")
            enabled: header.mayWrite && header.currentPlugin !== null && header.currentPlugin !== undefined
            onClicked: header.exportClicked()
        }
        ButtonSet02_archive {
            id: deleteButton
            objectName: "deleteButton"
            width: GlobalStyle.archiveTopButtonDim
            height: width
            radius: GlobalStyle.archiveTopButtonRadius
            imageSource: "qrc:/VDX_Common/images/trash.png"
            tooltipText: qsTr("Delete the study")
            enabled: header.mayWrite
            onClicked: header.deleteClicked()
        }
        Item { width: GlobalStyle.archiveTopButtonGroupSpacing; height: 1 }
        ButtonSet02_archive {
            id: closeButton
            objectName: "closeButton"
            width: GlobalStyle.archiveTopButtonDim
            height: width
            radius: GlobalStyle.archiveTopButtonRadius
            imageSource: "qrc:/VDX_Common/images/cancel.png"
            tooltipText: qsTr("Close")
            onClicked: header.closeClicked()
        }
    }
}
