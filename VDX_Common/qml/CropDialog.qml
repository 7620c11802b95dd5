import QtQuick
import QtQuick.Layouts
import VDXCommon

// A page of the opener's stack view in which the user chooses the crop of a
// video or image source; the choice goes back to the opener in frame pixels
// (`cropRect`) and normalised to the frame (`cropRect_n`), with the frame size
// (`image_size`). Of the opener it also reads `stack`, `cTopMargin` and
// `cBottomMargin`.
Item {
    id: cropDialog

    // The page that opens the dialog and holds the chosen crop.
    required property var opener

    property bool bCropDefined: false
    property point cropStart: Qt.point(0, 0)
    property point cropEnd: Qt.point(0, 0)
    property string fileUrl
    property var grabberDevice
    property var player: playerMDK
    property var overlay: overlayPlayerMDK
    property color colorOn: "#2fa0f7"
    property string cropText: "LABEL:"

    function updateCropText(x, y, w, h) {
        cropText = qsTr("Crop area: (" + Math.round(x) + ", " + Math.round(y) + ", "
                        + Math.round(w) + ", " + Math.round(h) + ")")
    }

    // The last crop, when the opener has none and the stored image size is
    // exactly this frame's. Runs after the overlay has taken the new size.
    function restoreLastCrop() {
        if (opener.cropRect.width !== 0 || opener.cropRect.height !== 0)
            return
        if (typeof SettingsManager === "undefined" || !SettingsManager)
            return
        var infos = SettingsManager.retrieveLastImageCropInfos()
        if (!infos || infos["image_w"] === undefined)
            return
        var size = playerMDK.videoResolution
        if (parseInt(infos["image_w"], 10) !== size.width || parseInt(infos["image_h"], 10) !== size.height)
            return
        console.debug("same image size, loading crop infos = ", JSON.stringify(infos))
        var w = parseInt(infos["crop_w"], 10)
        var h = parseInt(infos["crop_h"], 10)
        overlayPlayerMDK.setCropPos_(parseInt(infos["crop_x"], 10), parseInt(infos["crop_y"], 10), w, h)
        bCropDefined = w > 0 && h > 0
    }

    function select() {
        if (bCropDefined) {
            var frame = playerMDK.videoResolution
            var crop = Qt.rect(cropStart.x, cropStart.y, cropEnd.x - cropStart.x, cropEnd.y - cropStart.y)
            opener.cropRect = crop
            opener.cropRect_n = Qt.rect(crop.x / frame.width, crop.y / frame.height,
                                        crop.width / frame.width, crop.height / frame.height)
            opener.image_size = Qt.size(frame.width, frame.height)
            console.debug("crop selected:", opener.cropRect, opener.cropRect_n, opener.image_size)
        }
        opener.stack.pop()
    }

    function cancel() {
        opener.cropRect = Qt.rect(0, 0, 0, 0)
        opener.cropRect_n = Qt.rect(0, 0, 0, 0)
        opener.stack.pop()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: GlobalStyle.scTopHeight
            color: GlobalStyle.scTopColor
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: GlobalStyle.scLineColor
                visible: GlobalStyle.scTopLine
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 10
                spacing: 10
                ButtonSet02 {
                    objectName: "backButton"
                    Layout.preferredWidth: 30
                    Layout.preferredHeight: 30
                    margin: 2
                    imageSource: "qrc:/VDX_Common/images/previous.png"
                    colorNormal: "#777"
                    colorHovered: cropDialog.colorOn
                    borderOn: false
                    tooltipText: qsTr("Back")
                    onClicked: cropDialog.opener.stack.pop()
                }
                MultiLabel {
                    index: 4
                    text: "Crop Source"
                }
                Item { Layout.fillWidth: true }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: GlobalStyle.scContentColor

            MediaPanel {
                id: mediaPanel
                anchors.fill: parent
                anchors.topMargin: cropDialog.opener.cTopMargin
                anchors.bottomMargin: cropDialog.opener.cBottomMargin
                anchors.leftMargin: 50
                anchors.rightMargin: 50

                PlayerMdk {
                    id: playerMDK
                    objectName: "cropPlayer"
                    mediaPanel: mediaPanel
                    anchors.fill: parent
                    zoomable: false
                    source: cropDialog.fileUrl
                    grabberDevice: cropDialog.grabberDevice ? cropDialog.grabberDevice : null
                    Component.onCompleted: restartPlayer()
                    onVideoResolutionChanged: {
                        console.debug("crop source size", videoResolution, "area", mediaContainerArea.width,
                                      mediaContainerArea.height)
                        Qt.callLater(cropDialog.restoreLastCrop)
                    }

                    CropOverlay {
                        id: overlayPlayerMDK
                        objectName: "cropOverlay"
                        cropDialog: cropDialog
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: GlobalStyle.scBottomHeight
            color: GlobalStyle.scBottomColor
            Rectangle {
                anchors.top: parent.top
                width: parent.width
                height: 1
                color: GlobalStyle.scLineColor
                visible: GlobalStyle.scBottomLine
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 50
                anchors.rightMargin: 50
                spacing: 20
                Column {
                    Text { text: qsTr("IMAGE SIZE"); font.pixelSize: 10; color: "gray" }
                    Text {
                        objectName: "imageSizeText"
                        text: playerMDK.videoResolution.width + "x" + playerMDK.videoResolution.height
                        font.pixelSize: 10
                        color: "black"
                    }
                }
                Column {
                    Text { text: "CROP TEXT"; font.pixelSize: 10; color: "gray" }
                    Text {
                        objectName: "cropText"
                        text: cropDialog.cropText
                        font.pixelSize: 10
                        color: "black"
                    }
                }
                Item { Layout.fillWidth: true }
                ButtonSet02_archive {
                    objectName: "cancelButton"
                    width: 30
                    height: 30
                    tooltipText: qsTr("Cancel")
                    imageSource: "qrc:/VDX_Common/images/close.png"
                    onClicked: cropDialog.cancel()
                }
                ButtonSet02_archive {
                    objectName: "selectButton"
                    width: 30
                    height: 30
                    tooltipText: qsTr("Select crop area")
                    imageSource: "qrc:/VDX_Common/images/ok.png"
                    onClicked: cropDialog.select()
                }
            }
        }
    }
}
