import QtQuick

// Double of the FMD time line's interval holder: three lengths with their limits.
QtObject {
    property var values: [60, 300, 120]
    property var minValues: [30, 0, 60]
    property var maxValues: [600, 900, 600]

    signal update(var newValues)

    function updateValueFromPro(index, text) {
        var copy = values.slice()
        copy[index] = text
        for (var i = 0; i < copy.length; ++i)
            copy[i] = Math.floor(Number(copy[i]))
        values = copy
        update(copy)
    }
}
