import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// The one tooltip look of the controls: the style's colours, radius, border and times.
ToolTip {
    id: tip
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
