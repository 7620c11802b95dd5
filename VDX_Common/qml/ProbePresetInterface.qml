import QtQuick
import VDXCommon
import QtQuick.Layouts

// The probe panel's preset popup: the presets stored for the connected
// probe's modality (probe model + "." + the plug-in's study extension), the
// built-in "default" one, and a field to store the probe's current settings
// under a new name. It applies and stores through the panel's preset
// functions `presets` (see ProbePresets); the overwrite and deletion
// questions are the panel's dialogs it is given, `overwriteConfirmation`
// (newPresetName) and `deletionConfirmation` (presetName).
PresetPopupBase {
    id: controlContainer

    property var modality
    property alias presetView: presetList
    property string currentPreset: ""

    // A list row: applied again also when it is the current preset; the
    // popup stays open.
    function applyPreset(name) {
        if (stillStored(modality, name))
            presets.loadPresetbyName(modality, name)
    }

    function applyDefault() {
        if (currentPreset === "default")
            return
        if (PresetManager.isPresetPresent(modality, "default"))
            presets.loadPresetbyName(modality, "default")
        else
            presets.useDifferentDefaultPreset()
    }

    focusGroups: [defaultPresetElement, presetView, newArea.field, newArea.button]
    nameArea: newArea

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: GlobalStyle.popup_margins
        spacing: 20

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
                hideUnlessAcceptable: true
                onSaveRequested: (name) => controlContainer.storePreset(name)
                onRefused: (name, reason) => controlContainer.showMessage(controlContainer.refusalText(name, reason))
            }
        }

        PresetSection {
            Layout.fillWidth: true
            Layout.preferredHeight: 65
            title: qsTr("DEFAULT PRESET")
            squareVisible: controlContainer.squareVisible
            padding: controlContainer.sectionPadding
            cornersVisible: controlContainer.cornersVisible

            CustomListElement {
                id: defaultPresetElement
                objectName: "defaultPresetElement"
                text: "default"
                defaultButton: 1
                b1Color: GlobalStyle.colorOn
                b2Visible: false
                myWidth: parent.width
                selected: controlContainer.currentPreset === "default"
                onB1Clicked: controlContainer.applyDefault()
            }
        }

        PresetSection {
            id: listSection
            objectName: "presetListSection"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: presetList.count > 0
            title: qsTr("PROBE PRESET LIST")
            squareVisible: controlContainer.squareVisible
            padding: controlContainer.sectionPadding
            cornersVisible: controlContainer.cornersVisible

            PresetListView {
                id: presetList
                anchors.fill: parent
                selectedName: controlContainer.currentPreset
                model: PresetManager.getModalityPresets(controlContainer.modality)
                onPicked: (name) => controlContainer.applyPreset(name)
                onDeleteAsked: (name) => controlContainer.askDeletion(name)
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !listSection.visible
        }
    }
}
