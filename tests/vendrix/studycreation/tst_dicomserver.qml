import QtQuick
import QtTest
import VDXCommon
import "../../../VDX_Sandbox/qml"

// The DICOM server configuration popup: an address with its scheme or a bare
// host, a port written into the address, the reason of a failed connection
// shown in the popup, the notice on plain HTTP with credentials, and a save
// refused to an operator who may not change the settings.
StudyHost {
    id: host

    property var popup: null
    property int archivePort: 0

    Component {
        id: popupComponent
        DicomServerPopup {}
    }

    TestCase {
        name: "DicomServer"
        when: windowShown

        function initTestCase() {
            archivePort = fixture.startArchiveServer()
        }

        function cleanupTestCase() {
            fixture.stopArchiveServer()
        }

        function init() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            fixture.logAs(15)
            DicomManager.deleteConfiguration()
            popup = popupComponent.createObject(host)
            verify(popup)
            popup.open()
            tryCompare(popup, "opened", true)
        }

        function cleanup() {
            fixture.logAs(15)
            popup.close()
            tryCompare(DicomManager, "loading", false, 20000)
            popup.destroy()
            popup = null
        }

        function field(name) {
            var found = findChild(popup.contentItem, name)
            verify(found, "no field " + name)
            return found
        }

        // Types `text` key by key into a field, as an operator does.
        function type(name, text) {
            var input = findChild(field(name), "input")
            mouseClick(input)
            input.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
        }

        function shot(name) {
            var dir = fixture.shotsDir()
            if (dir === "")
                return
            wait(400)
            grabImage(host.Window.window.contentItem).save(dir + "/dicomserver_" + name + ".png")
        }

        function test_a_address_takes_a_scheme_data() {
            return [
                { tag: "http", typed: "http://127.0.0.1", shown: "http://127.0.0.1" },
                { tag: "https host name", typed: "https://archive.example", shown: "https://archive.example" },
                { tag: "capital scheme", typed: "HTTP://Host-1.example", shown: "HTTP://Host-1.example" },
                { tag: "bare host", typed: "127.0.0.1", shown: "127.0.0.1" },
                { tag: "with a port", typed: "http://127.0.0.1:8042", shown: "http://127.0.0.1:8042" },
                { tag: "no blanks", typed: "http://a b.example", shown: "http://ab.example" }
            ]
        }
        function test_a_address_takes_a_scheme(data) {
            type("address", data.typed)
            compare(field("address").text, data.shown)
        }

        function test_b_save_takes_the_port_of_the_address() {
            type("address", "http://127.0.0.1:8042/")
            mouseClick(field("saveButton"))
            compare(DicomManager.ipAddress, "http://127.0.0.1")
            compare(DicomManager.port, 8042)
            compare(fixture.scalar("SELECT address || ' ' || port FROM dicom_server WHERE id = 1"), "http://127.0.0.1 8042")
            compare(field("port").text, "8042")
            // Two different ports: nothing is stored, the address says why.
            type("address", "https://archive.example:9000")
            type("port", "8042")
            mouseClick(field("saveButton"))
            verify(field("address").errorFlag)
            compare(field("address").error_text, "THE ADDRESS NAMES ANOTHER PORT THAN THE PORT FIELD")
            compare(fixture.scalar("SELECT address FROM dicom_server WHERE id = 1"), "http://127.0.0.1")
        }

        function test_c_reason_of_a_failure_is_shown_data() {
            return [
                { tag: "closed port", address: "http://127.0.0.1", port: "1", user: "", password: "",
                  reason: "Connection refused" },
                { tag: "unknown host", address: "http://no-such-host.invalid", port: "", user: "", password: "",
                  reason: "Host not found" },
                { tag: "wrong password", address: "http://127.0.0.1", port: "archive", user: "vdx",
                  password: "wrong", reason: "The server refused the user name and password (HTTP 401)" },
                { tag: "credentials without http://", address: "127.0.0.1", port: "archive", user: "vdx",
                  password: "wrong", reason: "tried over HTTPS only" }
            ]
        }
        function test_c_reason_of_a_failure_is_shown(data) {
            if (data.port === "archive" && archivePort <= 0)
                skip("Orthanc is not installed (make deps)")
            type("address", data.address)
            type("port", data.port === "archive" ? String(archivePort) : data.port)
            type("username", data.user)
            if (data.password !== "")
                field("password").text = data.password
            mouseClick(field("saveButton"))
            var reason = field("connectionError")
            tryVerify(function() { return reason.visible && reason.text.indexOf(data.reason) >= 0 }, 20000,
                      "the popup shows: " + reason.text)
            compare(findChild(popup.contentItem, "statusMark").imageSource, "qrc:/VDX_Common/images/cancel.png")
            shot(data.tag.replace(/[^a-z]+/g, "_"))
        }

        function test_d_plain_http_notice_data() {
            return [
                { tag: "http with a user name", address: "http://127.0.0.1", user: "op", shown: true },
                { tag: "https with a user name", address: "https://127.0.0.1", user: "op", shown: false },
                { tag: "bare host with a user name", address: "127.0.0.1", user: "op", shown: false },
                { tag: "http without credentials", address: "http://127.0.0.1", user: "", shown: false }
            ]
        }
        function test_d_plain_http_notice(data) {
            type("address", data.address)
            type("username", data.user)
            compare(field("plainHttpNotice").visible, data.shown)
            if (data.shown)
                shot("plain_http")
        }

        function test_e_save_needs_the_settings_right() {
            type("address", "http://127.0.0.1")
            mouseClick(field("saveButton"))
            compare(fixture.scalar("SELECT COUNT(*) FROM dicom_server"), 1)
            // The stored server is tried at once; its answer must not land
            // on the refusal below and take its place.
            tryCompare(DicomManager, "loading", false, 20000)
            fixture.logAs(12) // reads and writes archives, may not change the settings
            type("address", "https://elsewhere.example")
            mouseClick(field("saveButton"))
            compare(fixture.scalar("SELECT address FROM dicom_server WHERE id = 1"), "http://127.0.0.1")
            var reason = field("connectionError")
            tryVerify(function() { return reason.visible && reason.text.indexOf("may change the settings") >= 0 }, 5000,
                      "refusal not shown: \"" + reason.text + "\", shown " + reason.visible)
            // What was typed stays in the form.
            compare(field("address").text, "https://elsewhere.example")
            mouseClick(field("deleteButton"))
            compare(fixture.scalar("SELECT COUNT(*) FROM dicom_server"), 1)
            shot("refused")
        }
    }
}
