import QtQuick
import QtQuick.Layouts
import QtTest
import VDXCommon
import "../qmlsupport/settle.js" as Settle

// Renders every control in its states to one picture for a person to look at
// (written to $VDX_GALLERY_OUT, under Xvfb). It checks only that the page renders.
TestHost {
    id: host
    width: 1280
    height: 1060

    QtObject {
        id: orlin
        function getPluginUUID() { return "{11111111-1111-1111-1111-111111111111}" }
        function getPluginName() { return "Orlin" }
    }
    FMD_IntervalsManager { id: intervals }
    ListModel {
        id: modes
        ListElement { value: 0; name: "IMT"; iconPath: "qrc:/VDX_Common/images/imt.png"; enabled: true }
        ListElement { value: 1; name: "Stiffness"; iconPath: "qrc:/VDX_Common/images/stiffness.png"; enabled: true }
        ListElement { value: 2; name: "Doppler"; iconPath: "qrc:/VDX_Common/images/doppler.png"; enabled: false }
    }

    component Caption: Text { color: "#aaa"; font.pixelSize: 11 }

    Rectangle {
        id: page
        anchors.fill: parent
        color: "#20273c"

        Row {
            x: 10; y: 10; spacing: 14
            Column {
                spacing: 8
                Caption { text: "ButtonSet02: rest, hover-look, invalid, disabled, disarmed, badge, inverted" }
                Row {
                    spacing: 8
                    ButtonSet02 {}
                    ButtonSet02 { colorOn: "white" }
                    ButtonSet02 { valid: false }
                    ButtonSet02 { enabled: false }
                    ButtonSet02 { disarmed: true }
                    ButtonSet02 { viewBadge: true; badgeValue: "7"; imageSource: "qrc:/VDX_Common/images/zoom.png" }
                    ButtonSet02 { invertMask: true; radius: 25; borderOn: false; imageSource: "qrc:/VDX_Common/images/ok.png" }
                }
                Row {
                    spacing: 8
                    Repeater {
                        model: ["settings-64", "new", "eye", "eye-off", "zoom", "close", "combo", "ok", "cancel", "player-stop", "stiffness", "imt", "doppler"]
                        ButtonSet02 { width: 40; height: 40; imageSource: "qrc:/VDX_Common/images/" + modelData + ".png" }
                    }
                }
                Rectangle {
                    width: 600; height: 60; color: "#eee"
                    Row {
                        x: 10; anchors.verticalCenter: parent.verticalCenter; spacing: 8
                        ButtonSet02_archive {}
                        ButtonSet02_archive { enabled: false }
                        AddButton { tooltipText: "Add" }
                        AddButton { enabled: false }
                        KeyboardButton { text: "Key button" }
                        ButtonLabel { bt_label: "label pill" }
                        TextEditCopy { text: "ID-0042" }
                    }
                }
                Caption { text: "TextButton: plain, row, tile, invalid, disabled; TextButton1" }
                Row {
                    spacing: 8
                    TextButton { width: 120; textButton: "Logout" }
                    TextButton { width: 200; split: true; label: "Diameter"; unit_measure: "[mm]"; textButton: "6.42" }
                    TextButton { width: 160; height: 60; splitH: true; label: "cSBP"; unit_measure: "[mmHg]"; textButton: "118"; fontPixelSize: 26 }
                    TextButton { width: 100; valid: false; textButton: "-.--" }
                    TextButton { width: 100; enabled: false; textButton: "off" }
                }
                Item { width: 300; height: 18; TextButton1 { width: 300; label: "Mean IMT"; value: "0.612"; unit_measure: "[mm]" } }
                Caption { text: "Text elements" }
                Rectangle {
                    width: 600; height: 90; color: "white"
                    Column {
                        x: 8; y: 4; spacing: 2
                        Row { spacing: 10
                            TextNormal { text: "TextNormal" }
                            TextNormal { text: "invalid"; valid: false }
                            TextNormal { text: "disabled"; enabled: false }
                            TextLabel { text: "TextLabel" }
                            TextInfo { text: "TextInfo" }
                        }
                        Row { spacing: 10
                            TextNormalElided { width: 120; text: "An elided text that is far too long"; textColorOn: "black" }
                            SheetLabel { text: "Required"; required: true }
                            SheetLabel { text: "Valid"; required: true; valid: true }
                            SheetText { width: 150; text: "A sheet text that never wraps to a second line" }
                        }
                        MultiLabel { index: 5; text: "SECTION LABEL" }
                    }
                }
                Caption { text: "Fields" }
                Rectangle {
                    width: 600; height: 300; color: "white"
                    Column {
                        x: 8; y: 6; spacing: 4
                        TextFieldCustom { width: 280; label: "User name"; star: true; text: "operator" }
                        TextFieldCustom { width: 280; label: "Error text"; text: "bad"; errorFlag: true; error_text: "NOT AVAILABLE" }
                        PasswordFieldCustom { width: 280; label: "Password"; text: "abc" }
                        Row { spacing: 8
                            SearchField {}
                            SearchField { text: "smith" }
                        }
                        Row { spacing: 8
                            ValueInputAd { externalValue: 120; valid: true; fieldMin: 45; fieldMax: 300; labelUnit: "mm" }
                            ValueInputAd { externalValue: 400; valid: false; labelUnit: "mm" }
                            ValueInputAd { externalValue: 400; valid: false; validOnBackground: true; labelUnit: "bg" }
                            ValueTextFieldPro { holder: intervals; index: 0; valid: true; labelUnit: "s" }
                            ValueTextField { width: 80; text: "12" }
                        }
                    }
                }
            }
            Column {
                spacing: 8
                Caption { text: "Combo boxes" }
                Row { spacing: 8
                    ComboBox1 { width: 120; height: 30; model: ["Male", "Female"] }
                    ComboBox1 { width: 120; height: 30; model: ["Dark"]; darkMode: true }
                    ComboBox1 { width: 120; height: 30; model: ["Off"]; enabled: false }
                }
                Row { spacing: 8
                    ComboBox3 { width: 150; height: 30; model: ["10 mm", "20 mm"] }
                    ComboBox3 { width: 150; height: 30; model: ["light"]; lightMode: true }
                }
                Rectangle { width: 420; height: 50; color: "white"
                    Row { x: 5; y: 5; spacing: 8
                        ExtendedComboBox { width: 190; height: 40; label: "Sex:"; model: ["M", "F"] }
                        ExtendedComboBox { width: 190; height: 40; label: "Protocol:"; iconVisible: false; indicatorIcon: "square"; model: [] }
                    }
                }
                Caption { text: "ModeSelector, AppIcon, RoundProgressBar" }
                Row { spacing: 20
                    Item { width: 10; height: 1 }
                    ModeSelector { height: 28; model: modes; modelIndex: 1; showLabel: true; labelPostText: " - Analysis" }
                    AppIcon { width: 40; height: 40; plugin: orlin; animation: true }
                    RoundProgressBar { pageNumber: 4; currentPage: 1; anchors.verticalCenter: parent.verticalCenter }
                }
                Caption { text: "Sliders: SliderAd standard/light/negative/disabled, range, keyboard" }
                SliderAd { label: "Gain" }
                SliderAd { width: 142; minValue: -1; maxValue: 1; value: -0.5; label: "Brightness"; containerOn: true }
                SliderAd { width: 220; minValue: 1; maxValue: 100; value: 37; decimals: 0; sliderModel: "light"; label: "Sensitivity" }
                SliderAd { enabled: false; label: "Disabled" }
                Rectangle { width: 240; height: 40; color: "white"
                    CustomRangeSlider { x: 20; y: 5; id: rs }
                }
                KeyboardSlider { width: 200; from: 0; to: 10; value: 3 }
                Caption { text: "Switch, check rows, side checks" }
                Row { spacing: 8
                    Item { width: 60; height: 30; SwitchAd { trigger: false } }
                    Item { width: 60; height: 30; SwitchAd { trigger: true } }
                    Item { width: 60; height: 30; SwitchAd { enabled: false } }
                }
                Rectangle { width: 420; height: 50; color: "white"
                    Grid { x: 5; y: 5; columns: 4; spacing: 6
                        CheckBoxRow { label: "Off"; labelSize: 13 }
                        CheckBoxRow { label: "On"; checked: true; labelSize: 13 }
                        CheckBoxRow { label: "3/5"; tristate: true; selection: 3; total: 5; labelSize: 13 }
                        CheckBoxRow { label: "5/5"; tristate: true; selection: 5; total: 5; labelSize: 13 }
                        CheckBoxRow { label: "Disabled"; enabled: false; labelSize: 13 }
                        CheckBoxRow { label: "Dis. on"; enabled: false; checked: true; labelSize: 13 }
                        CheckBoxRow { label: "Dis. part"; enabled: false; tristate: true; selection: 1; total: 3; labelSize: 13 }
                    }
                }
                Rectangle { width: 420; height: 60; color: "white"
                    Row {
                        Item { width: 80; height: 60; SideCheck {} }
                        Item { width: 80; height: 60; SideCheck { check: true } }
                        Item { width: 80; height: 60; SideCheck { check: true; trigger: true } }
                        Item { width: 80; height: 60; SideCheck { fail: true } }
                        Item { width: 80; height: 60; SideCheck { checkVisible: false; bottomL: false; rightL: true } }
                    }
                }
                Caption { text: "List rows: idle, selected, focused, tag views" }
                Column { width: 300; spacing: 4
                    CustomListElement { text: "Preset A"; defaultButton: 1 }
                    CustomListElement { text: "Preset B (selected)"; selected: true; defaultButton: 1 }
                    CustomListElement { id: focusedRow; text: "Preset C (focused)"; defaultButton: 1; b3Visible: true }
                    CustomListElement { text: "Light list row"; darkBackground: false; elementIconVisible: true }
                    Row { spacing: 6
                        CustomListElement { viewAsTag: true; text: "custom tag"; b1Visible: false; b2Visible: false }
                        CustomListElement { viewAsTag: true; text: "system tag"; idTag: -1; tagFlag: true }
                    }
                }
                Caption { text: "Corners, MultiLabel styles, VarControl" }
                Row { spacing: 14
                    Item { width: 60; height: 50; Corners { anchors.fill: parent; dim: 10 } }
                    Item { width: 60; height: 50; Corners { anchors.fill: parent; dim: 10; colorTrigger: true; editingTrigger: true } }
                    Item { width: 60; height: 50; Corners { anchors.fill: parent; dim: 8; cutMode: true; colorTrigger: true } }
                    Column { spacing: 2
                        MultiLabel { index: 0; text: "style 0"; trigger: true }
                        MultiLabel { index: 1; text: "style 1" }
                        MultiLabel { index: 3; text: "bar"; fullWidth: 80 }
                        MultiLabel { index: 6; text: "placeholder" }
                    }
                    MultiLabel { index: 7; text: "Title" }
                }
                VarControl { label: "textNormalSize"; intVar: "textNormalSize"; width: 420 }
            }
        }
    }

    TestCase {
        name: "Gallery"
        when: windowShown

        function test_render() {
            focusedRow.forceActiveFocus()
            KeyboardNavigation.keyboardActive = false
            rs.resetSlider()
            Settle.picture(this, page)
            waitForRendering(page)
            var done = false
            var ok = page.grabToImage(function(result) {
                if (vdxGalleryOut !== "")
                    result.saveToFile(vdxGalleryOut)
                done = true
            })
            verify(ok)
            tryVerify(function() { return done }, 5000)
        }
    }
}
