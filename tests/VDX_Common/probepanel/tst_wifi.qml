import QtQuick
import QtTest
import VDXCommon
import "../qml"
import "../qmlsupport/settle.js" as Settle

// Joining a wireless scanner's network from the panel: the popup at start,
// the scan results, a stored key in one click, a typed key that reaches the
// join only, a failed join, and both ways of cancelling.
TestHost {
    id: host
    width: 1400
    height: 900

    Component {
        id: panelComponent
        ProbePanel {
            width: 1300
            height: 800
            plugin: probeTools.plugin
        }
    }

    TestCase {
        name: "ProbePanelWifi"
        when: windowShown

        property var panel: null
        property var wifi: null
        readonly property string network: "DIRECT-kx12-HD3-Clarius-with-a-rather-long-name"

        function part(name) {
            var item = findChild(panel, name)
            verify(item !== null, "no " + name)
            return item
        }

        function init() {
            host.resetHost()
            probeTools.resetScanners()
            probeTools.setSimulator(true)
            probeTools.setOnProbeNetwork(false)
            probeTools.clearLog()
            panel = createTemporaryObject(panelComponent, host)
            panel.initialize("CLARIUS")
            wifi = probeTools.wifi()
            verify(wifi !== null)
        }

        function cleanup() {
            Settle.gone(this, panel)
            panel = null
        }

        function row() {
            var list = part("networkList")
            tryCompare(list, "count", 1)
            return list.itemAtIndex(0)
        }

        function test_opensSearching() {
            var popup = part("networkPopup")
            tryCompare(popup, "visible", true)
            compare(wifi.calls(), ["autoScanNetworks"])
            compare(part("networkStatus").text, "Searching for networks...")
            compare(part("networkList").visible, false)
            wifi.publish([])
            compare(part("networkStatus").text.indexOf("There are no available direct Wi-Fi networks"), 0)
            wifi.publish([network])
            compare(part("networkList").visible, true)
            compare(part("networkStatus").visible, false)
            compare(row().elide, Text.ElideMiddle)
        }

        function test_storedKeyOneClick() {
            wifi.storeKey(network)
            wifi.acceptKey(network, "whatever")
            wifi.publish([network])
            mouseClick(row())
            compare(wifi.calls(), ["autoScanNetworks", "checkSavedPassword " + network,
                                   "connectToNetwork " + network + " stored"])
            compare(part("passwordDialog").visible, false)
            tryCompare(part("networkPopup"), "visible", false)
        }

        function test_typedKeyGoesToTheJoinOnly() {
            wifi.acceptKey(network, "s3cretKey42")
            wifi.publish([network])
            mouseClick(row())
            compare(wifi.autoScanning(), false)
            var dialog = part("passwordDialog")
            tryCompare(dialog, "visible", true)
            var input = part("passwordInput")
            compare(input.echoMode, TextInput.Password)
            input.forceActiveFocus()
            input.text = "s3cretKey42"
            compare(input.text, "s3cretKey42")
            keyClick(Qt.Key_Return)
            tryCompare(part("networkPopup"), "visible", false)
            compare(wifi.calls()[2], "connectToNetwork " + network + " key given")
            compare(input.text, "")
            compare(probeTools.logged("s3cret"), false)
        }

        function test_failedJoinStaysOpen() {
            wifi.acceptKey(network, "right")
            wifi.publish([network])
            mouseClick(row())
            var dialog = part("passwordDialog")
            tryCompare(dialog, "visible", true)
            part("passwordInput").text = "wrong"
            dialog.accept()
            compare(part("wifiErrorMessage").text,
                    "Failed to connect to the network " + network + ", please try again.")
            compare(part("networkPopup").visible, true)
            compare(part("networkList").count, 1)
        }

        function test_cancelKeyRestartsScanning() {
            wifi.publish([network])
            mouseClick(row())
            var dialog = part("passwordDialog")
            tryCompare(dialog, "visible", true)
            dialog.reject()
            compare(wifi.autoScanning(), true)
            compare(part("networkPopup").visible, true)
        }

        function test_cancelPopup() {
            mouseClick(part("wifiCancelButton"))
            compare(wifi.autoScanning(), false)
            tryCompare(part("networkPopup"), "visible", false)
            compare(wifi.calls(), ["autoScanNetworks", "stopAutoScanningNetworks"])
        }
    }
}
