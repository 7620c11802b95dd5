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
    color: isStiffnessAnalysis() ? "black" : "transparent"
    Loader {
        id: resultsStack
        objectName: "resultsStack"
        anchors.centerIn: parent
        sourceComponent: isStiffnessAnalysis() ? stiffnessAndIMTResults : isImtAnalysis() ? imtResults
                       : isPlaqueAnalysis() ? plaquesResults : emptyResults
    }

    Component { id: emptyResults; Item {} }

    component ResultSection: Column {
        id: section
        property string title
        property var rows: []
        property string bigValue: ""
        // Rows a column holds before the next column begins: the frame is
        // 100 px high, room for the title and five rows.
        property int rowsPerColumn: 5
        spacing: 2
        Text { text: title; color: GlobalStyle.r_titleColor; font.pixelSize: 12 }
        // The large number with its rows beside it.
        Row {
            spacing: 12
            Text { visible: bigValue !== ""; text: bigValue; color: carGS.graphLabelsColorOn; font.pixelSize: 24 }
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

    Component {
        id: dopplerResults
        ResultSection {
            title: qsTr("DOPPLER VELOCITY [cm/sec]")
            rows: [[qsTr("Mean Pos"), velocityPosDisplay], [qsTr("Mean Neg"), velocityNegDisplay],
                   [qsTr("Max"), maxVelocityDisplay], [qsTr("Min"), minVelocityDisplay],
                   [qsTr("Min Pos"), edVelocityDisplay]]
        }
    }

    // The two live graphs side by side; hovered, they grow over the picture.
    Component {
        id: stiffnessAndIMTResults
        Item {
            width: resultsFrame.width
            height: resultsFrame.height
            MouseArea {
                id: bottomGraphsArea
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
                    Component.onCompleted: resultsFrame.carotidAnalysis.instantDiameterPanel = this
                }
                CAR_Analysis_ImtPanel {
                    objectName: "imtPanel"
                    width: graphsRow.graphWidth
                    height: parent.height
                    sensHeightOff: 75
                    sensHeightOn: 170
                    blockCorner: true
                    Component.onCompleted: resultsFrame.carotidAnalysis.imtPanel = this
                }
                Loader {
                    id: dopplerSection
                    active: resultsFrame.carotidAnalysis.dopplerEnabled
                    sourceComponent: dopplerResults
                }
            }
        }
    }

    Component {
        id: imtResults
        Row {
            spacing: GlobalStyle.r_sectionSpacing * 4
            ResultSection { title: qsTr("DIAMETER [mm]"); bigValue: diameterDisplay }
            ResultSection {
                title: qsTr("IMT [mm]"); bigValue: imtDisplay
                rows: [[qsTr("Max"), imtMaxDisplay], [qsTr("Min"), imtMinDisplay], [qsTr("Std Dev"), imtStdDisplay]]
            }
            Loader { active: resultsFrame.carotidAnalysis.dopplerEnabled; sourceComponent: dopplerResults }
        }
    }

    Component {
        id: plaquesResults
        Row {
            spacing: GlobalStyle.r_sectionSpacing * 4
            ResultSection {
                title: qsTr("DIAMETER [mm]")
                rows: [[qsTr("Min"), plaqueMinDiameter], [qsTr("Max"), plaqueMaxDiameter]]
            }
            ResultSection {
                title: qsTr("STENOSIS [%]")
                rows: [[qsTr("Linear"), plaqueLinearStenosis], [qsTr("Area"), plaqueAreaStenosis]]
            }
            ResultSection {
                title: qsTr("PLAQUE") + " " + plaqueNumber + "   " + qsTr("Black") + ": " + plaqueBlackValue
                       + "   " + qsTr("White") + ": " + plaqueWhiteValue
                rows: [[qsTr("Area") + " [mm²]", plaqueArea], [qsTr("Perimeter") + " [mm]", plaquePerimeter],
                       [qsTr("Mean"), plaqueMean], [qsTr("Std Dev"), plaqueStdDev],
                       [qsTr("Skewness"), plaqueSkewness], [qsTr("Kurtosis"), plaqueKurtosis]]
                // Six rows in two columns of three: all of them inside the frame.
                rowsPerColumn: 3
            }
        }
    }
}
