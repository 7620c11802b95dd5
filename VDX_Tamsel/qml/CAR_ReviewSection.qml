import QtQuick
import VDXCommon

// One section of a still-image review's results strip: a bordered title bar
// over its values, on the style's section background.
Rectangle {
    id: section
    color: GlobalStyle.r_sectionBGColor
    height: parent ? parent.height : 100
    width: Math.max(titleRow.implicitWidth + 20, holder.childrenRect.width + 2 * GlobalStyle.r_sectionMargin)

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
        border.color: GlobalStyle.r_titleBorderColor
        Row {
            id: titleRow
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            Text { objectName: "sectionTitle"; text: section.title; font.pixelSize: section.titleSize; color: GlobalStyle.r_titleColor }
        }
        Text {
            objectName: "sectionRightText"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: section.rightText
            visible: text !== ""
            font.pixelSize: section.titleSize
            color: GlobalStyle.r_titleColor
        }
    }

    Item {
        id: holder
        anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: parent.bottom
                  leftMargin: GlobalStyle.r_sectionMargin; rightMargin: GlobalStyle.r_sectionMargin; topMargin: 6 }
    }
}
