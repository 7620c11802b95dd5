import QtQuick

// One section of a still-image review's results strip: a bordered title bar
// over its values, on the style's section background.
Rectangle {
    id: section
    color: vdxGS.r_sectionBGColor
    height: parent ? parent.height : 100
    width: Math.max(titleRow.implicitWidth + 20, holder.childrenRect.width + 2 * vdxGS.r_sectionMargin)

    property string title: ""
    property string rightText: ""
    property int titleHeight: 22
    property int titleSize: 12
    default property alias content: holder.data

    Rectangle {
        id: titleBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: section.titleHeight
        color: "transparent"
        border.width: 1
        border.color: vdxGS.r_titleBorderColor
        Row {
            id: titleRow
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            Text { objectName: "sectionTitle"; text: section.title; font.pixelSize: section.titleSize; color: vdxGS.r_titleColor }
        }
        Text {
            objectName: "sectionRightText"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: section.rightText
            visible: text !== ""
            font.pixelSize: section.titleSize
            color: vdxGS.r_titleColor
        }
    }

    Item {
        id: holder
        anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: parent.bottom
                  leftMargin: vdxGS.r_sectionMargin; rightMargin: vdxGS.r_sectionMargin; topMargin: 6 }
    }
}
