import QtQuick
import QtTest
import VDXCommon
import "../qml"
import "../qmlsupport/settle.js" as Settle

// The panel in a real window with a simulated Telemed probe scanning: the
// image, the depth ruler, a page and the read-outs are drawn; a screenshot
// is saved for a person to look at.
TestHost {
    id: host
    width: 1500
    height: 900

    ProbePanel {
        id: panel
        anchors.fill: parent
        plugin: probeTools.plugin
    }

    TestCase {
        name: "ProbePanelPixels"
        when: windowShown

        function test_scanningPanel() {
            probeTools.setSimulator(true)
            panel.initialize("TELEMED")
            var offer = findChild(panel, "defaultPresetNotPresent")
            tryCompare(offer, "visible", true)
            offer.yes()
            offer.close()
            panel.startProbe()
            tryVerify(function () { return probeTools.framesSeen() > 10 }, 8000)
            Settle.picture(this, host, 1000) // the live picture keeps moving; its panels stop
            var ruler = findChild(panel, "depthScale")
            var player = findChild(panel, "mediaPlayer")
            var rp = ruler.mapToItem(host, ruler.width / 2, 0)
            var pp = player.mapToItem(host, player.width / 2, player.height / 2)
            // The ruler draws ticks and numbers in a colour of its own on black;
            // on a busy machine its marks may reach the screen a few frames
            // after the panel settles, so the window is grabbed until they do.
            function rulerMarks(image) {
                var marks = 0
                for (var y = 0; y < ruler.height; y += 2)
                    for (var x = 0; x < ruler.width; x += 2) {
                        var p = image.pixel(rp.x - ruler.width / 2 + x, rp.y + y)
                        if (p.r + p.g + p.b > 0.6)
                            ++marks
                    }
                return marks
            }
            var image = null
            var marks = 0
            tryVerify(function () {
                image = grabImage(host)
                marks = rulerMarks(image)
                return marks > 20
            }, 10000, "the depth ruler drew 20 marks or fewer")
            if (vdxShotPath !== "")
                image.save(vdxShotPath)
            // The live image is not the empty container's colour.
            var c = image.pixel(pp.x, pp.y)
            verify(!(Qt.colorEqual(c, "#111111")), "image area shows no frame")
            compare(findChild(panel, "labelDepth").text !== "--", true)
            panel.stopProbe()
        }
    }
}
