import QtQuick
import QtQuick.Layouts
import VDXCommon

// A read-only column of a label, a large value and a unit in square brackets.
Rectangle {
    id: root
    width: Math.max(labelText.width, valueText.width, 60)
    Layout.fillHeight: true
    radius: 0
    color: "transparent"
    border.width: borderWidth
    border.color: "transparent"

    property string value: "9.99"
    // The light grey of the graphs' labels.
    property color valueColor: "#CCCCCC"
    property int valueSize: 24
    property string label: "My Label"
    property color labelColor: colorOn
    property int labelSize: 13
    property string uom: "MM"
    property string uomFormat: "[" + uom + "]"
    property int uomSize: 12
    property color uomColor: "#AAAAAA"
    property color colorOn: GlobalStyle.menuItemColorOn
    property int borderWidth: 1
    property color colorOff: GlobalStyle.menuItemColorOff
    property color borderOn: GlobalStyle.colorOn
    property color borderOff: GlobalStyle.colorOff
    property color borderDisabled: "transparent"
    property string tooltipText: "---"
    property bool tooltipEnabled: true
    property string unit_measure: "[ .. ]"

    ColumnLayout {
        x: 0
        y: 0
        spacing: 5
        Text {
            id: labelText
            text: root.label
            color: root.labelColor
            font.pixelSize: root.labelSize
        }
        Text {
            id: valueText
            text: root.value
            color: root.valueColor
            font.pixelSize: root.valueSize
        }
        Text {
            objectName: "unitLine"
            textFormat: Text.RichText
            text: root.uomFormat
            color: root.uomColor
            font.pixelSize: root.uomSize
        }
    }
}
