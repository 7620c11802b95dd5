import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon

// The progress of a save as a ring: two arcs turn while waiting ("SAVING"),
// then a green ring fills for success ("SAVED") or an orange-red one for
// failure ("ERROR"); the OK area that follows closes the popup.
Popup {
    id: popup

    readonly property int waiting: 0
    readonly property int saved: 1
    readonly property int error: 2
    property int status: waiting
    property int waitingLoops: 1
    property int tValue: 0
    property int timerInterval: 20
    property int size: 200
    property var list: []
    property bool border: false
    property bool test: false
    property color backColor: GlobalStyle.bgDimColorDark

    property int drawStyle: 1
    readonly property real ringValue: tValue / 100
    property real degree: 0
    onRingValueChanged: degree = ringValue * 360
    onDegreeChanged: ring.requestPaint()
    onDrawStyleChanged: ring.requestPaint()

    function reset() {
        list = []
        okArea.visible = false
        successTimer.stop()
        failureTimer.stop()
        tValue = 0
        drawStyle = 1
        waitingLoops = 2
        status = waiting
    }

    width: 900
    height: 600
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    padding: 0
    modal: true
    closePolicy: Popup.NoAutoClose
    T.Overlay.modal: Rectangle { color: popup.backColor } // qmllint disable unqualified
    background: Item {}

    onOpened: waitingTimer.start()
    onClosed: reset()

    Timer {
        id: waitingTimer
        objectName: "waitingTimer"
        interval: popup.timerInterval
        repeat: true
        onTriggered: {
            if (popup.status !== popup.waiting && popup.waitingLoops === 0) {
                stop()
                popup.tValue = 0
                if (popup.status === popup.saved) {
                    popup.drawStyle = 2
                    successTimer.start()
                } else {
                    popup.drawStyle = 3
                    failureTimer.start()
                }
                return
            }
            popup.tValue += 1
            if (popup.tValue > 100) {
                popup.waitingLoops = Math.max(0, popup.waitingLoops - 1)
                popup.tValue = 1
            }
        }
    }
    Timer {
        id: successTimer
        objectName: "successTimer"
        interval: 50
        repeat: true
        onTriggered: {
            popup.tValue += 10
            if (popup.tValue > 100) {
                stop()
                okArea.visible = true
            }
        }
    }
    Timer {
        id: failureTimer
        objectName: "failureTimer"
        interval: 50
        repeat: true
        onTriggered: {
            popup.tValue += 20
            if (popup.tValue > 100) {
                stop()
                okArea.visible = true
            }
        }
    }

    component Caption: Text { color: "white"; font.pixelSize: 10 }
    component TestButton: MouseArea {
        id: tb
        property string label
        width: 50
        height: 20
        Rectangle { anchors.fill: parent; color: "transparent"; border.color: "white" }
        Caption { anchors.centerIn: parent; text: tb.label }
    }
    component Lamp: Row {
        property string label
        property bool lit
        spacing: 5
        Rectangle { width: 8; height: 8; radius: 4; color: parent.lit ? "white" : "#888"; anchors.verticalCenter: parent.verticalCenter }
        Caption { text: parent.label }
    }

    contentItem: Rectangle {
        color: "transparent"
        border.width: popup.border ? 1 : 0
        border.color: "white"

        Canvas {
            id: ring
            objectName: "ring"
            width: popup.size
            height: popup.size
            anchors.centerIn: parent
            onPaint: {
                var ctx = getContext("2d")
                ctx.clearRect(0, 0, width, height)
                ctx.lineWidth = 8
                ctx.lineCap = "round"
                var cx = width / 2, cy = height / 2, r = popup.size / 2 - 8
                function arc(from, to, colour) {
                    ctx.beginPath()
                    ctx.strokeStyle = colour
                    ctx.arc(cx, cy, r, from * Math.PI / 180, to * Math.PI / 180, false)
                    ctx.stroke()
                }
                arc(270, 630, "#55f0f0f0")
                var deg = popup.degree
                if (popup.drawStyle === 1) {
                    arc(270 + deg, 270 + deg + 72, "#aaffffff")
                    arc(90 + deg, 90 + deg + 72, "#aaffffff")
                } else {
                    arc(270, 270 + deg, popup.drawStyle === 2 ? "limegreen" : "orangered")
                }
            }
        }

        Row {
            objectName: "waitingMark"
            anchors.centerIn: ring
            spacing: 4
            visible: popup.status === popup.waiting
            Repeater {
                model: 3
                Rectangle { width: 8; height: 8; radius: 4; color: "white" }
            }
        }

        MouseArea {
            id: okArea
            objectName: "okArea"
            anchors.centerIn: ring
            width: popup.size
            height: popup.size
            visible: false
            hoverEnabled: true
            onClicked: popup.close()
            Rectangle {
                anchors.centerIn: parent
                width: popup.size - 30
                height: width
                radius: width / 2
                color: "transparent"
                border.color: "white"
                visible: okArea.containsMouse
            }
            ButtonSet02 {
                anchors.centerIn: parent
                width: 70
                height: 70
                margin: 0
                borderOn: false
                enabled: false
                backgroundOn: true
                colorNormal: "white"
                colorHovered: "white"
                backLightDisabledColor: "white"
                imageSource: "qrc:/VDX_Common/images/ok.png"
                tooltipText: qsTr("ready")
                Component.onCompleted: margin = 0
            }
        }

        Caption {
            objectName: "loopsText"
            anchors.right: ring.left
            anchors.rightMargin: 50
            anchors.verticalCenter: ring.verticalCenter
            text: popup.waitingLoops
        }
        Caption {
            id: stateWord
            objectName: "stateText"
            anchors.left: ring.right
            anchors.leftMargin: 50
            anchors.verticalCenter: ring.verticalCenter
            text: popup.status === popup.saved ? "SAVED" : (popup.status === popup.error ? "ERROR" : "SAVING")
        }
        Column {
            anchors.left: stateWord.left
            anchors.top: stateWord.bottom
            anchors.topMargin: 30
            width: 250
            spacing: 5
            Repeater {
                model: popup.list
                Caption {
                    objectName: "listLine"
                    required property var modelData
                    width: 250
                    height: 15
                    text: String(modelData).toUpperCase()
                }
            }
        }

        TestButton {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            label: "TEST"
            onClicked: popup.test = !popup.test
        }

        Column {
            objectName: "testPanel"
            visible: popup.test
            x: 30
            y: 30
            spacing: 8
            Row {
                spacing: 10
                TestButton { label: "WAITING"; onClicked: { popup.reset(); waitingTimer.start() } }
                Lamp { label: ""; lit: popup.status === popup.waiting }
                TestButton { label: "SAVED"; onClicked: popup.status = popup.saved }
                Lamp { label: ""; lit: popup.status === popup.saved }
                TestButton { label: "ERROR"; onClicked: popup.status = popup.error }
                Lamp { label: ""; lit: popup.status === popup.error }
            }
            Lamp { label: "WAITING TIMER"; lit: waitingTimer.running }
            Lamp { label: "SAVED TIMER"; lit: successTimer.running }
            Lamp { label: "ERROR TIMER"; lit: failureTimer.running }
            Caption { text: popup.tValue }
            Caption { text: "INTERVAL: " + popup.timerInterval }
            Slider {
                from: 10
                to: 200
                stepSize: 5
                snapMode: Slider.SnapAlways
                value: 10
                onMoved: popup.timerInterval = Math.floor(value)
            }
            Row {
                spacing: 10
                TestButton { label: "STOP"; onClicked: waitingTimer.stop() }
                TestButton { label: "+1"; onClicked: popup.tValue += 1 }
                TestButton {
                    label: "RESET"
                    onClicked: {
                        waitingTimer.stop()
                        popup.status = popup.waiting
                        popup.tValue = 0
                        popup.drawStyle = 1
                        waitingTimer.start()
                    }
                }
            }
            Row {
                spacing: 10
                Repeater {
                    model: [10, 15, 20, 30]
                    TestButton { required property var modelData; label: "" + modelData; onClicked: popup.timerInterval = modelData } // qmllint disable unqualified
                }
                TestButton { label: "BORDER"; onClicked: popup.border = !popup.border }
            }
        }
    }
}
