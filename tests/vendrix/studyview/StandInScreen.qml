import QtQuick
import VDXCommon
import VendrixShell

// Stands in, inside the real main window's loader, for the screens that open
// the stored-study popups: the archive's studies table (the single-study
// popup for a row) and an analysis screen (its review documents panel).
Rectangle {
    id: screen
    objectName: "standInScreen"
    color: "#2b2b2b"

    property color colorOn: GlobalStyle.menuItemColorOn
    property var player: null
    property alias panel: reviewDocumentsArea

    function openStudy(model, row) {
        var component = Qt.createComponent(screensDir + "/SingleStudy.qml")
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return null
        }
        var popup = component.createObject(mainItem, { "studies_model": model, "study_idx": row,
                                                       "mainWindow": mainItem, "docUtils": docUtils,
                                                       "currentPlugin": PluginManager.getPlugin(model.get(row).plugin_uuid),
                                                       "currentStudyId": model.get(row).study_id,
                                                       "currentStudy": model.get(row) })
        popup.open()
        popup.reloadStudy()
        return popup
    }

    ReviewDocumentsPanel { id: reviewDocumentsArea; player: screen.player }
    // The studies panel's document utilities, which the single-study popup
    // is handed for its documents buttons.
    DocumentUtils { id: docUtils }
}
