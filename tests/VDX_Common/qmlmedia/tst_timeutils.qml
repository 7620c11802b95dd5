import QtQuick
import QtTest
import VDXCommon

TestCase {
    name: "TimeUtils"

    function test_texts_data() {
        return [
            { tag: "0 s", f: "secondsToTimeString", v: 0, text: "00:00" },
            { tag: "65 s", f: "secondsToTimeString", v: 65, text: "01:05" },
            { tag: "hours", f: "secondsToTimeString", v: 3725, text: "01:02:05" },
            { tag: "short drops the fraction", f: "millisecondsToTimeString", v: 999, text: "00:00" },
            { tag: "24 h wraps", f: "secondsToTimeString", v: 86400 + 61, text: "01:01" },
            { tag: "long", f: "secondsToTimeLongString", v: 9.92, text: "00:09.920" },
            { tag: "long rounds down", f: "secondsToTimeLongString", v: 1.0004, text: "00:01.000" },
            { tag: "long rounds up", f: "secondsToTimeLongString", v: 1.0006, text: "00:01.001" },
            { tag: "long hours", f: "millisecondsToTimeLongString", v: 3725123, text: "01:02:05.123" },
            { tag: "not a number", f: "secondsToTimeString", v: NaN, text: "NaN:NaN" },
            { tag: "long not a number", f: "secondsToTimeLongString", v: Infinity, text: "NaN:NaN.NaN" },
        ]
    }
    function test_texts(data) {
        compare(TimeUtils[data.f](data.v), data.text)
    }
}
