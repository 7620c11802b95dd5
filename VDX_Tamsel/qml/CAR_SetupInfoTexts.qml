import QtQuick

// The help texts of the set-up pages, one entry per section.
QtObject {
    readonly property var calibration: ({
        "section": qsTr("CALIBRATION"),
        "content": qsTr("Click the 'Trace the Line' button and draw a line of known length on the image.") + " "
                   + qsTr("The length can be chosen from the dropdown menu.") + "<br>"
                   + qsTr("You can directly enter or edit the calibration value in the text field.") + "<br>"
                   + qsTr("You can resize the calibration line with the mouse, dragging its extremities.")
    })
    readonly property var roi: ({
        "section": qsTr("ROI"),
        "content": qsTr("Click the 'Draw the ROI' button and draw a rectangle on the image.") + " "
                   + qsTr("If the image is calibrated, you can just click inside the vessel and the ROI is automatically traced.") + "<br>"
                   + qsTr("You can directly enter or edit the position, the size and the rotation angle of the ROI in the text fields.") + "<br>"
                   + qsTr("You can resize, move and rotate the ROI with the mouse, dragging it or its extremities.")
    })
    readonly property var sensitivity: ({
        "section": qsTr("SENSITIVITY"),
        "content": qsTr("Adjust the Sensitivity value of the algorithm.")
    })
    readonly property var bloodPressure: ({
        "section": qsTr("BLOOD PRESSURE"),
        "content": qsTr("Enter the systolic and diastolic blood pressure values.")
    })
    readonly property var borders: ({
        "section": qsTr("BORDERS"),
        "content": qsTr("Click the 'Trace the borders' to start drawing the borders.") + "<br>"
                   + qsTr("Left-click to set the points of the first border and right-click to finish drawing.") + "<br>"
                   + qsTr("Left-click to set the points of the second border and right-click to finish drawing.") + "<br>"
                   + qsTr("The central line will be shown automatically.") + "<br>"
                   + qsTr("Hovering over the borders and the central line will show the points; you can drag the points to edit the borders and the central line.")
    })
    readonly property var plaques: ({
        "section": qsTr("PLAQUES"),
        "content": qsTr("Click the 'Trace the plaques' button to start drawing a plaque.") + "<br>"
                   + qsTr("Left-click to set the points of the plaque and right-click to finish drawing.") + "<br>"
                   + qsTr("Hovering over the plaque will show the points; you can drag the points to edit the plaque.") + "<br>"
                   + qsTr("Select a plaque to show its results.")
    })
    readonly property var deletion: ({
        "section": qsTr("DELETE"),
        "content": qsTr("Once you have selected a plaque you can click on the 'Delete' button to remove it.")
    })
    readonly property var dopplerEnable: ({
        "section": qsTr("ENABLE"),
        "content": qsTr("Use the switch to enable or disable the Doppler analysis.")
    })
    readonly property var dopplerX: ({
        "section": qsTr("X CALIBRATION"),
        "content": qsTr("Click the 'Trace the Line' button and draw a line of known temporal length on the x-axis.") + "<br>"
                   + qsTr("You can directly enter or edit the calibration value in the text field.")
    })
    readonly property var dopplerY: ({
        "section": qsTr("Y CALIBRATION"),
        "content": qsTr("Click the 'Trace the Line' button and draw a line of known velocity on the y-axis.") + "<br>"
                   + qsTr("You can directly enter or edit the calibration value in the text field.")
    })
    readonly property var dopplerRoi: ({
        "section": qsTr("ROI"),
        "content": qsTr("Click the 'Draw the ROI' button and draw a rectangle on the image.") + "<br>"
                   + qsTr("You can directly enter or edit the position and the size of the ROI in the text fields.") + "<br>"
                   + qsTr("You can resize and move the ROI with the mouse, dragging it or its extremities.")
    })
    readonly property var zeroLine: ({
        "section": qsTr("ZERO LINE"),
        "content": qsTr("Manually adjust the position of the zero line.")
    })
}
