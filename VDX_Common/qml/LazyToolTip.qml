import QtQuick

// A styled tooltip made only while it is to be shown: lists hold hundreds of
// controls, and a tooltip popup per control is costly to create.
Loader {
    id: lazy
    anchors.fill: parent

    property string text: ""
    property bool shown: false
    // A click on the control hides its tip until the pointer leaves it: the
    // tip would otherwise lie over what the click opened.
    property bool dismissed: false
    function dismiss() { dismissed = true }
    onShownChanged: if (!shown) dismissed = false

    active: shown && !dismissed
    sourceComponent: VdxToolTip {
        text: lazy.text // qmllint disable unqualified
        visible: true
    }
}
