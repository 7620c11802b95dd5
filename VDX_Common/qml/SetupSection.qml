import QtQuick
import VDXCommon

// The frame every section of an analysis set-up panel shares: a header strip
// with the title, a content strip, the hover highlight with corner marks, the
// keyboard focus outline and the section keyboard protocol (Tab/Backtab move
// between groups, Space/Enter/Return enter the section, Escape leaves it).
// A section may show an extension strip below itself while hovered; the hover
// area grows over it so the pointer can reach its controls.
//
// The carotid and FMD panels draw it slightly differently: `look` says which.
FocusScope {
    id: section

    enum Look { Carotid, Fmd }

    property string title: ""
    property bool externalHovered: false
    readonly property bool mouseHovered: hoverArea.hovered || extensionHover.hovered
    property bool elementHovered: mouseHovered || externalHovered
    property bool focused: false
    property var focusGroups: []
    // Hover is followed only while the section is enabled, unless told otherwise.
    property bool hoverTracked: enabled
    property int extensionHeight: 0
    readonly property bool extensionShown: extensionHeight > 0 && (enabled || !extensionNeedsEnabled)
                                           && (mouseHovered || focused)
    property color contentColor: elementHovered ? GlobalStyle.spcContentColorHovered : GlobalStyle.spcContentColor
    // The set-up panels' label colours.
    property color textElementColorOn: "#cccccc"
    property color textElementColorOff: "gray"
    property color labelColor: enabled ? textElementColorOn : textElementColorOff
    // Which panel's look the section takes; the switches below follow it
    // unless set on their own.
    property int look: SetupSection.Carotid
    // The extension strip shows on a disabled section too, unless told otherwise.
    property bool extensionNeedsEnabled: look === SetupSection.Fmd
    // Header: the title upper-cased at its left, or as written in its middle.
    property bool titleCentered: look === SetupSection.Fmd
    // A backdrop of the panel's colour under the whole section.
    property bool backdrop: look === SetupSection.Fmd
    // The corner marks stay in the tree and fade in with the hover, rather
    // than showing only while hovered.
    property bool cornersFade: look === SetupSection.Fmd

    default property alias content: contentArea.data
    property alias extension: extensionArea.data
    property alias contentItem: contentArea

    readonly property bool keyboardHandling: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    property bool groupsPushed: false

    width: 240
    height: GlobalStyle.spcHeight

    function enterSection() {
        focused = true
        if (!groupsPushed && focusGroups.length > 0) {
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
            groupsPushed = true
        }
    }

    function leaveSection() {
        if (groupsPushed) {
            KeyboardNavigation.focusManager.popGroups()
            groupsPushed = false
        }
        focused = false
    }

    Component.onDestruction: if (groupsPushed) KeyboardNavigation.focusManager.popGroups()

    Keys.onPressed: (event) => {
        if (!keyboardHandling)
            return
        switch (event.key) {
        case Qt.Key_Tab:
            KeyboardNavigation.focusManager.focusNextGroup()
            break
        case Qt.Key_Backtab:
            KeyboardNavigation.focusManager.focusPreviousGroup()
            break
        case Qt.Key_Space:
        case Qt.Key_Enter:
        case Qt.Key_Return:
            enterSection()
            break
        case Qt.Key_Escape:
            leaveSection()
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
        visible: section.backdrop
    }

    Rectangle {
        id: header
        width: parent.width
        height: GlobalStyle.spcHeaderHeight
        color: section.elementHovered ? GlobalStyle.spcHeaderColorHovered : GlobalStyle.spcHeaderColor
        Text {
            anchors.verticalCenter: parent.verticalCenter
            anchors.horizontalCenter: section.titleCentered ? parent.horizontalCenter : undefined
            x: 6
            text: section.titleCentered ? section.title : section.title.toUpperCase()
            font.pixelSize: 12
            font.family: GlobalStyle.textNormalFontFamily
            color: section.elementHovered ? GlobalStyle.spcTitleColorHovered : GlobalStyle.spcTitleColor
        }
    }

    Rectangle {
        id: contentBackground
        y: header.height
        width: parent.width
        height: GlobalStyle.spcContentHeight
        color: section.contentColor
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
        height: section.extensionHeight
        visible: section.extensionShown
        color: section.contentColor
        HoverHandler {
            id: extensionHover
            enabled: section.hoverTracked
        }
        Item {
            id: extensionArea
            anchors.fill: parent
            anchors.margins: GlobalStyle.spcContentMargin
        }
    }

    Corners {
        width: parent.width
        height: parent.height + (section.extensionShown ? section.extensionHeight : 0)
        dim: 10
        visible: section.cornersFade || section.elementHovered
        colorOff: section.cornersFade ? "transparent" : GlobalStyle.menuItemColorOff
        colorTrigger: !section.cornersFade || section.elementHovered
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 2
        border.color: GlobalStyle.focusOutlineColor
        visible: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && section.activeFocus
    }

    // The hover is followed by handlers, which hear the pointer also while
    // it rests on one of the section's buttons: an area laid over the
    // content would take the pointer from them, and no button would show
    // its tooltip.
    HoverHandler {
        id: hoverArea
        enabled: section.hoverTracked
    }
}
