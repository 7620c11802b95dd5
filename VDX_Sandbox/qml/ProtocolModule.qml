import QtQuick
import Velan

// The editor of one protocol.
NamedRecordModule {
    moduleName: qsTr("Protocol")
    missingNameText: qsTr("Please enter the Protocol name")
    saveErrorText: "ERROR while saving protocol data"
    entityComponent: Component { Protocol {} }
}
