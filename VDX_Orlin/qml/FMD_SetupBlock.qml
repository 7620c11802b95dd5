import QtQuick
import VDXCommon

// A block of the FMD set-up panel: the shared frame in the FMD look.
SetupSection {
    look: SetupSection.Fmd
}
