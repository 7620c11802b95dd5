import QtQuick
import VDXCommon
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T

// The analysis screens' preset popup: lists the presets of the screen's
// modality, applies one (and closes), stores the screen's settings under a
// new name and asks before it overwrites or deletes one. What a preset holds
// is the screen's business, reached through its `presets` object
// (savePresetByName(name), loadPresetbyName(name), updatePresetsList()). The
// questions are the screen's dialogs `presetOverwriteDialog` (newPresetName)
// and `confirmPresetDeletion` (presetName), read from the file that holds the
// popup.
Popup {
    id: controlContainer

    property var study_modality
    property var presets
    property alias presetView: presetList
    property bool sectionPaddingVisible: false
    property int sectionPadding: sectionPaddingVisible ? vdxGS.popup_sectionPadding : 0
    property bool squareVisible: true
    property bool cornersVisible: false
    property color accentColor: "orange"
    property var focusGroups: [presetView, newArea.field, newArea.button, closeButton]
    // The popup's own message (a refused name, a failed save, a vanished preset).
    readonly property alias messageDialog: presetMessage

    readonly property bool keyboardHandling: enableKeyboardNavigation || enableAccessibility
    property bool holdsGroups: false

    // Tells the operator why nothing was stored, applied or deleted; the
    // screen may use it for the failures of its own questions' answers.
    function showMessage(text) {
        presetMessage.text = text
        presetMessage.open()
    }

    function quoted(name) {
        return "\"" + TextUtils.escapeHtml(name) + "\""
    }

    // The deletion question for the screen's `confirmPresetDeletion`, with the
    // typed name shown as typed, never as markup.
    function deletionQuestion(name) {
        return qsTr("Are you sure you want to delete the preset") + " " + quoted(name) + "?"
    }

    function refusalText(name, reason) {
        if (reason === "reserved")
            return qsTr("The name %1 is reserved and cannot be used for a preset.").arg(quoted(name))
        return qsTr("The name %1 cannot be used for a preset: it must not be \".\" or \"..\" nor hold \"/\", \"\\\" or control characters.")
                   .arg(quoted(name))
    }

    // Stores through `presets` and refreshes the list; a refusal is told and
    // changes nothing. Also the Yes answer of `presetOverwriteDialog`.
    function storePreset(name) {
        // A screen answers false when the preset service refused the preset:
        // then nothing was stored and the list stays as it is.
        if (presets.savePresetByName(name) === false) {
            showMessage(qsTr("The preset %1 could not be stored.").arg(quoted(name)))
            return
        }
        presets.updatePresetsList()
        newArea.clearInput()
    }

    function applyPreset(name) {
        // Deleted meanwhile (another screen, another user): nothing is applied.
        if (!presetManager.isPresetPresent(study_modality, name)) {
            showMessage(qsTr("The preset %1 is no longer stored.").arg(quoted(name)))
            presets.updatePresetsList()
            return
        }
        presets.loadPresetbyName(name)
        close()
    }

    function askDeletion(name) {
        confirmPresetDeletion.presetName = name
        confirmPresetDeletion.open()
    }

    anchors.centerIn: parent
    width: 440
    height: (parent ? parent.height : 800) - vdxGS.popup_window_vertical_padding
    padding: 0
    modal: true
    focus: true

    T.Overlay.modal: Rectangle { color: vdxGS.bgDimColorDark }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: vdxGS.fadeIn }
    }

    background: Rectangle {
        color: "black"
        border.width: 1
        border.color: vdxGS.colorOn
    }

    onClosed: newArea.field.clear()
    onVisibleChanged: {
        if (visible && keyboardHandling) {
            focusManager.pushGroups(focusGroups)
            holdsGroups = true
        } else if (!visible && holdsGroups) {
            focusManager.popGroups()
            holdsGroups = false
        }
    }
    Component.onDestruction: if (holdsGroups) focusManager.popGroups()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: vdxGS.popup_margins
        spacing: vdxGS.popup_vertical_padding

        RowLayout {
            Layout.fillWidth: true
            MultiLabel {
                index: 7
                text: qsTr("Select Preset")
            }
            Item { Layout.fillWidth: true }
            ButtonSet02 {
                id: closeButton
                objectName: "closeButton"
                Layout.preferredWidth: vdxGS.archiveTopButtonDim
                Layout.preferredHeight: vdxGS.archiveTopButtonDim
                imageSource: "qrc:/VDX_Common/images/cancel.png"
                tooltipText: qsTr("Close")
                onClicked: controlContainer.close()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignTop
            spacing: 20

            PresetSection {
                id: listSection
                objectName: "presetListSection"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: presetList.count > 0
                title: qsTr("PRESET LIST")
                squareVisible: controlContainer.squareVisible
                padding: controlContainer.sectionPadding
                cornersVisible: controlContainer.cornersVisible

                PresetListView {
                    id: presetList
                    anchors.fill: parent
                    model: presetManager.getModalityPresets(controlContainer.study_modality)
                    onPicked: (name) => controlContainer.applyPreset(name)
                    onDeleteAsked: (name) => controlContainer.askDeletion(name)
                }
            }
            // Keeps the new-preset section at the bottom while the list is absent.
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !listSection.visible
            }

            PresetSection {
                Layout.fillWidth: true
                Layout.preferredHeight: 65
                title: qsTr("NEW PRESET")
                squareVisible: controlContainer.squareVisible
                padding: controlContainer.sectionPadding
                cornersVisible: controlContainer.cornersVisible

                PresetNewArea {
                    id: newArea
                    width: parent.width
                    names: presetList.model
                    buttonSize: vdxGS.archiveTopButtonDim
                    buttonMargin: 3
                    buttonRightMargin: 4
                    buttonRadius: vdxGS.archiveTopButtonRadius
                    buttonBorder: true
                    onSaveRequested: (name) => controlContainer.storePreset(name)
                    onRefused: (name, reason) => controlContainer.showMessage(controlContainer.refusalText(name, reason))
                }
            }
        }
    }

    VDXDialog {
        id: presetMessage
        objectName: "presetMessage"
        parent: Overlay.overlay
        icon: vdxGS.iconWarning
        standardButtons: 0
    }
}
