import QtQuick
import QtQuick.Controls
import Velan 1.0
import VDXCommon
import ROIs 1.0
import VDX_Orlin

// The document's video with the ROIs and calibration lines the analysis
// stored for each moment, the enlarge button, and the context menu that makes
// the current frame the document's preview. The frame size becoming known
// triggers the screen's second load.
Rectangle {
    id: videoSection
    objectName: "videoSection"
    // The review screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdReview
    color: "transparent"
    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && activeFocus
    border.width: outlineShown ? 3 : 1
    border.color: outlineShown ? GlobalStyle.focusOutlineColor : "transparent"

    property bool focused: false
    property alias player: playerMDK
    readonly property var innerFocusItems: [enlargeButton, ...(playerMDK.focusGroups ? playerMDK.focusGroups : [])]

    Keys.onPressed: function (event) { videoSection.fmdReview.panelKey(videoSection, event, innerFocusItems) }

    // The overlays at `time` (seconds from the start of the video): each
    // shows the stored sample of its frame, and hides where there is none.
    function drawOverlay(time) {
        if (!videoSection.fmdReview.diameterRects) {
            if (videoSection.fmdReview.guiDiameterRoi)
                videoSection.fmdReview.guiDiameterRoi.reset()
            if (videoSection.fmdReview.guiDopplerRoi)
                videoSection.fmdReview.guiDopplerRoi.reset()
            return
        }
        showRoi(videoSection.fmdReview.guiDiameterRoi, videoSection.fmdReview.diameterRects, time)
        showLine(videoSection.fmdReview.guiDiameterCalibrationLine, videoSection.fmdReview.diameterCalibrationLines, time)
        if (videoSection.fmdReview.dopplerEnabled) {
            showRoi(videoSection.fmdReview.guiDopplerRoi, videoSection.fmdReview.dopplerRects, time)
            showLine(videoSection.fmdReview.guiDopplerXCalibrationLine, videoSection.fmdReview.dopplerX_CalibrationLines, time)
            showLine(videoSection.fmdReview.guiDopplerYCalibrationLine, videoSection.fmdReview.dopplerY_CalibrationLines, time)
        }
    }
    function sampleAt(list, time) {
        if (!list || time > list.actual_length())
            return undefined
        var s = list.at(list.frameFromTime(time))
        return s === null ? undefined : s
    }
    function showRoi(roi, list, time) {
        if (!roi)
            return
        var s = sampleAt(list, time)
        if (s !== undefined) {
            roi.visible = true
            roi.setRectExt(s)
            roi.update()
        } else {
            roi.visible = false
        }
    }
    function showLine(line, list, time) {
        if (!line)
            return
        var s = sampleAt(list, time)
        if (s !== undefined && s.p0 !== undefined) {
            line.visible = true
            line.logicalLength = s.logicalLength
            line.value = s.value
            line.setFromPoints(s.p0, s.p1)
        } else {
            line.visible = false
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: videoSection.fmdReview.g_borderWidth
        color: videoSection.fmdReview.g_borderColor
        visible: !videoSection.outlineShown
    }

    MouseArea {
        id: mediaPanelArea
        objectName: "mediaPanelArea"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton

        MediaPanel {
            id: mediaPanel
            objectName: "mediaPanel"
            anchors { fill: parent; margins: 2 }
            clip: true

            AutoSizingMenu {
                id: contextMenu
                objectName: "contextMenu"
                MenuItem {
                    objectName: "setPreviewItem"
                    text: qsTr('Set this image as preview')
                    onTriggered: videoSection.fmdReview.storePreview(playerMDK.getImagePreview())
                }
            }

            PlayerMdk {
                id: playerMDK
                objectName: "playerMDK"
                mediaPanel: mediaPanel
                anchors.fill: parent
                plugin: FMD
                zoomable: true
                mouseAreaEnabled: true
                source: videoSection.fmdReview.currentDocument ? videoSection.fmdReview.currentDocument.fileUrl() : ""
                videoAreaLoader.sourceComponent: overlayComponent
                Component.onCompleted: restartPlayer()
                onRightClicked: contextMenu.popup()
                onPositionChanged: function (time) {
                    if (time >= 0)
                        videoSection.drawOverlay(time)
                }
                // The clip opens on the frame it stood on, so its position
                // does not change: the overlays are drawn whenever the player
                // lands on a frame, the first one too.
                onSeeked: function (seconds) {
                    if (seconds >= 0)
                        videoSection.drawOverlay(seconds)
                }
            }

            ButtonSet02 {
                id: enlargeButton
                objectName: "enlargeButton"
                width: 30; height: 30
                anchors { top: parent.top; right: parent.right; margins: 5 }
                visible: mediaPanelArea.containsMouse || videoSection.focused || videoSection.activeFocus
                imageSource: videoSection.fmdReview.state === "enlarged" ? "qrc:/VDX_Common/images/reduce.png"
                                                            : "qrc:/VDX_Common/images/enlarge.png"
                tooltipText: videoSection.fmdReview.state === "enlarged" ? qsTr("Reduce") : qsTr("Enlarge")
                onClicked: videoSection.fmdReview.state = videoSection.fmdReview.state === "enlarged" ? "default" : "enlarged"
            }
        }
    }

    Component {
        id: overlayComponent
        WorkArea {
            id: workArea
            objectName: "workArea"
            // Made by the player's loader: the review and the player come from
            // this file's ids, which the tool cannot place inside a component.
            readonly property var fmdReview: videoSection.fmdReview // qmllint disable unqualified
            targetMedia: playerMDK.output // qmllint disable unqualified
            targetPlayer: playerMDK // qmllint disable unqualified

            function waChanged() {
                if (width > 0 && height > 0 && pw > 0 && ph > 0)
                    workArea.fmdReview.pageReady()
            }
            onWidthChanged: waChanged()
            onHeightChanged: waChanged()
            onPwChanged: waChanged()
            onPhChanged: waChanged()

            ROI_Rectangle {
                id: diameterRoi
                objectName: "guiDiameterRoi"
                anchors.fill: parent
                visible: false
                enabled: false
                scaleFactor: workArea.scaleFactor
                defaultColor: workArea.fmdReview.fmdGS.diameterROIstillColor
            }
            ROI_Rectangle {
                id: dopplerRoi
                objectName: "guiDopplerRoi"
                anchors.fill: parent
                visible: false
                enabled: false
                rotationEnabled: false
                scaleFactor: workArea.scaleFactor
                defaultColor: workArea.fmdReview.fmdGS.dopplerROIstillColor
                modificationColor: workArea.fmdReview.fmdGS.dopplerROIresizeColor
            }
            CalibrationLine {
                id: diameterLine
                objectName: "guiDiameterCalibrationLine"
                enabled: false
                visible: false
                resizable: false
                scaleFactor: workArea.scaleFactor
                activeColor: workArea.fmdReview.fmdGS.diameterCalibrationLineColor
                inactiveColor: workArea.fmdReview.fmdGS.diameterCalibrationLineColor
                showLogicalValue: true
                orientation: Qt.Vertical
                linePosition: Qt.AlignRight
                unitString: qsTr("mm")
                minValue: FMD.diameterCalibrationMin
                maxValue: FMD.diameterCalibrationMax
            }
            CalibrationLine {
                id: dopplerXLine
                objectName: "guiDopplerXCalibrationLine"
                enabled: false
                visible: false
                resizable: false
                scaleFactor: workArea.scaleFactor
                activeColor: workArea.fmdReview.fmdGS.dopplerCalibrationLineColor
                inactiveColor: workArea.fmdReview.fmdGS.dopplerCalibrationLineColor
                showLogicalValue: true
                orientation: Qt.Horizontal
                linePosition: Qt.AlignBottom
                unitString: qsTr("sec")
                minValue: FMD.dopplerCalibrationXMin
                maxValue: FMD.dopplerCalibrationXMax
            }
            CalibrationLine {
                id: dopplerYLine
                objectName: "guiDopplerYCalibrationLine"
                enabled: false
                visible: false
                resizable: false
                scaleFactor: workArea.scaleFactor
                activeColor: workArea.fmdReview.fmdGS.dopplerCalibrationLineColor
                inactiveColor: workArea.fmdReview.fmdGS.dopplerCalibrationLineColor
                showLogicalValue: true
                orientation: Qt.Vertical
                linePosition: Qt.AlignRight
                unitString: qsTr("cm/sec")
                minValue: FMD.dopplerCalibrationYMin
                maxValue: FMD.dopplerCalibrationYMax
            }

            Component.onCompleted: {
                workArea.fmdReview.guiDiameterRoi = diameterRoi
                workArea.fmdReview.guiDopplerRoi = dopplerRoi
                workArea.fmdReview.guiDiameterCalibrationLine = diameterLine
                workArea.fmdReview.guiDopplerXCalibrationLine = dopplerXLine
                workArea.fmdReview.guiDopplerYCalibrationLine = dopplerYLine
                waChanged()
            }
        }
    }
}
