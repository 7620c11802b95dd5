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
    objectName: "summary"

    property string title: qsTr("Study Review")
    property var focusGroups: newStudy
                              ? [infoSummary, closeButton, summarySource, summaryPatient, summaryProtocol, summaryInstitute, startStudyButton]
                              : [infoSummary, closeButton, summarySource, startStudyButton]

    readonly property bool startPointed: KeyboardNavigation.keyboardActive ? startStudyButton.activeFocus : startArea.containsMouse
    // What the source row lists: the live device's name, or the chosen files.
    readonly property var sourceList: sourceDefined && sourceValid
                                      ? (onlineSource !== undefined && onlineSource !== null
                                         ? [onlineSource] : listSourceFilenames().split("\n"))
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
        Layout.preferredHeight: sectionHeight
        spacing: 0

        // The library's marker fills its parent.
        Item {
            Layout.preferredWidth: sectionLWidth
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
            Layout.margins: sectionMargin
            hoverEnabled: !stack.busy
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
                color: !row.active ? "transparent" : (row.lit ? sectionHoveredColor : sectionColor)
                border.width: outline ? 3 : (row.active ? 1 : 0)
                border.color: outline ? GlobalStyle.focusOutlineColor
                                      : (rowArea.containsMouse && !KeyboardNavigation.keyboardActive ? sectionBorderHoveredColor : sectionBorderColor)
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
                    anchors.margins: sectionPadding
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
                        backLightDisabledColor: rowArea.containsMouse && !KeyboardNavigation.keyboardActive ? colorOn : "gray"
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
            Layout.preferredWidth: editSideWidth
            Layout.preferredHeight: sectionHeight
            width: 40
            height: 80
            margin: 2
            borderOn: false
            tooltipEnabled: false
            enabledMA: false
            imageSource: "qrc:/VDX_Common/images/next.png"
            colorNormal: editSideColor
            colorHovered: colorOn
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
            color: cTopColor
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
                    objectName: "summaryTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    index: 4
                    text: newStudy ? qsTr("New Study") : qsTr("Add Analysis")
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
                anchors.rightMargin: cRightMargin
                anchors.verticalCenter: parent.verticalCenter
                radius: GlobalStyle.archiveTopButtonRadius
                imageSource: "qrc:/VDX_Common/images/cancel.png"
                tooltipText: qsTr("Cancel")
                onClicked: studyCreationPopup.close()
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
            color: cContentColor

            ColumnLayout {
                anchors.fill: parent
                anchors.topMargin: cTopMargin
                anchors.bottomMargin: cBottomMargin
                anchors.leftMargin: summaryLMargin
                anchors.rightMargin: summaryRMargin
                spacing: 0

                SectionRow {
                    id: sourceRow
                    objectName: "sourceRow"
                    firstRow: true
                    picture: summary.sourcePicture(sourceType)
                    checkOk: sourceValid
                    checkFail: !sourceValid && summary.startPointed
                    onActivated: studyCreationPopup.openSourcePage()

                    Caption { text: qsTr("SOURCE") }
                    Row {
                        width: parent.width
                        spacing: 10
                        Placeholder {
                            visible: sourceType === undefined || sourceType === null || sourceType === ""
                            text: qsTr("... choose a source")
                        }
                        Text {
                            objectName: "sourceTypeText"
                            visible: !(sourceType === undefined || sourceType === null || sourceType === "")
                            text: visible ? String(sourceType) : ""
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
                                    text: String(summary.sourceList[index])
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
                    id: patientRow
                    objectName: "patientRow"
                    active: newStudy
                    picture: "qrc:/VDX_Common/images/patient.png"
                    checkOk: patientValid
                    checkFail: !patientValid && summary.startPointed
                    checkTrigger: !newStudy
                    onActivated: stack.push(patientPageComponent)

                    Caption { text: "PATIENT" }
                    Placeholder {
                        visible: !patientValid
                        text: qsTr("... choose a patient")
                    }
                    Value {
                        objectName: "patientName"
                        // A patient from a DICOM file shows before it is stored.
                        visible: patientValid
                        width: parent.width
                        text: visible ? TextUtils.fullName(patient.first_name, patient.middle_name, patient.last_name) : ""
                    }
                    Row {
                        visible: patientValid
                        spacing: 40
                        FooterColumn { caption: qsTr("ID"); value: patient ? patient.id_vdx : "" }
                        FooterColumn { objectName: "patientSex"; caption: qsTr("SEX"); value: patient ? summary.sexText(patient.sex) : "" }
                        FooterColumn { objectName: "patientBirth"; caption: qsTr("BIRTH DATE"); value: patient ? summary.birthText(patient.birthdate) : "-" }
                    }
                }

                SectionRow {
                    id: protocolRow
                    objectName: "protocolRow"
                    active: newStudy
                    picture: "qrc:/VDX_Common/images/protocol.png"
                    checkOk: true
                    checkTrigger: !newStudy
                    onActivated: stack.push(protocolPageComponent)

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
                        model: protocolsList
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
                    id: instituteRow
                    objectName: "instituteRow"
                    active: newStudy
                    picture: "qrc:/VDX_Common/images/institute.png"
                    checkOk: instituteValid
                    checkFail: !instituteValid && summary.startPointed
                    checkTrigger: !newStudy
                    onActivated: stack.push(institutePageComponent)

                    Caption { text: "INSTITUTE" }
                    Placeholder {
                        visible: !institute || institute.id < 0
                        text: qsTr("... choose an institute")
                    }
                    Value {
                        objectName: "instituteName"
                        visible: institute !== null && institute.id > 0
                        width: parent.width
                        text: visible ? institute.name : ""
                    }
                }

                // The path runs on down to the start row once a source is chosen.
                Item {
                    visible: sourceValid
                    Layout.preferredWidth: sectionLWidth
                    Layout.fillHeight: true
                    SideCheck { checkVisible: false }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.preferredHeight: sectionHeight - 20
                    spacing: 0
                    Item {
                        Layout.preferredWidth: sectionLWidth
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
                        color: lineColor
                    }
                    MouseArea {
                        id: startArea
                        objectName: "startArea"
                        Layout.preferredWidth: 120
                        Layout.preferredHeight: 70
                        hoverEnabled: !stack.busy
                        onClicked: {
                            KeyboardNavigation.keyboardActive = false
                            if (readyToGo)
                                studyCreationPopup.startStudy()
                        }
                        Rectangle {
                            id: startStudyButton
                            objectName: "startStudyButton"
                            anchors.fill: parent
                            anchors.margins: sectionMargin
                            readonly property bool outline: activeFocus && KeyboardNavigation.keyboardActive && KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                            color: summary.startPointed && goButton.enabled ? sectionHoveredColor : sectionColor
                            border.width: outline ? 3 : 1
                            border.color: outline ? GlobalStyle.focusOutlineColor
                                                  : (startArea.containsMouse && goButton.enabled ? sectionBorderHoveredColor : sectionBorderColor)
                            Keys.onPressed: (event) => {
                                if (!summary.keysOn())
                                    return
                                if (event.key === Qt.Key_Tab)
                                    KeyboardNavigation.focusManager.focusNextGroup()
                                else if (event.key === Qt.Key_Backtab)
                                    KeyboardNavigation.focusManager.focusPreviousGroup()
                                else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                                    if (readyToGo)
                                        studyCreationPopup.startStudy()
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
                                enabled: readyToGo
                                colorHovered: colorOn
                                borderOn: false
                                tooltipText: qsTr("Start the Study")
                                onClicked: studyCreationPopup.startStudy()
                            }
                        }
                    }
                    Item { Layout.preferredWidth: editSideWidth }
                }

                Item {
                    visible: !sourceValid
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
                visible: !newStudy
                anchors.fill: parent
                anchors.leftMargin: cLeftMargin
                anchors.rightMargin: cRightMargin
                FooterColumn {
                    objectName: "footerCreation"
                    caption: qsTr("CREATION DATE")
                    value: study ? summary.stampText(study.creation_date, creator) : ""
                }
                Item { Layout.fillWidth: true }
                FooterColumn {
                    objectName: "footerStudyId"
                    caption: qsTr("STUDY ID")
                    value: study ? study.id_vdx : ""
                }
                Item { Layout.fillWidth: true }
                FooterColumn {
                    objectName: "footerModified"
                    caption: qsTr("LAST MODIFIED")
                    value: study ? summary.stampText(study.modification_date, lastModifier) : ""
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
        content: newStudy
                 ? qsTr("Select the SOURCE of the analysis: video/image file or video capture device.") + "<br>"
                   + qsTr("Select the PATIENT.") + "<br>"
                   + qsTr("Optionally select one or more PROTOCOLS to be associated to the study.") + "<br>"
                   + qsTr("Select the INSTITUTE.") + "<br><br>"
                   + qsTr("Then, you can create the new study and start the analysis.")
                 : qsTr("Select the SOURCE of the analysis: video/image file or video capture device.") + "<br><br><br>"
                   + qsTr("Then, you can start the analysis.")
    }
}
