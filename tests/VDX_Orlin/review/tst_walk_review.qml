import QtQuick
import QtTest
import "../../VDX_Common/qmlsupport/settle.js" as Settle

// The review of an FMD and a GTN document over a real clip in a real window:
// the video's frame size triggers the second load, the stored overlays follow
// the video, and each screen is saved as a picture under the walk folder.
ReviewHost {
    id: host
    width: 1800
    height: 1000

    ReviewCase {
        name: "WalkReview"

        function clip(seconds) {
            var file = fixture.path("clip" + seconds + ".mp4")
            if (!fixture.exists(file))
                fixture.run("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i",
                                       "testsrc=size=640x480:rate=5:duration=" + seconds,
                                       "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", file])
            verify(fixture.exists(file), "clip written")
            return file
        }
        function shot(name) {
            var dir = fixture.shotsDir()
            if (dir === "")
                return
            var done = false
            host.grabToImage(function (result) { result.saveToFile(dir + "/" + name + ".png"); done = true })
            tryVerify(function () { return done }, 5000)
        }

        function test_screens_data() {
            return [
                { tag: "FMD", recipe: { type: "FMD", b: 60, i: 300, v: 240, doppler: true, overlays: true,
                                      edits: [[100, 110]], systolic: 125, diastolic: 80 }, seconds: 600, shot: "review_fmd" },
                { tag: "GTN", recipe: { type: "Vasodilation", b: 60, v: 240, doppler: false, overlays: true }, seconds: 300,
                  shot: "review_gtn" }
            ]
        }
        function test_screens(data) {
            fixture.setSwitches({ "ORLIN_PRESSURE_IN_FMD": true, "SHOW_DOPPLER_INST_RESULTS": true })
            var recipe = data.recipe
            recipe.clip = clip(data.seconds)
            var s = open(recipe)
            tryVerify(function () { return s.player.durationSeconds >= data.seconds - 1 }, 20000, "video opened")
            s.player.seekToPlayer(2)
            tryVerify(function () { return s.guiDiameterRoi && s.guiDiameterRoi.visible }, 10000, "overlay drawn")
            Settle.picture(this, s)
            shot(data.shot)
            s.showIntervalsGuides = true
            Settle.picture(this, s)
            shot(data.shot + "_timeline")
            s.showIntervalsGuides = false
            s.state = "enlarged"
            Settle.picture(this, s)
            shot(data.shot + "_enlarged")
        }
    }
}
