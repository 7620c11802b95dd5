import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VDXCommon

// The study creation popup's first page: the source, patient, protocols and
// institute as rows on a path whose check marks show what is still missing,
// ending in the start area. For a stored study only the source row reacts
// and the footer tells who created and last changed the study. The popup's
// names are in scope.
Item {
    id: summary
    // The study creation popup the page is shown in: its choices, its style
    // values and its page stack; untyped, as that type is made of this one.
    required property var studyCreationPopup
    objectName: "summary"

    property string title: qsTr("Study Review")
    property var focusGroups: summary.studyCreationPopup.newStudy
                              ? [infoSummary, closeButton, summarySource, summaryPatient, summaryProtocol, summaryInstitute, startStudyButton]
                              : [infoSummary, closeButton, summarySource, startStudyButton]

    readonly property bool startPointed: KeyboardNavigation.keyboardActive ? startStudyButton.activeFocus : startArea.containsMouse
    // What the source row lists: the live device's name, or the chosen files.
    readonly property var sourceList: summary.studyCreationPopup.sourceDefined && summary.studyCreationPopup.sourceValid
                                      ? (summary.studyCreationPopup.onlineSource !== undefined && summary.studyCreationPopup.onlineSource !== null
                                         ? [summary.studyCreationPopup.onlineSource] : summary.studyCreationPopup.listSourceFilenames().split("\n"))
                                      : []

    function keysOn() {
        return KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    }

    function sourcePicture(type) {
        var pictures = {
            "Video file": "sourceVideo.png", "Video files": "sourceVideos.png",
            "DICOM file": "sourceDicom.png", "DICOM files": "sourceDicoms.png",
            "Video Grabber": "sourceGrabber.png", "Image file": "sourceImage.png",
            "Probe": "sourceProbe.png"
        }
        return "qrc:/VDX_Common/images/" + (pictures[type] !== undefined ? pictures[type] : "noSource.png")
    }

    function sexText(sex) {
        return sex === "M" ? qsTr("Male") : (sex === "F" ? qsTr("Female") : "")
    }

    function birthText(date) {
        return date && !isNaN(date.getTime()) ? date.toLocaleDateString(Qt.locale(), Locale.ShortFormat) : "-"
    }

    function stampText(date, user) {
        if (!date || isNaN(date.getTime()))
            return ""
        var who = user ? user.first_name + " " + user.last_name : ""
        return date.toLocaleString(Qt.locale(), Locale.ShortFormat) + qsTr(" by ") + who
    }

    // One row of the path: its check, its rectangle with the section's
    // picture and texts, and the arrow column.
    component SectionRow: RowLayout {
        id: row
        // The popup whose style values the row takes.
        required property var studyCreationPopup
        readonly property alias check: rowCheck
        readonly property alias box: rowBox
        property bool checkOk: false
        property bool checkFail: false
        property bool checkTrigger: false
        property string picture
        property bool active: true
        property bool firstRow: false
        default property alias texts: textColumn.data
        signal activated()

        readonly property bool lit: KeyboardNavigation.keyboardActive ? rowBox.activeFocus : rowArea.containsMouse
        Layout.fillWidth: true
        Layout.preferredHeight: row.studyCreationPopup.sectionHeight
        spacing: 0

        // The library's marker fills its parent.
        Item {
            Layout.preferredWidth: row.studyCreationPopup.sectionLWidth
            Layout.fillHeight: true
            SideCheck {
                id: rowCheck
                topL: !row.firstRow
                check: row.checkOk
                fail: row.checkFail
                trigger: row.checkTrigger
            }
        }
        MouseArea {
            id: rowArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: row.studyCreationPopup.sectionMargin
            hoverEnabled: !row.studyCreationPopup.stack.busy
            enabled: row.active
            onClicked: {
                KeyboardNavigation.keyboardActive = false
                row.activated()
            }
            Rectangle {
                id: rowBox
                anchors.fill: parent
                activeFocusOnTab: false
                readonly property bool outline: activeFocus && KeyboardNavigation.keyboardActive && KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                color: !row.active ? "transparent" : (row.lit ? row.studyCreationPopup.sectionHoveredColor : row.studyCreationPopup.sectionColor)
                border.width: outline ? 3 : (row.active ? 1 : 0)
                border.color: outline ? GlobalStyle.focusOutlineColor
                                      : (rowArea.containsMouse && !KeyboardNavigation.keyboardActive ? row.studyCreationPopup.sectionBorderHoveredColor : row.studyCreationPopup.sectionBorderColor)
                Keys.onPressed: (event) => {
                    if (!summary.keysOn())
                        return
                    if (event.key === Qt.Key_Tab)
                        KeyboardNavigation.focusManager.focusNextGroup()
                    else if (event.key === Qt.Key_Backtab)
                        KeyboardNavigation.focusManager.focusPreviousGroup()
                    else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return)
                        row.activated()
                    else
                        return
                    KeyboardNavigation.keyboardActive = true
                    event.accepted = true
                }
                Row {
                    anchors.fill: parent
                    anchors.margins: row.studyCreationPopup.sectionPadding
                    spacing: 15
                    ButtonSet02 {
                        width: 40
                        height: 40
                        anchors.verticalCenter: parent.verticalCenter
                        margin: 2
                        enabled: false
                        borderOn: false
                        tooltipEnabled: false
                        imageSource: row.picture
                        backLightDisabledColor: rowArea.containsMouse && !KeyboardNavigation.keyboardActive ? row.studyCreationPopup.colorOn : "gray"
                    }
                    Column {
                        id: textColumn
                        width: parent.width - 55
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                    }
                }
            }
        }
        ButtonSet02 {
            Layout.preferredWidth: row.studyCreationPopup.editSideWidth
            Layout.preferredHeight: row.studyCreationPopup.sectionHeight
            width: 40
            height: 80
            margin: 2
            borderOn: false
            tooltipEnabled: false
            enabledMA: false
            imageSource: "qrc:/VDX_Common/images/next.png"
            colorNormal: row.studyCreationPopup.editSideColor
            colorHovered: row.studyCreationPopup.colorOn
            hovered: row.active && row.lit
        }
    }

    component Caption: MultiLabel { index: 5 }
    component Placeholder: Text {
        font.italic: true
        font.pixelSize: 15
        color: "#999"
    }
    component Value: Text {
        font.family: GlobalStyle.textNormalFontFamily
        font.pixelSize: GlobalStyle.textNormalSize
        color: "black"
        elide: Text.ElideRight
    }
    component FooterColumn: Column {
        property string caption
        property string value
        Text { text: parent.caption; font.family: "Helvetica"; font.pixelSize: 11; color: "#777" }
        Text { text: parent.value; font.family: "Helvetica"; font.pixelSize: 13; color: "#222" }
    }

    Column {
        anchors.fill: parent

        // Header: the plug-in, the title and the info and close buttons.
        Rectangle {
            width: parent.width
            height: GlobalStyle.scTopHeight
            color: summary.studyCreationPopup.cTopColor
            Row {
                anchors.centerIn: parent
                spacing: 8
                AppIcon {
                    width: 40
                    height: 40
                    anchors.verticalCenter: parent.verticalCenter
                    plugin: summary.studyCreationPopup.plugin
                }
                MultiLabel {
                    objectName: "summaryTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    index: 4
                    text: summary.studyCreationPopup.newStudy ? qsTr("New Study") : qsTr("Add Analysis")
                }
                ButtonSet02_archive {
                    id: infoSummary
                    objectName: "infoSummary"
                    width: GlobalStyle.archiveTopButtonDim
                    height: GlobalStyle.archiveTopButtonDim
                    anchors.verticalCenter: parent.verticalCenter
                    radius: GlobalStyle.archiveTopButtonRadius
                    imageSource: "qrc:/VDX_Common/images/info.png"
                    tooltipText: qsTr("Info")
                    onClicked: infoSummaryMessage.open()
                }
            }
            ButtonSet02_archive {
                id: closeButton
                objectName: "closeButton"
                width: GlobalStyle.archiveTopButtonDim
                height: GlobalStyle.archiveTopButtonDim
                anchors.right: parent.right
                anchors.rightMargin: summary.studyCreationPopup.cRightMargin
                anchors.verticalCenter: parent.verticalCenter
                radius: GlobalStyle.archiveTopButtonRadius
                imageSource: "qrc:/VDX_Common/images/cancel.png"
                tooltipText: qsTr("Cancel")
                onClicked: summary.studyCreationPopup.close()
            }
            Rectangle {
                visible: GlobalStyle.scTopLine
                width: parent.width
                height: 1
                anchors.bottom: parent.bottom
                color: GlobalStyle.scLineColor
            }
        }

        Rectangle {
            width: parent.width
            height: parent.height - GlobalStyle.scTopHeight - GlobalStyle.scBottomHeight
            color: summary.studyCreationPopup.cContentColor

            ColumnLayout {
                anchors.fill: parent
                anchors.topMargin: summary.studyCreationPopup.cTopMargin
                anchors.bottomMargin: summary.studyCreationPopup.cBottomMargin
                anchors.leftMargin: summary.studyCreationPopup.summaryLMargin
                anchors.rightMargin: summary.studyCreationPopup.summaryRMargin
                spacing: 0

                SectionRow {

                    studyCreationPopup: summary.studyCreationPopup
                    id: sourceRow
                    objectName: "sourceRow"
                    firstRow: true
                    picture: summary.sourcePicture(summary.studyCreationPopup.sourceType)
                    checkOk: summary.studyCreationPopup.sourceValid
                    checkFail: !summary.studyCreationPopup.sourceValid && summary.startPointed
                    onActivated: summary.studyCreationPopup.openSourcePage()

                    Caption { text: qsTr("SOURCE") }
                    Row {
                        width: parent.width
                        spacing: 10
                        Placeholder {
                            visible: summary.studyCreationPopup.sourceType === undefined || summary.studyCreationPopup.sourceType === null || summary.studyCreationPopup.sourceType === ""
                            text: qsTr("... choose a source")
                        }
                        Text {
                            objectName: "sourceTypeText"
                            visible: !(summary.studyCreationPopup.sourceType === undefined || summary.studyCreationPopup.sourceType === null || summary.studyCreationPopup.sourceType === "")
                            text: visible ? String(summary.studyCreationPopup.sourceType) : ""
                            font.family: GlobalStyle.textNormalFontFamily
                            font.pixelSize: GlobalStyle.textNormalSize
                            font.bold: true
                        }
                        Value {
                            objectName: "sourceSingle"
                            visible: summary.sourceList.length === 1
                            width: parent.width - 160
                            elide: Text.ElideLeft
                            text: visible ? String(summary.sourceList[0]) : ""
                        }
                        Column {
                            objectName: "sourceColumn"
                            visible: summary.sourceList.length > 1
                            width: parent.width - 160
                            Repeater {
                                model: Math.min(3, summary.sourceList.length > 1 ? summary.sourceList.length : 0)
                                Value {
                                    required property int index
                                    width: parent.width
                                    elide: Text.ElideLeft
                                    font.pixelSize: 12
                                    text: String(summary.sourceList[index]) // qmllint disable unqualified
                                }
                            }
                            Value {
                                objectName: "sourceMore"
                                visible: summary.sourceList.length > 3
                                font.pixelSize: 12
                                text: "... ..."
                            }
                        }
                    }
                }

                SectionRow {

                    studyCreationPopup: summary.studyCreationPopup
                    id: patientRow
                    objectName: "patientRow"
                    active: summary.studyCreationPopup.newStudy
                    picture: "qrc:/VDX_Common/images/patient.png"
                    checkOk: summary.studyCreationPopup.patientValid
                    checkFail: !summary.studyCreationPopup.patientValid && summary.startPointed
                    checkTrigger: !summary.studyCreationPopup.newStudy
                    onActivated: summary.studyCreationPopup.stack.push(summary.studyCreationPopup.patientPageComponent)

                    Caption { text: "PATIENT" }
                    Placeholder {
                        visible: !summary.studyCreationPopup.patientValid
                        text: qsTr("... choose a patient")
                    }
                    Value {
                        objectName: "patientName"
                        // A patient from a DICOM file shows before it is stored.
                        visible: summary.studyCreationPopup.patientValid
                        width: parent.width
                        text: visible ? TextUtils.fullName(summary.studyCreationPopup.patient.first_name, summary.studyCreationPopup.patient.middle_name, summary.studyCreationPopup.patient.last_name) : ""
                    }
                    Row {
                        visible: summary.studyCreationPopup.patientValid
                        spacing: 40
                        FooterColumn { caption: qsTr("ID"); value: summary.studyCreationPopup.patient ? summary.studyCreationPopup.patient.id_vdx : "" }
                        FooterColumn { objectName: "patientSex"; caption: qsTr("SEX"); value: summary.studyCreationPopup.patient ? summary.sexText(summary.studyCreationPopup.patient.sex) : "" }
                        FooterColumn { objectName: "patientBirth"; caption: qsTr("BIRTH DATE"); value: summary.studyCreationPopup.patient ? summary.birthText(summary.studyCreationPopup.patient.birthdate) : "-" }
                    }
                }

                SectionRow {

                    studyCreationPopup: summary.studyCreationPopup
                    id: protocolRow
                    objectName: "protocolRow"
                    active: summary.studyCreationPopup.newStudy
                    picture: "qrc:/VDX_Common/images/protocol.png"
                    checkOk: true
                    checkTrigger: !summary.studyCreationPopup.newStudy
                    onActivated: summary.studyCreationPopup.stack.push(summary.studyCreationPopup.protocolPageComponent)

                    Caption { text: "PROTOCOLS" }
                    ListView {
                        objectName: "protocolFlags"
                        width: parent.width
                        height: 30
                        orientation: ListView.Horizontal
                        interactive: false
                        enabled: false
                        clip: true
                        spacing: 5
                        snapMode: ListView.SnapToItem
                        model: summary.studyCreationPopup.protocolsList
                        delegate: Flag {
                            required property var modelData
                            objectName: "protocolFlag"
                            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                            text: modelData.name
                            style: GlobalStyle.protocolFlagStyle
                        }
                    }
                }

                SectionRow {

                    studyCreationPopup: summary.studyCreationPopup
                    id: instituteRow
                    objectName: "instituteRow"
                    active: summary.studyCreationPopup.newStudy
                    picture: "qrc:/VDX_Common/images/institute.png"
                    checkOk: summary.studyCreationPopup.instituteValid
                    checkFail: !summary.studyCreationPopup.instituteValid && summary.startPointed
                    checkTrigger: !summary.studyCreationPopup.newStudy
                    onActivated: summary.studyCreationPopup.stack.push(summary.studyCreationPopup.institutePageComponent)

                    Caption { text: "INSTITUTE" }
                    Placeholder {
                        visible: !summary.studyCreationPopup.institute || summary.studyCreationPopup.institute.id < 0
                        text: qsTr("... choose an institute")
                    }
                    Value {
                        objectName: "instituteName"
                        visible: summary.studyCreationPopup.institute !== null && summary.studyCreationPopup.institute.id > 0
                        width: parent.width
                        text: visible ? summary.studyCreationPopup.institute.name : ""
                    }
                }

                // The path runs on down to the start row once a source is chosen.
                Item {
                    visible: summary.studyCreationPopup.sourceValid
                    Layout.preferredWidth: summary.studyCreationPopup.sectionLWidth
                    Layout.fillHeight: true
                    SideCheck { checkVisible: false }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.preferredHeight: summary.studyCreationPopup.sectionHeight - 20
                    spacing: 0
                    Item {
                        Layout.preferredWidth: summary.studyCreationPopup.sectionLWidth
                        Layout.fillHeight: true
                        SideCheck {
                            checkVisible: false
                            bottomL: false
                            rightL: true
                            topL: true
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 1
                        color: summary.studyCreationPopup.lineColor
                    }
                    MouseArea {
                        id: startArea
                        objectName: "startArea"
                        Layout.preferredWidth: 120
                        Layout.preferredHeight: 70
                        hoverEnabled: !summary.studyCreationPopup.stack.busy
                        onClicked: {
                            KeyboardNavigation.keyboardActive = false
                            if (summary.studyCreationPopup.readyToGo)
                                summary.studyCreationPopup.startStudy()
                        }
                        Rectangle {
                            id: startStudyButton
                            objectName: "startStudyButton"
                            anchors.fill: parent
                            anchors.margins: summary.studyCreationPopup.sectionMargin
                            readonly property bool outline: activeFocus && KeyboardNavigation.keyboardActive && KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                            color: summary.startPointed && goButton.enabled ? summary.studyCreationPopup.sectionHoveredColor : summary.studyCreationPopup.sectionColor
                            border.width: outline ? 3 : 1
                            border.color: outline ? GlobalStyle.focusOutlineColor
                                                  : (startArea.containsMouse && goButton.enabled ? summary.studyCreationPopup.sectionBorderHoveredColor : summary.studyCreationPopup.sectionBorderColor)
                            Keys.onPressed: (event) => {
                                if (!summary.keysOn())
                                    return
                                if (event.key === Qt.Key_Tab)
                                    KeyboardNavigation.focusManager.focusNextGroup()
                                else if (event.key === Qt.Key_Backtab)
                                    KeyboardNavigation.focusManager.focusPreviousGroup()
                                else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                                    if (summary.studyCreationPopup.readyToGo)
                                        summary.studyCreationPopup.startStudy()
                                } else
                                    return
                                KeyboardNavigation.keyboardActive = true
                                event.accepted = true
                            }
                            ButtonSet02 {
                                id: goButton
                                objectName: "goButton"
                                width: 50
                                height: 50
                                anchors.centerIn: parent
                                imageSource: "qrc:/VDX_Common/images/go.png"
                                enabled: summary.studyCreationPopup.readyToGo
                                colorHovered: summary.studyCreationPopup.colorOn
                                borderOn: false
                                tooltipText: qsTr("Start the Study")
                                onClicked: summary.studyCreationPopup.startStudy()
                            }
                        }
                    }
                    Item { Layout.preferredWidth: summary.studyCreationPopup.editSideWidth }
                }

                Item {
                    visible: !summary.studyCreationPopup.sourceValid
                    Layout.fillHeight: true
                }
            }
        }

        // Footer: for a stored study, who created it and who changed it last.
        Rectangle {
            width: parent.width
            height: GlobalStyle.scBottomHeight
            color: GlobalStyle.scBottomColor
            RowLayout {
                visible: !summary.studyCreationPopup.newStudy
                anchors.fill: parent
                anchors.leftMargin: summary.studyCreationPopup.cLeftMargin
                anchors.rightMargin: summary.studyCreationPopup.cRightMargin
                FooterColumn {
                    objectName: "footerCreation"
                    caption: qsTr("CREATION DATE")
                    value: summary.studyCreationPopup.study ? summary.stampText(summary.studyCreationPopup.study.creation_date, summary.studyCreationPopup.creator) : ""
                }
                Item { Layout.fillWidth: true }
                FooterColumn {
                    objectName: "footerStudyId"
                    caption: qsTr("STUDY ID")
                    value: summary.studyCreationPopup.study ? summary.studyCreationPopup.study.id_vdx : ""
                }
                Item { Layout.fillWidth: true }
                FooterColumn {
                    objectName: "footerModified"
                    caption: qsTr("LAST MODIFIED")
                    value: summary.studyCreationPopup.study ? summary.stampText(summary.studyCreationPopup.study.modification_date, summary.studyCreationPopup.lastModifier) : ""
                }
            }
        }
    }

    readonly property Item summarySource: sourceRow.box
    readonly property Item summaryPatient: patientRow.box
    readonly property Item summaryProtocol: protocolRow.box
    readonly property Item summaryInstitute: instituteRow.box

    WarningMessagePopup {
        id: infoSummaryMessage
        objectName: "infoSummaryMessage"
        accentColor: GlobalStyle.menuItemColorOn
        info: true
        message: "INFO"
        content: summary.studyCreationPopup.newStudy
                 ? qsTr("Select the SOURCE of the analysis: video/image file or video capture device.") + "<br>"
                   + qsTr("Select the PATIENT.") + "<br>"
                   + qsTr("Optionally select one or more PROTOCOLS to be associated to the study.") + "<br>"
                   + qsTr("Select the INSTITUTE.") + "<br><br>"
                   + qsTr("Then, you can create the new study and start the analysis.")
                 : qsTr("Select the SOURCE of the analysis: video/image file or video capture device.") + "<br><br><br>"
                   + qsTr("Then, you can start the analysis.")
    }
}
