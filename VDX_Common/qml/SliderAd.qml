import QtQuick
import VDXCommon

// A compact horizontal slider for one real value; it owns its value and reports
// every user change through setValue.
Rectangle {
    id: container
    width: 200
    height: 24
    radius: 3
    color: backColor

    property bool testMode: false
    // The slider's own enable flag: the item itself stays enabled.
    property bool enabled: true
    property real minValue: 0
    property real maxValue: 100
    property real input: 50
    property real value: 50
    property real sliderAreaX: sliderArea.pressed ? sliderArea.mouseX
                                                  : (value - minValue) * width / (maxValue - minValue)
    property real resetValue: 0
    property int decimals: 2
    property string label: "Slider"
    property bool handCursor: true
    property bool positive: value >= 0
    property bool containerOn: false
    property bool sliderOn: sliderArea.containsMouse || sliderArea.pressed || activeFocus
    property bool barOn: sliderArea.containsMouse || sliderArea.pressed || leftHeld || rightHeld
    property bool leftHeld: false
    property bool rightHeld: false
    property int testSize: 10
    property color testColor: "white"
    property string sliderModel: "standard"

    property var backColorStyle: ["#FF333333", "#FFcccccc"]
    property var barColorDisabledStyle: ["#FF666666", "#FF999999"]
    property var barColorOnPosStyle: ["#FF3366cc", "#FF74b9fb"]
    property var barColorOnNegStyle: ["#FF6b9abd", "#FF6b9abd"]
    property var gripColorOnPosStyle: ["#FF3686ea", "#FF3686ea"]
    property var gripColorOnNegStyle: ["#FF86c5f3", "#FF86c5f3"]
    property var textColorOnStyle: ["white", "black"]
    property var textColorOffStyle: ["gray", "#FF444444"]
    property var textColorDisabledStyle: ["gray", "#FF999999"]
    property var gridColorOnStyle: ["gray", "#FF555555"]

    property color backColor: backColorStyle[stringToModel()]
    property color barColorDisabled: barColorDisabledStyle[stringToModel()]
    property color barColorOnPos: barColorOnPosStyle[stringToModel()]
    property color barColorOnNeg: barColorOnNegStyle[stringToModel()]
    property color gripColorOnPos: gripColorOnPosStyle[stringToModel()]
    property color gripColorOnNeg: gripColorOnNegStyle[stringToModel()]
    property color textColorOn: textColorOnStyle[stringToModel()]
    property color textColorOff: textColorOffStyle[stringToModel()]
    property color textColorDisabled: textColorDisabledStyle[stringToModel()]
    property color gridColorOn: gridColorOnStyle[stringToModel()]

    property color barColorOn: positive ? barColorOnPos : barColorOnNeg
    property color barColorOff: positive ? barColorOnPos : barColorOnNeg
    property color gripColorOn: positive ? gripColorOnPos : gripColorOnNeg
    property color gripColorOff: barColorOff
    property color gripColorDisabled: barColorDisabled

    readonly property color textColor: !enabled ? textColorDisabled : (sliderOn ? textColorOn : textColorOff)
    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                         && KeyboardNavigation.keyboardActive && activeFocus

    signal setValue(real newValue)

    function stringToModel() {
        if (sliderModel === "light")
            return 1
        return 0
    }

    function trimX() {
        return Math.max(0, Math.min(width, sliderAreaX))
    }

    function setZero() {
        var m = minValue, M = maxValue, R = M - m
        if (m > 0 && M > 0) {
            resetValue = m
            return 0
        }
        if (m < 0 && M < 0) {
            resetValue = M
            return width
        }
        resetValue = 0
        return -m * (width - 1) / R
    }

    function setFromPointer(x) {
        value = trimX() * (maxValue - minValue) / width + minValue
        setValue(value)
        if (KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = false
    }

    onInputChanged: value = input
    Component.onCompleted: {
        if (value > maxValue)
            value = maxValue
        else if (value < minValue)
            value = minValue
    }

    border.width: outlineShown ? 2 : 1
    border.color: outlineShown ? GlobalStyle.focusOutlineColor : "transparent"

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
        var arrow = event.key === Qt.Key_Left || event.key === Qt.Key_Right
        // A disabled or hidden slider withholds its value from the keys too.
        if (!arrow || !(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)
                || !container.enabled || !container.visible) {
            event.accepted = false
            return
        }
        var R = maxValue - minValue
        var p = (value - minValue) * width / R
        if (event.key === Qt.Key_Right && value < maxValue) {
            rightHeld = true
            p = p + 1
        } else if (event.key === Qt.Key_Left && value > minValue) {
            leftHeld = true
            p = p - 1
        }
        value = Math.max(0, Math.min(width, p)) * R / width + minValue
        setValue(value)
        if (!KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }
    Keys.onReleased: (event) => {
        if (event.key === Qt.Key_Left)
            leftHeld = false
        else if (event.key === Qt.Key_Right)
            rightHeld = false
        event.accepted = false
    }

    MouseArea {
        id: sliderArea
        anchors.fill: parent
        enabled: container.enabled
        hoverEnabled: container.enabled
        acceptedButtons: Qt.LeftButton
        cursorShape: container.handCursor && container.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onPressed: (mouse) => container.setFromPointer(mouse.x)
        onPositionChanged: (mouse) => {
            if (pressed)
                container.setFromPointer(mouse.x)
        }
        onDoubleClicked: {
            container.value = container.resetValue
            container.setValue(container.value)
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
        }
    }

    Rectangle {
        id: bar
        objectName: "bar"
        y: 3
        height: container.barOn ? container.height - 3 : 3
        x: container.positive ? zeroRef.x : grip.x
        width: container.positive ? grip.x + grip.width - zeroRef.x : zeroRef.x + zeroRef.width - grip.x
        color: !container.enabled ? container.barColorDisabled
                                  : (container.sliderOn ? container.barColorOn : container.barColorOff)
        Behavior on color { ColorAnimation { duration: 100 } }
        Behavior on height { NumberAnimation { duration: 100 } }
    }

    Rectangle {
        id: grip
        objectName: "grip"
        y: 3
        width: 3
        height: container.barOn ? container.height - 3 : 3
        x: sliderArea.pressed ? container.trimX() * (1 - 3 / container.width)
                              : (container.value - container.minValue) * (container.width - 3)
                                / (container.maxValue - container.minValue)
        color: !container.enabled ? container.gripColorDisabled
                                  : (container.sliderOn || container.containerOn ? container.gripColorOn
                                                                                 : container.gripColorOff)
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    Item {
        id: grid
        objectName: "grid"
        anchors.fill: parent
        opacity: container.sliderOn ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }

        Rectangle { id: zeroGridRef; x: container.setZero(); y: 0; width: 1; height: 3; color: container.gridColorOn }
        Repeater {
            objectName: "leftTicks"
            model: Math.max(0, Math.floor(zeroGridRef.x / 5 - 1))
            Rectangle { x: zeroGridRef.x - 5 * (index + 1); y: 0; width: 1; height: 3; color: container.gridColorOn } // qmllint disable unqualified
        }
        Repeater {
            objectName: "rightTicks"
            model: Math.max(0, Math.floor((container.width - zeroGridRef.x) / 5 - 1))
            Rectangle { x: zeroGridRef.x + 5 * (index + 1); y: 0; width: 1; height: 3; color: container.gridColorOn } // qmllint disable unqualified
        }
    }

    Rectangle { id: zeroRef; objectName: "zeroRef"; x: container.setZero(); y: 2; width: 1; height: 5; color: container.gridColorOn }

    Text {
        objectName: "labelText"
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 2
        font.pixelSize: GlobalStyle.textSliderSize
        color: container.textColor
        text: container.label
    }

    Text {
        id: valueText
        objectName: "valueText"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 2
        font.pixelSize: GlobalStyle.textSliderSize
        color: container.textColor
        text: Number(container.value).toLocaleString(Qt.locale("en_EN"), "f", container.decimals)
    }

    Text {
        visible: container.testMode
        x: container.width + 3
        y: 0
        font.pixelSize: container.testSize
        color: container.testColor
        text: qsTr("MIN: ") + container.minValue
    }
    Text {
        visible: container.testMode
        x: container.width + 3
        anchors.bottom: parent.bottom
        font.pixelSize: container.testSize
        color: container.testColor
        text: qsTr("MAX: ") + container.maxValue
    }
    Text {
        visible: container.testMode
        x: container.trimX()
        anchors.bottom: parent.top
        font.pixelSize: container.testSize
        color: container.testColor
        text: container.trimX() > zeroRef.x ? "pos" : "neg"
    }
}
