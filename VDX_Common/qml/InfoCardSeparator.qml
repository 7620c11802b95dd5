import QtQuick

// The white line between the parts of an information card.
Rectangle {
    width: parent ? parent.width : 0
    height: 1
    color: "white"
}
