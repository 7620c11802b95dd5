import QtQuick

// A captioned box of option rows, 40 high each with thin separators between
// them, in the colours of the enclosing settings panel.
Column {
    id: section
    spacing: 6

    // The settings panel whose colours the box takes.
    required property Settings settingsPanel
    property string title: ""
    default property alias rows: rowColumn.data

    Text {
        font.bold: true
        font.pixelSize: 14
        color: section.settingsPanel.optionTitleColor
        text: section.title
    }
    Rectangle {
        width: 400
        height: rowColumn.height
        radius: 5
        color: section.settingsPanel.optionColor
        border.color: section.settingsPanel.optionBorder
        Column {
            id: rowColumn
            width: parent.width
        }
    }
}
