import QtQuick
import VDXCommon

// Who made the shown study and when, its identifier (copyable), and who
// changed it last and when.
Rectangle {
    id: footer

    required property string dateCreation
    required property string dateCreationOperator
    required property string dateModified
    required property string dateModifiedOperator
    // The shown row of the studies list, which holds the study identifier.
    required property var currentStudy

    color: GlobalStyle.scBottomColor
    Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: GlobalStyle.scLineColor }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 40
        anchors.rightMargin: 40
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        Column {
            anchors.left: parent.left
            width: (parent.width - 200) / 2
            Text { text: "CREATION DATE"; font.family: "Helvetica"; font.pixelSize: 11; color: "#777" }
            Text {
                objectName: "creationText"
                width: parent.width
                elide: Text.ElideRight
                font.pixelSize: 13
                color: "#222"
                text: footer.dateCreation + " by " + footer.dateCreationOperator
            }
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "STUDY ID"
                font.family: "Helvetica"
                font.pixelSize: 11
                color: "#777"
            }
            TextEditCopy {
                objectName: "studyIdText"
                anchors.horizontalCenter: parent.horizontalCenter
                fontPixelSize: 13
                color: "#222"
                textToCopy: footer.currentStudy && footer.currentStudy.study_id_vdx !== undefined ? footer.currentStudy.study_id_vdx : ""
            }
        }
        Column {
            anchors.right: parent.right
            width: (parent.width - 200) / 2
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignRight
                text: "LAST MODIFIED"
                font.family: "Helvetica"
                font.pixelSize: 11
                color: "#777"
            }
            Text {
                objectName: "modifiedText"
                width: parent.width
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideLeft
                font.pixelSize: 13
                color: "#222"
                text: footer.dateModified + " by " + footer.dateModifiedOperator
            }
        }
    }
}
