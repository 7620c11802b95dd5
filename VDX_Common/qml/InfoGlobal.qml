import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon

// The information popup: the application card, the study card and, while a
// document is given, the document card.
Popup {
    id: popup

    property var plugin
    property var study
    property var document
    // The title the application card shows: a review screen gives its own,
    // else the main window's.
    property string screenTitle: DialogLayer.window && DialogLayer.window.title ? DialogLayer.window.title : ""

    width: 700
    height: cards.implicitHeight
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    padding: 0
    modal: true
    focus: true

    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: GlobalStyle.fadeIn }
    }
    background: Rectangle { color: "black"; radius: 4 }

    contentItem: Rectangle {
        color: "transparent"
        implicitHeight: cards.implicitHeight
        Column {
            id: cards
            spacing: 10
            InfoApp {
                objectName: "appCard"
                plugin: popup.plugin
                modalityInfo: popup.screenTitle
            }
            InfoStudy {
                objectName: "studyCard"
                study: popup.study
            }
            Loader {
                objectName: "documentLoader"
                active: !!popup.document
                sourceComponent: InfoDocument {
                    objectName: "documentCard"
                    document: popup.document // qmllint disable unqualified
                }
            }
        }
    }
}
