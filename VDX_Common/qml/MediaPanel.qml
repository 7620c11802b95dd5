import QtQuick

// The frame around a player: it owns the transforms from frame pixels to screen
// pixels (user zoom, fit to the area, centring and pan), applied to overlays in
// that order, and the slots where the current overlay registers its ROI items,
// work area and plaque canvas for the screen's set-up panels.
Rectangle {
    id: panel
    color: "transparent"

    property var aROI_rectangleVP: null
    property var aROI_ellipseVP: null
    property var aROI_polygonVP: null
    property var aWorkAreaVP: null
    property var canvas: null

    property var areaZoom: zoomTransform
    property var areaScale: scaleTransform
    property var areaTranslate: translateTransform

    Scale { id: zoomTransform; origin.x: 0; origin.y: 0; xScale: 1; yScale: 1 }
    Scale { id: scaleTransform; origin.x: 0; origin.y: 0; xScale: 1; yScale: 1 }
    Translate { id: translateTransform; x: 0; y: 0 }
}
