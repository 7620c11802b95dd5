import QtQuick

// The sort arrow of a table header, in the header's text colour.
MaskIcon {
    property bool ascending: true
    color: "#888"
    width: 10
    height: 10
    source: ascending ? "qrc:/VDX_Common/images/sort-up.png" : "qrc:/VDX_Common/images/sort-down.png"
}
