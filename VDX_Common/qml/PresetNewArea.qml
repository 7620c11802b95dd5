import QtQuick
import VDXCommon
import QtQuick.Controls.Basic

// The "new preset" field of the preset popups: the typed name and its save
// button. It stores nothing itself: a name that may be stored is handed on
// through `saveRequested`, an existing one goes to the overwrite question of
// the screen (`overwriteConfirmation`, given by the popup), and a refused one
// comes back through `refused`.
Rectangle {
    id: newArea
    objectName: "newArea"

    // The names already stored, to tell an overwrite from a new preset.
    property var names: []
    property var overwriteConfirmation: null
    // The probe popup shows its button only while the name may be stored; the
    // analysis popup keeps it shown and enables it while something is typed.
    property bool hideUnlessAcceptable: false
    property int buttonSize: 40
    property int buttonMargin: 8
    property int buttonRightMargin: 0
    property int buttonRadius: 0
    property bool buttonBorder: false

    readonly property alias field: inputField
    readonly property alias button: savePressetButton
    readonly property string typedName: PresetNames.normalized(inputField.text)
    readonly property bool acceptable: PresetNames.refusal(typedName) === ""
    readonly property bool fieldFocusShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive
                                            && inputField.activeFocus

    signal saveRequested(string name)
    signal refused(string name, string reason)

    function clearInput() {
        inputField.clear()
        inputField.focus = false
    }

    function submitPreset() {
        const name = typedName
        const reason = PresetNames.refusal(name)
        if (reason !== "") {
            // The operator keeps what was typed, to correct it.
            if (reason !== "empty")
                refused(name, reason)
            return
        }
        if (PresetNames.listed(names, name)) {
            console.debug("preset already present, overwrite?")
            newArea.overwriteConfirmation.newPresetName = name
            newArea.overwriteConfirmation.open()
            clearInput()
            return
        }
        saveRequested(name)
    }

    height: 40
    color: "transparent"
    border.width: fieldFocusShown ? 3 : 1
    border.color: fieldFocusShown ? GlobalStyle.focusOutlineColor : (areaHover.hovered ? GlobalStyle.colorOn : "#333")

    HoverHandler { id: areaHover }

    TextField {
        id: inputField
        objectName: "inputField"
        anchors.left: parent.left
        anchors.leftMargin: 5
        anchors.right: parent.right
        anchors.rightMargin: 40
        anchors.verticalCenter: parent.verticalCenter
        placeholderText: qsTr("new preset name...")
        placeholderTextColor: "#777"
        color: GlobalStyle.colorOn
        background: Rectangle { color: "#444" }
        Accessible.name: qsTr("new preset name...")

        // A refused name is reported, so Enter acts on anything typed; on
        // blanks alone it does nothing.
        onAccepted: if (newArea.typedName !== "") newArea.submitPreset()

        Keys.onTabPressed: (event) => {
            if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)) {
                event.accepted = false
                return
            }
            KeyboardNavigation.focusManager.focusNextGroup()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
            event.accepted = true
        }
        Keys.onBacktabPressed: (event) => {
            if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)) {
                event.accepted = false
                return
            }
            KeyboardNavigation.focusManager.focusPreviousGroup()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
            event.accepted = true
        }
    }

    ButtonSet02 {
        id: savePressetButton
        objectName: "savePressetButton"
        width: newArea.buttonSize
        height: newArea.buttonSize
        anchors.right: parent.right
        anchors.rightMargin: newArea.buttonRightMargin
        anchors.verticalCenter: parent.verticalCenter
        radius: newArea.buttonRadius
        borderOn: newArea.buttonBorder
        margin: newArea.buttonMargin
        imageSource: "qrc:/VDX_Common/images/save.png"
        tooltipText: qsTr("Save new preset")
        visible: !newArea.hideUnlessAcceptable || newArea.acceptable
        enabled: newArea.hideUnlessAcceptable || newArea.typedName !== ""
        onClicked: newArea.submitPreset()
    }
}
