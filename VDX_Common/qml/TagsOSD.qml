import QtQuick
import VDXCommon

// The passive strip of the current document's tags as flags, over the image
// (a column) or in a header row; with `tagLimit` at most four and "...".
Rectangle {
    id: osd

    property var model: []
    property var listModel: []
    property int numTag: model ? model.length : 0
    property bool tagLimit: false
    property int tagMaxWidth: osdTags.width
    property int myHeight: Math.max(40, numTag * (20 + 5) - 5 + 20)
    property bool verticalMode: true

    x: 0
    y: 100
    width: verticalMode ? 150 : (parent ? parent.width : 0)
    height: verticalMode ? myHeight : 50
    color: "transparent"

    onModelChanged: {
        var n = model ? model.length : 0
        if (tagLimit && n > 4) {
            var shown = []
            for (var i = 0; i < 4; ++i)
                shown.push(model[i])
            shown.push({ name: "...", id: "" })
            listModel = shown
        } else {
            listModel = model
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 10
        color: "transparent"

        ListView {
            id: osdTags
            objectName: "osdTags"
            anchors.fill: parent
            enabled: false
            interactive: false
            model: osd.listModel
            spacing: 5
            orientation: osd.verticalMode ? ListView.Vertical : ListView.Horizontal
            snapMode: ListView.SnapToItem
            delegate: Flag {
                objectName: "tagFlag"
                required property var modelData
                text: modelData.name
                style: modelData.id < 0 ? GlobalStyle.tagSystemFlagStyle : GlobalStyle.tagCustomFlagStyle
                anchors.left: osd.verticalMode ? parent.left : undefined // qmllint disable unqualified
            }
        }
    }
}
