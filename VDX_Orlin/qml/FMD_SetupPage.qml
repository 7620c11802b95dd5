import QtQuick

// One page of the FMD set-up panel: its title, its place in the order of the
// pages and the keyboard groups it offers while it is shown.
Item {
    property string pageTitle: ""
    property int pageIndex: -1
    property var pageFocusGroups: []
}
