import QtQuick
import QtTest
import VDXCommon
import "../qmlsupport/settle.js" as Settle

// Renders the dialogs, flags, date inputs, tag and information components in
// their states to one picture for a person to look at (written beside
// $VDX_GALLERY_OUT as "..._dialogs.png", under Xvfb). Popups are opened side
// by side, without dimming, each in a cell of the page.
TestHost {
    id: host
    width: 1800
    height: 1000

    component Caption: Text { color: "#ddd"; font.pixelSize: 11 }
    component Cell: Item {
        property alias caption: cap.text
        width: 440
        height: 200
        Caption { id: cap; y: -16 }
    }

    Rectangle {
        id: page
        anchors.fill: parent
        color: "#20273c"

        Grid {
            x: 10
            y: 26
            columns: 4
            columnSpacing: 10
            rowSpacing: 30

            Cell { id: cellOk; caption: "VDXDialog: notice, one OK" }
            Cell { id: cellYesNo; caption: "VDXDialog: question, Cancel + OK, details open" }
            Cell { id: cellUnsaved; caption: "VDXDialog: Discard / Cancel / Save, add new" }
            Cell { id: cellLong; caption: "VDXDialog: warning, long text" }
            Cell { id: cellBusy; height: 130; caption: "VDXDialogWithProgressBar: busy" }
            Cell { id: cellAbort; caption: "VDXDialogWithProgressBar: determinate, abortable" }
            Cell {
                caption: "Flag: protocol, system tag, custom tag, long (elided), focused"
                Column {
                    spacing: 6
                    Row {
                        spacing: 6
                        Flag { text: "Carotid screening"; style: 1 }
                        Flag { text: "Anterior Left"; style: 2 }
                        Flag { text: "follow-up"; style: 3 }
                    }
                    Row {
                        spacing: 6
                        Flag { text: "a very long custom tag name that cannot fit in two hundred pixels"; style: 3 }
                        Flag { id: focusedFlag; text: "focused"; style: 2 }
                    }
                }
            }
            Cell {
                caption: "TagsOSD: vertical; horizontal with the limit (6 tags)"
                Row {
                    spacing: 10
                    Rectangle {
                        width: 150; height: 150; color: "#444"
                        TagsOSD { y: 0; model: [{ name: "Posterior Right", id: -4 }, { name: "plaque", id: 3 },
                                                { name: "bilateral", id: 4 }] }
                    }
                    Rectangle {
                        width: 280; height: 40; color: "#444"
                        TagsOSD {
                            y: 0; height: 40; verticalMode: false; tagLimit: true
                            model: [{ name: "Lateral Left", id: -5 }, { name: "a", id: 1 }, { name: "b", id: 2 },
                                    { name: "c", id: 3 }, { name: "d", id: 4 }, { name: "e", id: 5 }]
                        }
                    }
                }
            }
            Cell {
                height: 300
                width: 580
                caption: "DatePicker: day view (selected, today), dark months view"
                Row {
                    spacing: 10
                    DatePicker { id: pickerLight }
                    DatePicker { id: pickerDark; darkMode: true }
                }
            }
            Cell {
                height: 300
                caption: "DateInputBlock: valid, impossible day, out of range, no date, disabled; DateField2"
                Column {
                    spacing: 8
                    DateInputBlock { dateVal: new Date(1975, 4, 23) }
                    DateInputBlock { id: redBlock; dateVal: new Date(2023, 3, 1) }
                    DateInputBlock { id: rangeBlock; dateVal: new Date(1900, 0, 1) }
                    DateInputBlock { dateVal: new Date(NaN) }
                    DateInputBlock { enabled: false; dateVal: new Date(1980, 0, 2) }
                    DateInputBlock { darkMode: true; dateVal: new Date(1990, 10, 11) }
                    DateField2 { width: 300; dateVal: new Date(2001, 8, 11) }
                }
            }
            Cell {
                height: 150
                caption: "WarningMessage (inline): warning, information"
                Item {
                    width: 440; height: 300
                    WarningMessage { message: "Calibrate the image first."; content: "Draw a calibration line of known length." }
                }
            }
        }
    }

    // The second page: the larger popups, each in a cell of its own.
    Rectangle {
        id: page2
        anchors.fill: parent
        color: "#20273c"
        visible: false
        Grid {
            x: 10
            y: 26
            columns: 2
            columnSpacing: 10
            rowSpacing: 30
            Cell { id: cellExport; width: 900; height: 470; caption: "ExportDocumentsPopup: results and data, TSV (PDF hidden)" }
            Cell { id: cellInfo; width: 720; height: 470; caption: "InfoGlobal: application, study and document cards" }
            Cell { id: cellWarn; width: 900; height: 140; caption: "WarningMessagePopup: warning; escaped name" }
            Cell { id: cellHelp; width: 720; height: 300; caption: "InfoMessage: three sections" }
        }
    }
    Rectangle {
        id: page3
        anchors.fill: parent
        color: "#20273c"
        visible: false
        Cell { id: cellRing; x: 10; y: 26; width: 900; height: 600; caption: "CustomProgressBar: saved" }
    }

    QtObject {
        id: tamsel
        function getPluginUUID() { return "{22222222-2222-2222-2222-222222222222}" }
        function getPluginName() { return "Tamsel" }
        function getPluginColor() { return "#FFB10000" }
    }
    QtObject {
        id: ada
        property string first_name: "Ada"
        property string last_name: "Lovelace"
    }
    QtObject {
        id: study
        property var creation_date: new Date(2024, 2, 10, 8, 30, 0)
        property var creator: ada
        property var institute: ({ name: "Vascular Lab" })
        property var patient: QtObject {
            property string id_vdx: "P240310083000123"
            property string first_name: "Grace"
            property string middle_name: "B."
            property string last_name: "Hopper"
            property var birthdate: new Date(2000, 2, 10)
        }
        function getIdDate() { return "S240310083000123" }
        function patientAgeAtStudyTime() { return 24 }
    }
    QtObject {
        id: document
        property var creation_date: new Date(2024, 2, 10, 9, 1, 2)
        property var modification_date: new Date(2024, 2, 11, 17, 45, 0)
        property var creator: ada
        property var lastModifier: ada
        function getIdDate() { return "D240310090102456" }
    }

    ExportDocumentsPopup { id: exportPopup; parent: cellExport; modal: false; nDocuments: 3; nStudies: 1 }
    InfoGlobal { id: infoPopup; parent: cellInfo; modal: false; plugin: tamsel; study: study; document: document }
    WarningMessagePopup {
        id: warnPopup
        parent: cellWarn
        modal: false
        message: "You cannot save because the values you entered are not valid."
        content: "Tag " + TextUtils.escapeHtml("<b>not bold</b>") + " stays as typed.<br>Second line."
    }
    InfoMessage {
        id: helpPopup
        parent: cellHelp
        modal: false
        title: "Set-up"
        infoModel: [{ section: "CALIBRATION", content: "Draw a line of known length.<br>Then type its length." },
                    { section: "ROI", content: "Place the region over the artery." },
                    { section: "SENSITIVITY", content: "Lower it for noisy images (s<sup>-1</sup>)." }]
    }
    CustomProgressBar { id: ringPopup; parent: cellRing; modal: false; timerInterval: 2 }
    LoadingDialog { id: loadingWindow; displayedText: "Merging results"; canBeAborted: true }
    DeterminateLoadingDialog { id: determinateWindow }

    VDXDialog {
        id: dOk
        parent: cellOk
        modal: false
        title: "Done"
        text: "The study was exported."
        icon: GlobalStyle.iconInformation
    }
    VDXDialog {
        id: dYesNo
        parent: cellYesNo
        modal: false
        text: "Delete the selected document?<br>This cannot be undone."
        icon: GlobalStyle.iconQuestion
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        detailedText: "Document D240310101010123, created by Ada Lovelace."
        detailedTextVisible: true
    }
    VDXDialog {
        id: dUnsaved
        parent: cellUnsaved
        modal: false
        text: "The document has unsaved changes."
        icon: GlobalStyle.iconWarning
        standardButtons: GlobalStyle.buttonDiscard | GlobalStyle.buttonNo | GlobalStyle.buttonSave | GlobalStyle.buttonAddNew
    }
    VDXDialog {
        id: dLong
        parent: cellLong
        modal: false
        text: "The archive could not be opened. " + "Please check the disk and try again. ".repeat(4)
        icon: GlobalStyle.iconCritical
        standardButtons: GlobalStyle.buttonYes
    }
    VDXDialogWithProgressBar {
        id: pBusy
        parent: cellBusy
        modal: false
        displayedText: "Loading document"
    }
    VDXDialogWithProgressBar {
        id: pAbort
        parent: cellAbort
        modal: false
        canBeAborted: true
        displayedText: "Converting video"
    }

    TestCase {
        name: "GalleryDialogs"
        when: windowShown

        function save(item, suffix) {
            var done = false
            var ok = item.grabToImage(function(result) {
                if (vdxGalleryOut !== "")
                    result.saveToFile(vdxGalleryOut.replace(/\.png$/, suffix))
                done = true
            })
            verify(ok)
            tryVerify(() => done, 30000)
        }

        function test_1_dialogs() {
            for (var p of [dOk, dYesNo, dUnsaved, dLong, pBusy, pAbort])
                p.open()
            pAbort.init()
            pAbort.setProgress(40, 75000)
            pickerLight.setDate(new Date())
            pickerDark.setDate(new Date(2024, 1, 29))
            findChild(pickerDark, "daysView").itemAtIndex(2024 * 12 + 1).children[0].titleActivated()
            findChild(redBlock, "dayCtrl").value = 31
            findChild(rangeBlock, "yearCtrl").value = 1899
            KeyboardNavigation.enableKeyboardNavigation = true
            KeyboardNavigation.keyboardActive = true
            focusedFlag.forceActiveFocus()
            // The fade-ins and the remaining-time tick.
            wait(1500)
            save(host.Window.contentItem, "_dialogs.png")
            for (p of [dOk, dYesNo, dUnsaved, dLong, pBusy, pAbort])
                p.close()
            KeyboardNavigation.keyboardActive = false
        }

        function test_2_popups() {
            page2.visible = true
            exportPopup.open()
            infoPopup.open()
            warnPopup.open()
            helpPopup.open()
            Settle.picture(this, host.Window.contentItem)
            findChild(exportPopup.contentItem, "radioTsvButton").chosen()
            findChild(exportPopup.contentItem, "exportData").chosen()
            Settle.picture(this, host.Window.contentItem)
            save(host.Window.contentItem, "_popups.png")
            for (var p of [exportPopup, infoPopup, warnPopup, helpPopup])
                p.close()
            page2.visible = false
        }

        function test_3_ringAndWindows() {
            page3.visible = true
            ringPopup.open()
            ringPopup.list = ["Document saved", "Tags linked"]
            ringPopup.status = ringPopup.saved
            // The ring turns a whole loop (100 ticks of 20 ms) before the
            // success fill (11 of 50 ms): 2.6 s on a quiet machine, its timers
            // slipping on a busy one. The limit only guards a hang.
            tryVerify(() => findChild(ringPopup.contentItem, "okArea").visible, 20000)
            save(host.Window.contentItem, "_ring.png")
            ringPopup.close()
            loadingWindow.show()
            loadingWindow.init()
            loadingWindow.setProgress(35, 95000)
            determinateWindow.show()
            determinateWindow.setMaximum(8)
            determinateWindow.setValue(3)
            determinateWindow.setLabelText("Saving study 3/8")
            wait(1300)
            save(loadingWindow.contentItem, "_loading.png")
            save(determinateWindow.contentItem, "_determinate.png")
            loadingWindow.closeProgressDialog()
            determinateWindow.close()
        }
    }
}
