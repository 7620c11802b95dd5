// The buttons of a set-up panel page as an operator meets them: every shown,
// usable control with a tooltip of its own, and the tooltip each one made.
.pragma library

function tipOf(item) {
    if (item.tooltipText !== undefined)
        return item.tooltipText
    if (item.toolTip !== undefined)
        return item.toolTip
    return undefined
}

// Within the panel's own bounds: a page slid aside is not where the
// operator can point.
function inside(root, item) {
    var c = item.mapToItem(root, item.width / 2, item.height / 2)
    return c.x >= 0 && c.y >= 0 && c.x < root.width && c.y < root.height
}

function collect(root, item, found) {
    if (!item || !item.visible)
        return
    var tip = tipOf(item)
    // "---" and "not set" are the controls' defaults: a control left at
    // them has no tooltip to show.
    if (typeof tip === "string" && tip !== "" && tip !== "---" && tip !== "not set" && item.enabled
            && item.width > 0 && item.height > 0 && inside(root, item))
        found.push(item)
    var kids = item.children
    for (var i = 0; i < kids.length; ++i)
        collect(root, kids[i], found)
}

function buttons(root) {
    var found = []
    collect(root, root, found)
    return found
}

// The tooltip a control made for itself, null while it shows none.
function shownTip(button) {
    var kids = button.children
    for (var i = 0; i < kids.length; ++i) {
        var k = kids[i]
        if (k.shown !== undefined && k.sourceComponent !== undefined)
            return k.item && k.item.visible ? k.item : null
    }
    return null
}
