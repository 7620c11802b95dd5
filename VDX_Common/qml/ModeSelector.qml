import QtQuick
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects
import VDXCommon

// The analysis-mode drop-down of the analysis screens' top bar. It reports the
// chosen entry through targetIndex; the holder sets its mode and feeds it back
// through modelIndex.
Rectangle {
    id: modeIndicator
    color: "transparent"
    height: 50
    width: realWidth
    implicitWidth: width

    property var model: []
    property int modelIndex: -1
    property int targetIndex: -1
    property var allModes: []
    property var missingModes: []
    property bool missingList: false
    property bool locked: false
    property bool showDot: true
    property bool showLabel: false
    property int labelSize: 16
    property color labelColor: "white"
    property string labelPostText: ""
    property int elementHeight: 30
    property string indicatorIcon: "arrow"
    // The frame of the list of modes.
    property color colorOff: GlobalStyle.menuItemColorOff
    property real realWidth: content.implicitWidth
    property bool hovered: maModeButton.containsMouse

    readonly property bool currentAvailable: enabled && getModeEnabled(modelIndex)

    function modelCount() {
        return model && model.count !== undefined ? model.count : 0
    }
    function refresh() {
        getModes()
        getMissingModes()
    }
    function closePopup() {
        modesPopup.close()
    }
    function getModes() {
        allModes = []
        var list = new Array()
        for (var i = 0; i < modelCount(); ++i)
            list.push(model.get(i))
        allModes = list
    }
    function getMissingModes() {
        missingModes = []
        var list = new Array()
        for (var i = 0; i < modelCount(); ++i)
            if (i !== modelIndex)
                list.push(model.get(i))
        missingModes = list
    }
    function getAnalysisModeIcon(rIndex) {
        if (rIndex < 0 || rIndex >= modelCount())
            return ""
        return model.get(rIndex).iconPath
    }
    function getAnalysisModeName(rIndex) {
        if (rIndex < 0 || rIndex >= modelCount())
            return ""
        return model.get(rIndex).name
    }
    function getModeEnabled(rIndex) {
        if (rIndex < 0 || rIndex >= allModes.length)
            return false
        return allModes[rIndex].enabled
    }
    function logModel() {
        console.log("####### LOG Model")
        for (var i = 0; i < modelCount(); ++i)
            console.log("i: " + i + " " + model.get(i).name)
    }
    function choose(value, byKey) {
        if (!byKey && KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = false
        modesPopup.close()
        targetIndex = -1
        targetIndex = value
        if (byKey && !KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
    }

    Component.onCompleted: refresh()
    onModelIndexChanged: getMissingModes()
    onHoveredChanged: {
        canvas.requestPaint()
        maModeButton.focus = hovered && !KeyboardNavigation.keyboardActive
    }

    Keys.onTabPressed: (event) => {
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
            KeyboardNavigation.focusManager.focusNextGroup()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
        }
        event.accepted = true
    }
    Keys.onBacktabPressed: (event) => {
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
            KeyboardNavigation.focusManager.focusPreviousGroup()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
        }
        event.accepted = true
    }
    Keys.onPressed: (event) => {
        var activation = event.key === Qt.Key_Space || event.key === Qt.Key_Enter
                         || event.key === Qt.Key_Return
        if (!activation || !(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) || modeIndicator.locked
                || !modeIndicator.enabled || !modeIndicator.visible) {
            event.accepted = false
            return
        }
        modesPopup.open()
        if (!KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }

    Rectangle {
        id: borderNC
        objectName: "frame"
        color: "transparent"
        height: modeIndicator.height
        width: content.implicitWidth + 20
        x: -10
        border.width: KeyboardNavigation.keyboardActive && modeIndicator.activeFocus ? 3 : 1
        border.color: KeyboardNavigation.keyboardActive && modeIndicator.activeFocus ? GlobalStyle.focusOutlineColor
                      : (!KeyboardNavigation.keyboardActive && modeIndicator.hovered ? GlobalStyle.colorOn : GlobalStyle.colorOff)
        MouseArea {
            id: maModeButton
            anchors.fill: parent
            enabled: modeIndicator.enabled && !modeIndicator.locked
            hoverEnabled: true
            onClicked: {
                if (KeyboardNavigation.keyboardActive)
                    KeyboardNavigation.keyboardActive = false
                modesPopup.open()
            }
        }
    }

    Row {
        id: content
        anchors.verticalCenter: parent.verticalCenter
        x: 0
        spacing: 5
        Image {
            objectName: "modeIcon"
            visible: modeIndicator.currentAvailable
            width: modeIndicator.height - 4
            height: width
            source: modeIndicator.getAnalysisModeIcon(modeIndicator.modelIndex)
            sourceSize.width: 2 * width
            sourceSize.height: 2 * width
            anchors.verticalCenter: parent.verticalCenter
        }
        Item {
            objectName: "greyIcon"
            visible: !modeIndicator.currentAvailable
            width: modeIndicator.height - 4
            height: width
            anchors.verticalCenter: parent.verticalCenter
            Rectangle { id: greyFill; anchors.fill: parent; color: "#666"; visible: false }
            Image {
                id: greyMask
                anchors.fill: parent
                source: modeIndicator.getAnalysisModeIcon(modeIndicator.modelIndex)
                sourceSize.width: 2 * width
                sourceSize.height: 2 * width
                visible: false
            }
            OpacityMask { anchors.fill: parent; source: greyFill; maskSource: greyMask }
        }
        Text {
            objectName: "faceLabel"
            visible: modeIndicator.showLabel
            anchors.verticalCenter: parent.verticalCenter
            text: modeIndicator.getAnalysisModeName(modeIndicator.modelIndex) + modeIndicator.labelPostText
            font.pixelSize: modeIndicator.labelSize
            color: modeIndicator.currentAvailable ? modeIndicator.labelColor : "#666"
        }
        Item { width: 10; height: 1 }
        Canvas {
            id: canvas
            width: modeIndicator.indicatorIcon === "square" ? 8 : 11
            height: 8
            anchors.verticalCenter: parent.verticalCenter
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = modesPopup.visible || modeIndicator.hovered ? "white" : GlobalStyle.colorOn
                if (modeIndicator.indicatorIcon === "square") {
                    ctx.fillRect(0, 0, 8, 8)
                    return
                }
                ctx.beginPath()
                if (modesPopup.visible) {
                    ctx.moveTo(0, 8); ctx.lineTo(5.5, 0); ctx.lineTo(11, 8)
                } else {
                    ctx.moveTo(0, 0); ctx.lineTo(11, 0); ctx.lineTo(5.5, 8)
                }
                ctx.closePath()
                ctx.fill()
            }
        }
    }

    Popup {
        id: modesPopup
        objectName: "modesPopup"
        width: 280
        height: lv.contentHeight + 20
        y: modeIndicator.height + 5
        x: (modeIndicator.width - width) / 2
        modal: true
        padding: 10
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: GlobalStyle.fadeIn } }
        background: Rectangle {
            color: "black"
            border.width: 1
            border.color: modeIndicator.colorOff
        }
        onVisibleChanged: {
            if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
                if (visible)
                    KeyboardNavigation.focusManager.pushGroups([lv])
                else
                    KeyboardNavigation.focusManager.popGroups()
            }
            if (!visible)
                canvas.requestPaint()
        }
        contentItem: Item {
            clip: true
            ListView {
                id: lv
                objectName: "modeList"
                anchors.fill: parent
                spacing: 5
                model: modeIndicator.missingList ? modeIndicator.missingModes : modeIndicator.allModes
                keyNavigationWraps: false
                delegate: Rectangle {
                    id: modeRow
                    width: 260
                    height: GlobalStyle.topBarButtonDim + 10
                    focus: ListView.isCurrentItem
                    required property var modelData
                    required property int index
                    readonly property var entry: modelData
                    color: (KeyboardNavigation.keyboardActive && activeFocus) || (!KeyboardNavigation.keyboardActive && rowArea.containsMouse) ? "#555" : "#333"
                    border.width: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && activeFocus ? 3 : 0
                    border.color: GlobalStyle.focusOutlineColor
                    Keys.onPressed: (event) => {
                        var activation = event.key === Qt.Key_Space || event.key === Qt.Key_Enter
                                         || event.key === Qt.Key_Return
                        if (!activation || !(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)) {
                            event.accepted = false
                            return
                        }
                        modeIndicator.choose(modeRow.entry.value, true)
                        event.accepted = true
                    }
                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: modeIndicator.choose(modeRow.entry.value, false) // qmllint disable unqualified
                    }
                    Row {
                        x: 5
                        y: 5
                        spacing: 5
                        Rectangle {
                            visible: modeIndicator.showDot // qmllint disable unqualified
                            width: 8
                            height: 8
                            radius: 4
                            anchors.verticalCenter: parent.verticalCenter
                            color: modeRow.index === modeIndicator.modelIndex ? "red" : "transparent" // qmllint disable unqualified
                        }
                        Item {
                            width: modeIndicator.elementHeight // qmllint disable unqualified
                            height: width
                            anchors.verticalCenter: parent.verticalCenter
                            Image {
                                id: rowIcon
                                anchors.fill: parent
                                source: modeRow.entry.iconPath
                                sourceSize.width: 2 * width
                                sourceSize.height: 2 * width
                                visible: modeRow.entry.enabled
                            }
                            Rectangle { id: rowGrey; anchors.fill: parent; color: "#777777"; visible: false }
                            OpacityMask { anchors.fill: parent; source: rowGrey; maskSource: rowIcon; visible: !modeRow.entry.enabled }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modeRow.entry.name + modeIndicator.labelPostText
                            color: modeRow.entry.enabled ? "white" : "#777777"
                        }
                    }
                }
            }
        }
    }
}
