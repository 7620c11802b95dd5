import QtQuick
import QtTest
import VDXCommon

// The login screen with its first-login and reset popups, against the real
// authentication service and a fresh archive.
ShellCase {
    id: loginCase
    name: "Login"

    readonly property string goodPassword: "Secret#123"

    function login(user, password) {
        var s = screen()
        typeName(user)
        if (password !== undefined)
            named(s, "passwordInput").text = password
        mouseClick(named(s, "loginButton"))
    }
    // What the operator types into the name box.
    function typeName(user) { named(named(screen(), "edit_username"), "textField").text = user }
    function errorLine() { return named(screen(), "errorText").text }
    function resetLink() { return named(screen(), "resetText").text }

    function fillFirstLogin(popup, row) {
        inPopup(popup, "o_first_name").text = row.first
        inPopup(popup, "o_last_name").text = row.last
        inPopup(popup, "o_username").text = row.user
        inPopup(popup, "o_password").text = row.pw
        inPopup(popup, "o_password2").text = row.pw2
        inPopup(popup, "o_passwordhint").text = row.hint || ""
    }

    function test_firstLoginChecks_data() {
        return [
            { tag: "all empty", first: "", last: "", user: "", pw: "", pw2: "",
              errors: ["PLEASE ENTER THE USERNAME", "MUST CONTAIN AT LEAST 5 CHARACTERS", "PLEASE ENTER THE FIRST NAME",
                       "PLEASE ENTER THE LAST NAME", "PLEASE ENTER THE PASSWORD", "PLEASE CONFIRM THE PASSWORD"] },
            { tag: "short user name", first: "Ann", last: "Lee", user: "abcd", pw: goodPassword, pw2: goodPassword,
              errors: ["MUST CONTAIN AT LEAST 5 CHARACTERS"] },
            { tag: "passwords differ", first: "Ann", last: "Lee", user: "annlee", pw: goodPassword, pw2: "Secret#124",
              errors: ["THE PASSWORDS DO NOT MATCH"] },
            { tag: "no upper case", first: "Ann", last: "Lee", user: "annlee", pw: "secret#123", pw2: "secret#123",
              errors: ["MUST CONTAIN AT LEAST ONE UPPERCASE LETTER"] },
            { tag: "too short", first: "Ann", last: "Lee", user: "annlee", pw: "Se#1", pw2: "Se#1",
              errors: ["MUST CONTAIN AT LEAST 8 CHARACTERS"] }
        ]
    }

    function test_firstLoginChecks(row) {
        openWindow()
        var popup = named(screen(), "firstlogin")
        tryVerify(function() { return popup.opened })
        fillFirstLogin(popup, row)
        verify(!popup.save())
        compare(popup.errorList, row.errors)
        verify(popup.visible)
        verify(!AuthenticationManager.isUserAccountPresent())
        // Escape does not dismiss it.
        shellTest.key(win, Qt.Key_Escape)
        verify(popup.visible)
    }

    function test_firstLoginCreatesTheAdministrator() {
        openWindow()
        var popup = named(screen(), "firstlogin")
        tryVerify(function() { return popup.opened })
        fillFirstLogin(popup, { first: "  Ann ", last: "Lee", user: "annlee ", pw: goodPassword, pw2: goodPassword,
                                hint: " cat " })
        mouseClick(inPopup(popup, "saveButton"))
        tryVerify(function() { return !popup.visible })
        compare(shellTest.operatorPermissions("annlee"), 15)
        compare(shellTest.operatorField("annlee", "first_name"), "Ann")
        compare(shellTest.operatorField("annlee", "password_hint"), "cat")
        compare(named(screen(), "edit_username").model, ["annlee"])
        login("annlee", goodPassword)
        tryVerify(function() { return screenName() === "dashboardMain" })
        verify(inWindow("logoutAction").enabled)
    }

    function test_deactivatedOperatorsOpenNoFirstLogin() {
        shellTest.addOperator("sleeper", goodPassword, 15, false)
        openWindow()
        var popup = findChild(screen(), "firstlogin")
        verify(popup === null || !popup.visible)
        compare(named(screen(), "edit_username").model, [""])
    }

    // Neither popup is made before it is opened, and the one made is the one
    // opened again.
    function test_popupsAreMadeWhenFirstOpened() {
        shellTest.addOperator("boss1", goodPassword, 15)
        openWindow({ "PASSWORD_RESET_SECRET": "test-secret" })
        compare(findChild(screen(), "firstlogin"), null)
        compare(findChild(screen(), "resetPassword"), null)
        login("boss1", "Wrong#123")
        mouseClick(named(screen(), "resetText"))
        var popup = named(screen(), "resetPassword")
        tryVerify(function() { return popup.opened })
        popup.close()
        tryVerify(function() { return !popup.visible })
        login("boss1", "Wrong#123")
        mouseClick(named(screen(), "resetText"))
        tryVerify(function() { return popup.opened })
        compare(named(screen(), "resetPassword"), popup)
        compare(popup.username, "boss1")
    }

    function test_hintFromTheThirdFailure() {
        shellTest.addOperator("alice", goodPassword, 4, true, "my cat")
        openWindow()
        compare(named(screen(), "edit_username").editText, "alice")
        login("alice", "Wrong#123")
        compare(errorLine(), "Login failed. Please try again.")
        compare(named(screen(), "passwordInput").text, "")
        login("alice", "Wrong#123")
        compare(errorLine(), "Login failed. Please try again.")
        compare(resetLink(), "")  // not an administrator
        login("alice", "Wrong#123")
        compare(errorLine(), "Hint: my cat")
        compare(screen().attempts, 3)
        // Another name starts the count anew.
        typeName("alicia")
        compare(errorLine(), "")
        compare(screen().attempts, 0)
        login("", "")
        compare(errorLine(), "Please enter username and password.")
        compare(screen().attempts, 0)
    }

    function test_spacesAroundTheNameAreIgnored() {
        shellTest.addOperator("alice", goodPassword, 4)
        openWindow()
        login("  alice ", " " + goodPassword + " ")
        tryVerify(function() { return screenName() === "dashboardMain" })
        compare(AuthenticationManager.username(), "alice")
    }

    function test_resetWithTheSupportCode() {
        shellTest.addOperator("boss1", goodPassword, 15, true, "old hint")
        openWindow({ "PASSWORD_RESET_SECRET": "test-secret", "SUPPORT_EMAIL": "help@example.org" })
        login("boss1", "Wrong#123")
        compare(resetLink(), "Forgot password?")
        mouseClick(named(screen(), "resetText"))
        var popup = named(screen(), "resetPassword")
        tryVerify(function() { return popup.opened })
        compare(popup.username, "boss1")
        verify(/^[0-9a-f]{6}$/.test(popup.userCode), popup.userCode)
        verify(inPopup(popup, "instructions").text.indexOf("mailto:help@example.org?subject=Vendrix - Reset Code request&body=User Code: "
                                                           + popup.userCode) >= 0)
        var code = inPopup(popup, "resetCodeField")
        var pw = inPopup(popup, "newPasswordField")
        var pw2 = inPopup(popup, "confirmPasswordField")

        code.text = "zzzz"
        pw.text = "Fresh#456"
        pw2.text = "Fresh#456"
        verify(!popup.reset())
        verify(code.errorFlag)
        compare(code.error_text, "INVALID RESET CODE")
        verify(popup.visible)

        var changed = signalSpy.createObject(loginCase, { target: popup, signalName: "passwordChanged" })
        code.text = shellTest.resetCodeFor("boss1")
        verify(popup.reset())
        compare(changed.count, 1)
        verify(!popup.visible)
        verify(named(screen(), "resetDoneDialog").visible)
        compare(errorLine(), "")
        compare(resetLink(), "")
        compare(shellTest.operatorField("boss1", "password_hint"), "")
        named(screen(), "resetDoneDialog").close()
        login("boss1", "Fresh#456")
        tryVerify(function() { return screenName() === "dashboardMain" })
    }

    function test_resetTryLimit() {
        shellTest.addOperator("boss1", goodPassword, 15)
        openWindow({ "PASSWORD_RESET_SECRET": "test-secret" })
        login("boss1", "Wrong#123")
        mouseClick(named(screen(), "resetText"))
        var popup = named(screen(), "resetPassword")
        tryVerify(function() { return popup.opened })
        var code = inPopup(popup, "resetCodeField")
        inPopup(popup, "newPasswordField").text = "Fresh#456"
        inPopup(popup, "confirmPasswordField").text = "Fresh#456"
        for (var i = 0; i < 3; ++i) {
            code.text = "bad" + i
            verify(!popup.reset())
        }
        // The right code comes too late: the record refuses it, and says why.
        code.text = shellTest.resetCodeFor("boss1")
        verify(!popup.reset())
        compare(code.error_text, "INVALID RESET CODE")
        verify(!named(screen(), "resetFailedDialog").visible)
        // An empty code is caught before the record is asked.
        code.text = ""
        verify(!popup.reset())
        compare(code.error_text, "PLEASE ENTER THE RESET CODE")
    }

    function test_loginWithoutPassword() {
        shellTest.addOperator("nurse", goodPassword, 4)
        shellTest.setRequirePassword(false)
        openWindow()
        compare(named(screen(), "loginPanel").height, 205)
        verify(!named(screen(), "passwordInput").visible)
        login("nobody")
        compare(errorLine(), "Username not found. Please try again.")
        typeName("nurse")
        named(screen(), "edit_username").accepted()
        tryVerify(function() { return screenName() === "dashboardMain" })
        compare(AuthenticationManager.username(), "nurse")
    }

    function test_automaticLogin_data() {
        return [
            { tag: "active operator 1", add: true, active: true, screen: "dashboardMain" },
            { tag: "inactive operator 1", add: true, active: false, screen: "loginScreen" },
            { tag: "no operator 1", add: false, active: true, screen: "loginScreen" }
        ]
    }

    function test_automaticLogin(row) {
        compare(shellTest.addOperator("first", goodPassword, 15, row.active), 1)
        if (!row.add) {
            shellTest.addOperator("second", goodPassword, 15, true)
            shellTest.removeOperator(1)
        }
        openWindow({ "AUTO_LOGIN": true })
        compare(screenName(), row.screen)
        verify(!inWindow("logoutAction").enabled)
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
}
