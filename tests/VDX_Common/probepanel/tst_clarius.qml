import QtQuick
import QtTest
import VDXCommon
import "../qml"
import "../qmlsupport/settle.js" as Settle

// The panel over the simulated wireless scanner: address and port, the
// connection and its loss, the firewall case, scan and freeze, the mode
// read-out and the start preset on the first connection only.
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
        name: "ProbePanelClarius"
        when: windowShown

        property var panel: null

        function part(name) {
            var item = findChild(panel, name)
            verify(item !== null, "no " + name)
            return item
        }

        function open() {
            panel = createTemporaryObject(panelComponent, host)
            verify(panel !== null)
            panel.initialize("CLARIUS")
            compare(panel.isClarius, true)
            return panel
        }

        function connectTo(address, port) {
            part("clariusIpAddress").text = address
            part("clariusPort").text = port
            mouseClick(part("scanButton"))
        }

        function connected() {
            connectTo("127.0.0.1", "5828")
            tryCompare(part("scanButton"), "text", "Scan", 5000)
            compare(part("scanButton").enabled, true)
        }

        function init() {
            host.resetHost()
            probeTools.resetScanners()
            probeTools.setSimulator(true)
            probeTools.setOnProbeNetwork(true)
            probeTools.clearPresets()
            PresetManager.refresh()
            probeTools.clearFrames()
        }

        function cleanup() {
            Settle.gone(this, panel)
            panel = null
        }

        function test_waitsForConnection() {
            open()
            compare(part("scanButton").text, "Connect")
            compare(part("ipBox").visible, true)
            compare(part("portBox").visible, true)
            compare(part("readouts").visible, false)
            compare(part("pageNavigation").visible, false)
            compare(part("leftColumn").enabled, false)
            compare(part("networkPopup").visible, false)
            compare(part("presetInterface").modality, undefined)
            compare(part("clariusControlsPage").visible, true)
        }

        function test_badAddressOrPort_data() {
            return [
                { tag: "no port", address: "127.0.0.1", port: "", says: "port" },
                { tag: "port above 65535", address: "127.0.0.1", port: "99999", says: "port" },
                { tag: "port 0", address: "127.0.0.1", port: "0", says: "port" },
                { tag: "three parts", address: "127.0.0.", port: "5828", says: "IP address" },
                { tag: "markup", address: "<b>1</b>", port: "5828", says: "&lt;b&gt;" }
            ]
        }

        function test_badAddressOrPort(data) {
            open()
            connectTo(data.address, data.port)
            var warning = part("addressWarning")
            tryCompare(warning, "visible", true)
            verify(warning.text.indexOf(data.says) >= 0, warning.text)
            compare(part("scanButton").text, "Connect")
            compare(part("scanButton").enabled, true)
            Settle.picture(this, host) // nothing more comes of it
            compare(probeTools.clariusConnected(), false)
            warning.close()
        }

        function test_typedAddressAndPortStayInRange() {
            open()
            var address = part("clariusIpAddress")
            var port = part("clariusPort")
            address.text = ""
            address.forceActiveFocus()
            keyClick(Qt.Key_2); keyClick(Qt.Key_5); keyClick(Qt.Key_6)
            compare(address.text, "25")
            port.text = ""
            port.forceActiveFocus()
            for (var i = 0; i < 6; ++i)
                keyClick(Qt.Key_1)
            compare(port.text, "11111")
        }

        function test_connectScanFreeze() {
            open()
            connectTo("127.0.0.1", "5828")
            compare(part("scanButton").enabled, false)
            tryCompare(part("scanButton"), "text", "Scan", 5000)
            compare(part("scanButton").enabled, true)
            compare(part("leftColumn").enabled, true)
            compare(part("clariusControlsPage").initialized, true)
            verify(part("probeInfos").text.indexOf("Probe ID = ") >= 0)
            // The first connection brings the scanner's start preset.
            compare(part("presetInterface").modality, "Clarius.tst")
            tryCompare(part("presetInterface"), "currentPreset", "default")
            mouseClick(part("scanButton"))
            tryCompare(part("scanButton"), "text", "Freeze", 5000)
            compare(panel.isScan, true)
            tryVerify(function () { return probeTools.framesSeen() >= 2 }, 5000)
            compare(probeTools.lastFrame().type, probeTools.bgra8Type())
            // While recording and scanning the button refuses a freeze, also after a Connect.
            panel.recording = true
            compare(part("scanButton").enabled, false)
            panel.recording = false
            mouseClick(part("scanButton"))
            tryCompare(part("scanButton"), "text", "Scan", 5000)
        }

        // The scanner reports its mode with its images: the start preset asks
        // for B+PW, which shows once it scans.
        function test_modeHeight() {
            open()
            connected()
            panel.startProbe()
            tryCompare(panel, "isPWMode", true, 5000)
            compare(panel.pwGraphHeight, 128)
            part("probeManager").setBMode()
            tryCompare(panel, "isPWMode", false, 5000)
            compare(panel.pwGraphHeight, 0)
            panel.stopProbe()
        }

        function test_refusedConnection() {
            open()
            connectTo("127.0.0.1", "5829")
            tryCompare(part("clariusConnectionWarning"), "visible", true, 5000)
            compare(part("scanButton").text, "Connect")
            compare(part("scanButton").enabled, true)
            compare(part("leftColumn").enabled, false)
            part("clariusConnectionWarning").close()
        }

        function test_lossAndReconnect() {
            open()
            connected()
            tryCompare(part("presetInterface"), "currentPreset", "default")
            mouseClick(part("scanButton"))
            tryCompare(panel, "isScan", true, 5000)
            part("presetInterface").currentPreset = "kept"
            probeTools.dropClariusConnection()
            tryCompare(part("clariusConnectionLost"), "visible", true, 5000)
            compare(part("scanButton").text, "Connect")
            compare(panel.isScan, false)
            compare(part("probeInfos").text, "NO PROBE CONNECTED")
            compare(part("clariusControlsPage").initialized, false)
            compare(part("leftColumn").enabled, true)
            part("clariusConnectionLost").close()
            connected()
            compare(part("clariusControlsPage").initialized, true)
            Settle.picture(this, host) // nothing more comes of it
            compare(part("presetInterface").currentPreset, "kept")
        }

        function test_firewall() {
            probeTools.setClariusStreaming(false)
            open()
            connected()
            mouseClick(part("scanButton"))
            tryCompare(part("firewallWarning"), "visible", true, 8000)
            compare(part("scanButton").text, "Scan")
            compare(panel.isScan, false)
            part("firewallWarning").close()
        }
    }
}
