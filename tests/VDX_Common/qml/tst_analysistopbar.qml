import QtQuick
import QtTest
import VDXCommon

// The analysis screens' shared top bar: which buttons a screen's state arms,
// what a click reports, and the plug-in's own buttons on the right.
TestHost {
    id: host

    QtObject {
        id: fakePlugin
        function getPluginName() { return "Fake" }
        function getPluginUUID() { return "fake-uuid" }
    }

    Component {
        id: barComponent
        AnalysisTopBar {
            width: 1366
            plugin: fakePlugin
            analysisModes: ListModel {
                ListElement { value: 0; name: "IMT"; iconPath: "qrc:/VDX_Common/images/imt.png"; enabled: true }
            }
            AnalysisBarButton { objectName: "firstRight" }
            AnalysisBarButton { objectName: "secondRight" }
        }
    }
    Component { id: spyComponent; SignalSpy {} }

    TestCase {
        name: "AnalysisTopBar"
        when: windowShown

        readonly property var leaving: ["homeButton", "archiveButton", "openSourceButton", "tagButton",
                                        "presetsButton", "generalSettingsButton"]

        function init() {
            host.resetHost()
        }

        function test_armedByState_data() {
            return [
                { tag: "idle", modify: false, collecting: false, creating: false, leave: true, setup: true, modes: true },
                { tag: "collecting", modify: false, collecting: true, creating: false, leave: false, setup: true, modes: false },
                { tag: "editing", modify: true, collecting: false, creating: false, leave: false, setup: false, modes: false },
                { tag: "drawing", modify: true, collecting: false, creating: true, leave: false, setup: false, modes: false },
            ]
        }
        function test_armedByState(data) {
            const bar = createTemporaryObject(barComponent, host, { objectModifyMode: data.modify,
                                              dataCollecting: data.collecting, objectCreationMode: data.creating,
                                              creationTitle: "Trace it" })
            for (const name of leaving)
                compare(findChild(bar, name).armed, data.leave, name)
            compare(findChild(bar, "setupPanelButton").armed, data.setup)
            const selector = findChild(bar, "modeSelectorCenter")
            compare(selector.visible && selector.enabled, data.modes)
            compare(findChild(bar, "creationTitle").visible, data.creating)
            compare(findChild(bar, "cancelOperation").visible, data.creating)
        }

        function test_clickReports_data() {
            return [
                { tag: "home", button: "homeButton", signal: "homeClicked" },
                { tag: "archive", button: "archiveButton", signal: "archiveClicked" },
                { tag: "new source", button: "openSourceButton", signal: "newSourceClicked" },
                { tag: "set-up panel", button: "setupPanelButton", signal: "setupPanelToggled" },
                { tag: "tags", button: "tagButton", signal: "tagsClicked" },
                { tag: "presets", button: "presetsButton", signal: "presetsClicked" },
                { tag: "plug-in icon", button: "appIconLeft", signal: "appIconClicked" },
            ]
        }
        function test_clickReports(data) {
            const bar = createTemporaryObject(barComponent, host)
            const spy = createTemporaryObject(spyComponent, host, { target: bar, signalName: data.signal })
            mouseClick(findChild(bar, data.button))
            compare(spy.count, 1)
            bar.dataCollecting = true
            bar.objectModifyMode = data.tag !== "plug-in icon"
            mouseClick(findChild(bar, data.button))
            compare(spy.count, data.tag === "plug-in icon" ? 2 : 1, "a disarmed button reported a click")
        }

        function test_drawingHintAndCancel() {
            const bar = createTemporaryObject(barComponent, host, { objectModifyMode: true, objectCreationMode: true,
                                              creationTitle: "Trace the B-Mode ROI" })
            compare(findChild(bar, "creationTitle").text, "Trace the B-Mode ROI")
            const spy = createTemporaryObject(spyComponent, host, { target: bar, signalName: "cancelOperationClicked" })
            mouseClick(findChild(bar, "cancelOperation"))
            compare(spy.count, 1)
        }

        function test_namesAndBadges() {
            const bar = createTemporaryObject(barComponent, host, { presetsButtonName: "presetInterfaceButton",
                                              savedTags: 3, reAnalyzeMode: true, setupPanelShown: true })
            verify(findChild(bar, "presetInterfaceButton") !== null)
            compare(findChild(bar, "presetsButton"), null)
            compare(findChild(bar, "tagButton").badgeValue, "3")
            verify(findChild(bar, "tagButton").viewBadge)
            verify(!findChild(bar, "openSourceButton").visible, "new source offered while analysing again")
            compare(findChild(bar, "setupPanelButton").tooltipText, "Hide Setup Panel")
            compare(bar.leftGroups.length, 9)
        }

        function test_pluginButtonsOnTheRightInOrder() {
            const bar = createTemporaryObject(barComponent, host)
            const first = findChild(bar, "firstRight"), second = findChild(bar, "secondRight")
            tryVerify(function() { return second.x > first.x })
            const right = second.mapToItem(bar, second.width, 0).x
            compare(right, bar.width)
            compare(second.width, GlobalStyle.topBarButtonDim)
        }
    }
}
