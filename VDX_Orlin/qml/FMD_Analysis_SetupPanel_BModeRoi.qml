import QtQuick

// "B-MODE ROI": the rectangle in which the plug-in tracks the artery walls;
// its size is shown and typed in millimetres.
FMD_RoiBlock {
    id: block
    // The analysis screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdAnalysis
    refusalMessage: fmdAnalysis.cannotSaveMessage
    title: qsTr("B-MODE ROI")
    width: 250
    hoverTracked: true
    roi: block.fmdAnalysis.diameterRoi
    xFactor: block.fmdAnalysis.diameterCalibrationLine ? block.fmdAnalysis.diameterCalibrationLine.value : 0
    yFactor: xFactor
    factorsValid: block.fmdAnalysis.diameterCalibrationLine ? block.fmdAnalysis.diameterCalibrationLine.valid && xFactor > 0 : false
    drawIcon: factorsValid ? "qrc:/VDX_Common/images/edit2-roi-star.png" : "qrc:/VDX_Common/images/edit2-roi.png"
    focusGroups: [drawButton, positionButton, sizeButton]
}
