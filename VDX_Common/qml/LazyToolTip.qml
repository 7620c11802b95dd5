import QtQuick

// A styled tooltip made only while it is to be shown: lists hold hundreds of
// controls, and a tooltip popup per control is costly to create.
Loader {
    id: lazy
    anchors.fill: parent

    property string text: ""
    property bool shown: false

    active: shown
    sourceComponent: VdxToolTip {
        text: lazy.text // qmllint disable unqualified
        visible: true
    }
}
