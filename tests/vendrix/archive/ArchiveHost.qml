import QtQuick
import "../../VDX_Common/qml"

// The test host with what the archive reads of the main window beyond the
// controls' names: the dashboard call of its home button, the review
// component and the picture patterns. The review popup is a double.
DocumentsHost {
    id: host
    width: 1800
    height: 1000
    property int dashboardCalls: 0
    property string supportedImageFileExts: "*.jpg *.jpeg *.tif *.gif *.bmp *.png"
    property var usernameValidator: RegularExpressionValidator { regularExpression: /.{5,}/ }
    function showDashboardScreen() { dashboardCalls += 1 }
}
