import QtQuick
import VDXCommon

// The order of the DICOM instance list by study date: a click or the
// action keys turn it round; the triangle points up for oldest first. The
// order is the manager's, which sorts its list again on every change.
Rectangle {
    id: sortArea

    readonly property color tint: sortMouse.containsMouse ? "steelblue" : "#888888"
    readonly property bool keysOn: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility

    function toggle() {
        DicomManager.sortAscending = !DicomManager.sortAscending
        sortMark.requestPaint()
    }

    implicitWidth: sortRow.implicitWidth + 8
    implicitHeight: sortRow.implicitHeight + 6
    color: "transparent"
    border.width: 2
    border.color: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && activeFocus && KeyboardNavigation.keyboardActive
                  ? GlobalStyle.focusOutlineColor : "transparent"

    Keys.onPressed: function (event) {
        if (!sortArea.keysOn)
            return
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            toggle()
            event.accepted = true
        } else if (event.key === Qt.Key_Tab) {
            KeyboardNavigation.keyboardActive = true
            KeyboardNavigation.focusManager.focusNextGroup()
            event.accepted = true
        } else if (event.key === Qt.Key_Backtab) {
            KeyboardNavigation.keyboardActive = true
            KeyboardNavigation.focusManager.focusPreviousGroup()
            event.accepted = true
        }
    }

    MouseArea {
        id: sortMouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onContainsMouseChanged: sortMark.requestPaint()
        onClicked: sortArea.toggle()
    }
    Row {
        id: sortRow
        anchors.centerIn: parent
        spacing: 4
        Canvas {
            id: sortMark
            objectName: "sortMark"
            width: 12
            height: 9
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 2
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = sortArea.tint
                ctx.beginPath()
                if (DicomManager.sortAscending) {
                    ctx.moveTo(0, height)
                    ctx.lineTo(width, height)
                    ctx.lineTo(width / 2, 0)
                } else {
                    ctx.moveTo(0, 0)
                    ctx.lineTo(width, 0)
                    ctx.lineTo(width / 2, height)
                }
                ctx.closePath()
                ctx.fill()
            }
            Connections {
                target: DicomManager
                function onSortAscendingChanged() { sortMark.requestPaint() }
            }
        }
        Text {
            text: qsTr("STUDY DATE")
            font.pixelSize: 12
            color: sortArea.tint
        }
    }
}
