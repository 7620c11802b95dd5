import VDXCommon

// Restores a settings panel's defaults (after its confirmation).
ButtonSet02_archive {
    width: 40
    height: 40
    imageSource: "qrc:/VDX_Common/images/restore.png"
    tooltipText: qsTr("Restore default settings")
}
