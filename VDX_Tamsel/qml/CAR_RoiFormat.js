.pragma library

// Texts of the set-up panel's ROI sections.

// A number cut to `decimals` and read back, so that trailing zeros drop (6.50 -> 6.5).
function trimmed(value, decimals) {
    return Number(Number(value).toFixed(decimals))
}

// "x ; y" of the floors of a ROI centre, "---" while the ROI has no size.
function positionText(roi) {
    if (!roi || roi.roiWidth === 0 || roi.roiHeight === 0)
        return "---"
    return Math.floor(roi.roiPosition.x) + " ; " + Math.floor(roi.roiPosition.y)
}

// "w x h" with each side divided by its own calibration, "---" when a
// calibration is not positive or the ROI has no size.
function sizeText(roi, calX, calY, decX, decY) {
    if (!roi || roi.roiWidth === 0 || roi.roiHeight === 0 || !(calX > 0) || !(calY > 0))
        return "---"
    return trimmed(roi.roiWidth / calX, decX) + " x " + trimmed(roi.roiHeight / calY, decY)
}
