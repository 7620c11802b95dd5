import QtQuick
import QtTest
import VDXCommon
import "../qml"
import "../qmlsupport/settle.js" as Settle

// The crop dialog and its overlay over an 800 x 600 frame shown at scale 1:
// drawing, moving, both handles, the buttons and the stored last crop.
TestHost {
    id: host
    width: 900
    height: 900

    // The opener's names.
    property rect cropRect: Qt.rect(0, 0, 0, 0)
    property rect cropRect_n: Qt.rect(0, 0, 0, 0)
    property size image_size: Qt.size(0, 0)
    property int cTopMargin: 20
    property int cBottomMargin: 20
    property QtObject stack: QtObject {
        property int pops: 0
        function pop() { pops++ }
    }

    Component {
        id: dialogComponent
        CropDialog { opener: host; width: 900; height: 805; fileUrl: "file:///media/clip.mp4" }
    }

    TestCase {
        name: "Crop"
        when: windowShown

        property var dialog
        property var overlay

        function init() {
            host.cropRect = Qt.rect(0, 0, 0, 0)
            host.cropRect_n = Qt.rect(0, 0, 0, 0)
            host.image_size = Qt.size(0, 0)
            host.stack.pops = 0
        }

        // The last crop the archive keeps (the runner's fresh archive):
        // `stored` ({ size, rect }) or none.
        function storeCrop(stored) {
            SettingsManager.deleteLastImageCropInfos()
            if (stored)
                SettingsManager.saveLastImageCropInfos(stored.size, stored.rect)
            compare(Object.keys(SettingsManager.retrieveLastImageCropInfos()).length, stored ? 6 : 0)
        }

        function open() {
            dialog = createTemporaryObject(dialogComponent, host)
            overlay = findChild(dialog, "cropOverlay")
            tryCompare(overlay, "width", 800)
            tryCompare(overlay, "height", 600)
            tryCompare(findChild(dialog, "cropPlayer").mediaContainerArea, "height", 600)
        }

        function area() { return findChild(overlay, "mouseAreaCrop") }
        function crop() { return findChild(overlay, "cropArea") }
        function cropOf() { var c = crop(); return Qt.rect(c.x, c.y, c.width, c.height) }

        function draw(x0, y0, x1, y1) {
            mousePress(area(), x0, y0)
            mouseMove(area(), x1, y1, -1, Qt.LeftButton)
            mouseRelease(area(), x1, y1)
        }

        function test_draw() {
            storeCrop(null)
            open()
            draw(100, 100, 300, 250)
            verify(dialog.bCropDefined)
            compare(dialog.cropStart, Qt.point(100, 100))
            compare(dialog.cropEnd, Qt.point(300, 250))
            var shade = findChild(overlay, "rect00")
            compare(Qt.rect(shade.x, shade.y, shade.width, shade.height), Qt.rect(0, 0, 100, 100))
            shade = findChild(overlay, "rect22")
            compare(Qt.rect(shade.x, shade.y, shade.width, shade.height), Qt.rect(300, 250, 500, 350))
            compare(dialog.cropText, "Crop area: (100, 100, 200, 150)")
            verify(findChild(overlay, "cropManip0").visible)
        }

        function test_drawTowardsTopLeftCollapses() {
            storeCrop(null)
            open()
            draw(200, 200, 100, 120)
            compare(cropOf(), Qt.rect(200, 200, 1, 1))
        }

        function test_pressOutsideStartsOver() {
            storeCrop(null)
            open()
            draw(100, 100, 300, 250)
            mousePress(area(), 500, 500)
            verify(!dialog.bCropDefined)
            verify(!findChild(overlay, "cropManip1").visible, "the handles hide while drawing")
            mouseRelease(area(), 500, 500)
            compare(cropOf(), Qt.rect(500, 500, 0, 0))
            verify(!dialog.bCropDefined, "a crop of size 0 is not defined")
        }

        function test_moveStopsAtTheEdges() {
            storeCrop(null)
            open()
            draw(100, 100, 300, 250)
            mousePress(area(), 150, 150)
            mouseMove(area(), 2000, 2000, -1, Qt.LeftButton)
            mouseRelease(area(), 2000, 2000)
            compare(cropOf(), Qt.rect(600, 450, 200, 150))
            mousePress(area(), 650, 500)
            mouseMove(area(), -500, -500, -1, Qt.LeftButton)
            mouseRelease(area(), -500, -500)
            compare(cropOf(), Qt.rect(0, 0, 200, 150))
        }

        function test_handles() {
            storeCrop(null)
            open()
            draw(100, 100, 300, 250)
            var h0 = findChild(overlay, "cropManip0")
            mousePress(h0, 10, 10)
            mouseMove(h0, 10 + 400, 10 + 400, -1, Qt.LeftButton)
            mouseRelease(h0, 10 + 400, 10 + 400)
            // Pushed past the bottom-right corner it stops one pixel short of it.
            compare(cropOf(), Qt.rect(299, 249, 1, 1))
            verify(dialog.bCropDefined)
            var h1 = findChild(overlay, "cropManip1")
            mousePress(h1, 10, 10)
            mouseMove(h1, 10 + 300, 10 + 300, -1, Qt.LeftButton)
            mouseRelease(h1, 10 + 300, 10 + 300)
            compare(cropOf(), Qt.rect(299, 249, 301, 301))
            h1 = findChild(overlay, "cropManip1")
            mousePress(h1, 10, 10)
            mouseMove(h1, 10 + 900, 10 + 900, -1, Qt.LeftButton)
            mouseRelease(h1, 10 + 900, 10 + 900)
            compare(cropOf(), Qt.rect(299, 249, 500, 350), "one pixel inside the frame")
            mousePress(h1, 10, 10)
            mouseMove(h1, 10 - 900, 10 - 900, -1, Qt.LeftButton)
            mouseRelease(h1, 10 - 900, 10 - 900)
            compare(cropOf(), Qt.rect(299, 249, 1, 1))
        }

        function test_buttons() {
            storeCrop(null)
            open()
            mouseClick(findChild(dialog, "selectButton"))
            compare(host.stack.pops, 1)
            compare(host.cropRect, Qt.rect(0, 0, 0, 0), "nothing defined: untouched")
            compare(host.image_size, Qt.size(0, 0))
            draw(200, 150, 600, 450)
            mouseClick(findChild(dialog, "selectButton"))
            compare(host.stack.pops, 2)
            compare(host.cropRect, Qt.rect(200, 150, 400, 300))
            compare(host.cropRect_n, Qt.rect(0.25, 0.25, 0.5, 0.5))
            compare(host.image_size, Qt.size(800, 600))
            mouseClick(findChild(dialog, "cancelButton"))
            compare(host.stack.pops, 3)
            compare(host.cropRect, Qt.rect(0, 0, 0, 0))
            compare(host.cropRect_n, Qt.rect(0, 0, 0, 0))
        }

        function test_restore_data() {
            return [
                { tag: "stored for this size", stored: { size: Qt.size(800, 600), rect: Qt.rect(10, 20, 300, 200) },
                  page: Qt.rect(0, 0, 0, 0), crop: Qt.rect(10, 20, 300, 200), defined: true },
                { tag: "stored for another size", stored: { size: Qt.size(640, 480), rect: Qt.rect(10, 20, 300, 200) },
                  page: Qt.rect(0, 0, 0, 0), crop: Qt.rect(0, 0, 0, 0), defined: false },
                { tag: "nothing stored", stored: null, page: Qt.rect(0, 0, 0, 0), crop: Qt.rect(0, 0, 0, 0), defined: false },
                { tag: "the page has a crop", stored: { size: Qt.size(800, 600), rect: Qt.rect(10, 20, 300, 200) },
                  page: Qt.rect(40, 50, 60, 70), crop: Qt.rect(40, 50, 60, 70), defined: true },
            ]
        }
        function test_restore(data) {
            storeCrop(data.stored)
            host.cropRect = data.page
            open()
            tryCompare(dialog, "bCropDefined", data.defined)
            Settle.picture(this, host) // nothing more comes of it
            compare(dialog.bCropDefined, data.defined)
            compare(cropOf(), data.crop)
        }
    }
}
