import QtQuick

// The review of an FMD document.
FMD_Review {
    anchors.fill: parent
    analysisMode: "FMD"
}
