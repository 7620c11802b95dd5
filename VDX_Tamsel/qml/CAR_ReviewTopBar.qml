import QtQuick
import VDXCommon
import VDX_Tamsel

// The top bar the three carotid review screens share: document navigation
// and position, tags and notes, the plug-in's information, the title and the
// info panel, then the solver (stiffness review only), export, deletion,
// saving, re-analysis and closing. The position is read from the review
// popup; every action is announced to the screen.
Rectangle {
    id: bar
    color: "black"
    height: GlobalStyle.topBarHeight

    // The review popup that hosts the screen: the document's position in its
    // list and whether it came from the archive.
    required property var reviewPopup
    property string title: ""
    property int nTagSaved: 0
    property bool modifiedDocument: false
    property bool halvexAvailable: false
    // The IMT and plaque reviews hide the export button without the right to
    // read archives; the stiffness review shows it disabled.
    property bool exportHiddenWithoutRead: true
    property color lineColor: "#666666"

    readonly property bool canRead: AuthenticationManager.canReadArchives()
    readonly property bool canWrite: AuthenticationManager.canWriteArchives()

    property alias previousButton: previousButton
    property alias nextButton: nextButton
    property alias tagButton: tagButton
    property alias notesButton: notesButton
    property alias appIcon: appIcon
    property alias infoButton: infoButton
    property alias halvexButton: halvexButton
    property alias exportButton: exportButton
    property alias deleteButton: deleteButton
    property alias saveButton: saveButton
    property alias reAnalyzeButton: reAnalyzeButton
    property alias closeButton: closeButton

    signal previousRequested()
    signal nextRequested()
    signal tagsRequested()
    signal notesRequested()
    signal appInfoRequested()
    signal infoRequested()
    signal halvexRequested()
    signal exportRequested()
    signal deleteRequested()
    signal saveRequested()
    signal reAnalyzeRequested()
    signal closeRequested()

    readonly property int dim: GlobalStyle.topBarButtonDim
    readonly property string images: "qrc:/VDX_Common/images/"

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: bar.lineColor
    }

    Row {
        anchors { left: parent.left; verticalCenter: parent.verticalCenter; leftMargin: 5 }
        spacing: 8
        ButtonSet02 {
            id: previousButton
            objectName: "previousButton"
            width: bar.dim; height: bar.dim
            imageSource: bar.images + "previous.png"
            tooltipText: qsTr("Previous document")
            enabled: bar.reviewPopup.currentDocumentIdx > 0
            onClicked: bar.previousRequested()
        }
        ButtonSet02 {
            id: nextButton
            objectName: "nextButton"
            width: bar.dim; height: bar.dim
            imageSource: bar.images + "next.png"
            tooltipText: qsTr("Next document")
            enabled: bar.reviewPopup.currentDocumentIdx < bar.reviewPopup.totalDocuments - 1
            onClicked: bar.nextRequested()
        }
        Text {
            objectName: "positionText"
            anchors.verticalCenter: parent.verticalCenter
            text: (bar.reviewPopup.currentDocumentIdx + 1) + " / " + bar.reviewPopup.totalDocuments
            font.pixelSize: 13
            color: "#2fa0f7"
        }
        ButtonSet02 {
            id: tagButton
            objectName: "tagButton"
            width: bar.dim; height: bar.dim
            imageSource: bar.images + "tag.png"
            tooltipText: qsTr("Tags management")
            viewBadge: bar.nTagSaved > 0
            badgeValue: String(bar.nTagSaved)
            onClicked: bar.tagsRequested()
        }
        ButtonSet02 {
            id: notesButton
            objectName: "notesButton"
            width: bar.dim; height: bar.dim
            imageSource: bar.images + "note.png"
            tooltipText: qsTr("Notes")
            onClicked: bar.notesRequested()
        }
    }

    Row {
        anchors.centerIn: parent
        spacing: 10
        AppIcon {
            id: appIcon
            objectName: "appIcon"
            anchors.verticalCenter: parent.verticalCenter
            width: bar.dim; height: bar.dim
            plugin: CAR
            onClicked: bar.appInfoRequested()
        }
        Text {
            objectName: "titleText"
            anchors.verticalCenter: parent.verticalCenter
            text: bar.title
            font.family: GlobalStyle.textTitle1FontFamily
            font.pixelSize: GlobalStyle.textTitle1Size
            color: GlobalStyle.textTitle1Color
        }
        ButtonSet02 {
            id: infoButton
            objectName: "infoButton"
            anchors.verticalCenter: parent.verticalCenter
            width: bar.dim; height: bar.dim
            imageSource: bar.images + "info.png"
            tooltipEnabled: false
            onClicked: bar.infoRequested()
        }
    }

    Row {
        anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 5 }
        spacing: 8
        ButtonSet02 {
            id: halvexButton
            objectName: "halvexButton"
            width: bar.dim; height: bar.dim
            imageSource: bar.images + "halvex.png"
            tooltipText: qsTr("Run Halvex")
            visible: bar.halvexAvailable
            onClicked: bar.halvexRequested()
        }
        ButtonSet02 {
            id: exportButton
            objectName: "exportButton"
            width: bar.dim; height: bar.dim
            imageSource: bar.images + "export-document.png"
            tooltipText: qsTr("Export ..")
            enabled: bar.canRead
            visible: bar.canRead || !bar.exportHiddenWithoutRead
            onClicked: bar.exportRequested()
        }
        ButtonSet02 {
            id: deleteButton
            objectName: "deleteButton"
            width: bar.dim; height: bar.dim
            imageSource: bar.images + "trash.png"
            tooltipText: qsTr("Delete the document")
            enabled: bar.canWrite
            onClicked: bar.deleteRequested()
        }
        ButtonSet02 {
            id: saveButton
            objectName: "saveButton"
            width: bar.dim; height: bar.dim
            imageSource: bar.images + "save.png"
            tooltipText: qsTr("Save the document")
            enabled: bar.modifiedDocument && bar.canWrite
            viewBadge: bar.modifiedDocument
            badgeValue: "*"
            badgeColor: "red"
            badgeTextSize: 16
            onClicked: bar.saveRequested()
        }
        ButtonSet02 {
            id: reAnalyzeButton
            objectName: "reAnalyzeButton"
            width: bar.dim; height: bar.dim
            imageSource: bar.images + "reanalysis.png"
            tooltipText: qsTr("Re-analyze the document")
            enabled: bar.reviewPopup.bFromArchive && bar.canWrite
            onClicked: bar.reAnalyzeRequested()
        }
        ButtonSet02 {
            id: closeButton
            objectName: "closeButton"
            width: bar.dim; height: bar.dim
            imageSource: bar.images + "close.png"
            tooltipText: qsTr("Close")
            onClicked: bar.closeRequested()
        }
    }
}
