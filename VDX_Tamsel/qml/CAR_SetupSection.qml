import QtQuick
import VDXCommon

// A section of the carotid set-up panel: the shared frame with its title
// upper-cased at the left of the header.
SetupSection {}
