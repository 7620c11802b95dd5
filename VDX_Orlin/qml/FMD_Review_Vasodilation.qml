import QtQuick

// The review of a GTN (vasodilation) document.
FMD_Review {
    anchors.fill: parent
    analysisMode: "GTN"
}
