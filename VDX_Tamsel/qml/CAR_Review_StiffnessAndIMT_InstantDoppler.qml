import QtQuick
import Velan 1.0
import VDXCommon

// The Doppler velocities of the document at the clip's position, two
// decimals each, "---" where the series holds no value there.
Rectangle {
    id: instantDopplerBox
    objectName: "instantDopplerBox"

    // The position in the document's series, in seconds.
    required property real at
    required property GraphValues meanPositive
    required property GraphValues meanNegative
    required property GraphValues maximum
    required property GraphValues minimum
    required property GraphValues minimumPositive

    width: 200; height: 100
    color: "#A0000000"

    function v(series) {
        const x = series.valueAt(at)
        return x === series.nullValue() ? "---" : x.toFixed(2)
    }

    Column {
        anchors { fill: parent; margins: 6 }
        TextButton1 { label: qsTr("Mean Pos"); unit_measure: "[cm/sec]"; value: instantDopplerBox.v(instantDopplerBox.meanPositive) }
        TextButton1 { label: qsTr("Mean Neg"); unit_measure: "[cm/sec]"; value: instantDopplerBox.v(instantDopplerBox.meanNegative) }
        TextButton1 { label: qsTr("Max"); unit_measure: "[cm/sec]"; value: instantDopplerBox.v(instantDopplerBox.maximum) }
        TextButton1 { label: qsTr("Min"); unit_measure: "[cm/sec]"; value: instantDopplerBox.v(instantDopplerBox.minimum) }
        TextButton1 { label: qsTr("Min Pos"); unit_measure: "[cm/sec]"; value: instantDopplerBox.v(instantDopplerBox.minimumPositive) }
    }
}
