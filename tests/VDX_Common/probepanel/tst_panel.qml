import QtQuick
import QtTest
import VDXCommon
import "../qml"
import "../qmlsupport/settle.js" as Settle

// The panel over a simulated Telemed probe: opening and releasing, the
// family, scan and freeze, frames reaching the plug-in, the depth ruler,
// the mode read-outs and the page limits.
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
        name: "ProbePanelTelemed"
        when: windowShown

        property var panel: null

        function part(name) {
            var item = findChild(panel, name)
            verify(item !== null, "no " + name)
            return item
        }

        function open(probeName) {
            panel = createTemporaryObject(panelComponent, host)
            verify(panel !== null)
            panel.initialize(probeName)
            // The simulated probe is no model with a built-in default (nor is
            // a missing probe): the offer of another model's default opens.
            var offer = part("defaultPresetNotPresent")
            tryCompare(offer, "visible", true)
            offer.close()
            return panel
        }

        function init() {
            host.resetHost()
            probeTools.resetScanners()
            probeTools.setSimulator(true)
            probeTools.clearPresets()
            PresetManager.refresh()
            probeTools.clearFrames()
            probeTools.clearLog()
        }

        function cleanup() {
            Settle.gone(this, panel)
            panel = null
            probeTools.restoreFrameClock()
        }

        function test_openedOnceReleasedOnDestruction() {
            open("")
            compare(panel.bInitialized, true)
            compare(panel.isTelemed, true)
            compare(panel.isClarius, false)
            var objects = probeTools.telemedObjects()
            verify(objects > 0)
            var manager = part("probeManager")
            var infos = part("probeInfos").text
            verify(infos.indexOf("Probe ID = ") >= 0, infos)
            panel.initialize("")
            compare(probeTools.telemedObjects(), objects)
            if (panel.findCalls !== undefined)
                compare(panel.findCalls, 1)
            Settle.gone(this, panel)
            panel = null
            compare(probeTools.telemedObjects(), 0)
        }

        // A probe that loads at once runs its loaded steps before the family
        // is known: the first page is filled then, the presets after.
        function test_loadedBeforeFamily() {
            open("TELEMED")
            compare(part("leftColumn").enabled, true)
            compare(part("controlsPage1").initialized, true)
            compare(part("controlsPage2").initialized, false)
            var model = part("probeManager").getProbeModel()
            compare(part("presetInterface").modality, model + ".tst")
            // The known Telemed model's default is offered, and taken on Yes.
            var offer = part("defaultPresetNotPresent")
            verify(offer.text.indexOf(model) >= 0 && offer.text.indexOf("MPRO-L40S") >= 0, offer.text)
            compare(part("presetInterface").currentPreset, "")
            offer.yes()
            compare(part("presetInterface").currentPreset, "default")
            compare(PresetManager.getLastUsedPreset("MPRO-L40S.tst"), "default")
        }

        function test_noProbe() {
            probeTools.setSimulator(false)
            open("TELEMED")
            compare(panel.isTelemed || panel.isClarius || panel.isInterson, false)
            compare(part("leftColumn").enabled, false)
            compare(part("probeInfos").text, "NO PROBE CONNECTED")
            var scan = part("scanButton")
            compare(scan.text, "Scan")
            mouseClick(scan)
            compare(scan.text, "Scan")
            compare(panel.isScan, false)
            compare(probeTools.imageInfo(panel.storeImage()).null, true)
        }

        function test_scanFramesFreeze() {
            open("TELEMED")
            var scan = part("scanButton")
            var player = part("mediaPlayer")
            compare(scan.text, "Scan")
            compare(player.zoomable, false)
            mouseClick(scan)
            compare(scan.text, "Freeze")
            compare(panel.isScan, true)
            compare(player.zoomable, true)
            tryVerify(function () { return probeTools.framesSeen() >= 3 }, 5000)
            var f = probeTools.lastFrame()
            compare(f.type, probeTools.bgra8Type())
            verify(f.width > 0 && f.height > 0)
            compare(panel.videoResolutionWidth, f.width)
            tryVerify(function () { return panel.videoFps > 0 }, 4000)
            var shown = probeTools.imageInfo(panel.storeImage())
            compare(shown.argb32, true)
            compare(shown.width, f.width)
            mouseClick(scan)
            compare(scan.text, "Scan")
            compare(panel.isScan, false)
            compare(player.zoomable, false)
            // A frozen frame can be processed again on request.
            var seen = probeTools.framesSeen()
            Settle.picture(this, host) // the frames on their way are in
            seen = probeTools.framesSeen()
            panel.refreshFrame()
            compare(probeTools.framesSeen(), seen + 1)
        }

        // The recorded time runs with the recording only, frame by frame.
        function test_recordedTime() {
            open("TELEMED")
            var player = part("mediaPlayer")
            panel.startProbe()
            tryVerify(function () { return probeTools.framesSeen() >= 2 }, 5000)
            compare(player.realPosition, 0)
            panel.recording = true
            tryVerify(function () { return player.realPosition > 0.1 }, 5000)
            var f = probeTools.lastFrame()
            verify(Math.abs(f.seconds - player.realPosition) < 0.2, f.seconds + " vs " + player.realPosition)
            // Freeze is refused while recording and scanning.
            compare(part("scanButton").enabled, false)
            panel.recording = false
            compare(part("scanButton").enabled, true)
            player.stopRecording()
            compare(player.realPosition, 0)
            panel.stopProbe()
            compare(part("scanButton").text, "Scan")
        }

        // What the plug-in draws shows on screen and stays out of the recording.
        function test_recordingWithoutPluginDrawings() {
            open("TELEMED")
            var path = probeTools.tempFile("live.mp4")
            panel.outputFile = "file://" + path
            panel.mediaController.initialize()
            panel.startProbe()
            tryVerify(function () { return panel.videoResolutionWidth > 0 }, 5000)
            // The recorder needs the probe's frame rate, known after its first second.
            tryVerify(function () { return panel.videoFps > 0 }, 5000)
            probeTools.setPaintBox(0, 0, panel.videoResolutionWidth / 2, panel.videoResolutionHeight / 2)
            panel.recording = true
            var start = probeTools.framesSeen()
            tryVerify(function () { return probeTools.framesSeen() >= start + 15 }, 10000)
            compare(probeTools.pixelOf(panel.storeImage(), 4, 4), "#ff0000")
            panel.stopProbe()
            panel.mediaController.stopRecording()
            probeTools.setPaintBox(0, 0, 0, 0)
            var recorded = probeTools.recordedCorner(path)
            verify(recorded.frames > 3, JSON.stringify(recorded))
            verify(recorded.redShare >= 0 && recorded.redShare < 0.5, JSON.stringify(recorded))
        }

        // A busy screen loses no frame: the frames the probe delivers while
        // the GUI thread is held up all reach the recording and the plug-in
        // afterwards, each at the place its arrival gives it (25 fps, a
        // place every 40 ms). The probe's own pause leaves places empty;
        // past what may wait, the oldest frames are let go and told.
        function test_busyScreenKeepsTheFrames_data() {
            var steady = [], paused = [], flood = []
            for (var i = 1; i <= 30; ++i)
                steady.push(i)
            paused = [1, 2, 3, 4, 5, 12, 13, 14]
            for (i = 1; i <= 80; ++i)
                flood.push(i)
            return [
                { tag: "held for 30 frames", delivered: steady, kept: steady, lost: 0 },
                { tag: "the probe paused", delivered: paused, kept: paused, lost: 0 },
                { tag: "held past what may wait", delivered: flood, kept: flood.slice(16), lost: 16 }
            ]
        }
        function test_busyScreenKeepsTheFrames(data) {
            var start = 5000 // the frame clock, ms, as the panel opens
            probeTools.setFrameClock(start)
            probeTools.setTelemedStreaming(false)
            open("TELEMED")
            var player = part("mediaPlayer")
            var path = probeTools.tempFile("busy_" + data.delivered.length + ".mp4")
            panel.outputFile = "file://" + path
            panel.mediaController.initialize()
            panel.startProbe()
            Settle.picture(this, host) // the probe's picture before scanning is in
            player.videoFps = 25
            panel.recording = true
            probeTools.clearFrames()
            var arrivals = data.delivered.map(function (n) { return start + 40 * n })
            verify(probeTools.deliverTelemedFramesWhileBusy(arrivals))
            tryVerify(function () { return probeTools.framesSeen() === data.kept.length }, 10000,
                      "frames analysed: " + probeTools.framesSeen())
            var times = probeTools.frameTimes()
            for (var i = 0; i < times.length; ++i)
                compare(Math.round((times[i] - times[0]) * 25), data.kept[i] - data.kept[0],
                        "frame " + i + " at " + times[i] + " s")
            panel.stopProbe()
            panel.mediaController.stopRecording()
            compare(player.lostFrames, data.lost)
            var recorded = probeTools.recordedTimes(path)
            compare(recorded.length, data.kept.length)
            for (i = 0; i < recorded.length; ++i)
                compare(Math.round((recorded[i] - recorded[0]) * 25), data.kept[i] - data.kept[0],
                        "recorded frame " + i + " at " + recorded[i] + " s")
        }

        // The end of an acquisition on a busy screen: the frames still
        // waiting when the probe is stopped reach the recording and the
        // plug-in before the stop returns, and the recorded time is the last
        // one's, also once the recorder is stopped.
        function test_stopTakesTheWaitingFrames() {
            var start = 5000
            probeTools.setFrameClock(start)
            probeTools.setTelemedStreaming(false)
            open("TELEMED")
            var player = part("mediaPlayer")
            var path = probeTools.tempFile("stopped_busy.mp4")
            panel.outputFile = "file://" + path
            panel.mediaController.initialize()
            panel.startProbe()
            Settle.picture(this, host) // the probe's picture before scanning is in
            player.videoFps = 25
            panel.recording = true
            probeTools.clearFrames()
            var arrivals = []
            for (var n = 1; n <= 20; ++n)
                arrivals.push(start + 40 * n)
            verify(probeTools.deliverTelemedFramesWhileBusy(arrivals))
            panel.stopProbeWithWaitingFrames()
            compare(panel.isScan, false)
            compare(probeTools.framesSeen(), 20)
            var last = probeTools.frameTimes()[19]
            compare(panel.mediaController.recordedTime(), last)
            panel.mediaController.stopRecording()
            compare(panel.mediaController.recordedTime(), last)
            compare(probeTools.recordedTimes(path).length, 20)
        }

        function test_modeChangeHeights() {
            open("TELEMED")
            var manager = part("probeManager")
            panel.depthValue = 33
            manager.setBPWDMode()
            tryCompare(panel, "isPWMode", true)
            compare(panel.pwGraphHeight, 512)
            compare(panel.depthValue, 0)
            manager.setBMode()
            tryCompare(panel, "isPWMode", false)
            compare(panel.pwGraphHeight, 0)
        }

        // Both resizes schedule a ruler update; both run once, at the expiry
        // of the first, and the timer is not restarted by the second.
        function test_twoResizesOneUpdateEach() {
            open("TELEMED")
            panel.startProbe()
            tryVerify(function () { return panel.videoResolutionHeight > 0 }, 5000)
            panel.stopProbe()
            tryVerify(function () { return panel.pendingCallbacks.length === 0 }, 5000, "callbacks still pending")
            panel.width = 1200
            tryVerify(function () { return panel.pendingCallbacks.length >= 1 }, 5000, "the first change left no callback")
            panel.width = 1100
            tryVerify(function () { return panel.pendingCallbacks.length >= 2 }, 5000, "the second change did not join the first")
            var ruler = part("depthScale")
            compare(ruler.max, part("probeManager").getDepthValue())
            tryVerify(function () { return panel.pendingCallbacks.length === 0 }, 2000)
            verify(ruler.endY > ruler.startY)
        }

        // The keyboard order: the shown page's stops, the page buttons, the
        // player's, then the right column top to bottom.
        function test_focusOrder() {
            open("TELEMED")
            var page = part("controlsPage1").focusGroups
            var g = panel.focusGroups
            compare(g.length, page.length + 7)
            compare(g[0], page[0])
            var tail = [part("buttonPreviousPage"), part("buttonNextPage"), part("videoSettings_Button"),
                        part("presetInterfaceButton"), part("clariusIpAddress"), part("clariusPort"), part("scanButton")]
            for (var i = 0; i < tail.length; ++i)
                compare(g[page.length + i], tail[i], "stop " + i)
            mouseClick(part("buttonNextPage"))
            compare(panel.focusGroups[0], part("controlsPage2").focusGroups[0])
        }

        function test_pageLimits() {
            open("TELEMED")
            var next = part("buttonNextPage")
            var previous = part("buttonPreviousPage")
            var pages = part("pagesContainer")
            compare(previous.enabled, false)
            for (var i = 0; i < 4; ++i) {
                verify(next.enabled)
                mouseClick(next)
            }
            compare(pages.currentIndex, 4)
            compare(next.enabled, false)
            compare(part("controlsPage3").visible, true)
            compare(part("controlsPage3").initialized, true)
            mouseClick(previous)
            compare(part("telemedControlsPage2").visible, true)
            compare(part("telemedControlsPage2").initialized, true)
        }
    }
}
