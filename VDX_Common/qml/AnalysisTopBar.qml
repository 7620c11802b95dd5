import QtQuick
import VDXCommon

// The top bar of a plug-in's analysis screen: plug-in icon, leaving (home,
// archive, new source), set-up panel, tags, presets and settings on the left;
// the drawing hint with its cancel button, or the analysis kind, in the
// centre; on the right whatever the plug-in puts there (its children). The
// bar only tells what was asked: the screen decides what leaving with unsaved
// data means. A disarmed button is shown greyed out and ignores clicks.
Rectangle {
    id: topBar
    height: GlobalStyle.topBarHeight
    color: "black"

    // The screen's state the bar shows.
    property var plugin: null
    property bool objectModifyMode: false
    property bool objectCreationMode: false
    property bool dataCollecting: false
    property bool reAnalyzeMode: false
    property bool setupPanelShown: false
    property int savedTags: 0
    property string creationTitle: ""
    property var analysisModes: []
    property int currentAnalysisMode: 0
    property color lineColor: GlobalStyle.menuItemColorOff
    property string presetsButtonName: "presetsButton"

    signal appIconClicked()
    signal homeClicked()
    signal archiveClicked()
    signal newSourceClicked()
    signal setupPanelToggled()
    signal tagsClicked()
    signal presetsClicked()
    signal cancelOperationClicked()
    signal analysisModeChosen(int index)

    default property alias rightItems: rightRow.data

    readonly property int dim: GlobalStyle.topBarButtonDim
    readonly property bool leaveDisarmed: objectModifyMode || dataCollecting
    property alias modeSelector: modeSelectorCenter
    readonly property var leftGroups: [appIconLeft, homeButton, archiveButton, openSourceButton, setupPanelButton,
                                       tagButton, presetsButton, generalSettingsButton, cancelOperation]

    data: [
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: topBar.lineColor
        },

        Row {
            anchors { left: parent.left; top: parent.top; topMargin: GlobalStyle.topBarButtonTopMargin }
            spacing: GlobalStyle.topBarSpacing
            AppIcon {
                id: appIconLeft
                objectName: "appIconLeft"
                width: GlobalStyle.appIconSize
                height: GlobalStyle.appIconSize
                plugin: topBar.plugin
                onClicked: topBar.appIconClicked()
            }
            Item { width: GlobalStyle.topBarGroupSpacing; height: 1 }
            AnalysisBarButton {
                id: homeButton
                objectName: "homeButton"
                imageSource: "qrc:/VDX_Common/images/home.png"
                tooltipText: qsTr("Home")
                disarmed: topBar.leaveDisarmed
                onClicked: topBar.homeClicked()
            }
            AnalysisBarButton {
                id: archiveButton
                objectName: "archiveButton"
                imageSource: "qrc:/images/archive.png"
                tooltipText: qsTr("Archive")
                disarmed: topBar.leaveDisarmed
                onClicked: topBar.archiveClicked()
            }
            AnalysisBarButton {
                id: openSourceButton
                objectName: "openSourceButton"
                visible: !topBar.reAnalyzeMode
                imageSource: "qrc:/VDX_Common/images/add_source.png"
                tooltipText: qsTr("New Source")
                disarmed: topBar.leaveDisarmed
                onClicked: topBar.newSourceClicked()
            }
            Item { width: GlobalStyle.topBarGroupSpacing; height: 1 }
            AnalysisBarButton {
                id: setupPanelButton
                objectName: "setupPanelButton"
                imageSource: topBar.setupPanelShown ? "qrc:/VDX_Common/images/setupPanelOn.png"
                                                    : "qrc:/VDX_Common/images/setupPanelOff.png"
                tooltipText: topBar.setupPanelShown ? qsTr("Hide Setup Panel") : qsTr("Show Setup Panel")
                disarmed: topBar.objectModifyMode
                onClicked: topBar.setupPanelToggled()
            }
            AnalysisBarButton {
                id: tagButton
                objectName: "tagButton"
                imageSource: "qrc:/VDX_Common/images/tag.png"
                tooltipText: qsTr("Tags management")
                viewBadge: topBar.savedTags > 0
                badgeValue: topBar.savedTags
                disarmed: topBar.leaveDisarmed
                onClicked: topBar.tagsClicked()
            }
            AnalysisBarButton {
                id: presetsButton
                objectName: topBar.presetsButtonName
                imageSource: "qrc:/VDX_Common/images/preset.png"
                tooltipText: qsTr("Presets management")
                disarmed: topBar.leaveDisarmed
                onClicked: topBar.presetsClicked()
            }
            AnalysisBarButton {
                id: generalSettingsButton
                objectName: "generalSettingsButton"
                tooltipText: qsTr("Settings")
                disarmed: topBar.leaveDisarmed
                onClicked: if (typeof SettingsManager !== "undefined" && SettingsManager && topBar.plugin)
                               SettingsManager.pluginUuid = topBar.plugin.getPluginUUID()
            }
        },

        Row {
            anchors.centerIn: parent
            spacing: 10
            Text {
                objectName: "creationTitle"
                anchors.verticalCenter: parent.verticalCenter
                visible: topBar.objectCreationMode
                color: "white"
                font.pixelSize: 14
                text: topBar.creationTitle
            }
            AnalysisBarButton {
                id: cancelOperation
                objectName: "cancelOperation"
                visible: topBar.objectCreationMode
                enabled: topBar.objectCreationMode
                colorOn: "red"
                imageSource: "qrc:/VDX_Common/images/close.png"
                tooltipText: qsTr("Cancel the current operation")
                onClicked: topBar.cancelOperationClicked()
            }
            ModeSelector {
                id: modeSelectorCenter
                objectName: "modeSelectorCenter"
                anchors.verticalCenter: parent.verticalCenter
                visible: !topBar.objectModifyMode
                enabled: !topBar.objectCreationMode && !topBar.dataCollecting
                model: topBar.analysisModes
                modelIndex: topBar.currentAnalysisMode
                locked: topBar.reAnalyzeMode
                height: GlobalStyle.topBarButtonDim
                showLabel: true
                labelSize: GlobalStyle.textTitle1Size - 2
                labelColor: GlobalStyle.textTitle1Color
                labelPostText: " - " + qsTr("Analysis")
                onTargetIndexChanged: if (targetIndex >= 0 && targetIndex !== topBar.currentAnalysisMode)
                                          topBar.analysisModeChosen(targetIndex)
            }
        },

        Row {
            id: rightRow
            anchors { right: parent.right; top: parent.top; topMargin: GlobalStyle.topBarButtonTopMargin }
            spacing: GlobalStyle.topBarSpacing
        }
    ]
}
