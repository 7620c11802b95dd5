import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Velan 1.0
import VDXCommon

// The solver's results for one diameter wave: on every opening it sends the
// wave and the subject's data to `halvex`, then shows the central pressures,
// the other values, the quality and one beat of the central wave with its
// forward and backward parts. It saves request and reply as JSON files and
// exports the CSV. The opener sets the inputs and gives the document.
Popup {
    id: popup

    // The document the solver runs on (its general data go with the request).
    property var currentDocument: null

    property int sbp: 0
    property int dbp: 0
    property int map: -1
    property int age: 0
    property int sex: 0
    property int diameterHeight: -1
    property int diameterWidth: -1
    property var diameterWave: []
    property var tDiameterWave: []
    property int calibration: 2
    property int bpLocation: 1

    // The last reply (the solver's result record), undefined after a failure.
    property var result: undefined
    property var qualityMessages: ["", qsTr("Good"), qsTr("Medium"), qsTr("Poor"), qsTr("Canceled")]
    property var errorMessages: [qsTr("No error"), qsTr("Abort due to bad signal quality."),
                                 qsTr("Error in stroke volume calculation."), qsTr("Error in input signal format."),
                                 qsTr("Error in input parameters.")]
    property string title: qsTr("Halvex - Results")
    property int windowMargin: 30
    property int windowTopMargin: 40
    property color lineColor: "white"
    property color dataLabelColor: "#AAA"
    property var focusGroups: [infoButton, saveButton, exportButton, closeButton]

    // The reply's error code; 0 when the analysis succeeded, -1 without a reply.
    readonly property int errorCode: result !== undefined && result !== null && typeof result.errorCode === "number"
                                     ? result.errorCode : -1
    readonly property bool hasResult: result !== undefined && result !== null
    readonly property string qualityText: {
        if (!hasResult)
            return qsTr("Quality: -.---")
        var q = result.quality
        var word = (typeof q === "number" && q >= 0 && q <= 4 && q === Math.floor(q)) ? qualityMessages[q] : ""
        return qsTr("Quality: ") + word
    }

    // The text of a reply value: fixed decimals, or the placeholder when there
    // is no reply, or the value is missing, zero or the solver's "not computed" -1.
    function valueText(key, decimals, placeholder, scale) {
        if (!hasResult)
            return placeholder
        var v = result[key]
        if (typeof v !== "number" || !isFinite(v) || v === 0 || v === -1)
            return placeholder
        return (v * (scale === undefined ? 1 : scale)).toFixed(decimals)
    }

    function buildRequest() {
        return {
            "sbp": sbp, "dbp": dbp, "map": map, "age": age, "sex": sex,
            "height": diameterHeight, "weight": diameterWidth,
            "diameterWave": diameterWave, "tDiameterWave": tDiameterWave,
            "calibration": calibration, "bpLocation": bpLocation
        }
    }

    // The curves of one beat: `hr` beats per minute on the 10 ms grid,
    // never past the last of the 150 samples.
    function beatCurves(reply) {
        var t = [], mean = [], forward = [], backward = []
        var hr = reply.hr
        var c = reply.cCurve, f = reply.cForwardWave
        if (typeof hr !== "number" || !(hr > 0) || !Array.isArray(c) || !Array.isArray(f) || f.length === 0)
            return { t: t, mean: mean, forward: forward, backward: backward }
        var n = Math.ceil(6000 / hr)
        var last = Math.min(c.length, f.length) - 1
        for (var x = 0; x <= n && x <= last; ++x) {
            t.push(x * 0.01)
            mean.push(c[x])
            forward.push(f[x])
            backward.push(c[x] - f[x] + f[0])
        }
        return { t: t, mean: mean, forward: forward, backward: backward }
    }

    function populateGraphData() {
        plot.clearAll()
        var curves = beatCurves(result)
        plot.setData(plot.addCurve(qsTr("Mean wave")), curves.t, curves.mean)
        plot.setData(plot.addCurve(qsTr("Forward wave")), curves.t, curves.forward)
        plot.setData(plot.addCurve(qsTr("Backward wave")), curves.t, curves.backward)
    }

    // Curves only for a successful analysis; an error reply or a failure
    // leaves no wave of an earlier calculation on display.
    function showResult(failureText) {
        if (!hasResult) {
            plot.clearAll()
            console.log(failureText)
            openError(failureText)
        } else if (errorCode !== 0) {
            plot.clearAll()
            var text = errorCode >= 0 && errorCode < errorMessages.length ? errorMessages[errorCode]
                                                                           : qsTr("Unknown error.")
            openError(text)
        } else {
            populateGraphData()
        }
    }

    function openError(text) {
        errorDialog.text = text
        errorDialog.open()
    }

    function getResults() {
        result = Halvex.calculateDiameterResults(buildRequest())
        showResult("Halvex: Process failed")
    }

    function saveTo(folderUrl) {
        doneDialog.text = qsTr("Export successfully completed!") + "\n" + FileChoice.savedIn(folderUrl)
        result = Halvex.calculateAndSaveDiameterResults(buildRequest(), folderUrl)
        showResult("Halvex: Save files process failed")
    }

    function exportTo(chosenUrl) {
        if (!Halvex.exportResults(FileChoice.withSuffix(chosenUrl, "csv"))) {
            console.log("Halvex: Export CSV process failed")
            openError("Halvex: Export CSV process failed")
        }
    }

    function openSave() {
        FileChoice.open(folderDialog, errorDialog, GlobalStyle.iconWarning)
    }

    function openExport() {
        fileDialog.filename = "Halvex" + Halvex.getCurrentTimestamp()
        fileDialog.nameFilters = ["(*.csv)"]
        FileChoice.open(fileDialog, errorDialog, GlobalStyle.iconWarning)
    }

    parent: T.Overlay.overlay
    width: 900
    height: 600
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose

    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorBright }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: GlobalStyle.fadeIn }
    }
    background: Rectangle {
        color: "black"
        radius: 4
        border.width: 1
        border.color: "white"
    }

    onOpened: {
        Halvex.studyDocumentData = popup.currentDocument.getGeneralDocumentData()
        getResults()
    }

    readonly property bool keyboardHandling: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    property bool holdsGroups: false
    onVisibleChanged: {
        if (visible && keyboardHandling) {
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
            holdsGroups = true
        } else if (!visible && holdsGroups) {
            KeyboardNavigation.focusManager.popGroups()
            holdsGroups = false
        }
    }
    Component.onDestruction: if (holdsGroups) KeyboardNavigation.focusManager.popGroups()

    Connections {
        target: Halvex
        function onFilesSaved() { doneDialog.open() }
    }

    component TopButton: ButtonSet02 {
        width: GlobalStyle.topBarButtonDim
        height: GlobalStyle.topBarButtonDim
    }
    component ValueTile: TextButton {
        width: 180
        height: 60
        splitH: true
        fontPixelSize: 40
        labelColor: popup.dataLabelColor // qmllint disable unqualified
        valueWidth: 50
        borderOn: GlobalStyle.colorOff
        borderOff: GlobalStyle.colorOff
        tooltipEnabled: false
    }
    component ValueLine: TextButton {
        width: 280
        height: 22
        split: true
        // The longest label with its unit ("Ampl. Backward Prop. Wave
        // [mmHg]") fits its 230 px whole at this size.
        labelPixelSize: 12
        labelColor: popup.dataLabelColor // qmllint disable unqualified
        valueWidth: 50
        borderOn: "transparent"
        borderOff: "transparent"
        tooltipEnabled: false
    }

    contentItem: Item {
        id: content

        Item {
            id: frame
            anchors.fill: parent
            anchors.margins: popup.windowMargin
            anchors.topMargin: GlobalStyle.topBarButtonTopMargin

            Item {
                id: topBar
                width: parent.width
                height: GlobalStyle.topBarHeight

                Row {
                    anchors.centerIn: parent
                    spacing: GlobalStyle.topBarGroupSpacing
                    Text {
                        objectName: "title"
                        anchors.verticalCenter: parent.verticalCenter
                        text: popup.title
                        font.pixelSize: GlobalStyle.textTitle1Size
                        font.bold: GlobalStyle.textTitle1Bold
                        color: GlobalStyle.textTitle1Color
                    }
                    TopButton {
                        id: infoButton
                        objectName: "infoButton"
                        anchors.verticalCenter: parent.verticalCenter
                        imageSource: "qrc:/VDX_Common/images/info.png"
                        tooltipEnabled: false
                        onClicked: infoMessage.open()
                    }
                }
                Row {
                    anchors.right: parent.right
                    y: GlobalStyle.topBarButtonTopMargin
                    spacing: GlobalStyle.topBarSpacing
                    TopButton {
                        id: saveButton
                        objectName: "saveButton"
                        imageSource: "qrc:/VDX_Common/images/save.png"
                        tooltipText: qsTr("Save json documents")
                        onClicked: popup.openSave()
                    }
                    TopButton {
                        id: exportButton
                        objectName: "exportButton"
                        imageSource: "qrc:/VDX_Common/images/export-document.png"
                        tooltipText: qsTr("Export")
                        onClicked: popup.openExport()
                    }
                    Item { width: GlobalStyle.topBarGroupSpacing - GlobalStyle.topBarSpacing; height: 1 }
                    TopButton {
                        id: closeButton
                        objectName: "closeButton"
                        imageSource: "qrc:/VDX_Common/images/close.png"
                        tooltipText: qsTr("Close")
                        onClicked: popup.close()
                    }
                }
            }

            Rectangle {
                id: topLine
                anchors.top: topBar.bottom
                anchors.topMargin: GlobalStyle.topBarButtonTopMargin
                width: parent.width
                height: 1
                color: popup.lineColor
            }

            Row {
                id: mainArea
                anchors.top: topLine.bottom
                anchors.topMargin: popup.windowTopMargin
                anchors.bottom: parent.bottom
                width: parent.width
                spacing: popup.windowMargin

                Column {
                    id: valueColumn
                    width: 2 * 180 + 20
                    spacing: 20

                    Grid {
                        columns: 2
                        rowSpacing: 20
                        columnSpacing: 20
                        ValueTile {
                            objectName: "cSBP"
                            label: qsTr("Central BP systolic")
                            unit_measure: "[mmHg]"
                            textButton: popup.valueText("cSBP", 1, "--.-")
                        }
                        ValueTile {
                            objectName: "cDBP"
                            label: qsTr("Central BP diastolic")
                            unit_measure: "[mmHg]"
                            textButton: popup.valueText("cDBP", 1, "--.-")
                        }
                        ValueTile {
                            objectName: "sv"
                            label: qsTr("Stroke Volume")
                            unit_measure: "[ml]"
                            textButton: popup.valueText("sv", 1, "--.-")
                        }
                        ValueTile {
                            objectName: "hr"
                            label: qsTr("Heart Rate")
                            unit_measure: "[min<sup>-1</sup>]"
                            textButton: popup.valueText("hr", 0, "---")
                        }
                        ValueTile {
                            objectName: "pwv"
                            label: qsTr("PWV")
                            unit_measure: "[m/s]"
                            textButton: popup.valueText("pwv", 3, "-.---")
                        }
                        ValueTile {
                            objectName: "aix"
                            label: qsTr("Aix")
                            unit_measure: "[%]"
                            textButton: popup.valueText("aix", 1, "--.-", 100)
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: popup.lineColor }
                    Column {
                        spacing: 6
                        ValueLine {
                            objectName: "refMag"
                            label: qsTr("Reflection Magnitude")
                            unit_measure: "[%]"
                            textButton: popup.valueText("refMag", 1, "--.-", 100)
                        }
                        ValueLine {
                            objectName: "pf_amp"
                            label: qsTr("Ampl. Forward Prop. Wave")
                            unit_measure: "[mmHg]"
                            textButton: popup.valueText("pf_amp", 2, "-.--")
                        }
                        ValueLine {
                            objectName: "pb_amp"
                            label: qsTr("Ampl. Backward Prop. Wave")
                            unit_measure: "[mmHg]"
                            textButton: popup.valueText("pb_amp", 2, "-.--")
                        }
                        ValueLine {
                            objectName: "iBP"
                            label: qsTr("Inflection Point BP")
                            unit_measure: "[mmHg]"
                            textButton: popup.valueText("iBP", 2, "-.--")
                        }
                        ValueLine {
                            objectName: "rp"
                            label: qsTr("Peripheral Resistance")
                            unit_measure: "[s·mmHg/ml]"
                            textButton: popup.valueText("rp", 3, "-.---")
                        }
                        // The solver computes no rate-corrected index: never a made-up value.
                        ValueLine {
                            objectName: "aix75"
                            label: qsTr("Aix@75")
                            unit_measure: "[%]"
                            textButton: "-.---"
                        }
                    }
                }

                Rectangle { width: 1; height: parent.height; color: popup.lineColor }

                Item {
                    id: wavePanel
                    width: mainArea.width - valueColumn.width - 1 - 2 * mainArea.spacing
                    height: parent.height

                    Item {
                        id: waveHeader
                        width: parent.width
                        height: 30
                        Row {
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            Text {
                                text: qsTr("Central Wave")
                                font.pixelSize: GlobalStyle.textHeaderSize
                                font.family: GlobalStyle.textHeaderFontFamily
                                color: GlobalStyle.textHeaderColor
                            }
                            // The plot's values are pressures; its time axis
                            // carries its own unit.
                            Text {
                                objectName: "waveUnit"
                                anchors.verticalCenter: parent.verticalCenter
                                text: "[mmHg]"
                                font.pixelSize: GlobalStyle.textHeaderSize - 2
                                font.family: GlobalStyle.textHeaderFontFamily
                                color: popup.dataLabelColor
                            }
                        }
                        Text {
                            objectName: "quality"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: popup.qualityText
                            font.pixelSize: GlobalStyle.textHeaderSize
                            font.family: GlobalStyle.textHeaderFontFamily
                            color: GlobalStyle.textHeaderColor
                        }
                    }

                    QwtGraphItem {
                        id: plot
                        objectName: "plot"
                        anchors.top: waveHeader.bottom
                        anchors.bottom: parent.bottom
                        width: parent.width
                        onPointHovered: (tooltipText) => {
                            hoverLabelText.text = tooltipText
                            hoverLabel.visible = tooltipText !== ""
                        }
                    }
                    MouseArea {
                        id: hoverArea
                        objectName: "hoverArea"
                        anchors.fill: plot
                        hoverEnabled: true
                        acceptedButtons: Qt.NoButton
                        onPositionChanged: (mouse) => {
                            plot.handleHoverAt(mouse.x, mouse.y)
                            var p = hoverArea.mapToItem(wavePanel, mouse.x, mouse.y)
                            hoverLabel.x = p.x + 10
                            hoverLabel.y = p.y - 10
                        }
                        // No read-out left standing once the pointer has left the plot.
                        onExited: hoverLabel.visible = false
                    }
                    Rectangle {
                        id: hoverLabel
                        objectName: "hoverLabel"
                        width: 220
                        height: 30
                        radius: 5
                        color: "#e0e0e0"
                        opacity: 0.8
                        border.color: "white"
                        visible: false
                        z: 2
                        Text {
                            id: hoverLabelText
                            objectName: "hoverLabelText"
                            anchors.centerIn: parent
                            color: "black"
                            font.bold: true
                        }
                    }
                }
            }
        }
    }

    FolderSelectDialog {
        id: folderDialog
        objectName: "folderDialog"
        title: qsTr("Please select folder where you want to save json files")
        selectFolder: true
        onAccepted: popup.saveTo(fileUrl)
    }
    FileSaveDialog {
        id: fileDialog
        objectName: "fileDialog"
        title: qsTr("Please select folder where you want to save CSV export")
        onAccepted: popup.exportTo(fileUrl)
    }

    VDXDialog {
        id: doneDialog
        objectName: "doneDialog"
        parent: T.Overlay.overlay
        title: qsTr("Done")
        icon: GlobalStyle.iconInformation
        text: qsTr("Export successfully completed!")
        standardButtons: 0
    }
    VDXDialog {
        id: errorDialog
        objectName: "errorDialog"
        parent: T.Overlay.overlay
        title: popup.title
        icon: 2
        standardButtons: 0
    }

    InfoMessage {
        id: infoMessage
        objectName: "infoMessage"
        title: popup.title
        infoModel: [
            { section: qsTr("RESULTS"), content: qsTr("To be done.") },
            { section: qsTr("ABOUT Halvex"),
              content: qsTr("DATE: ") + Halvex.dateOfManufacture + "<br>"
                       + qsTr("MANUFACTURER: ") + Halvex.manufacturer + "<br>"
                       + qsTr("NOTES: ") + Halvex.notes + "<br>"
                       + qsTr("REVISION: ") + Halvex.revision + "<br>"
                       + qsTr("SERIAL NUMBER: ") + Halvex.serialNumber + "<br>"
                       + qsTr("USE BY DATE: ") + Halvex.useByDate + "<br>"
                       + qsTr("EIFU: ") + Halvex.eIFU }
        ]
    }
}
