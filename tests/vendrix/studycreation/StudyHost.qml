import QtQuick
import VDXCommon
import "../../VDX_Common/qml"

// The test host with what the study screens need of the main window beyond
// the controls' names: the file patterns, the screen loader and the names
// the dashboard reaches.
TestHost {
    id: host
    width: 1366
    height: 768

    property string supportedVideoFileExts: SettingsManager.getSupportedVideoFileExts()
    property string supportedImageFileExts: SettingsManager.getSupportedImageFileExts()
    property string dicomFileExts: SettingsManager.getDicomFileExts()
    property alias mainLoader: loader
    property int loads: 0
    property QtObject logoutAction: QtObject { property bool enabled: false; function trigger() {} }
    property string htmlManual: ""

    Loader {
        id: loader
        objectName: "mainLoader"
        anchors.fill: parent
        onLoaded: host.loads += 1
    }
}
