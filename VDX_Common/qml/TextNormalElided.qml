import QtQuick
import VDXCommon

// A one-line text of fixed box size that elides and then offers its whole text as a tooltip.
// The box itself draws nothing: a transparent rectangle here came back as a
// black one once its panel had been hidden and shown again.
Item {
    id: root
    width: 50
    height: 22

    property string text: ""
    property bool tooltipEnabled: true
    property alias horizontalAlignment: shown.horizontalAlignment
    property int textPixelSize: 14
    property bool textBold: false
    property int fontWeight: Font.Normal
    property color textColorOn: "#cccccc"
    property color textColorOff: "gray"
    property color textColor: enabled ? textColorOn : textColorOff
    property bool eliding: measure.contentWidth > width
    property alias elide: shown.elide
    property bool elideTest: false

    HoverHandler {
        id: hover
    }

    LazyToolTip {
        text: root.text
        shown: root.tooltipEnabled && root.eliding && hover.hovered
    }

    Text {
        id: shown
        objectName: "shownText"
        width: root.width
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignLeft
        text: root.text
        color: root.textColor
        font.family: GlobalStyle.textTitle1FontFamily
        font.pixelSize: root.textPixelSize
        // Bold and weight are one font setting: bold wins when asked for.
        font.weight: root.textBold ? Font.Bold : root.fontWeight
        elide: Text.ElideRight
    }

    Text {
        id: measure
        visible: false
        text: root.text
        font.family: shown.font.family
        font.pixelSize: shown.font.pixelSize
        font.weight: shown.font.weight
    }

    Loader {
        active: root.elideTest
        y: root.height + 50
        sourceComponent: Row {
        spacing: 5
        Text {
            text: "ELIDE"
            font.family: GlobalStyle.textTitle1FontFamily
            font.pixelSize: 14
            color: measure.contentWidth > root.width ? "red" : "#555555" // qmllint disable unqualified
        }
        Text {
            text: "cW:" + root.width + " mT:" + measure.contentWidth // qmllint disable unqualified
            font.family: GlobalStyle.textTitle1FontFamily
            font.pixelSize: 14
            color: root.textColor // qmllint disable unqualified
        }
        }
    }
}
