import QtQuick
import QtTest
import VDXCommon
import "../../VDX_Common/qmlsupport/settle.js" as Settle
import "../../VDX_Common/qmlsupport/outline.js" as Outline

// The right column as the program's review popup holds it: the clip large
// enough to check what was measured, the data panel beside it whole (it
// scrolls when the column is short), and the measured ROI outlined on the
// clip where the frame's pixels show, at every scale.
ReviewHost {
    id: host

    // The screen in the review popup of the program's default window
    // (1366 x 768) and of a full-HD one.
    readonly property size defaultScreen: Qt.size(1114, 696)
    readonly property size largeScreen: Qt.size(1668, 1008)

    ReviewCase {
        name: "ReviewClip"

        function cleanup() {
            host.closeReview()
            host.width = 1600
            host.height = 1000
            fixture.logAs(15)
            fixture.setSwitches({})
            KeyboardNavigation.keyboardActive = false
        }

        function sized(size) {
            host.width = size.width
            host.height = size.height
        }

        function fittedFrame(s) {
            return Outline.fittedFrame(item("videoContainer"), s.player.videoResolution, host)
        }

        function test_columnShare_data() {
            return [
                { tag: "default window", screen: host.defaultScreen, recipe: {}, scrolls: true },
                { tag: "default window, pressures and shear rate", screen: host.defaultScreen,
                  recipe: { doppler: true, systolic: 120, diastolic: 80 }, pressures: true, scrolls: true },
                { tag: "full-HD window", screen: host.largeScreen, recipe: { doppler: true }, pressures: true, scrolls: false }
            ]
        }
        function test_columnShare(data) {
            fixture.setSwitches({ "ORLIN_PRESSURE_IN_FMD": data.pressures === true })
            sized(data.screen)
            var s = open(data.recipe)
            tryVerify(function () { return s.player.videoResolution.width > 0 }, 5000, "no frame size")
            var fit = fittedFrame(s)
            // As large as the stiffness review shows its clip.
            verify(fit.width >= 310 && fit.height >= 231, "the clip is shown at " + fit.width + " x " + fit.height)

            var column = item("rightColumn")
            var panel = item("dataPanel")
            var view = item("dataView")
            var bottom = panel.mapToItem(column, 0, panel.height).y
            verify(bottom <= column.height + 0.5, "the data panel ends at " + bottom + " in a column of " + column.height)
            compare(view.interactive, data.scrolls, "content " + view.contentHeight + " in " + view.height)
            compare(item("dataScrollBar").visible, data.scrolls)

            // Every row shown lies whole inside the panel's content, clear of
            // its scroll bar...
            var bar = item("dataScrollBar")
            var right = data.scrolls ? bar.x : view.width
            var rows = ["fmdDisplay", "baselineDisplay", "maximumDisplay", "recoveryDisplay", "maximumTimeDisplay",
                        "calibrationBModeDisplay", "calibrationDopplerXDisplay", "calibrationDopplerYDisplay",
                        "fmdRDisplay", "bloodPressureSettingsArea", "baselineShearDisplay", "areaToMaxShearDisplay"]
            var lowest = null, lowestBottom = 0
            for (var i = 0; i < rows.length; ++i) {
                var row = item(rows[i])
                if (!row.visible)
                    continue
                var box = row.mapToItem(view.contentItem, 0, 0, row.width, row.height)
                verify(box.x >= 0 && box.y >= 0 && box.x + box.width <= right + 0.5
                       && box.y + box.height <= view.contentHeight + 0.5,
                       rows[i] + " at " + box.x + "," + box.y + " " + box.width + "x" + box.height
                       + " in content " + view.width + "x" + view.contentHeight)
                if (box.y + box.height > lowestBottom) {
                    lowest = row
                    lowestBottom = box.y + box.height
                }
            }
            // ...and the lowest comes into view with the wheel.
            if (data.scrolls) {
                tryVerify(function () {
                    if (!view.atYEnd && !view.moving)
                        mouseWheel(view, view.width / 2, view.height / 2, 0, -120)
                    return view.atYEnd && !view.moving
                }, 5000, "the wheel does not scroll the data to their end: " + view.contentY)
            }
            var seen = lowest.mapToItem(view, 0, 0, lowest.width, lowest.height)
            verify(seen.y >= -0.5 && seen.y + seen.height <= view.height + 0.5,
                   lowest.objectName + " lies at " + seen.y + ".." + (seen.y + seen.height) + " of a view " + view.height + " high")
        }

        // A warning at the foot of the data panel, reached by the keyboard,
        // is scrolled into view with its focus outline.
        function test_focusedWarningScrolledIntoView() {
            sized(host.defaultScreen)
            var s = open({ calibration: missing })
            var warning = item("noValidCalibrationSet")
            verify(warning.visible)
            var view = item("dataView")
            verify(view.interactive)
            compare(view.contentY, 0)
            host.focusManager.groups = s.focusGroups
            host.focusManager.currentIndex = s.focusGroups.indexOf(warning) - 1
            host.focusManager.focusNextGroup()
            verify(warning.activeFocus)
            tryVerify(function () {
                var seen = warning.mapToItem(view, 0, 0, warning.width, warning.height)
                return seen.y >= 0 && seen.y + seen.height <= view.height
            }, 3000, "the focused warning stays out of view")
        }

        function test_measuredRoiOutlined_data() {
            return [
                { tag: "default window", screen: host.defaultScreen, state: "default" },
                { tag: "window made larger", screen: host.defaultScreen, resized: host.largeScreen, state: "default" },
                { tag: "enlarged clip", screen: host.defaultScreen, state: "enlarged" }
            ]
        }
        function test_measuredRoiOutlined(data) {
            sized(data.screen)
            var s = open({ overlays: true })
            // The clip stands on its first frame: the ROI measured there shows
            // without the position ever changing.
            tryVerify(function () { return s.guiDiameterRoi.visible }, 5000, "no ROI on the clip's first frame")
            compare(s.player.realPosition, 0)
            if (data.resized)
                sized(data.resized)
            s.state = data.state
            Settle.picture(this, host)
            // The stored ROI of each frame: centre (320, 200), 120 x 80 frame pixels.
            var faults = Outline.outlineFaults(grabImage(host), fittedFrame(s), { x: 260, y: 160, width: 120, height: 80 },
                                               s.fmdGS.diameterROIstillColor)
            verify(faults.length === 0, faults.join("\n"))
        }
    }
}
