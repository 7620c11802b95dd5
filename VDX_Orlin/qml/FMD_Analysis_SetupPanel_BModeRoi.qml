import QtQuick

// "B-MODE ROI": the rectangle in which the plug-in tracks the artery walls;
// its size is shown and typed in millimetres.
FMD_RoiBlock {
    title: qsTr("B-MODE ROI")
    width: 250
    hoverTracked: true
    roi: diameterRoi
    xFactor: diameterCalibrationLine ? diameterCalibrationLine.value : 0
    yFactor: xFactor
    factorsValid: diameterCalibrationLine ? diameterCalibrationLine.valid && xFactor > 0 : false
    drawIcon: factorsValid ? "qrc:/VDX_Common/images/edit2-roi-star.png" : "qrc:/VDX_Common/images/edit2-roi.png"
    focusGroups: [drawButton, positionButton, sizeButton]
}
