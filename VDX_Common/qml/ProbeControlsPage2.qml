import QtQuick
import QtQuick.Layouts

// Second controls page of the USB probes: focus and the number of active
// focus points, lines density and view area (Telemed), steering angle and
// image resolution. Each list sends only after initControls() filled it.
// Reads `probeManager` (with findIdx).
ColumnLayout {
    id: page
    width: 200
    spacing: 10

    // The probe panel that holds the page; untyped, as that type is made of
    // this one.
    required property var probeContainer
    // A Telemed probe has lines density and view area, and names the
    // resolution of the B image.
    property bool isTelemed: false
    property bool initialized: false
    // The panel's probe manager, with its findIdx, which the page reads and drives.
    property var probeManager: null
    property bool recording: false
    property var focusGroups: [activePointsCombo, ...focusCombo.focusGroups, ...linesDensityCombo.focusGroups,
                               ...viewAreaCombo.focusGroups, ...angleCombo.focusGroups,
                               ...resolutionCombo.focusGroups]

    // The angle list: min, min + step, ... up to max; a step that would
    // never reach max gives no list.
    function angleList(r) {
        var list = []
        if (!r || r.min === undefined || r.max === undefined || !(r.step > 0))
            return list
        for (var v = r.min; v <= r.max; v += r.step)
            list.push(v)
        return list
    }

    function initControls() {
        if (initialized)
            return
        initialized = true

        focusCombo.model = probeManager.getFocusValues()
        focusCombo.currentIndex = probeManager.getFocusPointIndex()
        focusCombo.comboInitialized = true

        var n = probeManager.getMaxActiveFocusPoints()
        activePointsCombo.enabled = n !== 1
        var points = new Array()
        for (var i = 1; i <= n; ++i)
            points.push(i)
        activePointsCombo.model = points
        activePointsCombo.currentIndex = probeManager.getNumActiveFocusPoints() - 1
        activePointsCombo.comboInitialized = true

        var densities = probeManager.getLinesDensityValues()
        linesDensityCombo.model = densities
        linesDensityCombo.currentIndex = probeManager.findIdx(densities, probeManager.getLinesDensity())
        linesDensityCombo.comboInitialized = true

        var areas = probeManager.getViewAreaValues()
        var shown = new Array()
        for (var j = 0; j < areas.length; ++j)
            shown.push(areas[j] + "%")
        viewAreaCombo.model = shown
        viewAreaCombo.currentIndex = probeManager.findIdx(areas, probeManager.getViewArea())
        viewAreaCombo.comboInitialized = true

        var angles = angleList(probeManager.getAngleRange())
        angleCombo.model = angles
        angleCombo.currentIndex = probeManager.findIdx(angles, probeManager.getAngleValue())
        angleCombo.comboInitialized = true

        resolutionCombo.model = probeManager.getImageResolutions()
        resolutionCombo.currentIndex = probeManager.getImageResolutionIdx()
        resolutionCombo.title = page.isTelemed ? "B " + qsTr("Image Resolution:") : qsTr("Image Resolution:")
        resolutionCombo.comboInitialized = true
    }

    Item {
        objectName: "focusBlock"
        Layout.fillWidth: true
        Layout.preferredHeight: 150

        Row {
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Active points:")
                font.pixelSize: 18
                color: "#EEE"
            }
            ComboBox1 {
                id: activePointsCombo
                objectName: "activePointsCombo"
                width: 80
                height: 30
                darkMode: true
                property bool comboInitialized: false
                onCurrentIndexChanged: {
                    if (!comboInitialized || !enabled || currentIndex < 0)
                        return
                    page.probeManager.setNumActiveFocusPoints(currentIndex + 1)
                    var list = page.probeManager.getFocusValues()
                    var kept = Math.min(focusCombo.currentIndex, list.length - 1)
                    // The new list's own first selection is nobody's choice.
                    focusCombo.comboInitialized = false
                    focusCombo.model = list
                    focusCombo.comboInitialized = true
                    focusCombo.currentIndex = -1
                    focusCombo.currentIndex = kept
                    focusCombo.combo.update()
                }
            }
        }

        SpinCombo {
            id: focusCombo
            objectName: "focusCombo"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            color: "transparent"
            title: qsTr("Focus (mm)")
            property bool comboInitialized: false
            combo.onCurrentIndexChanged: {
                if (!comboInitialized || focusCombo.currentIndex === -1)
                    return
                page.probeManager.setFocusPointIndex(focusCombo.currentIndex)
                page.probeContainer.updateDepthScaleFocusPoints()
            }
        }
    }

    SpinCombo {
        id: linesDensityCombo
        objectName: "linesDensityCombo"
        Layout.fillWidth: true
        visible: page.isTelemed
        title: qsTr("Lines Density")
        property bool comboInitialized: false
        // The choice to bring back when the beam is straight again.
        property real previousIndex: -1
        combo.onCurrentIndexChanged: {
            var i = linesDensityCombo.currentIndex
            if (!comboInitialized || i < 0)
                return
            page.probeManager.setLinesDensity(linesDensityCombo.model[i])
        }
    }

    SpinCombo {
        id: viewAreaCombo
        objectName: "viewAreaCombo"
        Layout.fillWidth: true
        visible: page.isTelemed
        title: qsTr("View Area")
        property bool comboInitialized: false
        combo.onCurrentIndexChanged: {
            var i = viewAreaCombo.currentIndex
            if (!comboInitialized || i < 0)
                return
            page.probeManager.setViewArea(parseInt(String(viewAreaCombo.model[i]).replace("%", "")))
        }
    }

    SpinCombo {
        id: angleCombo
        objectName: "angleCombo"
        Layout.fillWidth: true
        title: qsTr("Angle (°)")
        property bool comboInitialized: false
        combo.onCurrentIndexChanged: {
            var i = angleCombo.currentIndex
            if (!comboInitialized || i < 0)
                return
            page.probeManager.setAngleValue(Number(angleCombo.model[i]))
            if (!page.isTelemed)
                return
            // While the beam is steered the probe picks the lines density:
            // the control shows it and the operator's choice waits.
            if (page.probeManager.getAngleValue() === 0) {
                if (linesDensityCombo.previousIndex >= 0)
                    linesDensityCombo.currentIndex = linesDensityCombo.previousIndex
                linesDensityCombo.enabled = true
            } else if (linesDensityCombo.enabled) {
                linesDensityCombo.previousIndex = linesDensityCombo.currentIndex
                linesDensityCombo.currentIndex = page.probeManager.findIdx(linesDensityCombo.model,
                                                                           page.probeManager.getLinesDensity())
                linesDensityCombo.enabled = false
            }
        }
    }

    SpinCombo {
        id: resolutionCombo
        objectName: "resolutionCombo"
        Layout.fillWidth: true
        comboPopupWidth: 100
        enabled: page.initialized && !page.recording
        title: ""
        property bool comboInitialized: false
        combo.onCurrentIndexChanged: {
            var i = resolutionCombo.currentIndex
            if (!comboInitialized || i < 0)
                return
            page.probeManager.setImageResolution(i)
        }
    }

    Item { Layout.fillHeight: true }
}
