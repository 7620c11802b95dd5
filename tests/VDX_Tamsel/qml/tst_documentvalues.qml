import QtQuick
import QtTest
import "qrc:/VDX_Tamsel/qml/CAR_DocumentValues.js" as DocumentValues

// The heart cycles and the overall calibration a stiffness document is saved
// with.
TestCase {
    name: "DocumentValues"

    function test_validPulses_data() {
        return [
            { tag: "empty interval", list: [0.2, 0.4, 1.2, 1.4], from: 2, to: 2, cycles: [] },
            { tag: "no minimum inside", list: [0.2, 0.4, 1.2, 1.4], from: 1.5, to: 3, cycles: [] },
            { tag: "one minimum: one incomplete cycle", list: [0.2, 0.4, 1.2, 1.4], from: 1, to: 3,
              cycles: [[1.2, 1.4, 1.4, true]] },
            { tag: "three minima", list: [0.2, 0.4, 1.2, 1.4, 2.2, 2.4], from: 0, to: 3,
              cycles: [[0.2, 0.4, 1.2, true], [1.2, 1.4, 2.2, true], [2.2, 2.4, 2.4, true]] },
            { tag: "minimum on the bounds counts", list: [1, 1.3, 2, 2.3], from: 1, to: 2,
              cycles: [[1, 1.3, 2, true], [2, 2.3, 2.3, true]] },
            { tag: "odd tail ignored", list: [0.2, 0.4, 1.2], from: 0, to: 3, cycles: [[0.2, 0.4, 0.4, true]] }
        ]
    }
    function test_validPulses(data) {
        compare(DocumentValues.validPulses(data.list, data.from, data.to), data.cycles)
    }
}
