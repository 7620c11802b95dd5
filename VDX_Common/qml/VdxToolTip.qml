import QtQuick
import QtQuick.Controls.Basic

// The one tooltip look of the controls: the style's colours, radius, border and times.
ToolTip {
    id: tip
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
