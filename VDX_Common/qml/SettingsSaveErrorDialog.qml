import QtQuick
import VDXCommon

// What a plug-in's settings page shows when the plug-in refused to write its
// settings: over the host's settings panel where there is one (`hostPanel`),
// else over the page itself (`page`).
VDXDialog {
    property string pluginName: ""
    property Item hostPanel: null
    property Item page: null
    objectName: "saveErrorDialog"
    parent: hostPanel ? hostPanel : page
    title: qsTr("Settings not saved")
    icon: GlobalStyle.iconCritical
    text: qsTr("The %1 settings could not be written. The previous settings stay in force.").arg(pluginName)
}
