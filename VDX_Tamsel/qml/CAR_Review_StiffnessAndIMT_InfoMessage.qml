import QtQuick
import VDXCommon

// What the stiffness review's info button tells: how the charts are cut,
// undone, restored and followed with the cursor, and what each value of the
// data panel is.
InfoMessage {
    infoModel: [
        { section: qsTr("CHARTS"),
          content: qsTr("You can use the Cut function to remove diameter or IMT values that are considered outliers.") + " "
                   + qsTr("For the diameter, click the Cut button, and then click the heart cycle that you want to delete in the diameter chart.") + " "
                   + qsTr("For the IMT, click the Cut button, and then click the IMT chart and drag horizontally.") + "<br>"
                   + qsTr("Click Undo/Redo to undo/redo changes, click Restore to restore the original data.") + "<br><br>"
                   + qsTr("Click the Cursor button to enable a time cursor that is synchronised with the video clip.") },
        { section: qsTr("DATA PANEL"),
          content: qsTr("Mean IMT [mm]: averaged value of the data in the IMT Chart.") + "<br>"
                   + qsTr("IMT Minimum/Maximum/Std Dev [mm]: Minimum/Maximum/Standard Deviation of the data in the IMT Chart.") + "<br><br>"
                   + qsTr("Mean diameter [mm]: averaged value of the data present in the Diameter chart.") + "<br>"
                   + qsTr("Systolic/Diastolic diameter [mm]: average value of the systolic/diastolic diameters present in the Diameter chart.") + "<br><br>"
                   + qsTr("Blood pressure [mmHg]: diastolic pressure and systolic pressure.") + "<br><br>"
                   + qsTr("Distension [mm]: stroke change in diameter.") + "<br>"
                   + qsTr("Compliance [10<sup>-6</sup>·m<sup>2</sup>·kPa<sup>-1</sup>]: absolute change in lumen area for a given pressure change.") + "<br>"
                   + qsTr("Distensibility [10<sup>-3</sup>· kPa<sup>-1</sup>]: relative change in lumen area during systole for a given pressure change.") + "<br>"
                   + qsTr("Carotid Stiffness [m·s<sup>-1</sup>]: stiffness value computed by Bramwell-Hill equation.") + "<br>"
                   + qsTr("Young’s modulus [kPa]: Young’s elastic modulus.") }
    ]
}
