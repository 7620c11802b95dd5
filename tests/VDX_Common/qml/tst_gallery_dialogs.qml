import QtQuick
import QtTest
import VDXCommon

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
        }
    }

    VDXDialog {
        id: dOk
        parent: cellOk
        modal: false
        title: "Done"
        text: "The study was exported."
        icon: vdxGS.iconInformation
    }
    VDXDialog {
        id: dYesNo
        parent: cellYesNo
        modal: false
        text: "Delete the selected document?<br>This cannot be undone."
        icon: vdxGS.iconQuestion
        standardButtons: vdxGS.buttonYes | vdxGS.buttonNo
        detailedText: "Document D240310101010123, created by Ada Lovelace."
        detailedTextVisible: true
    }
    VDXDialog {
        id: dUnsaved
        parent: cellUnsaved
        modal: false
        text: "The document has unsaved changes."
        icon: vdxGS.iconWarning
        standardButtons: vdxGS.buttonDiscard | vdxGS.buttonNo | vdxGS.buttonSave | vdxGS.buttonAddNew
    }
    VDXDialog {
        id: dLong
        parent: cellLong
        modal: false
        text: "The archive could not be opened. " + "Please check the disk and try again. ".repeat(4)
        icon: vdxGS.iconCritical
        standardButtons: vdxGS.buttonYes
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

        function test_render() {
            for (var p of [dOk, dYesNo, dUnsaved, dLong, pBusy, pAbort])
                p.open()
            pAbort.init()
            pAbort.setProgress(40, 75000)
            // The fade-ins and the remaining-time tick.
            wait(1500)
            var done = false
            var ok = host.Window.contentItem.grabToImage(function(result) {
                if (vdxGalleryOut !== "")
                    result.saveToFile(vdxGalleryOut.replace(/\.png$/, "_dialogs.png"))
                done = true
            })
            verify(ok)
            tryVerify(() => done, 5000)
        }
    }
}
