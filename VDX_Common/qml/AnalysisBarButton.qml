import QtQuick
import VDXCommon

// A button of an analysis screen's top bar: the bar's square size, and
// `armed` for whoever reads whether it would act on a click.
ButtonSet02 {
    readonly property bool armed: !disarmed
    width: GlobalStyle.topBarButtonDim
    height: GlobalStyle.topBarButtonDim
}
