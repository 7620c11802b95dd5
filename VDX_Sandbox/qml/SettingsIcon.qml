import QtQuick
import Qt5Compat.GraphicalEffects

// The gear beside a settings panel's title.
Item {
    width: 50
    height: 50
    Image {
        id: gear
        anchors.fill: parent
        sourceSize.width: 100
        sourceSize.height: 100
        source: "qrc:/VDX_Common/images/settings-64.png"
        visible: false
    }
    ColorOverlay {
        anchors.fill: gear
        source: gear
        color: "#888888"
    }
}
