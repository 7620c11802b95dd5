import QtQuick
import QtTest
import VDXCommon

// The analysis-mode selector and the plug-in icon tile.
TestHost {
    id: host

    ListModel {
        id: modes
        ListElement { value: 0; name: "IMT"; iconPath: "qrc:/VDX_Common/images/imt.png"; enabled: true }
        ListElement { value: 1; name: "Stiffness"; iconPath: "qrc:/VDX_Common/images/stiffness.png"; enabled: true }
        ListElement { value: 2; name: "Doppler"; iconPath: "qrc:/VDX_Common/images/doppler.png"; enabled: true }
    }
    Component { id: selectorComponent; ModeSelector { x: 200; y: 50; height: 28; model: modes; modelIndex: 1; showLabel: true; labelPostText: " - Analysis" } }
    Component { id: tileComponent; AppIcon { width: 40; height: 40 } }
    Component { id: spyComponent; SignalSpy {} }
    QtObject {
        id: orlin
        function getPluginUUID() { return "{11111111-1111-1111-1111-111111111111}" }
        function getPluginName() { return "Orlin" }
    }
    QtObject {
        id: tamsel
        function getPluginUUID() { return "{22222222-2222-2222-2222-222222222222}" }
        function getPluginName() { return "Tamsel" }
    }

    TestCase {
        name: "ModeSelector"
        when: windowShown

        function init() {
            host.resetHost()
            modes.setProperty(2, "enabled", true)
        }

        function test_snapshotsAndFace() {
            var s = createTemporaryObject(selectorComponent, host)
            compare(s.allModes.length, 3)
            compare(s.missingModes.length, 2)
            compare(s.missingModes[0].name, "IMT")
            compare(findChild(s, "faceLabel").text, "Stiffness - Analysis")
            compare(s.getAnalysisModeName(5), "")
            compare(s.getModeEnabled(-1), false)
            s.modelIndex = -1
            compare(findChild(s, "faceLabel").text, " - Analysis")
            verify(Qt.colorEqual(findChild(s, "faceLabel").color, "#666"))
        }

        function test_choosingReportsThroughMinusOne() {
            var s = createTemporaryObject(selectorComponent, host)
            var spy = createTemporaryObject(spyComponent, host, { target: s, signalName: "targetIndexChanged" })
            focusManager.groups = [s]
            KeyboardNavigation.keyboardActive = true
            verify(s.activeFocus)
            keyClick(Qt.Key_Space)
            var popup = findChild(s, "modesPopup")
            verify(popup.visible)
            compare(popup.height, 3 * 38 + 2 * 5 + 20)
            // The popup's list becomes the only focus group, a little later.
            var list = findChild(s, "modeList")
            tryVerify(function() { return list.currentItem && list.currentItem.activeFocus })
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(function() { return !popup.visible })
            compare(spy.count, 1, "from the start value -1 the step through -1 changes nothing")
            compare(s.targetIndex, 1)
            compare(focusManager.groups.length, 1)
            compare(focusManager.groups[0], s, "closing gives the screen's groups back")
            // The same entry again still gives two changes.
            keyClick(Qt.Key_Space)
            tryVerify(function() { return list.currentItem && list.currentItem.activeFocus })
            compare(list.currentIndex, 1)
            keyClick(Qt.Key_Return)
            compare(spy.count, 3)
            compare(s.targetIndex, 1)
        }

        function test_lockedDoesNotOpen() {
            var s = createTemporaryObject(selectorComponent, host, { locked: true })
            focusManager.groups = [s]
            KeyboardNavigation.keyboardActive = true
            keyClick(Qt.Key_Space)
            verify(!findChild(s, "modesPopup").visible)
            mouseClick(findChild(s, "frame"))
            verify(!findChild(s, "modesPopup").visible)
        }

        function test_greyFaceAfterRefresh() {
            var s = createTemporaryObject(selectorComponent, host, { modelIndex: 2 })
            verify(findChild(s, "modeIcon").visible)
            modes.setProperty(2, "enabled", false)
            verify(findChild(s, "modeIcon").visible, "snapshots change only on refresh")
            s.refresh()
            verify(!findChild(s, "modeIcon").visible)
            verify(findChild(s, "greyIcon").visible)
        }

        function test_tileDotColourAndIcon_data() {
            return [
                { tag: "Orlin", plugin: orlin, colour: "#2fa0f7" },
                { tag: "Tamsel", plugin: tamsel, colour: "red" }
            ]
        }

        function test_tileDotColourAndIcon(data) {
            var t = createTemporaryObject(tileComponent, host, { plugin: data.plugin, enlarge: true })
            verify(Qt.colorEqual(t.pointColor, data.colour))
            var icon = findChild(t, "pluginIcon")
            tryCompare(icon, "status", Image.Ready)
            compare(icon.width, 40)
            mouseMove(t, 20, 20)
            compare(icon.width, 44)
            mousePress(t, 20, 20)
            compare(icon.width, 40)
            mouseRelease(t, 20, 20)
            t.animation = true
            verify(findChild(t, "busyDot").visible)
            t.animation = false
            verify(!findChild(t, "busyDot").visible)
        }
    }
}
