import QtQuick
import VDXCommon

// A horizontal two-handle slider selecting lower..upper inside from..to. The
// handle positions are the state; the values are derived from them.
Item {
    id: rangeSlider
    width: 200
    height: handleSize

    property real from: 0
    property real to: 100
    property real minimumRange: 0
    property bool roundValues: true
    readonly property real usable: width - (2 * handleSize + minimumRangeHandleSize)
    readonly property real span: to - (from + minimumRange)
    property real lower: {
        var v = from + (lowerHandle.x / usable) * span
        return roundValues ? (Math.round(v) | 0) : v
    }
    property real upper: {
        var v = from + minimumRange + ((upperHandle.x - (handleSize + minimumRangeHandleSize)) / usable) * span
        return roundValues ? Math.round(v) : v
    }
    property real range: upper - lower
    property real maximumRange: to - from
    property bool slideOn: range < maximumRange
    property real oldLower: 0
    property real oldUpper: 0
    property var activeHandle: upperHandle
    property bool dragShift: false
    property real handleSize: 30
    property real handleRadius: 4
    property real minimumRangeHandleSize: 8
    property real trackThickness: 16
    property real trackRadius: 4
    property real trackBorderWidth: 1
    property color trackColor: "transparent"
    property color trackBorderColor: "darkgrey"
    property color lowerHandleColorOn: "#FFEEEEEE"
    property color lowerHandleColorOff: "#c2c2c2"
    property color lowerHandleColor: lower > from ? lowerHandleColorOn : lowerHandleColorOff
    property color lowerLabelColor: "black"
    property color upperHandleColorOn: "#FFEEEEEE"
    property color upperHandleColorOff: "#c2c2c2"
    property color upperHandleColor: upper < to ? upperHandleColorOn : upperHandleColorOff
    property color upperLabelColor: "black"
    property color rangeHandleColorOn: "lightblue"
    property color rangeHandleColorOff: "#c2c2c2"
    property color rangeHandleColor: slideOn ? rangeHandleColorOn : rangeHandleColorOff
    property color rangeLabelColor: "black"
    property real labelValueY: height / 2 - lowerLabel.height / 2

    readonly property real lowerMax: upperHandle.x - (handleSize + minimumRangeHandleSize)
    readonly property real upperMin: lowerHandle.x + handleSize + minimumRangeHandleSize

    signal valuesChanged()
    signal released()

    function resetSlider() {
        lowerHandle.x = 0
        upperHandle.x = width - handleSize
        updateBar()
        checkForChanges()
    }

    function checkForChanges() {
        if (lower !== oldLower || upper !== oldUpper)
            valuesChanged()
    }

    function updateBar() {
        rangeHandle.width = upperHandle.x - (lowerHandle.x + handleSize)
    }

    function pressOn(element) {
        if (KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = false
        activeHandle = element
        oldLower = lower
        oldUpper = upper
    }

    // Moves a handle one pixel when that keeps it within its drag bounds.
    function stepHandle(handle, event, dx) {
        var isLower = handle === lowerHandle
        var nx = handle.x + dx
        var ok = isLower ? (nx >= 0 && nx <= lowerMax) : (nx >= upperMin && nx <= width - handleSize)
        if (!ok) {
            event.accepted = false
            return
        }
        handle.x = nx
        timer.restart()
        updateBar()
        event.accepted = true
    }

    function handleKeys(handle, event) {
        if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Back && !KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
        var isLower = handle === lowerHandle
        switch (event.key) {
        case Qt.Key_Left: stepHandle(handle, event, -1); return
        case Qt.Key_Right: stepHandle(handle, event, 1); return
        case Qt.Key_Tab:
            if (isLower)
                upperHandleMA.forceActiveFocus()
            else
                KeyboardNavigation.focusManager.focusNextGroup()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
            event.accepted = true
            return
        case Qt.Key_Back:
            if (isLower)
                rangeSlider.forceActiveFocus()
            else
                lowerHandleMA.forceActiveFocus()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
            event.accepted = true
            return
        case Qt.Key_Escape:
            rangeSlider.forceActiveFocus()
            event.accepted = true
            return
        default:
            event.accepted = false
        }
    }

    Keys.onTabPressed: (event) => {
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
            KeyboardNavigation.focusManager.focusNextGroup()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
        }
        event.accepted = true
    }
    Keys.onBacktabPressed: (event) => {
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
            KeyboardNavigation.focusManager.focusPreviousGroup()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
        }
        event.accepted = true
    }
    Keys.onPressed: (event) => {
        var activation = event.key === Qt.Key_Space || event.key === Qt.Key_Enter
                         || event.key === Qt.Key_Return
        if (!activation || !(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)
                || !rangeSlider.enabled || !rangeSlider.visible) {
            event.accepted = false
            return
        }
        lowerHandleMA.forceActiveFocus()
        if (!KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }

    Timer {
        id: timer
        interval: 1000
        repeat: false
        onTriggered: rangeSlider.checkForChanges()
    }

    Rectangle {
        id: track
        width: rangeSlider.width - rangeSlider.handleSize
        height: rangeSlider.trackThickness
        anchors.centerIn: parent
        radius: rangeSlider.trackRadius
        color: rangeSlider.trackColor
        border.width: rangeSlider.trackBorderWidth
        border.color: rangeSlider.trackBorderColor
    }

    Rectangle {
        id: rangeHandle
        objectName: "rangeHandle"
        height: rangeSlider.handleSize
        x: lowerHandle.x + rangeSlider.handleSize
        width: rangeSlider.width - 2 * rangeSlider.handleSize
        color: "white"
        Rectangle {
            objectName: "rangeBar"
            anchors.centerIn: parent
            height: rangeSlider.trackThickness - 2
            width: rangeHandle.width + rangeSlider.handleSize
            color: rangeSlider.rangeHandleColor
            border.width: 3
            border.color: rangeHandle.activeFocus ? GlobalStyle.focusOutlineColor : "transparent"
        }
        MouseArea {
            id: rangeMA
            anchors.fill: parent
            drag.target: rangeHandle
            drag.axis: Drag.XAxis
            drag.minimumX: rangeSlider.handleSize
            drag.maximumX: rangeSlider.width - (rangeHandle.width + rangeSlider.handleSize)
            onPressed: rangeSlider.pressOn(rangeHandle)
            onPositionChanged: {
                if (!pressed)
                    return
                var barX = rangeHandle.x
                var barW = rangeHandle.width
                lowerHandle.x = barX - rangeSlider.handleSize
                upperHandle.x = barX + barW
                // Keep the bar following the lower handle once the drag ends.
                rangeHandle.x = Qt.binding(function() { return lowerHandle.x + rangeSlider.handleSize })
            }
            onReleased: rangeSlider.checkForChanges()
            onDoubleClicked: rangeSlider.resetSlider()
        }
    }

    Rectangle {
        id: lowerHandle
        objectName: "lowerHandle"
        width: rangeSlider.handleSize
        height: rangeSlider.handleSize
        radius: rangeSlider.handleRadius
        color: rangeSlider.lowerHandleColor
        x: 0
        border.width: lowerHandleMA.activeFocus ? 3 : 1
        border.color: lowerHandleMA.activeFocus ? GlobalStyle.focusOutlineColor : "darkgray"
        MouseArea {
            id: lowerHandleMA
            objectName: "lowerHandleMA"
            anchors.fill: parent
            drag.target: lowerHandle
            drag.axis: Drag.XAxis
            drag.minimumX: 0
            drag.maximumX: rangeSlider.lowerMax
            onPressed: rangeSlider.pressOn(lowerHandle)
            onPositionChanged: if (pressed) rangeSlider.updateBar()
            onReleased: rangeSlider.checkForChanges()
            onDoubleClicked: rangeSlider.resetSlider()
            Keys.onPressed: (event) => rangeSlider.handleKeys(lowerHandle, event)
        }
    }

    Rectangle {
        id: upperHandle
        objectName: "upperHandle"
        width: rangeSlider.handleSize
        height: rangeSlider.handleSize
        radius: rangeSlider.handleRadius
        color: rangeSlider.upperHandleColor
        x: rangeSlider.width - rangeSlider.handleSize
        border.width: upperHandleMA.activeFocus ? 3 : 1
        border.color: upperHandleMA.activeFocus ? GlobalStyle.focusOutlineColor : "darkgrey"
        MouseArea {
            id: upperHandleMA
            objectName: "upperHandleMA"
            anchors.fill: parent
            drag.target: upperHandle
            drag.axis: Drag.XAxis
            drag.minimumX: rangeSlider.upperMin
            drag.maximumX: rangeSlider.width - rangeSlider.handleSize
            onPressed: rangeSlider.pressOn(upperHandle)
            onPositionChanged: if (pressed) rangeSlider.updateBar()
            onReleased: rangeSlider.checkForChanges()
            onDoubleClicked: rangeSlider.resetSlider()
            Keys.onPressed: (event) => rangeSlider.handleKeys(upperHandle, event)
        }
    }

    ValueBox {
        id: lowerLabel
        centreX: lowerHandle.x + rangeSlider.handleSize / 2
        y: rangeSlider.labelValueY
        text: rangeSlider.lower === rangeSlider.from ? "-" : String(rangeSlider.lower)
        textColor: rangeSlider.lowerLabelColor
    }
    ValueBox {
        id: upperLabel
        centreX: upperHandle.x + rangeSlider.handleSize / 2
        y: rangeSlider.labelValueY
        height: lowerLabel.height
        text: rangeSlider.upper === rangeSlider.to ? "-" : String(rangeSlider.upper)
        textColor: rangeSlider.upperLabelColor
    }
    ValueBox {
        visible: false
        centreX: rangeHandle.x + rangeHandle.width / 2
        y: rangeSlider.labelValueY
        text: String(rangeSlider.upper - rangeSlider.lower)
        textColor: rangeSlider.rangeLabelColor
    }

    component ValueBox: Rectangle {
        property real centreX: 0
        property alias text: valueLabel.text
        property alias textColor: valueLabel.color
        objectName: "valueBox"
        x: centreX - width / 2
        width: 30
        height: valueLabel.height + 4
        color: "transparent"
        TextLabel {
            id: valueLabel
            anchors.centerIn: parent
        }
    }
}
