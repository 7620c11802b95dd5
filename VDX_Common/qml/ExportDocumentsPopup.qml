import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon

// What to export (results, results and data, aggregated results) and in which
// format (CSV, TSV, PDF with results only). It exports nothing itself: it
// keeps the choice in six flags and emits `makeExport()` on confirmation.
Popup {
    id: p

    property bool _results: true
    property bool _data: false
    property bool _aggregated: false
    property bool _csv: true
    property bool _tsv: false
    property bool _pdf: false
    property bool showAggregatedOption: false
    property int nStudies: 0
    property int nDocuments: 0
    property int targetWidth: 900
    property int targetHeight: computeTargetHeight()
    property int myContentHeight: options.implicitHeight
    property color backColor: GlobalStyle.bgDimColorDark
    property var focusGroups: [cancelButtonS, exportResults, exportData, exportAggregated,
                               radioCsvButton, radioTsvButton, radioPdfButton, exportRect]

    property color buttonColor: "#f5f5f5"
    property color buttonHoverColor: "#f0f0f0"
    // The accent of the chosen options.
    property color colorOn: GlobalStyle.menuItemColorOn
    property color buttonSelectedColor: colorOn
    property color buttonOptionColor: "transparent"
    property color buttonTextColor: "black"
    property color buttonTextSelectedColor: "white"
    property color buttonOptionSelectedColor: Qt.rgba(buttonSelectedColor.r, buttonSelectedColor.g,
                                                      buttonSelectedColor.b, 0.1)
    property int elMargins: 10

    signal makeExport()

    readonly property bool keyboardHandling: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    readonly property string countText: {
        var s = nStudies > 0 ? qsTr("SELECTED STUDIES") + ": " + nStudies : ""
        var d = nDocuments > 0 ? qsTr("SELECTED DOCUMENTS") + ": " + nDocuments : ""
        return s + (s !== "" ? "    " : "") + d
    }

    function computeTargetHeight() {
        return GlobalStyle.scTopHeight + GlobalStyle.scBottomHeight + GlobalStyle.scTopMargin + options.implicitHeight
               + GlobalStyle.scBottomMargin + 100
    }

    function setOption(index) {
        _csv = false
        _tsv = false
        _pdf = false
        if (index === 0) _csv = true
        else if (index === 1) _tsv = true
        else if (index === 2) _pdf = true
    }
    function chooseResults() {
        _data = false
        _aggregated = false
        _results = true
        radioPDF.visible = true
    }
    function chooseData(aggregated) {
        if (_pdf) {
            _pdf = false
            _csv = true
        }
        _results = false
        _aggregated = aggregated
        _data = !aggregated
        radioPDF.visible = false
    }
    function chooseFormat(index) { setOption(index) }

    // A choice nobody can see any more would export what the screen no longer
    // offers: without the aggregated tile the content falls back to "Results".
    onShowAggregatedOptionChanged: {
        if (!showAggregatedOption && _aggregated)
            chooseResults()
    }

    modal: true
    focus: true
    padding: 0
    width: 900
    height: 50
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0

    T.Overlay.modal: Rectangle { color: p.backColor } // qmllint disable unqualified
    background: Rectangle { color: GlobalStyle.scContentColor }

    enter: Transition {
        SequentialAnimation {
            ScriptAction { script: { p.height = 50; p.width = 50 } }
            NumberAnimation { target: p; property: "width"; from: 50; to: p.targetWidth; duration: 100 }
            NumberAnimation { target: p; property: "height"; from: 50; to: p.targetHeight; duration: 100 }
            NumberAnimation { target: content; property: "opacity"; from: 0; to: 1; duration: 100 }
        }
    }
    exit: Transition {
        SequentialAnimation {
            NumberAnimation { target: content; property: "opacity"; from: 1; to: 0; duration: 50 }
            NumberAnimation { target: p; property: "height"; to: 50; duration: 100 }
            NumberAnimation { target: p; property: "width"; from: p.targetWidth; to: 50; duration: 100 }
        }
    }

    // The options change height while the popup is open: fade, resize, fade in.
    onMyContentHeightChanged: {
        if (height === 50)
            return
        targetHeight = computeTargetHeight()
        content.opacity = 0
        resize.restart()
    }
    SequentialAnimation {
        id: resize
        NumberAnimation { target: p; property: "height"; to: p.targetHeight; duration: 100 }
        NumberAnimation { target: content; property: "opacity"; from: 0; to: 1; duration: 50 }
    }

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

    function showsFocus(item) {
        return KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && item.activeFocus
    }

    // One choosable area: mouse, and keys only while navigation is on.
    component Choice: MouseArea {
        id: choice
        signal chosen()
        hoverEnabled: true
        height: 50
        activeFocusOnTab: false
        onClicked: {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
            choice.chosen()
        }
        Keys.onPressed: (event) => {
            if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
                return
            if (event.key === Qt.Key_Tab)
                KeyboardNavigation.focusManager.focusNextGroup()
            else if (event.key === Qt.Key_Backtab)
                KeyboardNavigation.focusManager.focusPreviousGroup()
            else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return)
                choice.chosen()
            else
                return
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
            event.accepted = true
        }
    }

    component Tile: Choice {
        id: tile
        property string label
        property bool selected
        property var owner
        width: parent ? parent.width : 0
        Rectangle {
            anchors.fill: parent
            radius: 5
            color: tile.selected ? tile.owner.buttonSelectedColor
                                 : (tile.containsMouse ? tile.owner.buttonHoverColor : tile.owner.buttonColor)
            border.width: tile.owner.showsFocus(tile) ? 3 : 1
            border.color: tile.owner.showsFocus(tile) ? GlobalStyle.focusOutlineColor
                                                      : (tile.containsMouse ? tile.owner.colorOn : "transparent")
            Text {
                x: 30
                anchors.verticalCenter: parent.verticalCenter
                text: tile.label
                font.bold: tile.selected
                color: tile.selected ? tile.owner.buttonTextSelectedColor : tile.owner.buttonTextColor
            }
        }
    }

    component FormatRow: Choice {
        id: row
        property string label
        property bool selected
        property bool filledMark: false
        property var owner
        width: parent ? parent.width : 0
        Rectangle {
            anchors.fill: parent
            radius: 5
            color: row.containsMouse ? row.owner.buttonHoverColor : row.owner.buttonOptionColor
            border.width: row.owner.showsFocus(row) ? 3 : 0
            border.color: GlobalStyle.focusOutlineColor
            Rectangle {
                objectName: "radioMark"
                x: 30
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                radius: 8
                color: row.filledMark && row.selected ? row.owner.colorOn : "white"
                border.color: "#909090"
                Rectangle {
                    objectName: "radioDot"
                    anchors.centerIn: parent
                    width: 8
                    height: 8
                    radius: 4
                    color: row.filledMark ? "white" : (row.selected ? row.owner.colorOn : "transparent")
                }
            }
            Text {
                x: 60
                anchors.verticalCenter: parent.verticalCenter
                text: row.label
            }
        }
    }

    contentItem: Item {
        id: content
        objectName: "exportContent"
        opacity: 0
        clip: true

        Column {
            width: p.targetWidth

            Rectangle {
                id: popupTop
                width: parent.width
                height: GlobalStyle.scTopHeight
                color: GlobalStyle.scTopColor
                MultiLabel {
                    index: 4
                    text: qsTr("Export Documents")
                    anchors.left: parent.left
                    anchors.leftMargin: GlobalStyle.scLeftMargin
                    anchors.verticalCenter: parent.verticalCenter
                }
                ButtonSet02_archive {
                    id: cancelButtonS
                    objectName: "cancelButtonS"
                    width: GlobalStyle.archiveTopButtonDim
                    height: GlobalStyle.archiveTopButtonDim
                    radius: GlobalStyle.archiveTopButtonRadius
                    anchors.right: parent.right
                    anchors.rightMargin: GlobalStyle.scRightMargin
                    anchors.verticalCenter: parent.verticalCenter
                    imageSource: "qrc:/VDX_Common/images/cancel.png"
                    tooltipText: qsTr("Close")
                    onClicked: p.close()
                }
                Rectangle {
                    visible: GlobalStyle.scTopLine
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: GlobalStyle.scLineColor
                }
            }

            Item {
                width: parent.width
                height: GlobalStyle.scTopMargin + options.implicitHeight + GlobalStyle.scBottomMargin

                Row {
                    id: options
                    objectName: "options"
                    x: GlobalStyle.scLeftMargin
                    y: GlobalStyle.scTopMargin
                    width: parent.width - GlobalStyle.scLeftMargin - GlobalStyle.scRightMargin
                    spacing: 20
                    readonly property real columnWidth: (width - 2 * spacing - 1) / 2

                    Column {
                        id: contentColumn
                        width: options.columnWidth
                        spacing: 20
                        Tile {
                            id: exportResults
                            objectName: "exportResults"
                            owner: p
                            label: qsTr("Results")
                            selected: p._results
                            onChosen: p.chooseResults()
                        }
                        Tile {
                            id: exportData
                            objectName: "exportData"
                            owner: p
                            label: qsTr("Results and Data")
                            selected: p._data
                            onChosen: p.chooseData(false)
                        }
                        Tile {
                            id: exportAggregated
                            objectName: "exportAggregated"
                            owner: p
                            visible: p.showAggregatedOption
                            label: qsTr("Aggregated Results")
                            selected: p._aggregated
                            onChosen: p.chooseData(true)
                        }
                    }
                    Rectangle {
                        width: 1
                        height: Math.max(contentColumn.implicitHeight, formatColumn.implicitHeight)
                        color: GlobalStyle.scLineColor
                    }
                    Column {
                        id: formatColumn
                        width: options.columnWidth
                        spacing: 20
                        FormatRow {
                            id: radioCsvButton
                            objectName: "radioCsvButton"
                            owner: p
                            label: qsTr("Comma Separated Values")
                            selected: p._csv
                            onChosen: p.chooseFormat(0)
                        }
                        FormatRow {
                            id: radioTsvButton
                            objectName: "radioTsvButton"
                            owner: p
                            label: qsTr("Tab Separated Values")
                            selected: p._tsv
                            onChosen: p.chooseFormat(1)
                        }
                        Item {
                            id: radioPDF
                            objectName: "radioPDF"
                            width: parent.width
                            height: 50
                            FormatRow {
                                id: radioPdfButton
                                objectName: "radioPdfButton"
                                owner: p
                                label: qsTr("PDF")
                                selected: p._pdf
                                filledMark: true
                                onChosen: p.chooseFormat(2)
                            }
                        }
                    }
                }
            }

            Item {
                id: expButtonSection
                width: parent.width
                height: 100
                MouseArea {
                    id: exportArea
                    objectName: "exportArea"
                    width: 120
                    height: 70
                    anchors.right: parent.right
                    anchors.rightMargin: GlobalStyle.scRightMargin
                    anchors.verticalCenter: parent.verticalCenter
                    hoverEnabled: true
                    onClicked: {
                        if (KeyboardNavigation.keyboardActive)
                            KeyboardNavigation.keyboardActive = false
                        p.makeExport()
                    }
                    Rectangle {
                        id: exportRect
                        objectName: "exportRect"
                        anchors.fill: parent
                        anchors.margins: 5
                        color: exportArea.containsMouse ? Qt.rgba(p.buttonSelectedColor.r, p.buttonSelectedColor.g,
                                                                  p.buttonSelectedColor.b, 0.1) : "#f5f5f5"
                        border.width: p.showsFocus(exportRect) ? 3 : 1
                        border.color: p.showsFocus(exportRect) ? GlobalStyle.focusOutlineColor
                                                               : (exportArea.containsMouse ? p.colorOn : GlobalStyle.scLineColor)
                        Keys.onPressed: (event) => {
                            if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
                                return
                            if (event.key === Qt.Key_Tab)
                                KeyboardNavigation.focusManager.focusNextGroup()
                            else if (event.key === Qt.Key_Backtab)
                                KeyboardNavigation.focusManager.focusPreviousGroup()
                            else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter
                                     || event.key === Qt.Key_Return)
                                p.makeExport()
                            else
                                return
                            if (!KeyboardNavigation.keyboardActive)
                                KeyboardNavigation.keyboardActive = true
                            event.accepted = true
                        }
                        ButtonSet02 {
                            id: exportButton
                            objectName: "exportButton"
                            anchors.centerIn: parent
                            width: 50
                            height: 50
                            imageSource: "qrc:/VDX_Common/images/go.png"
                            colorNormal: colorOn
                            colorHovered: colorOn
                            borderOn: false
                            tooltipText: qsTr("Export")
                            onClicked: {
                                if (KeyboardNavigation.keyboardActive)
                                    KeyboardNavigation.keyboardActive = false
                                p.makeExport()
                            }
                        }
                    }
                }
            }

            Rectangle {
                id: popupBottom
                width: parent.width
                height: GlobalStyle.scBottomHeight
                color: GlobalStyle.scBottomColor
                Rectangle {
                    visible: GlobalStyle.scBottomLine
                    width: parent.width
                    height: 1
                    color: GlobalStyle.scLineColor
                }
                Text {
                    objectName: "countText"
                    anchors.left: parent.left
                    anchors.leftMargin: GlobalStyle.scLeftMargin
                    anchors.verticalCenter: parent.verticalCenter
                    text: p.countText
                    font.pixelSize: 11
                    font.bold: true
                    color: "#999"
                }
            }
        }
    }
}
