import QtQuick
import VDXCommon

// The players' floating settings panel: frame size and rate, reset, pan and
// zoom with the zoom as a percentage, brightness and contrast. It hides one
// second after the pointer has left it. Reads of its player `videoResolution`,
// `videoFps`, `zoomDim`, `colorOn`, `colorOff`, `effect` and the zoom of the
// player's media panel.
Rectangle {
    id: mediaSettingsPanel
    // The player the panel sets; untyped, as that type is made of this one.
    required property var mediaPlayer
    visible: false
    z: 1000
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.rightMargin: 5
    anchors.bottomMargin: 35
    width: content.width + 60
    height: content.height + 60
    radius: 4
    color: "#dd000000"
    border.width: 1
    border.color: hovered ? panelColorOn : panelColorOff

    property bool showZoomControl: true
    property bool hovered: panelMouse.containsMouse
    property bool stopRule: hovered
    property var focusGroups: [zoom_resetButton, panUpButton, panLeftButton, panRightButton,
        panDownButton, zoomInButton, zoomOutButton, brightnessSlider, contrastSlider]

    readonly property real zoomValue: mediaPlayer.mediaPanel.areaZoom.xScale
    readonly property int buttonDim: mediaPlayer.zoomDim !== undefined ? mediaPlayer.zoomDim : 28
    readonly property color panelColorOn: mediaPlayer.colorOn !== undefined ? mediaPlayer.colorOn : GlobalStyle.menuItemColorOn
    readonly property color panelColorOff: mediaPlayer.colorOff !== undefined ? mediaPlayer.colorOff : GlobalStyle.menuItemColorOff
    readonly property string imagesPath: "qrc:/VDX_Common/images/"

    // 100 % unzoomed, 1000 % at the largest zoom; a player that cannot zoom reads 100 %.
    function zoomPercentText(zoom, maxZoom) {
        if (!(maxZoom > 1))
            return "100%"
        return Math.round(100 + (zoom - 1) / (maxZoom - 1) * 900) + "%"
    }

    function frameText() {
        var r = mediaPlayer.videoResolution
        var fps = Number(mediaPlayer.videoFps)
        return r.width + "x" + r.height + "   " + (isFinite(fps) ? fps : 0).toFixed(2) + " fps"
    }

    onStopRuleChanged: {
        if (stopRule)
            mediaSettings_Timer.stop()
        else
            mediaSettings_Timer.restart()
    }

    onVisibleChanged: if (!visible) mediaSettings_Timer.stop()

    Keys.onEscapePressed: function (event) {
        visible = false
        event.accepted = true
    }

    Timer {
        id: mediaSettings_Timer
        interval: 1000
        repeat: true
        running: false
        onTriggered: {
            mediaSettingsPanel.visible = false
            stop()
        }
    }

    MouseArea {
        id: panelMouse
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }

    Column {
        id: content
        anchors.centerIn: parent
        spacing: 10

        Text {
            objectName: "frameInfoText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: mediaSettingsPanel.frameText()
            font.pixelSize: 13
            color: mediaSettingsPanel.panelColorOn
        }

        Item {
            width: parent.width
            height: mediaSettingsPanel.buttonDim
            visible: mediaSettingsPanel.showZoomControl
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Zoom / Pan")
                font.pixelSize: 13
                color: mediaSettingsPanel.panelColorOn
            }
            ButtonSet02 {
                id: zoom_resetButton
                objectName: "zoom_resetButton"
                anchors.right: parent.right
                width: mediaSettingsPanel.buttonDim
                height: mediaSettingsPanel.buttonDim
                imageSource: mediaSettingsPanel.imagesPath + "restore.png"
                tooltipText: qsTr("Reset zoom")
                disarmed: mediaSettingsPanel.zoomValue <= 1.0
                onClicked: {
                    mediaSettingsPanel.mediaPlayer.resetZoom()
                    mediaSettingsPanel.mediaPlayer.updateZoom()
                }
            }
        }

        Item { width: 1; height: 5; visible: mediaSettingsPanel.showZoomControl }

        Row {
            spacing: 20
            visible: mediaSettingsPanel.showZoomControl
            Item {
                width: 3 * mediaSettingsPanel.buttonDim + 10
                height: 3 * mediaSettingsPanel.buttonDim + 10
                ButtonSet02 {
                    id: panRightButton
                    objectName: "panRightButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: mediaSettingsPanel.buttonDim; height: mediaSettingsPanel.buttonDim
                    imageSource: mediaSettingsPanel.imagesPath + "player-play.png"
                    rotation: 0
                    tooltipText: qsTr("Move right")
                    disarmed: mediaSettingsPanel.zoomValue <= 1.0
                    onClicked: mediaSettingsPanel.mediaPlayer.pan(-50, 0)
                }
                ButtonSet02 {
                    id: panDownButton
                    objectName: "panDownButton"
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: mediaSettingsPanel.buttonDim; height: mediaSettingsPanel.buttonDim
                    imageSource: mediaSettingsPanel.imagesPath + "player-play.png"
                    rotation: 90
                    tooltipText: qsTr("Move down")
                    disarmed: mediaSettingsPanel.zoomValue <= 1.0
                    onClicked: mediaSettingsPanel.mediaPlayer.pan(0, -50)
                }
                ButtonSet02 {
                    id: panLeftButton
                    objectName: "panLeftButton"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: mediaSettingsPanel.buttonDim; height: mediaSettingsPanel.buttonDim
                    imageSource: mediaSettingsPanel.imagesPath + "player-play.png"
                    rotation: 180
                    tooltipText: qsTr("Move left")
                    disarmed: mediaSettingsPanel.zoomValue <= 1.0
                    onClicked: mediaSettingsPanel.mediaPlayer.pan(50, 0)
                }
                ButtonSet02 {
                    id: panUpButton
                    objectName: "panUpButton"
                    anchors.top: parent.top
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: mediaSettingsPanel.buttonDim; height: mediaSettingsPanel.buttonDim
                    imageSource: mediaSettingsPanel.imagesPath + "player-play.png"
                    rotation: 270
                    tooltipText: qsTr("Move up")
                    disarmed: mediaSettingsPanel.zoomValue <= 1.0
                    onClicked: mediaSettingsPanel.mediaPlayer.pan(0, 50)
                }
            }
            Item {
                width: mediaSettingsPanel.buttonDim
                height: 3 * mediaSettingsPanel.buttonDim + 10
                ButtonSet02 {
                    id: zoomInButton
                    objectName: "zoomInButton"
                    anchors.top: parent.top
                    width: mediaSettingsPanel.buttonDim; height: mediaSettingsPanel.buttonDim
                    imageSource: mediaSettingsPanel.imagesPath + "MD-ZoomIn.png"
                    tooltipText: qsTr("Zoom in")
                    disarmed: mediaSettingsPanel.zoomValue >= mediaSettingsPanel.mediaPlayer.maxZoomFactor
                    onClicked: mediaSettingsPanel.mediaPlayer.zoomIn()
                }
                Text {
                    objectName: "zoomPercentText"
                    anchors.centerIn: parent
                    text: zoomPercentText(mediaSettingsPanel.zoomValue, mediaSettingsPanel.mediaPlayer.maxZoomFactor)
                    font.pixelSize: 13
                    color: mediaSettingsPanel.panelColorOn
                }
                ButtonSet02 {
                    id: zoomOutButton
                    objectName: "zoomOutButton"
                    anchors.bottom: parent.bottom
                    width: mediaSettingsPanel.buttonDim; height: mediaSettingsPanel.buttonDim
                    imageSource: mediaSettingsPanel.imagesPath + "MD-ZoomOut.png"
                    tooltipText: qsTr("Zoom out")
                    disarmed: mediaSettingsPanel.zoomValue <= 1.0
                    onClicked: mediaSettingsPanel.mediaPlayer.zoomOut()
                }
            }
        }

        Item { width: 1; height: 5; visible: mediaSettingsPanel.showZoomControl }

        Row {
            spacing: 20
            SliderAd {
                id: brightnessSlider
                objectName: "brightnessSlider"
                width: 142
                label: qsTr("Brightness")
                minValue: -1
                maxValue: 1
                input: 0
                value: 0
                onValueChanged: if (mediaSettingsPanel.mediaPlayer.effect) mediaSettingsPanel.mediaPlayer.effect.brightness = value
            }
            SliderAd {
                id: contrastSlider
                objectName: "contrastSlider"
                width: 142
                label: qsTr("Contrast")
                minValue: -1
                maxValue: 1
                input: 0
                value: 0
                onValueChanged: if (mediaSettingsPanel.mediaPlayer.effect) mediaSettingsPanel.mediaPlayer.effect.contrast = value
            }
        }
    }
}
