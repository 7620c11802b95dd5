import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// The list of stored preset names of the preset popups. A row's body or its
// select button emits `picked`, its delete button `deleteAsked`; the popup
// decides what follows.
ListView {
    id: presetView
    objectName: "presetView"

    // The name drawn selected; undefined selects no row.
    property var selectedName: undefined

    signal picked(string name)
    signal deleteAsked(string name)

    spacing: 5
    clip: true
    snapMode: ListView.SnapToItem
    boundsBehavior: Flickable.StopAtBounds
    keyNavigationEnabled: true

    ScrollBar.vertical: ThinScrollBar {
        id: sbControl
        objectName: "sbControl"
        visible: presetView.height < presetView.contentHeight
        thickness: 8
        handleThickness: 6
        trackColor: "transparent"
        trackBorderColor: "transparent"
        grooveColor: "#22ffffff"
        grooveThickness: 6
        handleColor: "#22ffffff"
        handleHoveredColor: "#33ffffff"
        handlePressedColor: "#44ffffff"
    }

    delegate: CustomListElement {
        required property string modelData
        required property int index

        objectName: "presetRow_" + modelData
        text: modelData
        defaultButton: 1
        b1Color: GlobalStyle.colorOn
        selected: presetView.selectedName !== undefined && modelData === presetView.selectedName // qmllint disable unqualified
        focus: ListView.isCurrentItem
        myWidth: presetView.width - (sbControl.visible ? 20 : 0) // qmllint disable unqualified
        Behavior on myWidth {
            NumberAnimation { duration: 600; easing.type: Easing.OutInExpo }
        }
        onB1Clicked: presetView.picked(modelData) // qmllint disable unqualified
        onB2Clicked: presetView.deleteAsked(modelData) // qmllint disable unqualified
    }
}
