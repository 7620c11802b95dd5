import QtQuick
import QtTest
import VDXCommon

// Imports the module and creates every one of its types inside the host.
TestHost {
    id: host

    QtObject {
        id: fakePlugin
        function getPluginUUID() { return "{11111111-1111-1111-1111-111111111111}" }
        function getPluginName() { return "Orlin" }
        function getPluginColor() { return "#FF004E82" }
    }
    FMD_IntervalsManager { id: intervals }
    Item { id: area; width: 800; height: 600 }

    TestCase {
        name: "Smoke"
        when: windowShown

        function test_createEachType_data() {
            return [
                { tag: "ButtonSet02", props: {} },
                { tag: "ButtonSet02_archive", props: {} },
                { tag: "AddButton", props: {} },
                { tag: "KeyboardButton", props: { text: "Key" } },
                { tag: "AppIcon", props: { plugin: fakePlugin } },
                { tag: "TextNormal", props: { text: "n" } },
                { tag: "TextLabel", props: { text: "l" } },
                { tag: "TextInfo", props: { text: "i" } },
                { tag: "TextNormalElided", props: { text: "e" } },
                { tag: "SheetText", props: { text: "s" } },
                { tag: "SheetLabel", props: { text: "s" } },
                { tag: "TextButton", props: {} },
                { tag: "TextButton1", props: { value: "1" } },
                { tag: "ButtonLabel", props: {} },
                { tag: "TextFieldCustom", props: {} },
                { tag: "PasswordFieldCustom", props: {} },
                { tag: "SearchField", props: {} },
                { tag: "ComboBox1", props: { model: ["a", "b"] } },
                { tag: "ComboBox3", props: { model: ["a", "b"] } },
                { tag: "AutoSizingMenu", props: {} },
                { tag: "ValueInputAd", props: {} },
                { tag: "ValueTextFieldPro", props: { holder: intervals } },
                { tag: "ValueTextField", props: {} },
                { tag: "ValueDisplay", props: {} },
                { tag: "TextEditCopy", props: {} },
                { tag: "ExtendedComboBox", props: { model: ["a"] } },
                { tag: "ModeSelector", props: {} },
                { tag: "RoundProgressBar", props: { pageNumber: 3 } },
                { tag: "CustomRangeSlider", props: {} },
                { tag: "KeyboardSlider", props: {} },
                { tag: "VarControl", props: { intVar: "textNormalSize" } },
                { tag: "SliderAd", props: {} },
                { tag: "SwitchAd", props: {} },
                { tag: "CheckBoxRow", props: {} },
                { tag: "SideCheck", props: {} },
                { tag: "CustomListElement", props: {} },
                { tag: "MultiLabel", props: {} },
                { tag: "Corners", props: {} },
                { tag: "VDXDialog", props: { text: "t" } },
                { tag: "VDXDialogWithProgressBar", props: { displayedText: "t" } },
                { tag: "Flag", props: { text: "t", style: 2 } },
                { tag: "DatePicker", props: {} },
                { tag: "DateInputBlock", props: {} },
                { tag: "DateSpinBox", props: {} },
                { tag: "DateField2", props: {} },
                { tag: "ExportDocumentsPopup", props: {} },
                { tag: "WarningMessagePopup", props: {} },
                { tag: "WarningMessage", props: {} },
                { tag: "WarningMessageContent", props: {} },
                { tag: "InfoMessage", props: {} },
                { tag: "InfoCard", props: {} },
                { tag: "InfoDocument", props: {} },
                { tag: "InfoStudy", props: {} },
                { tag: "InfoApp", props: { plugin: fakePlugin } },
                { tag: "InfoGlobal", props: {} },
                { tag: "TagsOSD", props: { model: [{ name: "a", id: -1 }] } },
                { tag: "LoadingDialog", props: {} },
                { tag: "DeterminateLoadingDialog", props: {} },
                { tag: "CustomProgressBar", props: {} },
                { tag: "SectionCaption", props: { text: "S", highlighted: true } },
                { tag: "ThinScrollBar", props: {} }
            ]
        }

        // The style is the module's singleton: an object made anywhere under
        // the import reads the one the screens read, not a copy of its own.
        function test_styleIsTheModulesOneObject() {
            var object = createTemporaryQmlObject("import QtQuick\nimport VDXCommon\n"
                                                  + "QtObject { property var style: GlobalStyle }", area, "style")
            verify(object.style === GlobalStyle)
            compare(object.style.popupRadius, 6)
            var saved = GlobalStyle.popupRadius
            GlobalStyle.popupRadius = saved + 1
            compare(object.style.popupRadius, saved + 1)
            GlobalStyle.popupRadius = saved
        }

        function test_createEachType(data) {
            var object = createTemporaryQmlObject("import VDXCommon\n" + data.tag + " {}", area, data.tag)
            verify(object !== null, "could not create " + data.tag)
            for (var name in data.props)
                object[name] = data.props[name]
        }
    }
}
