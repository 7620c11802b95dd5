import QtQuick
import QtTest
import VDXCommon
import VDX_Orlin
import "../../VDX_Common/qml"
import "../../VDX_Common/qmlsupport/settle.js" as Settle

// The FMD analysis screen driven by the keyboard alone, over the scripted
// plug-in object: the screen's focus groups pushed at creation and popped at
// destruction, the Tab and Backtab walk over what can take the focus, the set-up
// blocks entered and left (Space, Enter, Return; Escape), their edit popups
// holding the keyboard while open, and the moves the screen makes by itself
// (start and pause, Next disappearing, a page change, a ROI handing Tab on).
TestHost {
    id: host
    width: 1600
    height: 1000

    Loader { id: loader; anchors.fill: parent }

    TestCase {
        name: "FmdAnalysisKeys"
        when: windowShown

        function findNamed(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            const kids = item.children !== undefined ? item.children : []
            for (let i = 0; i < kids.length; ++i) {
                const hit = findNamed(kids[i], name)
                if (hit)
                    return hit
            }
            return null
        }

        function open(origin, groupsBefore) {
            host.resetHost()
            if (groupsBefore)
                fm.groups = groupsBefore
            FMD.stop()
            FMD.currentStudy = null
            FMD.currentStudyFile = null
            loader.source = ""
            const resets = FMD.resets
            loader.setSource("qrc:/VDX_Orlin/qml/FMD_Analysis.qml",
                             { "processingMode": "ANALYSIS_MODE", "sourceOrigin": origin, "sourceType": "Video file" })
            tryCompare(loader, "status", Loader.Ready, 10000)
            const screen = loader.item
            tryVerify(function() { return FMD.resets === resets + 1 }, 5000)
            tryVerify(function() { return screen.dopplerRoi !== null }, 5000)
            return screen
        }

        function cleanup() { loader.source = "" }

        readonly property var fm: host.focusManager

        function current() { return fm.groups[fm.currentIndex] }
        function currentName() { return current() ? current().objectName : "" }

        // The keyboard turns on as the main window does it: the focus goes to
        // the first group that can take it.
        function startKeyboard() {
            KeyboardNavigation.keyboardActive = true
            tryVerify(function() { return current() && current().activeFocus }, 2000)
        }

        function pressOn(key) {
            keyClick(key)
            // The focus steps the key starts run on the next turn of the
            // event loop; the callers check where the focus landed.
            wait(0)
        }

        function goToPage(screen, idx) {
            const panel = screen.studioSetupPanel
            while (panel.idxItem < idx) {
                const from = panel.idxItem
                panel.goNext(from)
                tryVerify(function() { return panel.idxItem > from }, 3000)
            }
            Settle.picture(this, host) // the page transition
        }

        function test_groupsPushedAndPopped() {
            const before = [host]
            const screen = open("VIDEOFILE", before)
            compare(fm.groupStack.length, 1, "the screen pushes its groups once")
            compare(fm.groupStack[0].groups, before)
            compare(fm.groups, screen.focusGroups)
            loader.source = ""
            compare(fm.groupStack.length, 0, "and pops them when it goes")
            compare(fm.groups, before)
        }

        function test_noGroupsWithoutKeyboardNavigation() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            FMD.stop()
            loader.setSource("qrc:/VDX_Orlin/qml/FMD_Analysis.qml",
                             { "processingMode": "ANALYSIS_MODE", "sourceOrigin": "VIDEOFILE" })
            tryCompare(loader, "status", Loader.Ready, 10000)
            compare(fm.groupStack.length, 0)
            compare(fm.groups.length, 0)
            loader.source = ""
            compare(fm.groupStack.length, 0, "nothing popped that was not pushed")
        }

        // A fresh video-file screen on its timeline step: Tab visits what is
        // shown and armed, in the screen's order, and wraps; Backtab walks back.
        function test_tabWalk() {
            const screen = open("VIDEOFILE")
            startKeyboard()
            const expected = ["modeSelectorCenter", "timelineBlock", "infoButton", "buttonN",
                              "appIconLeft", "homeButton", "archiveButton", "openSourceButton",
                              "setupPanelButton", "tagButton", "presetsButton", "generalSettingsButton"]
            const player = screen.player.focusGroups.filter(function(g) { return fm.isValidSelectable(g) })
            const walk = [currentName()]
            for (let i = 0; i < expected.length + player.length; ++i) {
                pressOn(Qt.Key_Tab)
                verify(current().activeFocus, "the focused group holds the keyboard: " + currentName())
                walk.push(currentName())
            }
            const want = expected.slice(0, 4).concat(player.map(function(g) { return g.objectName }))
                         .concat(expected.slice(4)).concat(["modeSelectorCenter"])
            compare(walk, want)
            verify(walk.indexOf("startAnalysisButton") < 0, "a disarmed start is skipped")
            verify(walk.indexOf("buttonP") < 0, "no Previous on the first step")
            pressOn(Qt.Key_Backtab)
            compare(currentName(), "generalSettingsButton", "Backtab wraps back")
            pressOn(Qt.Key_Backtab)
            compare(currentName(), "presetsButton")
        }

        // Space, Enter and Return enter a block: its own groups take the
        // keyboard; Tab moves inside; Escape gives the page's groups back.
        function test_blockProtocol_data() {
            return [ { tag: "space", key: Qt.Key_Space },
                     { tag: "enter", key: Qt.Key_Enter },
                     { tag: "return", key: Qt.Key_Return } ]
        }
        function test_blockProtocol(data) {
            const screen = open("VIDEOFILE")
            goToPage(screen, 2)
            const block = findNamed(screen, "bmodeCalibrationBlock")
            verify(fm.groups.indexOf(block) >= 0, "the page's blocks joined the screen's groups")
            startKeyboard()
            tryVerify(function() { fm.focusGroupItem(block); return block.activeFocus }, 2000)
            pressOn(data.key)
            verify(block.focused)
            compare(fm.groups, block.focusGroups)
            tryVerify(function() { return block.traceButton.activeFocus }, 2000)
            pressOn(Qt.Key_Tab)
            verify(block.lengthBox.activeFocus)
            pressOn(Qt.Key_Tab)
            verify(block.valueButton.activeFocus)
            pressOn(Qt.Key_Tab)
            verify(block.traceButton.activeFocus, "Tab wraps inside the block")
            pressOn(Qt.Key_Escape)
            verify(!block.focused)
            compare(fm.groups, screen.focusGroups)
            verify(block.activeFocus, "Escape comes back to the block")
            pressOn(Qt.Key_Escape)
            compare(fm.groups, screen.focusGroups, "a second Escape pops nothing")
        }

        // The value editor of a block holds the keyboard while open and gives
        // the block's groups back when it closes.
        function test_editPopupHoldsTheKeyboard() {
            const screen = open("VIDEOFILE")
            goToPage(screen, 2)
            const block = findNamed(screen, "bmodeCalibrationBlock")
            startKeyboard()
            tryVerify(function() { fm.focusGroupItem(block); return block.activeFocus }, 2000)
            pressOn(Qt.Key_Return)
            tryVerify(function() { return block.traceButton.activeFocus }, 2000)
            fm.focusGroupItem(block.valueButton)
            pressOn(Qt.Key_Space)
            tryVerify(function() { return block.editPopup.opened }, 3000)
            compare(fm.groups, block.editPopup.focusGroups)
            compare(fm.groupStack.length, 3, "screen, block, editor")
            tryVerify(function() { return block.valueField.defaultFocusItem.activeFocus }, 2000)
            fm.focusGroupItem(block.editPopup.cancelButton)
            pressOn(Qt.Key_Space)
            tryVerify(function() { return !block.editPopup.visible }, 3000)
            compare(fm.groups, block.focusGroups)
            compare(fm.groupStack.length, 2)
        }

        // The screen moves the focus itself: start to pause and back, Next to
        // Previous when Next disappears, and it follows the set-up pages.
        function test_focusMovesByItself() {
            const screen = open("GRABBER")
            startKeyboard()
            screen.startAnalysis()
            verify(screen.topBar.stopButton.activeFocus)
            screen.pauseAnalysis()
            verify(screen.topBar.startButton.activeFocus)

            goToPage(screen, 2)
            const next = findNamed(screen, "buttonN")
            fm.focusGroupItem(next)
            pressOn(Qt.Key_Space)
            tryCompare(screen.studioSetupPanel, "idxItem", 3, 3000)
            verify(findNamed(screen, "buttonP").activeFocus, "Next is gone: Previous takes the focus")
            Settle.picture(this, host) // the page transition
            const roiBlock = findNamed(screen, "dopplerRoiBlock")
            tryVerify(function() { return fm.groups.indexOf(roiBlock) >= 0 }, 2000,
                      "the Doppler page's blocks are in the groups")
            verify(fm.groups.indexOf(findNamed(screen, "timelineBlock")) < 0)
        }

        // A ROI hands Tab and Backtab on to the next and previous group.
        function test_roiTabNavigation() {
            const screen = open("VIDEOFILE")
            startKeyboard()
            const roi = screen.diameterRoi
            fm.focusGroupItem(screen.topBar.modeSelector)
            roi.tabNavigation(true)
            compare(currentName(), "timelineBlock")
            roi.tabNavigation(false)
            compare(currentName(), "modeSelectorCenter")
            KeyboardNavigation.keyboardActive = false
            roi.tabNavigation(true)
            verify(KeyboardNavigation.keyboardActive, "a Tab out of a ROI turns the keyboard mode on")
            KeyboardNavigation.enableKeyboardNavigation = false
            roi.tabNavigation(true)
            compare(currentName(), "modeSelectorCenter", "nothing moves without keyboard navigation")
        }

        // Every measuring object keeps its size on screen: frame pixels per
        // screen pixel follow the fit-to-area scale and the zoom.
        function test_scaleFactor_data() {
            return [ { tag: "fit 0.5", scale: 0.5, zoom: 1, factor: 2.0 },
                     { tag: "fit 0.5, zoom 2", scale: 0.5, zoom: 2, factor: 1.0 },
                     { tag: "fit 1, zoom 4", scale: 1, zoom: 4, factor: 0.25 } ]
        }
        function test_scaleFactor(data) {
            const screen = open("VIDEOFILE")
            const panel = screen.mediaPanel
            panel.areaScale.xScale = data.scale
            panel.areaScale.yScale = data.scale
            panel.areaZoom.xScale = data.zoom
            panel.areaZoom.yScale = data.zoom
            const layer = panel.aWorkAreaVP
            fuzzyCompare(layer.scaleFactor, data.factor, 1e-9)
            for (const item of [screen.diameterRoi, screen.dopplerRoi, screen.diameterCalibrationLine,
                                screen.dopplerXCalibrationLine, screen.dopplerYCalibrationLine])
                fuzzyCompare(item.scaleFactor, data.factor, 1e-9)
            fuzzyCompare(screen.roi_text.scale, data.factor, 1e-9)
            panel.areaScale.xScale = 1
            panel.areaScale.yScale = 1
            panel.areaZoom.xScale = 1
            panel.areaZoom.yScale = 1
        }
    }
}
