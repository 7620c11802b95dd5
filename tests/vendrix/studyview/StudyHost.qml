import QtQuick
import VDXCommon
import "../../VDX_Common/qml"
import "../../../VDX_Sandbox/qml"

// The test host with what the stored-study screens need of the main window
// beyond the controls' names: the screen loader, the review popup's
// component and the way home; and the document utilities, which the
// archive's studies panel holds around the single-study popup.
TestHost {
    id: host
    width: 1366
    height: 768

    property string supportedVideoFileExts: SettingsManager.getSupportedVideoFileExts()
    property string supportedImageFileExts: SettingsManager.getSupportedImageFileExts()
    property string dicomFileExts: SettingsManager.getDicomFileExts()
    property alias mainLoader: loader
    property Component reviewComponent: Component { ReviewPopup {} }
    property Component addDocumentWindowComponent: null
    property int dashboardShown: 0

    property var docUtils: documentUtils
    DocumentUtils { id: documentUtils }

    function showDashboardScreen() {
        dashboardShown += 1
        loader.source = ""
    }

    Loader {
        id: loader
        objectName: "mainLoader"
        anchors.fill: parent
    }
}
