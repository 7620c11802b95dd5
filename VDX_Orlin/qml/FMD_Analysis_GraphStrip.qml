import QtQuick
import QtQuick.Layouts
import VDXCommon
import VDX_Orlin

// The strip of graphs under the FMD analysis picture: the instant diameter,
// the mean diameter with the phases, shear rate and flow velocity, and the
// instant Doppler velocities where the configuration shows them. Its hover
// zone grows upward once the pointer is in it, and a header band then shows
// above the graphs.
Rectangle {
    id: graphStrip
    objectName: "bottomGraphs"

    // The analysis screen the graph panels read; untyped, as that type is
    // made of this one.
    required property var fmdAnalysis
    // Height of the hover zone while the pointer is in it and outside it.
    required property int sensHeightOn
    required property int sensHeightOff
    required property bool blockCorner
    required property color meanDiameterLineColor
    required property color shearLineColor
    required property color velocityLineColor
    required property bool timelineValid
    required property bool dopplerEnabled
    required property bool videoFileSource
    required property bool instantDopplerShown
    // The instant Doppler velocities as shown.
    required property string velocityPositive
    required property string velocityNegative
    required property string velocityMaximum
    required property string velocityMinimum
    required property string velocityMinimumPositive

    readonly property alias hovered: stripHover.containsMouse
    property alias meanDiameterPanel: meanDiameterPanel

    color: "black"

    MouseArea {
        id: stripHover
        anchors.bottom: parent.bottom
        width: parent.width
        height: containsMouse ? graphStrip.sensHeightOn : graphStrip.sensHeightOff
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }

    Rectangle {
        anchors.bottom: graphsRow.top
        width: parent.width
        height: 40
        color: "black"
        visible: graphStrip.hovered
        Rectangle { width: parent.width; height: 1; color: "#333333" }
    }

    RowLayout {
        id: graphsRow
        anchors.fill: parent
        spacing: 0
        FMD_Analysis_InstantDiameterPanel {
            id: instantDiameterPanel2
            fmdAnalysis: graphStrip.fmdAnalysis
            objectName: "instantDiameterPanel"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sensHeightOff: graphStrip.sensHeightOff
            sensHeightOn: graphStrip.sensHeightOn
            blockCorner: graphStrip.blockCorner
            valueOnGraph: ""
        }
        FMD_Analysis_MeanDiameterPanel {
            id: meanDiameterPanel
            fmdAnalysis: graphStrip.fmdAnalysis
            objectName: "meanDiameterPanel"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sensHeightOff: graphStrip.sensHeightOff
            sensHeightOn: graphStrip.sensHeightOn
            blockCorner: graphStrip.blockCorner
            linecolor: graphStrip.meanDiameterLineColor
            enabled: graphStrip.timelineValid
            vasodilationGripEnable: graphStrip.videoFileSource
        }
        FMD_Analysis_ShearVelocityPanel {
            id: shearVelocity
            fmdAnalysis: graphStrip.fmdAnalysis
            objectName: "shearVelocityPanel"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sensHeightOff: graphStrip.sensHeightOff
            sensHeightOn: graphStrip.sensHeightOn
            blockCorner: graphStrip.blockCorner
            linecolor_shear: graphStrip.shearLineColor
            linecolor_velocity: graphStrip.velocityLineColor
            enabled: graphStrip.dopplerEnabled
            vasodilationGripEnable: graphStrip.videoFileSource
        }
        Rectangle {
            Layout.preferredWidth: 250
            Layout.fillHeight: true
            visible: graphStrip.instantDopplerShown
            enabled: graphStrip.dopplerEnabled
            color: "black"
            Column {
                anchors.centerIn: parent
                Repeater {
                    model: [[qsTr("Mean Positive"), graphStrip.velocityPositive], [qsTr("Mean Negative"), graphStrip.velocityNegative],
                            [qsTr("Maximum"), graphStrip.velocityMaximum], [qsTr("Minimum"), graphStrip.velocityMinimum],
                            [qsTr("Minimum Positive"), graphStrip.velocityMinimumPositive]]
                    TextButton {
                        required property var modelData
                        width: 240
                        height: 18
                        split: true
                        label: modelData[0]
                        labelColor: "#AAA"
                        textButton: modelData[1]
                        valueWidth: 50
                        unit_measure: "[cm/sec]"
                        borderOn: "transparent"
                        borderOff: "transparent"
                        tooltipEnabled: false
                    }
                }
            }
        }
    }
}
