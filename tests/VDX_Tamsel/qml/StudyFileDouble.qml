import QtQuick

// Test double of a study's media file: the calibration and Doppler fields the
// analysis screen reads and writes.
QtObject {
    property string namePrefix: "video"
    property string ext: "mp4"
    property string calLineStartPoint: ""
    property string calLineEndPoint: ""
    property int calLineLength: 0
    property real calLineValue: 0
    property bool dopplerEnabled: false
    property string dopplerXStartPoint: ""
    property string dopplerXEndPoint: ""
    property string dopplerYStartPoint: ""
    property string dopplerYEndPoint: ""
    property int dopplerXLength: 0
    property int dopplerYLength: 0
    property real dopplerXValue: 0
    property real dopplerYValue: 0
    property string dopplerRoiPos: ""
    property string dopplerRoiSize: ""
    property int dopplerSensitivity: 0
    property real dopplerZeroLine: 0
    property string url: "file:///tmp/video.mp4"
    function fileUrl() { return url }
    function computePath() { return namePrefix + "_1." + ext }
}
