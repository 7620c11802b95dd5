import QtQuick
import VDXCommon

// The info cell that ends each set-up page: a button that opens the page's
// help card. Pointing at it highlights every section of the page.
Item {
    id: cell

    property string infoTitle: ""
    property var infoModel: []
    readonly property bool hovered: button.hovered
    property alias button: button
    property var defaultFocusItem: button

    width: 65
    height: GlobalStyle.spcHeight

    InfoIconButton {
        id: button
        objectName: cell.objectName + "Button"
        anchors.centerIn: parent
        onClicked: {
            infoLoader.active = true
            if (infoLoader.card)
                infoLoader.card.open()
        }
    }

    // The library's help card, made on first use.
    Loader {
        id: infoLoader
        objectName: "infoCardLoader"
        active: false
        source: "qrc:/VDX_Common/qml/VDXCommon/InfoMessage.qml"
        readonly property InfoMessage card: item as InfoMessage
        onLoaded: {
            infoLoader.card.title = cell.infoTitle
            infoLoader.card.infoModel = cell.infoModel
        }
    }
}
