import QtQuick

// The texts of an information card's rows take the colour of the card they
// stand in.
TextNormal {
    readonly property var hostCard: {
        var p = parent
        while (p && p.infoTextColor === undefined)
            p = p.parent
        return p
    }
    color: hostCard ? hostCard.infoTextColor : "#333"
}
