import QtQuick

// One regulatory symbol of the login screen's labelling, drawn from a
// picture made at twice its displayed size.
Image {
    property int symbolWidth: 40
    property int symbolHeight: 30
    width: symbolWidth
    height: symbolHeight
    sourceSize.width: 2 * symbolWidth
    sourceSize.height: 2 * symbolHeight
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    smooth: true
}
