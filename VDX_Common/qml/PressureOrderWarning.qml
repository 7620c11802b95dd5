import QtQuick
import VDXCommon

// A review's warning that the diastolic pressure it was given is above the
// systolic one.
WarningMessagePopup {
    objectName: "wrongPressureMessage"
    accentColor: "yellow"
    message: qsTr("ATTENTION: Diastolic pressure is greater than systolic pressure")
    content: ""
}
