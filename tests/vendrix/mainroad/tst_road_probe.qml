import QtQuick

// The live-probe main road in the window of a large desktop.
ProbeRoad {}
