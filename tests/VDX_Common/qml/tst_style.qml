import QtQuick
import QtTest
import VDXCommon

// The style object's defaults and the bindings between its properties. The
// style is the module's singleton, one per engine: a case that changes it puts
// back what it changed, so every case starts from the defaults.
TestHost {
    id: host

    Component { id: buttonComponent; ButtonSet02 {} }

    TestCase {
        name: "GlobalStyle"

        property var saved: []

        // Sets a style property, kept to be put back after the case.
        function set(name, value) {
            // A colour reads as a live reference to the property: keep its text.
            var old = GlobalStyle[name]
            saved = saved.concat([{ name: name, value: typeof old === "object" ? String(old) : old }])
            GlobalStyle[name] = value
        }

        function cleanup() {
            for (var i = saved.length - 1; i >= 0; --i)
                GlobalStyle[saved[i].name] = saved[i].value
            saved = []
            // The case that assigns it replaces its binding; the others rely on it.
            GlobalStyle.table_TextPixelSizeSelected = Qt.binding(() => GlobalStyle.table_TextPixelSize)
        }

        function test_defaults_data() {
            return [
                { tag: "colorOn", name: "colorOn", value: "#2fa0f7" },
                { tag: "colorOff", name: "colorOff", value: "#22486f" },
                { tag: "focusOutlineColor", name: "focusOutlineColor", value: "#327fdf" },
                { tag: "bgWrong alpha first", name: "bgWrong", value: Qt.rgba(1, 0, 0, 68 / 255) },
                { tag: "lvBackground alpha first", name: "lvBackground", value: Qt.rgba(0, 0, 0, 12 / 255) },
                { tag: "textNormalSize", name: "textNormalSize", value: 15 },
                { tag: "textTitle2Color literal", name: "textTitle2Color", value: "#dddddd" },
                { tag: "tooltipDelay", name: "tooltipDelay", value: 500 },
                { tag: "spcHeight", name: "spcHeight", value: 78 },
                { tag: "buttonAddNew", name: "buttonAddNew", value: 0x100000 },
                { tag: "buttonNo|Yes", name: "buttonNo", value: 0x010000 },
                { tag: "popupExitZoomAniTime is a factor", name: "popupExitZoomAniTime", value: 0.7 },
                { tag: "tableHeaderFontFamily", name: "tableHeaderFontFamily", value: "Arial" }
            ]
        }

        function test_defaults(data) {
            var style = GlobalStyle
            var actual = style[data.name]
            if (typeof data.value === "number" || data.name.indexOf("Family") >= 0)
                compare(actual, data.value)
            else
                verify(Qt.colorEqual(actual, data.value) || actual === data.value,
                       data.name + " is " + actual)
        }

        function test_colorOnFollowers() {
            var style = GlobalStyle
            set("colorOn", "#102030")
            verify(Qt.colorEqual(style.colorHoverOn, Qt.rgba(0x10 / 255, 0x20 / 255, 0x30 / 255, 0.2)))
            verify(Qt.colorEqual(style.menuItemColorOn, "#102030"))
            verify(Qt.colorEqual(style.editBorder, "#102030"))
            verify(Qt.colorEqual(style.spcTitleColor, "#102030"))
            verify(Qt.colorEqual(style.r_titleColor, "#102030"))
        }

        function test_iconButtonFollowsHostStyle() {
            var button = createTemporaryObject(buttonComponent, host)
            set("colorOn", "#00ff00")
            verify(Qt.colorEqual(button.colorOn, "#00ff00"))
            verify(Qt.colorEqual(button.backLight, "#00ff00"))
        }

        function test_primaryFollowers() {
            var style = GlobalStyle
            set("primary", "#808080")
            verify(Qt.colorEqual(style.spcHeaderColor, "#808080"))
            verify(Qt.colorEqual(style.spcContentColor, "#808080"))
            verify(Qt.colorEqual(style.spcHeaderColorHovered, Qt.darker("#808080", 1.1)))
            verify(Qt.colorEqual(style.spcContentColorHovered, Qt.darker("#808080", 1.1)))
        }

        function test_sizeAndTextBindings() {
            var style = GlobalStyle
            set("spcHeaderHeight", 20)
            compare(style.spcHeight, 80)
            set("textNormalSize", 19)
            compare(style.textComboBox1Size, 19)
            set("textNormalColorDefault", "blue")
            verify(Qt.colorEqual(style.textNormalColor, "black"))
            compare(style.table_TextPixelSizeSelected, style.table_TextPixelSize)
            set("table_TextPixelSize", 20)
            compare(style.table_TextPixelSizeSelected, 20)
            verify(Qt.colorEqual(style.table_RowExpandedColor, style.table_RowColorSelected))
            // Assigning a bound property replaces its binding.
            set("table_TextPixelSizeSelected", 9)
            set("table_TextPixelSize", 30)
            compare(style.table_TextPixelSizeSelected, 9)
        }

        function test_writableByName() {
            var style = GlobalStyle
            set("textLabelSize", 21)
            compare(style.textLabelSize, 21)
            set("scLineColor", "red")
            verify(Qt.colorEqual(style.scLineColor, "red"))
        }
    }
}
