import QtQuick
import VDXCommon

// The row delegate of the pick lists: one line of text in a frame, up to four
// corner buttons shown on hover or focus, and a default button for the row body.
Rectangle {
    id: control

    property alias text: elementText.text
    property alias imageSource: elementIcon.imageSource
    property int idTag: 0
    property alias elide: elementText.elide
    property alias textColor: elementText.textColor

    property bool hovered: cArea.containsMouse
    property bool selected: false

    property bool darkBackground: true
    property bool horizontalList: false
    property bool twoRows: b3.visible || b4.visible
    property color borderOffLightBG: "darkgray"
    property color borderOffDarkBG: "#333"
    property color elementBorderColor: selected ? selectedColor : (darkBackground ? borderOffDarkBG : borderOffLightBG)
    property color selectedColor: "yellow"

    property bool buttonBorderVisible: false
    property int buttonSize: 30
    property int buttonRadius: 0

    property int maxControlWidth: 200
    property int kLeft: buttonSize + 5
    property int kRight: buttonSize + 5
    property bool elementIconVisible: false
    property int kIcon: elementIconVisible ? buttonSize + 5 : 0
    property int viewAsTextWidth: Math.min(maxControlWidth, kLeft + kIcon + dummyText.contentWidth + kRight + 4)
    property int kFlag: tagFlag ? 5 : 0
    property int viewAsTagWidth: Math.min(maxControlWidth, dummyTagText.contentWidth + 2 + 8 + kFlag)
    property int contentWidth: viewAsTag ? viewAsTagWidth : viewAsTextWidth
    property int myWidth: !horizontalList && !viewAsTag && parent ? Math.floor(parent.width) : contentWidth

    property bool viewAsTag: false
    property int tagHeight: 18
    property color tagColor: idTag < 0 ? tagSystemColor : tagNormalColor
    property color tagNormalColor: "gray"
    property color tagSystemColor: "steelblue"
    property color tagHoveredColor: "red"
    property color tagTextColor: "white"
    property color tagTextHoveredColor: "#333"
    property bool tagBorder: false
    property color tagBorderColor: "orange"
    property bool tagFlag: false

    property int defaultButton: 0
    property bool b1Visible: true
    property bool b2Visible: true
    property bool b3Visible: false
    property bool b4Visible: false
    property string b1Icon: "qrc:/VDX_Common/images/ok.png"
    property string b2Icon: "qrc:/VDX_Common/images/cancel.png"
    property string b3Icon: "qrc:/VDX_Common/images/eye.png"
    property string b4Icon: "qrc:/VDX_Common/images/player-stop.png"
    property string b1Tooltip: selected ? qsTr("Selected") : qsTr("Select")
    property string b2Tooltip: qsTr("Delete")
    property string b3Tooltip: qsTr("View")
    property string b4Tooltip: qsTr("...")
    property color offColor: "#555"
    property color b1Color: GlobalStyle.colorOn
    property color b2Color: "red"
    property color b3Color: "green"
    property color b4Color: "fuchsia"
    property var buttonColors: [offColor, b1Color, b2Color, b3Color, b4Color]
    property real lightAlpha: 0.1
    property color b1LightColor: Qt.rgba(b1Color.r, b1Color.g, b1Color.b, lightAlpha)
    property color b2LightColor: Qt.rgba(b2Color.r, b2Color.g, b2Color.b, lightAlpha)
    property color b3LightColor: Qt.rgba(b3Color.r, b3Color.g, b3Color.b, lightAlpha)
    property color b4LightColor: Qt.rgba(b4Color.r, b4Color.g, b4Color.b, lightAlpha)
    property var buttonLightColors: ["transparent", b1LightColor, b2LightColor, b3LightColor, b4LightColor]

    readonly property bool lit: hovered || activeFocus
    readonly property var cornerButtons: [null, b1, b2, b3, b4]

    signal clicked()
    signal doubleClicked()
    signal b1Clicked()
    signal b2Clicked()
    signal b3Clicked()
    signal b4Clicked()

    function runDefault(fromMouse) {
        switch (defaultButton) {
        case 0:
            if (fromMouse)
                console.log("DEFAULT BUTTON NOT SET")
            clicked()
            break
        case 1: b1Clicked(); break
        case 2: b2Clicked(); break
        case 3: b3Clicked(); break
        case 4: b4Clicked(); break
        }
    }

    function otherHovered(n) {
        for (var i = 1; i <= 4; ++i)
            if (i !== n && cornerButtons[i].hovered)
                return true
        return false
    }

    function iconColorOf(n) {
        if (n === 1 && selected)
            return selectedColor
        var button = cornerButtons[n]
        if (button.hovered || hovered || (activeFocus && defaultButton === n && !otherHovered(n)))
            return buttonColors[n]
        return buttonColors[0]
    }

    function borderColorOf(n) {
        if (!buttonBorderVisible)
            return "transparent"
        return cornerButtons[n].hovered || activeFocus ? buttonColors[n] : offColor
    }

    width: myWidth
    height: viewAsTag ? tagHeight : 40
    color: darkBackground ? "transparent" : "#eee"
    border.color: activeFocus ? GlobalStyle.focusOutlineColor : elementBorderColor
    border.width: activeFocus ? 2 : 1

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
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) || !control.enabled || !control.visible) {
            event.accepted = false
            return
        }
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
            control.runDefault(false)
            event.accepted = true
        } else if ((event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace) && control.b2Visible) {
            // Delete acts only where the row offers deletion: a hidden delete button withholds it.
            control.b2Clicked()
            event.accepted = true
        } else {
            event.accepted = false
        }
    }

    states: [
        State {
            name: "default"
            when: control.hovered && !b1.hovered && !b2.hovered && !b3.hovered && !b4.hovered
            PropertyChanges {
                target: control
                border.color: control.selected ? control.selectedColor
                                               : (control.buttonColors[control.defaultButton] || control.offColor)
                border.width: 2
            }
            PropertyChanges {
                target: colorFilter
                color: control.selected ? "transparent"
                                        : (control.buttonLightColors[control.defaultButton] || "transparent")
            }
        },
        State {
            name: "ok"
            when: b1.hovered
            PropertyChanges { target: control; border.color: control.selected ? control.selectedColor : control.buttonColors[1]; border.width: 2 }
            PropertyChanges { target: colorFilter; color: control.selected ? "transparent" : control.buttonLightColors[1] }
        },
        State {
            name: "cancel"
            when: b2.hovered
            PropertyChanges { target: control; border.color: control.buttonColors[2]; border.width: 2 }
            PropertyChanges { target: colorFilter; color: control.buttonLightColors[2] }
        },
        State {
            name: "b3state"
            when: b3.hovered
            PropertyChanges { target: control; border.color: control.buttonColors[3]; border.width: 2 }
            PropertyChanges { target: colorFilter; color: control.buttonLightColors[3] }
        },
        State {
            name: "b4state"
            when: b4.hovered
            PropertyChanges { target: control; border.color: control.buttonColors[4]; border.width: 2 }
            PropertyChanges { target: colorFilter; color: control.buttonLightColors[4] }
        }
    ]

    MouseArea {
        id: cArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
            control.runDefault(true)
        }
        onDoubleClicked: control.doubleClicked()

        Rectangle {
            id: colorFilter
            objectName: "colorFilter"
            anchors.fill: parent
            color: "transparent"
        }

        Rectangle {
            objectName: "flag"
            visible: control.tagFlag
            width: 5
            height: control.tagHeight
            x: 0
            y: 0
            color: control.lit ? control.tagHoveredColor : control.tagBorderColor
        }

        Rectangle {
            id: tagBackground
            objectName: "tagBackground"
            visible: control.viewAsTag
            anchors.left: parent.left
            anchors.leftMargin: control.tagFlag ? 5 : 0
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: control.tagHeight
            color: control.lit ? control.tagHoveredColor : control.tagColor
            border.width: control.activeFocus ? 2 : 1
            border.color: control.activeFocus ? GlobalStyle.focusOutlineColor
                                              : (control.tagBorder ? (control.hovered ? control.tagHoveredColor
                                                                                      : control.tagBorderColor)
                                                                   : "transparent")
            Loader {
                anchors.centerIn: parent
                width: parent.width - 8
                height: parent.height
                active: control.viewAsTag
                sourceComponent: TextNormalElided {
                    objectName: "controlTextAsTag"
                    elide: Text.ElideRight
                    textPixelSize: GlobalStyle.table_TextPixelSize - 2
                    text: control.text // qmllint disable unqualified
                    textColor: control.lit ? control.tagTextHoveredColor : control.tagTextColor // qmllint disable unqualified
                }
            }
        }

        ButtonSet02 {
            id: elementIcon
            objectName: "elementIcon"
            visible: control.elementIconVisible
            width: control.buttonSize
            height: control.buttonSize
            x: control.kLeft
            anchors.verticalCenter: parent.verticalCenter
            enabled: false
            tooltipEnabled: false
            borderOn: false
            borderDisabledColor: "transparent"
            backLight: control.lit || control.selected ? "#000" : "#888"
        }

        TextNormalElided {
            id: elementText
            objectName: "elementText"
            visible: !control.viewAsTag
            anchors.left: parent.left
            anchors.leftMargin: control.kLeft + control.kIcon
            anchors.right: parent.right
            anchors.rightMargin: control.kRight
            anchors.verticalCenter: parent.verticalCenter
            text: "empty"
            elide: Text.ElideRight
            textPixelSize: GlobalStyle.table_TextPixelSize
            textColor: !control.enabled ? "#888" : (control.darkBackground ? "white" : "black")
        }

        CornerButton { id: b1; objectName: "b1"; element: control; n: 1; anchors.left: parent.left; anchors.top: parent.top
            visible: (control.lit && control.b1Visible) || control.selected
            imageSource: control.b1Icon; tooltipText: control.b1Tooltip; onClicked: control.b1Clicked() }
        CornerButton { id: b2; objectName: "b2"; element: control; n: 2; anchors.right: parent.right; anchors.top: parent.top
            visible: control.lit && control.b2Visible
            imageSource: control.b2Icon; tooltipText: control.b2Tooltip; onClicked: control.b2Clicked() }
        CornerButton { id: b3; objectName: "b3"; element: control; n: 3; anchors.right: parent.right; anchors.bottom: parent.bottom
            visible: control.lit && control.b3Visible
            imageSource: control.b3Icon; tooltipText: control.b3Tooltip; onClicked: control.b3Clicked() }
        CornerButton { id: b4; objectName: "b4"; element: control; n: 4; anchors.left: parent.left; anchors.bottom: parent.bottom
            visible: control.lit && control.b4Visible
            imageSource: control.b4Icon; tooltipText: control.b4Tooltip; onClicked: control.b4Clicked() }
    }

    Text {
        id: dummyText
        visible: false
        text: control.text
        font.pixelSize: GlobalStyle.table_TextPixelSize
    }
    Text {
        id: dummyTagText
        visible: false
        text: control.text
        font.pixelSize: GlobalStyle.table_TextPixelSize - 2
    }

    // A corner button of `element` (untyped: this file's own type).
    component CornerButton: ButtonSet02 {
        required property var element
        property int n: 1
        width: element.buttonSize
        height: element.twoRows ? element.height / 2 : element.height
        radius: element.buttonRadius
        borderOn: element.buttonBorderVisible
        backLight: element.iconColorOf(n)
        borderEnabledColor: element.borderColorOf(n)
        activeFocusOnTab: false
    }
}
