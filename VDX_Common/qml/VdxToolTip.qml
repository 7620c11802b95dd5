import QtQuick
import QtQuick.Controls.Basic

// The one tooltip look of the controls: the style's colours, radius, border and times.
ToolTip {
    id: tip
    // Over every other popup: the pointer asked for the tip where it rests,
    // and an editor that opened under the pointer must not hide it.
    z: 1
    delay: vdxGS.tooltipDelay
    timeout: vdxGS.tooltipTimeout
    background: Rectangle {
        color: vdxGS.tooltipBackgroundColor
        radius: vdxGS.tooltipRadius
        border.width: vdxGS.tooltipBorderWidth
        border.color: vdxGS.tooltipBorderColor
    }
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
    }
}
