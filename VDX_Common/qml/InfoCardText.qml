import QtQuick

// The texts of an information card's rows take the colour of the card they
// stand in.
TextNormal {
    readonly property InfoCard hostCard: {
        var p = parent
        while (p && !(p as InfoCard))
            p = p.parent
        return p as InfoCard
    }
    color: hostCard ? hostCard.infoTextColor : "#333"
}
