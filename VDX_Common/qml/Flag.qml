import QtQuick
import VDXCommon

// A small coloured label for one protocol, system tag or custom tag. It sizes
// itself to its text up to `maxWidth`; its shape and colours come from the
// style table, applied whenever `style` changes.
Rectangle {
    id: flag

    property string text: "NOT SET"
    property int style: 0
    property int maxWidth: 100
    property int fRadius: 0
    property bool test: true
    property bool leftAreaOn: true
    property int leftAreaWidth: 40
    property bool leftMarginOn: true
    property int leftTextMargin: 10
    property bool rightMarginOn: true
    property int rightTextMargin: 10
    property bool rightAreaOn: true
    property int rightAreaWidth: 40
    property color bgColor: "orange"
    property color bgColorH: "red"
    property color bColor: "black"
    property color bColorH: "red"
    property color leftAreaColor: "transparent"
    property color rightAreaColor: "transparent"

    signal clicked()

    readonly property var styleTable: [
        { name: "SET", maxWidth: 200, height: 32, radius: 2, leftAreaOn: true, leftAreaWidth: 30,
          leftMarginOn: true, leftTextMargin: 10, rightMarginOn: true, rightTextMargin: 10,
          rightAreaOn: true, rightAreaWidth: 30, test: true,
          bgColor: "orange", bgColorH: "red", bColor: "green", bColorH: "red" },
        { name: "PROTOCOL", maxWidth: 200, height: 20, radius: 4, leftAreaOn: false, leftAreaWidth: 20,
          leftMarginOn: true, leftTextMargin: 10, rightMarginOn: true, rightTextMargin: 8,
          rightAreaOn: false, rightAreaWidth: 30, test: false,
          bgColor: "gold", bgColorH: "red", bColor: "gold", bColorH: "red" },
        { name: "SYSTEM TAG", maxWidth: 200, height: 20, radius: 4, leftAreaOn: true, leftAreaWidth: 20,
          leftMarginOn: false, leftTextMargin: 10, rightMarginOn: true, rightTextMargin: 5,
          rightAreaOn: false, rightAreaWidth: 30, test: false,
          bgColor: "#c2f2f5", bgColorH: "red", bColor: "#63b7fd", bColorH: "red" },
        { name: "CUSTOM TAG", maxWidth: 200, height: 20, radius: 4, leftAreaOn: true, leftAreaWidth: 20,
          leftMarginOn: false, leftTextMargin: 10, rightMarginOn: true, rightTextMargin: 5,
          rightAreaOn: false, rightAreaWidth: 30, test: false,
          bgColor: "#ddd", bgColorH: "red", bColor: "#777", bColorH: "red" }
    ]

    function loadFlagStyle(i) {
        if (i < 0 || i >= styleTable.length)
            return
        var row = styleTable[i]
        maxWidth = row.maxWidth
        height = row.height
        fRadius = row.radius
        test = row.test
        leftAreaOn = row.leftAreaOn
        leftAreaWidth = row.leftAreaWidth
        leftMarginOn = row.leftMarginOn
        leftTextMargin = row.leftTextMargin
        rightMarginOn = row.rightMarginOn
        rightTextMargin = row.rightTextMargin
        rightAreaOn = row.rightAreaOn
        rightAreaWidth = row.rightAreaWidth
        bgColor = row.bgColor
        bgColorH = row.bgColorH
        bColor = row.bColor
        bColorH = row.bColorH
    }
    onStyleChanged: loadFlagStyle(style)

    readonly property bool hovered: mouseArea.containsMouse
    readonly property int sidesWidth: (leftAreaOn ? leftAreaWidth : 0) + (leftMarginOn ? leftTextMargin : 0)
                                      + (rightMarginOn ? rightTextMargin : 0) + (rightAreaOn ? rightAreaWidth : 0)
    readonly property int neededWidth: sidesWidth + Math.ceil(measure.implicitWidth) + 2
    readonly property int flagWidth: Math.min(maxWidth, neededWidth)

    width: flagWidth
    height: 26
    implicitWidth: width
    implicitHeight: height
    color: "transparent"

    Keys.onTabPressed: (event) => {
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
            KeyboardNavigation.focusManager.focusNextGroup()
            KeyboardNavigation.keyboardActive = true
        }
        event.accepted = true
    }
    Keys.onBacktabPressed: (event) => {
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
            KeyboardNavigation.focusManager.focusPreviousGroup()
            KeyboardNavigation.keyboardActive = true
        }
        event.accepted = true
    }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            KeyboardNavigation.keyboardActive = true
            flag.clicked()
            event.accepted = true
        }
    }

    Text {
        id: measure
        visible: false
        text: flag.text
        font.pixelSize: 12
    }

    Rectangle {
        anchors.fill: parent
        radius: flag.fRadius
        color: "white"
    }
    Rectangle {
        objectName: "fill"
        anchors.fill: parent
        radius: flag.fRadius
        color: (flag.hovered || flag.activeFocus) ? Qt.rgba(flag.bgColorH.r, flag.bgColorH.g, flag.bgColorH.b, 0.6)
                                                  : flag.bgColor
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        height: parent.height

        Rectangle {
            id: leftArea
            visible: flag.leftAreaOn
            width: flag.leftAreaWidth
            height: parent.height
            color: flag.leftAreaColor
            Rectangle {
                objectName: "dot"
                anchors.centerIn: parent
                width: 8
                height: 8
                radius: 4
                color: flag.bColor
            }
            Rectangle {
                visible: flag.test
                width: parent.width; height: 2; y: parent.height + 2
                color: "steelblue"
            }
        }
        Item {
            id: leftMargin
            visible: flag.leftMarginOn
            width: flag.leftTextMargin
            height: parent.height
            Rectangle {
                visible: flag.test
                width: parent.width; height: 2; y: -4
                color: "limegreen"
            }
        }
        Text {
            id: label
            objectName: "label"
            width: Math.max(0, flag.flagWidth - flag.sidesWidth)
            anchors.verticalCenter: parent.verticalCenter
            text: flag.text
            font.pixelSize: 12
            elide: Text.ElideRight
            color: flag.hovered ? "white" : "black"
        }
        Item {
            visible: flag.rightMarginOn
            width: flag.rightTextMargin
            height: parent.height
            Rectangle {
                visible: flag.test
                width: parent.width; height: 2; y: -4
                color: "orange"
            }
        }
        Rectangle {
            visible: flag.rightAreaOn
            width: flag.rightAreaWidth
            height: parent.height
            color: flag.rightAreaColor
            Rectangle {
                anchors.centerIn: parent
                width: 8
                height: 8
                color: flag.bColor
            }
            Rectangle {
                visible: flag.test
                width: parent.width; height: 2; y: parent.height + 2
                color: "red"
            }
        }
    }

    Rectangle {
        objectName: "border"
        anchors.fill: parent
        radius: flag.fRadius
        color: "transparent"
        border.width: flag.activeFocus ? 2 : 1
        border.color: flag.activeFocus ? GlobalStyle.focusOutlineColor : (flag.hovered ? flag.bColorH : flag.bColor)
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: flag.enabled
        onClicked: {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
            flag.clicked()
        }
    }
}
