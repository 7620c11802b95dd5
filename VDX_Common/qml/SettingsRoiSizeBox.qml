import QtQuick
import VDXCommon

// The box of a plug-in's settings page with the default size of a one-click
// ROI: a width row and a height row, each a field of 5 to 20 mm over `key` of
// the page's settings map. Each valid value typed is handed back by `taken`.
Rectangle {
    id: box

    property var settings: ({})
    property color textColor: "white"
    property color lineColor: "#333"
    // What follows the row's label (the carotid page's colon).
    property string labelEnd: ""
    property real labelWidth: -1
    property real fieldX: 120
    property alias widthInput: roiWidthInput
    property alias heightInput: roiHeightInput

    signal taken(string key, real value)

    implicitHeight: rows.height
    border.color: lineColor
    radius: 5

    Column {
        id: rows
        width: parent.width
        SettingsSizeRow {
            label: qsTr("Width") + box.labelEnd
            labelColor: box.textColor
            labelWidth: box.labelWidth
            fieldX: box.fieldX
            input: roiWidthInput
            SettingsRoiSizeInput {
                id: roiWidthInput
                objectName: "roiWidthInput"
                settings: box.settings
                key: "bmodeRoiWidth"
                onTaken: (key, value) => box.taken(key, value)
            }
        }
        Rectangle { width: parent.width; height: 1; color: box.lineColor }
        SettingsSizeRow {
            label: qsTr("Height") + box.labelEnd
            labelColor: box.textColor
            labelWidth: box.labelWidth
            fieldX: box.fieldX
            input: roiHeightInput
            SettingsRoiSizeInput {
                id: roiHeightInput
                objectName: "roiHeightInput"
                settings: box.settings
                key: "bmodeRoiHeight"
                onTaken: (key, value) => box.taken(key, value)
            }
        }
    }
}
