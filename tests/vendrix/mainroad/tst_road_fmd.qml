import QtQuick

// The FMD main road in the window of a large desktop.
FmdRoad {}
