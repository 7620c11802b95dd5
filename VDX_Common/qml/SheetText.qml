import QtQuick

// One line of normal text for form layouts, cut with an ellipsis at the right.
TextNormal {
    wrapMode: Text.Wrap
    maximumLineCount: 1
    elide: Text.ElideRight
}
