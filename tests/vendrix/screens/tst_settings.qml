import QtQuick
import QtTest
import VDXCommon

// The settings screen: the general settings' round trip through the file,
// the advanced panel for administrators only with its confirmation, and the
// restoring of defaults.
ShellCase {
    name: "Settings"

    function openSettings(permissions, config) {
        shellTest.addOperator("worker", "Secret#123", permissions)
        openWindow(config)
        verify(AuthenticationManager.login("worker", "Secret#123"))
        loader().setSource(screensDir + "Settings.qml", { "mainWindow": win })
        tryVerify(function() { return screenName() === "settingsPanel" })
        tryVerify(function() { return panel() !== null })
        return screen()
    }
    function panel() { var s = screen(); return s && s.settingsLoader ? s.settingsLoader.item : null }
    function row(name) { return named(panel(), name) }
    function clickRow(name) { mouseClick(row(name).defaultFocusItem) }

    function test_generalRoundTrip() {
        var settings = openSettings(2)
        compare(panel().objectName, "generalSettings")
        verify(row("transcodeRow").checked)
        clickRow("transcodeRow")
        verify(!row("transcodeRow").checked)
        clickRow("keyboardRow")
        // Nothing is stored, and nothing takes effect, before the panel is left.
        compare(SettingsManager.getGeneralSettings()["video_transcode_checked"], true)
        verify(!KeyboardNavigation.enableKeyboardNavigation)
        mouseClick(named(settings, "homeButton"))
        tryVerify(function() { return screenName() === "dashboardMain" })
        compare(SettingsManager.getGeneralSettings()["video_transcode_checked"], false)
        verify(KeyboardNavigation.enableKeyboardNavigation)
        // Back again: the stored values are shown.
        loader().setSource(screensDir + "Settings.qml", { "mainWindow": win })
        tryVerify(function() { return panel() !== null && panel().objectName === "generalSettings" })
        verify(!row("transcodeRow").checked)
        verify(row("keyboardRow").checked)
    }

    function test_restoreDefaults() {
        openSettings(2)
        clickRow("transcodeRow")
        clickRow("protocolRow")
        panel().saveCurrentSettings()
        mouseClick(row("restoreButton"))
        var dialog = named(panel(), "restoreDialog")
        tryVerify(function() { return dialog.visible })
        dialog.yes()
        verify(row("transcodeRow").checked)
        verify(!row("protocolRow").checked)
        verify(row("dicomPatientRow").checked && row("dicomBmodeRow").checked && row("dicomDopplerRow").checked)
        verify(!row("accessibilityRow").checked && !row("keyboardRow").checked)
    }

    function test_advancedOnlyForAdministrators_data() {
        return [
            { tag: "administrator", permissions: 15, shown: true },
            { tag: "settings editor", permissions: 2, shown: false }
        ]
    }

    function test_advancedOnlyForAdministrators(row) {
        var settings = openSettings(row.permissions)
        compare(named(settings, "advancedButton").visible, row.shown)
        // Whatever a screen offers, the service refuses a non-administrator.
        compare(SettingsManager.setAdvancedSettings({ "require_login_password": true }), row.shown)
    }

    function test_passwordSwitch() {
        var settings = openSettings(15)
        mouseClick(named(settings, "advancedButton"))
        tryVerify(function() { return panel().objectName === "advancedSettings" })
        verify(row("passwordRow").checked)
        var confirm = named(panel(), "passwordDialog")
        clickRow("passwordRow")
        tryVerify(function() { return confirm.visible })
        confirm.no()
        confirm.close()
        compare(SettingsManager.getAdvancedSettingValue("require_login_password"), true)
        clickRow("passwordRow")
        tryVerify(function() { return confirm.visible })
        confirm.close()
        confirm.yes()
        compare(SettingsManager.getAdvancedSettingValue("require_login_password"), false)
        verify(!row("passwordRow").checked)
        // Back on: stored at once, without a question.
        clickRow("passwordRow")
        verify(!confirm.visible)
        compare(SettingsManager.getAdvancedSettingValue("require_login_password"), true)
    }

    function test_switchingPanelsKeepsChanges() {
        var settings = openSettings(15)
        clickRow("protocolRow")
        mouseClick(named(settings, "advancedButton"))
        tryVerify(function() { return panel().objectName === "advancedSettings" })
        compare(SettingsManager.getGeneralSettings()["remember_last_used_protocol"], true)
        mouseClick(named(settings, "pluginButton0"))
        // The plug-in's own settings screen takes the column.
        tryVerify(function() { return panel() !== null && panel().objectName !== "advancedSettings" })
        mouseClick(named(settings, "generalButton"))
        tryVerify(function() { return panel() !== null && panel().objectName === "generalSettings" })
        verify(row("protocolRow").checked)
    }

    function test_sectionsFollowTheConfiguration() {
        openSettings(2, { "ENABLE_ACCESSIBILITY": false, "ENABLE_DICOMSERVER": true })
        verify(!row("accessibilityRow").visible)
        verify(panel().showDicomServer)
        // Without a DICOM archive client the server box offers an addition.
        verify(!row("serverBox").configured)
    }
}
