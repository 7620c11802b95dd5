import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// The day, month or year box of the date input block: typed digits take
// effect at once (limited to the box's range), the arrows step by one.
SpinBox {
    id: spin

    property alias label: labelSpin.text
    property bool valid: true
    property alias color: spinBackground.color
    property int arrowGap: 4
    // Duration of the background's colour change; the block passes its own.
    property int colorAnimationTime: 0
    // The caption beside the arrows, or at the top left in `labelColor`, and
    // the frame drawn while the box shows no focus.
    property bool labelLeft: false
    property color labelColor: valid ? "grey" : "white"
    property color frameColor: "transparent"

    property color upValidNormalColor: "#bbb"
    property color upValidHoveredColor: "black"
    property color upUnvalidNormalColor: "white"
    property color upUnvalidHoveredColor: "black"
    property color upValidColor: !enabled ? "transparent" : (upArea.containsMouse ? upValidHoveredColor : upValidNormalColor)
    property color upUnvalidColor: !enabled ? "transparent" : (upArea.containsMouse ? upUnvalidHoveredColor : upUnvalidNormalColor)
    property color upColor: valid ? upValidColor : upUnvalidColor

    property color downValidNormalColor: value === from ? "transparent" : "#bbb"
    property color downValidHoveredColor: "black"
    property color downUnvalidNormalColor: "white"
    property color downUnvalidHoveredColor: "black"
    property color downValidColor: !enabled ? "transparent" : (downArea.containsMouse ? downValidHoveredColor : downValidNormalColor)
    property color downUnvalidColor: !enabled ? "transparent" : (downArea.containsMouse ? downUnvalidHoveredColor : downUnvalidNormalColor)
    property color downColor: valid ? downValidColor : downUnvalidColor

    editable: true
    stepSize: 1
    wrap: false
    wheelEnabled: false
    focusPolicy: Qt.ClickFocus
    width: 42
    padding: 4
    font.family: "Arial"
    font.pixelSize: 14

    onValueChanged: {
        var shown = "" + value
        if (textValue.text !== shown)
            textValue.text = shown
    }

    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab)
            return
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        if (event.key === Qt.Key_Tab)
            KeyboardNavigation.focusManager.focusNextGroup()
        else
            KeyboardNavigation.focusManager.focusPreviousGroup()
        KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }

    contentItem: TextInput {
        id: textValue
        objectName: "textValue"
        z: 2
        text: "" + spin.value
        font: spin.font
        color: "black"
        selectionColor: "#21be2b"
        selectedTextColor: "#ffffff"
        horizontalAlignment: Qt.AlignLeft
        verticalAlignment: Qt.AlignVCenter
        readOnly: !spin.editable
        validator: spin.validator
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        selectByMouse: true
        onActiveFocusChanged: if (activeFocus) selectAll()
        // Every edit sets the value at once; the value writes the text back.
        onTextEdited: {
            var n = parseInt(text, 10)
            if (isNaN(n))
                return
            var limited = Math.max(spin.from, Math.min(spin.to, n))
            if (limited !== spin.value)
                spin.value = limited
            if (text !== "" + spin.value)
                text = "" + spin.value
        }
    }

    up.indicator: Rectangle {
        objectName: "upIndicator"
        x: spin.width - width
        y: 0
        width: 18
        height: spin.height / 2
        radius: 4
        color: "transparent"
        visible: spin.enabled
        MouseArea {
            id: upArea
            anchors.fill: parent
            hoverEnabled: true
            onPressed: (mouse) => {
                if (KeyboardNavigation.keyboardActive)
                    KeyboardNavigation.keyboardActive = false
                mouse.accepted = false
            }
        }
        Canvas {
            id: upArrow
            objectName: "upArrow"
            width: 9
            height: 6
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height - spin.arrowGap - height
            property color fill: spin.upColor
            onPaint: {
                var ctx = getContext("2d")
                ctx.clearRect(0, 0, width, height)
                ctx.fillStyle = fill
                ctx.beginPath()
                ctx.moveTo(width / 2, 0)
                ctx.lineTo(width, height)
                ctx.lineTo(0, height)
                ctx.closePath()
                ctx.fill()
            }
            Connections {
                target: upArea
                function onContainsMouseChanged() { upArrow.requestPaint() }
            }
            Connections {
                target: spin
                function onValidChanged() { upArrow.requestPaint() }
            }
            onEnabledChanged: requestPaint()
        }
    }

    down.indicator: Rectangle {
        objectName: "downIndicator"
        x: spin.width - width
        y: spin.height / 2
        width: 18
        height: spin.height / 2
        radius: 4
        color: "transparent"
        visible: spin.enabled
        MouseArea {
            id: downArea
            anchors.fill: parent
            hoverEnabled: true
            onPressed: (mouse) => {
                if (KeyboardNavigation.keyboardActive)
                    KeyboardNavigation.keyboardActive = false
                mouse.accepted = false
            }
        }
        Canvas {
            id: downArrow
            objectName: "downArrow"
            width: 9
            height: 6
            anchors.horizontalCenter: parent.horizontalCenter
            y: spin.arrowGap
            property color fill: spin.downColor
            onPaint: {
                var ctx = getContext("2d")
                ctx.clearRect(0, 0, width, height)
                ctx.fillStyle = fill
                ctx.beginPath()
                ctx.moveTo(0, 0)
                ctx.lineTo(width, 0)
                ctx.lineTo(width / 2, height)
                ctx.closePath()
                ctx.fill()
            }
            Connections {
                target: downArea
                function onContainsMouseChanged() { downArrow.requestPaint() }
            }
            Connections {
                target: spin
                function onValidChanged() { downArrow.requestPaint() }
            }
            onEnabledChanged: requestPaint()
        }
    }

    background: Rectangle {
        id: spinBackground
        objectName: "spinBackground"
        implicitWidth: spin.width
        radius: 4
        color: "transparent"
        border.width: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && spin.activeFocus ? 2 : 1
        border.color: border.width === 2 ? GlobalStyle.focusOutlineColor : spin.frameColor
        Behavior on color { ColorAnimation { duration: spin.colorAnimationTime } }

        Text {
            id: labelSpin
            objectName: "labelSpin"
            text: "NOT SET"
            font.pixelSize: spin.labelLeft ? 10 : 9
            y: 1
            x: spin.labelLeft ? 5 : parent.width - 18 - width
            color: spin.labelColor
        }
    }
}
