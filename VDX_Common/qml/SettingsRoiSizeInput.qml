import QtQuick
import VDXCommon

// One side of the default one-click ROI on a plug-in's settings page, in
// millimetres from 5 to 20. It shows `key` of the page's settings map and
// hands back each valid value typed; a value outside the range is not taken.
ValueInputAd {
    property var settings: ({})
    property string key: ""
    signal taken(string key, real value)
    textFieldWidth: 30
    externalValue: Number(settings[key])
    validatorRule: RegularExpressionValidator { regularExpression: /^\d{1,2}\.\d{1,2}$/ }
    fieldMin: 5
    fieldMax: 20
    valid: typedValue >= 5 && typedValue <= 20
    Keys.onReleased: if (valid) taken(key, typedValue)
}
