// Where a player shows its frame, and whether an outline drawn over the frame
// lies where the frame's pixels put it: worked out from the sizes alone, not
// from the transforms that drew it.

// The frame of `frameSize` fitted into the picture area `area` as a player
// fits it (whole, centred): its scale and its rectangle in `target`.
function fittedFrame(area, frameSize, target) {
    const scale = Math.min(area.width / frameSize.width, area.height / frameSize.height)
    const corner = area.mapToItem(target, (area.width - frameSize.width * scale) / 2,
                                  (area.height - frameSize.height * scale) / 2)
    return { scale: scale, x: corner.x, y: corner.y, width: frameSize.width * scale, height: frameSize.height * scale }
}

// A pixel of `colour` (each channel within 0.3) within `reach` of (x, y).
function colourNear(picture, x, y, reach, colour) {
    for (let dx = -reach; dx <= reach; ++dx) {
        for (let dy = -reach; dy <= reach; ++dy) {
            const c = picture.pixel(Math.round(x + dx), Math.round(y + dy))
            if (Math.abs(c.r - colour.r) < 0.3 && Math.abs(c.g - colour.g) < 0.3 && Math.abs(c.b - colour.b) < 0.3)
                return true
        }
    }
    return false
}

// What is wrong with the outline of `rect` (frame pixels: x, y, width,
// height) in `colour` on `picture`, the frame lying at `fit`: each edge drawn
// along its length, within 2 pixels of where the frame puts it, and nothing of
// its colour a few pixels inside or outside it (an outline, not a fill, and
// not elsewhere). One line per fault; empty when it is right.
function outlineFaults(picture, fit, rect, colour) {
    const left = fit.x + rect.x * fit.scale, right = fit.x + (rect.x + rect.width) * fit.scale
    const top = fit.y + rect.y * fit.scale, bottom = fit.y + (rect.y + rect.height) * fit.scale
    const where = " of the outline " + [left, top, right, bottom].map(v => v.toFixed(1)) + " at scale " + fit.scale.toFixed(3)
    const faults = []
    for (let k = 1; k < 8; ++k) {
        const x = left + (right - left) * k / 8, y = top + (bottom - top) * k / 8
        for (const p of [[x, top], [x, bottom], [left, y], [right, y]]) {
            if (!colourNear(picture, p[0], p[1], 2, colour))
                faults.push("nothing drawn at " + p.map(v => v.toFixed(1)) + where)
        }
    }
    const midX = (left + right) / 2, midY = (top + bottom) / 2
    for (const p of [[left - 6, midY], [right + 6, midY], [midX, top - 6], [midX, bottom + 6], [left + 6, top + 6], [midX, midY]]) {
        if (colourNear(picture, p[0], p[1], 1, colour))
            faults.push("its colour at " + p.map(v => v.toFixed(1)) + where)
    }
    return faults
}
