import QtQuick

// The icon button in the grey look of the archive and record screens.
ButtonSet02 {
    width: 40
    height: 40
    radius: 2
    colorNormal: "#606060"
    colorHovered: colorOn
    colorDisarmed: colorNormal
    backLightDisabledColor: "#999999"
    borderDisabledColor: backLightDisabledColor
    borderEnabledColor: outlineShown ? focusBorderColor
                                     : (standardHovered ? colorOn : borderDisabledColor)
    darkBackground: false
}
