import QtQuick
import VDXCommon

// A section of the preset popups: its caption (a square and a title, lit
// while the pointer is over the section) and, below it, what the section
// holds, inside an optional inner margin and corner marks.
Item {
    id: section

    property string title: ""
    property bool squareVisible: true
    property int padding: 0
    property bool cornersVisible: false
    readonly property bool hovered: hover.hovered
    default property alias content: body.data

    HoverHandler { id: hover }

    SectionCaption {
        id: caption
        x: section.padding
        y: section.padding
        text: section.title
        highlighted: section.hovered
        squareVisible: section.squareVisible
        squareOffColor: GlobalStyle.colorOff
        textOffColor: "#999"
    }

    Item {
        id: body
        anchors.top: caption.bottom
        anchors.topMargin: GlobalStyle.popup_sectionSpacing
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: section.padding
        anchors.rightMargin: section.padding
        anchors.bottomMargin: section.padding
    }

    Corners {
        anchors.fill: parent
        visible: section.cornersVisible
        colorTrigger: section.hovered
    }
}
