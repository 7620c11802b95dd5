import QtQuick
import VDXCommon

// A passive step marker: a round badge with a tick or a cross and connector lines.
Rectangle {
    id: control
    anchors.fill: parent
    color: sectionLColor

    property bool checkVisible: true
    property bool check: false
    property bool fail: false
    property bool topL: true
    property bool bottomL: true
    property bool leftL: false
    property bool rightL: false
    property int validDim: 26
    property int circleDim: validDim + 12
    property color sectionLColor: "transparent"
    property color lineColor: "#dddddd"
    property color circleColor: GlobalStyle.scContentColor
    property color circleBorderColor: "#d0d0d0"
    property color iconColor: "#8DDD44"
    property color failColor: "red"
    property color iconAltColor: circleBorderColor
    property bool trigger: false

    Rectangle { visible: control.topL; width: 1; height: control.height / 2; anchors.horizontalCenter: parent.horizontalCenter; y: 0; color: control.lineColor }
    Rectangle { visible: control.bottomL; width: 1; height: control.height / 2; anchors.horizontalCenter: parent.horizontalCenter; y: control.height / 2; color: control.lineColor }
    Rectangle { visible: control.leftL; height: 1; width: control.width / 2; anchors.verticalCenter: parent.verticalCenter; x: 0; color: control.lineColor }
    Rectangle { visible: control.rightL; height: 1; width: control.width / 2; anchors.verticalCenter: parent.verticalCenter; x: control.width / 2; color: control.lineColor }

    Rectangle {
        objectName: "circle"
        visible: control.checkVisible
        anchors.centerIn: parent
        width: control.circleDim
        height: control.circleDim
        radius: control.circleDim / 2
        color: control.circleColor
        border.width: 1
        border.color: control.circleBorderColor
    }

    ButtonSet02 {
        objectName: "tick"
        visible: control.checkVisible && control.check
        anchors.centerIn: parent
        width: control.validDim
        height: control.validDim
        radius: width / 2
        margin: 0
        imageSource: "qrc:/VDX_Common/images/ok.png"
        colorNormal: control.trigger ? control.iconAltColor : control.iconColor
        colorDisarmed: colorNormal
        borderOn: false
        disarmed: true
        tooltipEnabled: false
        invertMask: true
    }

    ButtonSet02 {
        objectName: "cross"
        visible: control.checkVisible && control.fail
        anchors.centerIn: parent
        width: control.validDim
        height: control.validDim
        radius: width / 2
        margin: 0
        imageSource: "qrc:/VDX_Common/images/cancel.png"
        colorDisarmed: control.failColor
        borderOn: false
        disarmed: true
        tooltipEnabled: false
        invertMask: true
    }
}
