import QtQuick

// A value in an information card's row.
InfoCardText {}
