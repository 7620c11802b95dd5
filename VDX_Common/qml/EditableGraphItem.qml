import QtQuick
import Velan 1.0
import VDXCommon

// A graph whose series the user can cut: an interval chosen with the pointer
// or the keyboard becomes missing samples. Every cut is kept in a history with
// undo, redo and restore of the uncut series; the applied cuts can be read out
// and replayed. The series is the caller's own object, edited in place.
GraphItem {
    id: graphItem
    clip: true

    property bool editingEnabled: true
    property alias selectionColor: selectionRect.color
    property bool editing: false
    property var originalValues: null
    property var history: []
    property int insertIndex: 0
    readonly property bool canRedo: insertIndex < history.length
    readonly property bool canUndo: insertIndex > 0
    readonly property bool hovered: graphMouseArea.containsMouse && !KeyboardNavigation.keyboardActive
    readonly property bool focused: (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) && KeyboardNavigation.keyboardActive && activeFocus
    property bool keyboardSelecting: false
    property real keyboardCursorX: 20

    signal edited()
    signal restored()

    // The series the history belongs to: another series starts a new history
    // and a new snapshot, so undo never brings back another series' samples.
    property var historySeries: null
    onValuesChanged: {
        if (values === historySeries)
            return
        historySeries = values
        if (originalValues) {
            originalValues.destroy()
            originalValues = null
        }
        history = []
        insertIndex = 0
    }

    function deleteInterval(interval) {
        if (!values)
            return
        if (!originalValues) {
            originalValues = Qt.createQmlObject("import Velan 1.0; GraphValues {}", graphItem)
            originalValues.copyFrom(values)
        }
        var performed = values.deleteInterval(interval[0], interval[1])
        if (!performed)
            return
        var kept = history.slice(0, insertIndex)
        kept.push([interval[0], interval[1]])
        history = kept
        insertIndex = kept.length
        edited()
    }

    function undo() {
        if (!canUndo)
            return
        values.copyFrom(originalValues)
        insertIndex = insertIndex - 1
        for (var i = 0; i < insertIndex; ++i)
            values.deleteInterval(history[i][0], history[i][1])
        edited()
    }

    function redo() {
        if (!canRedo)
            return
        values.deleteInterval(history[insertIndex][0], history[insertIndex][1])
        insertIndex = insertIndex + 1
        edited()
    }

    function restore() {
        if (history.length === 0)
            return
        values.copyFrom(originalValues)
        insertIndex = 0
        history = []
        edited()
        restored()
    }

    function getAppliedHistory() { return history.slice(0, insertIndex) }

    function flash() {
        flashOverlay.opacity = 1
        flashAnimation.restart()
    }

    function cutSelection() {
        var a = Math.min(selectionStart.x, selectionEnd.x)
        var b = Math.max(selectionStart.x, selectionEnd.x)
        if (a !== b)
            deleteInterval([pxToTime(a), pxToTime(b)])
    }

    function startSelection(px) {
        selectionStart.x = px
        selectionEnd.x = px
        startCursor.x = px
        editing = true
    }

    Keys.onPressed: function (event) {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) || !activeFocus)
            return
        switch (event.key) {
        case Qt.Key_Tab:
        case Qt.Key_Backtab:
            if (event.key === Qt.Key_Tab)
                KeyboardNavigation.focusManager.focusNextGroup()
            else
                KeyboardNavigation.focusManager.focusPreviousGroup()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
            event.accepted = true
            break
        case Qt.Key_Left:
        case Qt.Key_Right:
            keyboardCursorX = Math.max(0, Math.min(width, keyboardCursorX + (event.key === Qt.Key_Left ? -1 : 1)))
            if (!keyboardSelecting)
                selectionStart.x = keyboardCursorX
            selectionEnd.x = keyboardCursorX
            event.accepted = true
            break
        case Qt.Key_Space:
        case Qt.Key_Enter:
        case Qt.Key_Return:
            if (!keyboardSelecting) {
                keyboardSelecting = true
                startSelection(keyboardCursorX)
            } else {
                keyboardSelecting = false
                editing = false
                cutSelection()
            }
            event.accepted = true
            break
        case Qt.Key_Escape:
            event.accepted = true
            break
        }
    }

    Item { id: selectionStart; x: 0 }
    Item { id: selectionEnd; x: 0 }

    Rectangle {
        id: flashOverlay
        objectName: "flashOverlay"
        anchors.fill: parent
        color: "#F0FFFFFF"
        opacity: 0
        TextNormal {
            anchors.centerIn: parent
            text: qsTr("SAVED")
            font.pixelSize: GlobalStyle.savedSize
            color: GlobalStyle.savedColor
        }
    }

    PropertyAnimation {
        id: flashAnimation
        target: flashOverlay
        property: "opacity"
        to: 0
        duration: 1000
        easing.type: Easing.OutCubic
    }

    MouseArea {
        id: graphMouseArea
        objectName: "graphMouseArea"
        anchors.fill: parent
        hoverEnabled: true
        enabled: graphItem.editingEnabled
        onPressed: function (mouse) {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
            graphItem.startSelection(mouse.x)
        }
        onPositionChanged: function (mouse) {
            if (pressed)
                selectionEnd.x = mouse.x
        }
        onReleased: {
            graphItem.editing = false
            graphItem.cutSelection()
        }
        onCanceled: graphItem.editing = false

        Rectangle {
            objectName: "cutCursor"
            width: 1
            height: parent.height
            x: graphItem.focused ? graphItem.keyboardCursorX : graphMouseArea.mouseX
            color: Qt.rgba(1, 0, 0, 0.7)
            visible: graphItem.focused || graphItem.hovered
        }
    }

    Rectangle {
        id: startCursor
        objectName: "startCutCursor"
        x: -100
        width: 1
        height: parent.height
        color: Qt.rgba(1, 0, 0, 0.7)
        visible: graphItem.editing
    }

    Rectangle {
        id: selectionRect
        objectName: "selectionRect"
        x: Math.min(selectionStart.x, selectionEnd.x)
        width: Math.abs(selectionEnd.x - selectionStart.x)
        height: parent.height
        color: "#80ffff00"
        visible: graphItem.editing
    }
}
