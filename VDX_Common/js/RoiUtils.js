.pragma library

// Rectangles from drags, and rectangles, positions and sizes to and from their
// short texts: 10x20-(3,4) is width 10, height 20 at (3, 4); (3,4) a position;
// 10x20 a size in pixels; 2.5x1.25 a size in units.

// Every string gets format(): each {n} is replaced by argument n, all its
// occurrences, the last argument first.
if (!String.prototype.format) {
    String.prototype.format = function () {
        var text = String(this)
        for (var i = arguments.length - 1; i >= 0; --i)
            text = text.split("{" + i + "}").join(String(arguments[i]))
        return text
    }
}

var roiPattern = /^[0-9]+x[0-9]+-\([0-9]+,[0-9]+\)$/
var posPattern = /^\([0-9]+,[0-9]+\)$/
var sizePattern = /^[0-9]+x[0-9]+$/
var unitPattern = /^([0-9]*(\.[0-9]+)?)x([0-9]*(\.[0-9]+)?)$/

// Halves away from zero.
function whole(v) {
    return v < 0 ? -Math.round(-v) : Math.round(v)
}

function pieces(text) {
    return text.split(/[-(x),]+/).filter(function (p) { return p.length > 0 }).slice(0, 4)
}

function roiFromDrag(begin, end) {
    return Qt.rect(Math.min(begin.x, end.x), Math.min(begin.y, end.y),
                   Math.abs(end.x - begin.x), Math.abs(end.y - begin.y))
}

function textToRoi(text) {
    if (typeof text !== "string" || !roiPattern.test(text))
        return Qt.rect(0, 0, 0, 0)
    var p = pieces(text)
    return Qt.rect(parseInt(p[2], 10), parseInt(p[3], 10), parseInt(p[0], 10), parseInt(p[1], 10))
}

function roiToText(roi) {
    return "{2}x{3}-({0},{1})".format(whole(roi.x), whole(roi.y), whole(roi.width), whole(roi.height))
}

function roiToPos(roi) { return Qt.point(roi.x, roi.y) }
function roiToSize(roi) { return Qt.size(roi.width, roi.height) }
function createRoi(pos, size) { return Qt.rect(pos.x, pos.y, size.width, size.height) }

function textToPos(text) {
    if (typeof text !== "string" || !posPattern.test(text))
        return Qt.point(0, 0)
    var p = pieces(text)
    return Qt.point(parseInt(p[0], 10), parseInt(p[1], 10))
}

function posToText(pos) { return "({0},{1})".format(whole(pos.x), whole(pos.y)) }
function roiToPosText(roi) { return posToText(roiToPos(roi)) }

function textToSize(text) {
    if (typeof text !== "string" || !sizePattern.test(text))
        return Qt.size(0, 0)
    var p = pieces(text)
    return Qt.size(parseInt(p[0], 10), parseInt(p[1], 10))
}

function sizeToText(size) { return "{0}x{1}".format(whole(size.width), whole(size.height)) }
function roiToSizeText(roi) { return sizeToText(roiToSize(roi)) }

// A side without digits reads as not a number, as the pattern allows it.
function textUnitToSize(text, resolution) {
    if (typeof text !== "string" || !unitPattern.test(text) || !resolution)
        return Qt.size(0, 0)
    var sides = text.split("x")
    return Qt.size(Math.round(resolution * parseFloat(sides[0])),
                   Math.round(resolution * parseFloat(sides[1])))
}

// Reads x and y of its argument: callers pass a point-like value.
function sizeToTextUnit(size, resolution) {
    if (!resolution)
        return "0x0"
    return "{0}x{1}".format(Number((size.x / resolution).toPrecision(3)),
                            Number((size.y / resolution).toPrecision(3)))
}

// The set-up panels' ROI texts. A number cut to `decimals` and read back, so
// that trailing zeros drop (6.50 -> 6.5).
function trimmed(value, decimals) {
    return Number(Number(value).toFixed(decimals))
}

// "x ; y" of the floors of a ROI's centre, "---" while the ROI has no size.
function centreText(roi) {
    if (!roi || roi.roiWidth === 0 || roi.roiHeight === 0)
        return "---"
    return Math.floor(roi.roiPosition.x) + " ; " + Math.floor(roi.roiPosition.y)
}

// "w x h" with each side divided by its own axis' factor, "---" when a factor
// is not positive or the ROI has no size.
function sizeInUnitsText(roi, xFactor, yFactor, xDecimals, yDecimals) {
    if (!roi || roi.roiWidth === 0 || roi.roiHeight === 0 || !(xFactor > 0) || !(yFactor > 0))
        return "---"
    return trimmed(roi.roiWidth / xFactor, xDecimals) + " x " + trimmed(roi.roiHeight / yFactor, yDecimals)
}

// The ROI as it stands, its corner and size in whole pixels, as an edit popup
// captures it on opening to put it back on Cancel.
function placement(roi) {
    return Qt.rect(Math.floor(roi.roiPosition.x), Math.floor(roi.roiPosition.y),
                   Math.floor(roi.roiWidth), Math.floor(roi.roiHeight))
}

// The number typed in a value field; an empty field counts as 0.
function fieldNumber(field) {
    var t = field.defaultFocusItem.text
    return t === "" ? 0 : Number(t)
}

// Shows `value` in a value field, as its value and as its typed text.
function showValue(field, value) {
    field.externalValue = value
    field.defaultFocusItem.text = String(value)
}
