import QtQuick
import QtQuick.Layouts
import VDXCommon

// Development aid: one row that edits one property of the style, named as text.
Item {
    id: root
    width: 300
    height: 30
    implicitWidth: width
    implicitHeight: height

    property string label: "NOT SET"
    property string intVar: ""
    property string colorVar: ""
    property string boolVar: ""
    property bool bValue: false
    property int iValue: 0
    property int tSize: 10
    property color cOn: "#88ffffff"
    property color cOff: "transparent"
    property color colorOn: GlobalStyle.menuItemColorOn
    property color colorOff: "#333333"
    property int rowAlignment: Qt.AlignRight
    property int rowDirection: Qt.LeftToRight

    function addToInt(delta) {
        GlobalStyle[intVar] = GlobalStyle[intVar] + delta
    }
    function setInt(value) {
        GlobalStyle[intVar] = value
    }
    function decrease() { addToInt(-1) }
    function increase() { addToInt(1) }
    function setColor(color) {
        GlobalStyle[colorVar] = color
    }

    Rectangle {
        anchors.fill: parent
        color: "#33000000"
    }

    GridLayout {
        rows: 1
        columns: 4
        x: 5
        anchors.verticalCenter: parent.verticalCenter
        Layout.alignment: root.rowAlignment
        layoutDirection: root.rowDirection

        Item {
            implicitWidth: 100
            implicitHeight: 20
            Text {
                anchors.fill: parent
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 11
                color: "white"
                text: root.label
            }
        }

        Rectangle {
            objectName: "boolBox"
            visible: root.boolVar !== ""
            implicitWidth: 40
            implicitHeight: 20
            radius: 4
            color: "transparent"
            border.color: boolArea.containsMouse ? root.cOn : "#555"
            Row {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Rectangle {
                    width: 8; height: 8; radius: 4
                    anchors.verticalCenter: parent.verticalCenter
                    color: root.bValue ? "#eeeeee" : "#555"
                }
                Text { text: "ON"; font.pixelSize: root.tSize; color: root.cOn }
            }
            MouseArea {
                id: boolArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: root.bValue = !root.bValue
            }
        }

        Item {
            objectName: "intGroup"
            visible: root.intVar !== ""
            implicitWidth: 80
            implicitHeight: 20
            Row {
                spacing: 0
                Text {
                    objectName: "valueCell"
                    width: 40
                    height: 20
                    font.pixelSize: 20
                    color: "gray"
                    text: root.intVar !== "" ? String(GlobalStyle[root.intVar]) : "-"
                }
                StepButton { text: "-"; w: 20; ts: 15; onHit: root.decrease() }
                StepButton { text: "0"; w: 50; ts: 10; onHit: root.setInt(0) }
                StepButton { text: "+"; w: 20; ts: 10; onHit: root.increase() }
                Item { width: 20; height: 20 }
                StepButton { text: "-"; w: 20; ts: 15; onHit: root.addToInt(-10) }
                StepButton { text: "10"; w: 50; ts: 10; onHit: root.setInt(10) }
                StepButton { text: "+"; w: 20; ts: 15; onHit: root.addToInt(10) }
                Item { width: 20; height: 20 }
                StepButton { text: "-"; w: 20; ts: 15; onHit: root.addToInt(-100) }
                StepButton { text: "100"; w: 50; ts: 15; onHit: root.setInt(100) }
                StepButton { text: "+"; w: 20; ts: 15; onHit: root.addToInt(100) }
            }
        }

        Item {
            objectName: "colorBar"
            visible: root.colorVar !== ""
            implicitWidth: 300
            implicitHeight: 20
            ListView {
                anchors.fill: parent
                orientation: ListView.Horizontal
                spacing: 5
                interactive: false
                model: [["", "transparent"], ["10", "#19ffffff"], ["20", "#33ffffff"], ["50", "#80ffffff"],
                        ["", "#ffffff"], ["10", "#19000000"], ["20", "#33000000"], ["50", "#80000000"],
                        ["", "#000000"], ["", "#20273c"]]
                delegate: Rectangle {
                    id: swatch
                    required property var modelData
                    width: 20
                    height: 20
                    radius: 4
                    color: modelData[1]
                    border.color: swatchArea.containsMouse ? "orange" : "white"
                    Text {
                        anchors.centerIn: parent
                        font.pixelSize: 9
                        color: "white"
                        text: swatch.modelData[0]
                    }
                    Rectangle {
                        objectName: "swatchLine"
                        width: parent.width
                        height: 1
                        y: parent.height + 2
                        color: root.colorVar !== "" && Qt.colorEqual(GlobalStyle[root.colorVar], swatch.modelData[1]) // qmllint disable unqualified
                               ? "white" : "transparent"
                    }
                    MouseArea {
                        id: swatchArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: root.setColor(swatch.modelData[1]) // qmllint disable unqualified
                    }
                }
            }
        }
    }

    // Not named RoundButton: with the module imported by name, the tools would
    // take the controls' RoundButton that the module imports for this one.
    component StepButton: Rectangle {
        id: button
        property int w: 20
        property int ts: 10
        property alias text: caption.text
        signal hit()
        width: w
        height: 20
        radius: 12
        color: area.containsMouse ? root.cOn : root.cOff // qmllint disable unqualified
        border.color: "#66ffffff"
        Text {
            id: caption
            anchors.centerIn: parent
            font.pixelSize: button.ts
            color: area.containsMouse ? "black" : root.cOn // qmllint disable unqualified
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: button.hit()
        }
    }
}
