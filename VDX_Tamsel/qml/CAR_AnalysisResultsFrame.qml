import QtQuick
import VDXCommon

// The results of the chosen kind. Each kind shows only what its own
// results carry: a stiffness acquisition has no IMT extremes, so showing
// them there would read as measured zeros.
Rectangle {
    id: resultsFrame
    // The analysis screen that holds the frame; untyped, as that type is made
    // of this one.
    required property var carotidAnalysis
    height: 100
    color: carotidAnalysis.isStiffnessAnalysis() ? "black" : "transparent"
    Loader {
        id: resultsStack
        objectName: "resultsStack"
        anchors.centerIn: parent
        sourceComponent: resultsFrame.carotidAnalysis.isStiffnessAnalysis() ? stiffnessAndIMTResults
                       : resultsFrame.carotidAnalysis.isImtAnalysis() ? imtResults
                       : resultsFrame.carotidAnalysis.isPlaqueAnalysis() ? plaquesResults : emptyResults
    }

    Component { id: emptyResults; Item {} }

    component ResultSection: Column {
        id: section
        property string title
        property var rows: []
        property string bigValue: ""
        property color bigValueColor: "white"
        // Rows a column holds before the next column begins: the frame is
        // 100 px high, room for the title and five rows.
        property int rowsPerColumn: 5
        spacing: 2
        Text { text: section.title; color: GlobalStyle.r_titleColor; font.pixelSize: 12 }
        // The large number with its rows beside it.
        Row {
            spacing: 12
            Text { visible: section.bigValue !== ""; text: section.bigValue; color: section.bigValueColor; font.pixelSize: 24 }
            Grid {
                flow: Grid.TopToBottom
                rows: Math.max(1, Math.min(section.rowsPerColumn, section.rows.length))
                columnSpacing: 16
                Repeater {
                    model: section.rows
                    Text {
                        required property var modelData
                        objectName: "result_" + modelData[0]
                        text: modelData[0] + ": " + modelData[1]
                        color: "white"; font.pixelSize: 13
                    }
                }
            }
        }
    }

    // The Doppler velocities, beside the stiffness graphs or the IMT values.
    readonly property Component dopplerResults: Component {
        ResultSection {
            id: dopplerValues
            readonly property CAR_AnalysisResultsFrame frame: resultsFrame // qmllint disable unqualified
            readonly property var analysis: dopplerValues.frame.carotidAnalysis
            title: qsTr("DOPPLER VELOCITY [cm/sec]")
            rows: [[qsTr("Mean Pos"), dopplerValues.analysis.velocityPosDisplay], [qsTr("Mean Neg"), dopplerValues.analysis.velocityNegDisplay],
                   [qsTr("Max"), dopplerValues.analysis.maxVelocityDisplay], [qsTr("Min"), dopplerValues.analysis.minVelocityDisplay],
                   [qsTr("Min Pos"), dopplerValues.analysis.edVelocityDisplay]]
        }
    }

    // The two live graphs side by side; hovered, they grow over the picture.
    Component {
        id: stiffnessAndIMTResults
        Item {
            id: stiffnessGraphs
            readonly property CAR_AnalysisResultsFrame frame: resultsFrame // qmllint disable unqualified
            width: stiffnessGraphs.frame.width
            height: stiffnessGraphs.frame.height
            MouseArea {
                id: graphsHover
                objectName: "bottomGraphsArea"
                readonly property bool hovered: containsMouse
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: hovered ? 170 : 75
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
            }
            Row {
                id: graphsRow
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 100
                spacing: GlobalStyle.r_sectionSpacing
                readonly property real graphWidth: (width - (dopplerSection.active ? dopplerSection.width + spacing : 0)
                                                    - spacing) / 2
                CAR_Analysis_InstantDiameterPanel {
                    objectName: "instantDiameterPanel"
                    width: graphsRow.graphWidth
                    height: parent.height
                    sensHeightOff: 75
                    sensHeightOn: 170
                    blockCorner: true
                    carotidAnalysis: stiffnessGraphs.frame.carotidAnalysis
                    bottomGraphsArea: graphsHover
                    Component.onCompleted: stiffnessGraphs.frame.carotidAnalysis.instantDiameterPanel = this
                }
                CAR_Analysis_ImtPanel {
                    objectName: "imtPanel"
                    width: graphsRow.graphWidth
                    height: parent.height
                    sensHeightOff: 75
                    sensHeightOn: 170
                    blockCorner: true
                    carotidAnalysis: stiffnessGraphs.frame.carotidAnalysis
                    bottomGraphsArea: graphsHover
                    Component.onCompleted: stiffnessGraphs.frame.carotidAnalysis.imtPanel = this
                }
                Loader {
                    id: dopplerSection
                    active: stiffnessGraphs.frame.carotidAnalysis.dopplerEnabled
                    sourceComponent: stiffnessGraphs.frame.dopplerResults
                }
            }
        }
    }

    Component {
        id: imtResults
        Row {
            id: imtValues
            readonly property CAR_AnalysisResultsFrame frame: resultsFrame // qmllint disable unqualified
            readonly property var analysis: imtValues.frame.carotidAnalysis
            spacing: GlobalStyle.r_sectionSpacing * 4
            ResultSection {
                title: qsTr("DIAMETER [mm]"); bigValue: imtValues.analysis.diameterDisplay
                bigValueColor: imtValues.analysis.carGS.graphLabelsColorOn
            }
            ResultSection {
                title: qsTr("IMT [mm]"); bigValue: imtValues.analysis.imtDisplay
                bigValueColor: imtValues.analysis.carGS.graphLabelsColorOn
                rows: [[qsTr("Max"), imtValues.analysis.imtMaxDisplay], [qsTr("Min"), imtValues.analysis.imtMinDisplay],
                       [qsTr("Std Dev"), imtValues.analysis.imtStdDisplay]]
            }
            Loader { active: imtValues.analysis.dopplerEnabled; sourceComponent: imtValues.frame.dopplerResults }
        }
    }

    Component {
        id: plaquesResults
        Row {
            id: plaqueValues
            readonly property var analysis: resultsFrame.carotidAnalysis // qmllint disable unqualified
            spacing: GlobalStyle.r_sectionSpacing * 4
            ResultSection {
                title: qsTr("DIAMETER [mm]")
                rows: [[qsTr("Min"), plaqueValues.analysis.plaqueMinDiameter], [qsTr("Max"), plaqueValues.analysis.plaqueMaxDiameter]]
            }
            ResultSection {
                title: qsTr("STENOSIS [%]")
                rows: [[qsTr("Linear"), plaqueValues.analysis.plaqueLinearStenosis],
                       [qsTr("Area"), plaqueValues.analysis.plaqueAreaStenosis]]
            }
            ResultSection {
                title: qsTr("PLAQUE") + " " + plaqueValues.analysis.plaqueNumber + "   " + qsTr("Black") + ": "
                       + plaqueValues.analysis.plaqueBlackValue + "   " + qsTr("White") + ": " + plaqueValues.analysis.plaqueWhiteValue
                rows: [[qsTr("Area") + " [mm²]", plaqueValues.analysis.plaqueArea],
                       [qsTr("Perimeter") + " [mm]", plaqueValues.analysis.plaquePerimeter],
                       [qsTr("Mean"), plaqueValues.analysis.plaqueMean], [qsTr("Std Dev"), plaqueValues.analysis.plaqueStdDev],
                       [qsTr("Skewness"), plaqueValues.analysis.plaqueSkewness], [qsTr("Kurtosis"), plaqueValues.analysis.plaqueKurtosis]]
                // Six rows in two columns of three: all of them inside the frame.
                rowsPerColumn: 3
            }
        }
    }
}
