import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// The thin scroll bar of the selection lists: shown only while the content
// overflows and then kept visible; colours set by the list that holds it.
ScrollBar {
    id: bar

    property int thickness: 8
    property int handleThickness: 8
    property color trackColor: "transparent"
    property color trackBorderColor: "#888"
    property color grooveColor: "transparent"
    property int grooveThickness: 0
    property color handleColor: GlobalStyle.sbNormal
    property color handleHoveredColor: GlobalStyle.sbHovered
    property color handlePressedColor: GlobalStyle.sbPressed

    policy: size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    padding: 0
    implicitWidth: orientation === Qt.Vertical ? thickness : 100
    implicitHeight: orientation === Qt.Horizontal ? thickness : 100

    background: Rectangle {
        color: bar.trackColor
        border.width: Qt.colorEqual(bar.trackBorderColor, "transparent") ? 0 : 1
        border.color: bar.trackBorderColor
        radius: 4
        Rectangle {
            visible: bar.grooveThickness > 0
            anchors.centerIn: parent
            width: bar.orientation === Qt.Vertical ? bar.grooveThickness : parent.width
            height: bar.orientation === Qt.Vertical ? parent.height : bar.grooveThickness
            radius: 4
            color: bar.grooveColor
        }
    }
    contentItem: Rectangle {
        implicitWidth: bar.orientation === Qt.Vertical ? bar.handleThickness : 100
        implicitHeight: bar.orientation === Qt.Horizontal ? bar.handleThickness : 100
        radius: bar.handleThickness / 2
        color: bar.pressed ? bar.handlePressedColor : (bar.hovered ? bar.handleHoveredColor : bar.handleColor)
    }
    minimumSize: {
        var length = orientation === Qt.Vertical ? height : width
        return length > 0 ? Math.min(1, 100 / length) : 0
    }
}
