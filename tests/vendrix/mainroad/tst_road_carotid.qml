import QtQuick

// The carotid main road in the window of a large desktop.
CarotidRoad {}
