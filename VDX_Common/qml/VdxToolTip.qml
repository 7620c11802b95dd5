import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// The one tooltip look of the controls: the style's colours, radius, border and times.
ToolTip {
    id: tip
    // Over every other popup: the pointer asked for the tip where it rests,
    // and an editor that opened under the pointer must not hide it.
    z: 1
    delay: GlobalStyle.tooltipDelay
    timeout: GlobalStyle.tooltipTimeout
    background: Rectangle {
        color: GlobalStyle.tooltipBackgroundColor
        radius: GlobalStyle.tooltipRadius
        border.width: GlobalStyle.tooltipBorderWidth
        border.color: GlobalStyle.tooltipBorderColor
    }
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
    }
}
