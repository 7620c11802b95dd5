pragma Singleton
import QtQuick

// The style sheet of the whole interface: one instance per engine, read as
// `GlobalStyle.<name>` by every screen that imports VDXCommon (the files of
// this module too, so that the tools see it as the singleton it is). Every
// property is a plain writable property so the style variable editor can set
// any of them by name at run time.
Item {
    // Basic colours
    property color myColor: "red"
    property color infoColor: "#FF8FBCCA"
    property color disabledTextColor: "#FF888888"
    property color textWrongColor: "red"
    property color backgroundColorWindow: "#FF707070"
    property color normalWindow: "#FFE8E8E8"
    property color bgStandard: "#FFE0E0E0"
    property color normalTab: "#FFD4D4D4"

    // Value-field backgrounds
    property color bgValid: "white"
    property color bgWrong: "#44FF0000"

    // Tables
    property int table_headerHeight: 30
    property color tableHeaderColor: "transparent"
    property string tableHeaderFontFamily: "Arial"
    property int table_headerTextSize: 11
    property color tableHeaderTextColor: "#888"
    property bool tableHeaderBold: true
    property bool tableHeaderUpperCase: true
    property int table_RowHeight: 40
    property bool tableAlternateRows: false
    property color table_RowColor: "white"
    property color table_RowExpandedColor: table_RowColorSelected
    property color table_RowColorAlternate: "lightcyan"
    property color table_RowColorSelected: "#FF6699FF"
    property color tableRowLineColor: "#ddd"
    property string tableTextFontFamily: "Arial"
    property int table_TextPixelSize: 14
    property int table_TextPixelSizeSelected: table_TextPixelSize
    property color table_TextColor: "black"
    property color table_TextColorSelected: "black"
    property int scrollBarSize: 6
    property int scrollBarGap: 6
    property color scrollBarBackground: "#0c000000"
    property color scrollBarColor: "#aaa"
    property color tableBackground: "#f9f9f9"
    property color tableBorderColor: "#ccc"

    // Flag styles
    property int protocolFlagStyle: 1
    property int tagSystemFlagStyle: 2
    property int tagCustomFlagStyle: 3

    // Text styles
    property string textHeaderFontFamily: "Arial"
    property int textHeaderSize: 16
    property color textHeaderColorDefault: "#A0FFFFFF"
    property color textHeaderColor: "#A0FFFFFF"

    property string textStackFontFamily: "Arial"
    property int textStackSize: 14
    property color textStackColorDefault: "black"
    property color textStackColor: textStackColorDefault

    property string textInfoFontFamily: "Arial"
    property int textInfoSize: 12
    property color textInfoColorDefault: "black"
    property color textInfoColor: "black"

    property string textNormalFontFamily: "Arial"
    property int textNormalSize: 15
    property color textNormalColorDefault: "black"
    property color textNormalColor: "black"

    property string textLabelFontFamily: "Arial"
    property int textLabelSize: 13
    property color textLabelColorDefault: "#666666"
    property color textLabelColor: "#666666"

    property string textTitle1FontFamily: "Arial"
    property int textTitle1Size: 22
    property color textTitle1ColorDefault: "white"
    property color textTitle1Color: "white"
    property bool textTitle1Bold: false

    property string textTitle2FontFamily: "Arial"
    property int textTitle2Size: 22
    property color textTitle2ColorDefault: "black"
    property color textTitle2Color: "#dddddd"
    property bool textTitle2Bold: false

    property string textBigFontFamily: "Arial"
    property int textBigSize: 40
    property color textBigColorDefault: "black"
    property color textBigColor: textBigColorDefault

    property string textPanelTitleFontFamily: "Arial"
    property int textPanelTitleSize: 18
    property color textPanelTitleColorDefault: "black"
    property color textPanelTitleColor: textPanelTitleColorDefault

    property string textPanelSectionFontFamily: "Arial"
    property int textPanelSectionSize: 16
    property color textPanelSectionColorDefault: "black"
    property color textPanelSectionColor: textPanelSectionColorDefault

    property int savedSize: 25
    property color savedColor: "black"
    property string textSliderFontFamily: "Arial"
    property int textSliderSize: 13
    property string textComboBox1FontFamily: textNormalFontFamily
    property int textComboBox1Size: textNormalSize
    property color textComboBox1ColorDefault: textNormalColor
    property color textComboBox1Color: textComboBox1ColorDefault

    // Main accent colours
    property color colorOn: "#2fa0f7"
    property color colorHoverOn: Qt.rgba(colorOn.r, colorOn.g, colorOn.b, 0.2)
    property color colorOff: "#22486f"
    property color menuItemColorOn: colorOn
    property color menuItemColorOff: colorOff
    property color menuItemColorBackground: "#20273c"

    // Tooltip
    property color tooltipBorderColor: "#2fa0f7"
    property color tooltipBackgroundColor: "#c5e3fa"
    property int tooltipBorderWidth: 2
    property int tooltipRadius: 5
    property int tooltipDelay: 500
    property int tooltipTimeout: 5000

    // Archive sheets
    property color sheetBg: "#c6c6c6"
    property int sheetTopMargin: 10
    property int sheetBottomMargin: 10
    property int sheetLeftMargin: -10
    property int sheetRightMargin: 0
    property int sheetLeftMarginNew: 10
    property color sheetNewBg: "#3300FF00"
    property color sheetEditBg: "#33FF0000"
    property color sheetViewBg: "#AAFFFFFF"
    property int sheetContentMargin: 10
    property int sheetTextMargin: 10
    property int sheetContentMarginAlt: 20
    property int sheetGridRowSpacing: 4
    property int sheetGridRowSpacingView: 6
    property int sheetGridColSpacing: 10

    // Message-dialog codes: the icon and standard-button values of Qt's message dialog.
    property int iconNoIcon: 0
    property int iconInformation: 1
    property int iconWarning: 2
    property int iconCritical: 3
    property int iconQuestion: 4
    property int buttonYes: 0x004000
    property int buttonNo: 0x010000
    property int buttonAddNew: 0x100000
    property int buttonDiscard: 0x800000
    property int buttonSave: 0x000800

    // Popups
    property color bgDimColorDark: "#80000000"
    property color bgDimColorBright: "#80FFFFFF"
    property int popupRadius: 6
    property int popupEnterWidthAniTime: 150
    property int popupEnterHeightAniTime: 150
    property int popupEnterOpacityAniTime: 0
    property real popupEnterAniZoom: 0.7
    property int popupExitWidthAniTime: 150
    property int popupExitHeightAniTime: 150
    property int popupExitOpacityAniTime: 50
    property real popupExitZoomAniTime: 0.7
    property int fadeIn: 200
    property int popup_padding: 20
    property int popup_margins: 40
    property int popup_vertical_padding: 30
    property int popup_sectionPadding: 10
    property int popup_sectionSpacing: 10
    property int popup_window_vertical_padding: 100

    // Editing popups
    property color editOverlay: "#60000000"
    property color editBackground: "black"
    property color editBorder: colorOn
    property int editClosePolicy: 0
    property int editY: 0

    // Plug-in colours
    property color carColor: "#B10000"
    property color fmdColor: "#004E82"
    property color carIconColor: "#cc0000"
    property color fmdIconColor: "#0d71b4"

    // List views and scroll bars
    property color lvBackground: "#0c000000"
    property int lvMargin: 10
    property color sbPressed: "#555"
    property color sbHovered: "#777"
    property color sbNormal: "#999"

    // Stack component layout
    property int scLeftMargin: 50
    property int scRightMargin: 50
    property int scTopMargin: 20
    property int scBottomMargin: 20
    property int scTopHeight: 70
    property int scBottomHeight: 60
    property color scTopColor: "#f5f5f5"
    property color scBottomColor: "#f5f5f5"
    property color scContentColor: "white"
    property bool scTopLine: true
    property bool scBottomLine: true
    property color scLineColor: "#d1d7dd"

    // Text fields
    property color postit: "#feff9c"
    property color tfColorDisabled: "#F6F7FA"
    property color tfColorEnabled: "white"
    property color tfColorActive: "#ebfafe"
    property color tfBorderColorDisabled: "#C4C7D5"
    property color tfBorderColorEnabled: "gold"
    property color tfBorderColorActive: "blue"
    property color tfBorderColorError: "red"

    // Window
    property color windowColor: "#FFEEEEEE"

    // Archive top buttons
    property int archiveTopButtonDim: 32
    property int archiveTopButtonRadius: 2
    property int archiveTopButtonSpacing: 6
    property int archiveTopButtonGroupSpacing: 10

    // Top bar
    property int appIconSize: 24
    property int topBarSpacing: 6
    property int topBarGroupSpacing: 10
    property int topBarHeight: 39
    property int topBarButtonTopMargin: 6
    property int topBarButtonDim: 28

    // Setup panel and its animation
    property color spColor: "#88000000"
    property color spBorderColor: "transparent"
    property real spInitialZoom: 0.85
    property int spDownTime: 200
    property int spZoomInTime: 150
    property int spZoomOutTime: 120
    property int spUpTime: 170
    property color spShadowColor: "#99000000"

    // Setup panel components
    property int spcSpacing: 5
    property int spcHeight: spcHeaderHeight + spcContentHeight
    property int spcHeaderHeight: 18
    property int spcContentHeight: 60
    property int spcContentMargin: 5
    property color primary: "#20273c"
    property color spcColor: "transparent"
    property color spcHeaderColor: primary
    property color spcHeaderColorHovered: Qt.darker(primary, 1.1)
    property color spcTitleColor: colorOn
    property color spcTitleColorHovered: "white"
    property color spcContentColor: primary
    property color spcContentColorHovered: Qt.darker(primary, 1.1)

    // Results
    property color r_sectionBGColor: "#11ffffff"
    property color r_titleBorderColor: colorOff
    property color r_titleColor: colorOn
    property int r_sectionMargin: 30
    property int r_sectionSpacing: 10

    // Focus
    property color focusOutlineColor: "#327fdf"
}
