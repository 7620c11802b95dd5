import QtQuick
import VDXCommon
import QtQuick.Layouts

// The analysis screens' preset popup: lists the presets of the screen's
// modality, applies one (and closes), stores the screen's settings under a
// new name and asks before it overwrites or deletes one. What a preset holds
// is the screen's business, reached through its `presets` object
// (savePresetByName(name), loadPresetbyName(name), updatePresetsList()). The
// questions are the screen's dialogs it is given, `overwriteConfirmation`
// (newPresetName) and `deletionConfirmation` (presetName).
PresetPopupBase {
    id: controlContainer

    property var study_modality
    property alias presetView: presetList

    function applyPreset(name) {
        if (!stillStored(study_modality, name))
            return
        presets.loadPresetbyName(name)
        close()
    }

    focusGroups: [presetView, newArea.field, newArea.button, closeButton]
    nameArea: newArea
    anchors.centerIn: parent

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: GlobalStyle.popup_margins
        spacing: GlobalStyle.popup_vertical_padding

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
                Layout.preferredWidth: GlobalStyle.archiveTopButtonDim
                Layout.preferredHeight: GlobalStyle.archiveTopButtonDim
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
                    model: PresetManager.getModalityPresets(controlContainer.study_modality)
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

                PresetNewArea {
                    id: newArea
                    overwriteConfirmation: controlContainer.overwriteConfirmation
                    width: parent.width
                    names: presetList.model
                    buttonSize: GlobalStyle.archiveTopButtonDim
                    buttonMargin: 3
                    buttonRightMargin: 4
                    buttonRadius: GlobalStyle.archiveTopButtonRadius
                    buttonBorder: true
                    onSaveRequested: (name) => controlContainer.storePreset(name)
                    onRefused: (name, reason) => controlContainer.showMessage(controlContainer.refusalText(name, reason))
                }
            }
        }
    }
}
