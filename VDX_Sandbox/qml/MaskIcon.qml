import QtQuick
import Qt5Compat.GraphicalEffects

// A monochrome icon (the icons are white masks) drawn in one colour.
Item {
    id: icon
    property url source
    property color color: "#555555"
    Image {
        id: mask
        anchors.fill: parent
        sourceSize: Qt.size(icon.width * 2, icon.height * 2)
        visible: false
        source: icon.source
    }
    ColorOverlay {
        anchors.fill: parent
        source: mask
        color: icon.color
    }
}
