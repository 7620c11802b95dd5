import QtQuick
import QtTest
import VDXCommon
import "../qml"
import "../qmlsupport/settle.js" as Settle

// The result popup in a real window with a real reply from halvex: the
// three waves are drawn in their pens inside the wave panel, and the
// picture is saved for a look (VDX_SCREENSHOT_OUT); the patient-data popup
// beside it ("_data" added to the name).
TestHost {
    id: host
    width: 1000
    height: 700

    property var currentDocument: QtObject {
        property int systolicPressure: 0
        property int diastolicPressure: 0
        property int calls: 0
        function getGeneralDocumentData() { calls++; return "Doe;John" }
    }

    property var currentStudy: QtObject {
        property var patient: QtObject { property var creation_date: new Date(2024, 4, 10) }
    }

    HalvexPopup { id: popup; currentDocument: host.currentDocument }
    HalvexDataCompletePopup {
        id: dataPopup
        currentDocument: host.currentDocument
        currentStudy: host.currentStudy
        birthdate: new Date(1970, 2, 15)
        newSexValue: 1
    }

    TestCase {
        name: "HalvexPopupPicture"
        when: windowShown

        function initTestCase() {
            Halvex.start()
            tryCompare(Halvex, "state", 3, 20000)
        }

        function save(image, suffix) {
            var out = popupFixture.screenshotPath()
            if (out !== "")
                image.save(out.replace(/\.png$/, suffix + ".png"))
        }

        function count(image, rect, test) {
            var n = 0
            for (var y = rect.y; y < rect.y + rect.height; y += 1)
                for (var x = rect.x; x < rect.x + rect.width; x += 1)
                    if (test(image.pixel(x, y)))
                        n++
            return n
        }

        function test_resultPopupWithRealReply() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            var w = popupFixture.wave(72, 30)
            popup.sbp = 125
            popup.dbp = 78
            popup.age = 50
            popup.sex = 2
            popup.diameterWave = w.diameter
            popup.tDiameterWave = w.times
            popup.open()
            tryCompare(host.currentDocument, "calls", 1, 20000)
            verify(popup.result !== undefined)
            compare(popup.result.errorCode, 0)
            Settle.picture(this, host) // the fade-in and the frame with the drawn plot
            var plot = findChild(popup.contentItem, "plot")
            var image = grabImage(host)
            save(image, "")
            var r = plot.mapToItem(host, 0, 0, plot.width, plot.height)
            var area = { x: Math.ceil(r.x), y: Math.ceil(r.y), width: Math.floor(r.width), height: Math.floor(r.height) }
            var red = count(image, area, function (c) { return c.r > 0.8 && c.g < 0.3 && c.b < 0.3 })
            var green = count(image, area, function (c) { return c.g > 0.8 && c.r < 0.3 && c.b < 0.3 })
            var blue = count(image, area, function (c) { return c.b > 0.8 && c.r < 0.3 && c.g < 0.3 })
            verify(red > 300, "red " + red)
            verify(green > 300, "green " + green)
            verify(blue > 300, "blue " + blue)
        }

        function test_patientDataPopup() {
            if (popup.visible)
                popup.close()
            tryCompare(popup, "visible", false)
            host.currentDocument.systolicPressure = 120
            host.currentDocument.diastolicPressure = 0
            dataPopup.open()
            tryCompare(dataPopup, "opened", true)
            Settle.picture(this, host)
            compare(dataPopup.newAgeValue, 54)
            save(grabImage(host), "_data")
        }
    }
}
