import QtQuick

// The bold name of a value in an information card's row.
InfoCardText {
    font.bold: true
}
