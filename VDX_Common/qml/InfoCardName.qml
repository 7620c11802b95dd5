import QtQuick

// A person's or a file's name in an information card's row: one line, cut in
// the middle when it is longer than the row has room for.
InfoCardText {
    width: Math.min(350, implicitWidth)
    elide: Text.ElideMiddle
    maximumLineCount: 1
}
