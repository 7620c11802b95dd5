import QtQuick
import VDXCommon

// The frame every block of the FMD set-up panel shares: a header strip with
// the title, a content strip, the hover highlight with corner marks, the
// keyboard focus outline and the block keyboard protocol (Tab/Backtab move
// between groups, Space/Enter/Return enter the block, Escape leaves it). A
// block may show an extension strip below itself while hovered.
FocusScope {
    id: block

    property string title: ""
    property bool externalHovered: false
    readonly property bool mouseHovered: hoverArea.containsMouse
    property bool elementHovered: mouseHovered || externalHovered
    property bool focused: false
    property var focusGroups: []
    property bool hoverTracked: enabled
    property int extensionHeight: 0
    readonly property bool extensionShown: extensionHeight > 0 && enabled && (mouseHovered || focused)
    property color contentColor: elementHovered ? GlobalStyle.spcContentColorHovered : GlobalStyle.spcContentColor
    property color labelColor: enabled ? textElementColorOn : textElementColorOff

    default property alias content: contentArea.data
    property alias extension: extensionArea.data

    readonly property bool keyboardHandling: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    property bool groupsPushed: false

    width: 240
    height: GlobalStyle.spcHeight

    function enterBlock() {
        focused = true
        if (!groupsPushed && focusGroups.length > 0) {
            focusManager.pushGroups(focusGroups)
            groupsPushed = true
        }
    }

    function leaveBlock() {
        if (groupsPushed) {
            focusManager.popGroups()
            groupsPushed = false
        }
        focused = false
    }

    Component.onDestruction: if (groupsPushed) focusManager.popGroups()

    Keys.onPressed: (event) => {
        if (!keyboardHandling)
            return
        switch (event.key) {
        case Qt.Key_Tab:
            focusManager.focusNextGroup()
            break
        case Qt.Key_Backtab:
            focusManager.focusPreviousGroup()
            break
        case Qt.Key_Space:
        case Qt.Key_Enter:
        case Qt.Key_Return:
            enterBlock()
            break
        case Qt.Key_Escape:
            leaveBlock()
            break
        default:
            return
        }
        KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: GlobalStyle.spcColor
    }

    Rectangle {
        id: header
        width: parent.width
        height: GlobalStyle.spcHeaderHeight
        color: block.elementHovered ? GlobalStyle.spcHeaderColorHovered : GlobalStyle.spcHeaderColor
        Text {
            anchors.centerIn: parent
            text: block.title
            font.pixelSize: 12
            font.family: GlobalStyle.textNormalFontFamily
            color: block.elementHovered ? GlobalStyle.spcTitleColorHovered : GlobalStyle.spcTitleColor
        }
    }

    Rectangle {
        id: contentBackground
        y: header.height
        width: parent.width
        height: GlobalStyle.spcContentHeight
        color: block.contentColor
        Item {
            id: contentArea
            anchors.fill: parent
            anchors.margins: GlobalStyle.spcContentMargin
        }
    }

    Rectangle {
        id: extensionBackground
        objectName: "extensionStrip"
        y: header.height + contentBackground.height
        width: parent.width
        height: block.extensionHeight
        visible: block.extensionShown
        color: block.contentColor
        Item {
            id: extensionArea
            anchors.fill: parent
            anchors.margins: GlobalStyle.spcContentMargin
        }
    }

    Corners {
        width: parent.width
        height: parent.height + (block.extensionShown ? block.extensionHeight : 0)
        dim: 10
        colorOff: "transparent"
        colorTrigger: block.elementHovered
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 2
        border.color: GlobalStyle.focusOutlineColor
        visible: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && block.activeFocus
    }

    MouseArea {
        id: hoverArea
        width: parent.width
        height: parent.height + (containsMouse && block.extensionShown ? block.extensionHeight : 0)
        z: 100
        hoverEnabled: block.hoverTracked
        acceptedButtons: Qt.NoButton
    }
}
