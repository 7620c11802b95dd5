import QtQuick
import QtQuick.Controls

// The analysis screen's top bar: leaving, the analysis kind, Start and Stop of
// a stiffness acquisition and Save. A disarmed Save explains itself on click.
Rectangle {
    id: bar
    height: vdxGS.topBarHeight
    color: "black"

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: colorOff
    }

    component BarButton: Button {
        property bool armed: true
        height: bar.height - 12
        anchors.verticalCenter: parent.verticalCenter
        opacity: armed ? 1 : 0.4
        contentItem: Text {
            text: parent.text
            color: parent.armed ? colorOn : colorOff
            font.pixelSize: 16
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle { color: parent.down ? "#303030" : "#151515"; border.color: colorOff; radius: 3 }
    }

    Row {
        anchors { left: parent.left; leftMargin: 10; top: parent.top; bottom: parent.bottom }
        spacing: 10
        BarButton { id: homeButton; objectName: "homeButton"; text: qsTr("Home"); onClicked: carotidAnalysis.leave() }
        Repeater {
            model: analysisModes
            BarButton {
                objectName: "modeButton" + index
                text: model.name
                armed: model.enabled && !dataCollecting && !reAnalizeMode
                enabled: armed
                checkable: false
                onClicked: currentAnalysisMode = model.value
                background: Rectangle {
                    color: currentAnalysisMode === model.value ? "#1b3550" : "#151515"
                    border.color: currentAnalysisMode === model.value ? colorOn : colorOff
                    radius: 3
                }
            }
        }
    }

    Text {
        anchors.centerIn: parent
        color: colorOn
        font.pixelSize: 18
        text: dataCollecting ? qsTr("Acquiring…")
                             : isReviewMode() ? qsTr("Review") : analysisModes.get(Math.max(0, currentAnalysisMode)).name
    }

    Row {
        anchors { right: parent.right; rightMargin: 10; top: parent.top; bottom: parent.bottom }
        spacing: 10
        BarButton {
            id: startButton
            objectName: "startButton"
            text: qsTr("Start")
            visible: isStiffnessAnalysis()
            armed: recReady && !dataCollecting
            onClicked: armed ? carotidAnalysis.startAnalysis() : cannotSaveMessage.open()
        }
        BarButton {
            id: stopButton
            objectName: "stopButton"
            text: qsTr("Stop")
            visible: isStiffnessAnalysis()
            armed: dataCollecting
            onClicked: if (armed) carotidAnalysis.stopAnalysis()
        }
        BarButton {
            id: saveButton
            objectName: "saveDocumentButton"
            text: qsTr("Save")
            armed: saveArmed
            onClicked: armed ? carotidAnalysis.saveDocument() : cannotSaveMessage.open()
        }
    }
}
