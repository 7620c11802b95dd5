import QtQuick
import Velan 1.0
import VDXCommon
import "CAR_ReviewValues.js" as ReviewValues

// The waveform solver's road from the stiffness review: the diameter wave of
// the stored document with the patient's age and sex and the pressures handed
// to the result popup, the popup that asks for what is missing first, and
// the solver client's state followed until the result shows (or the start
// failed). The popups and dialogs are the screen's.
Item {
    id: solver

    required property VDXCarotidDocumentStiffnessAndIMT document
    required property var study
    // The result popup and the popup that completes the data (a test may
    // give stand-ins), and the dialogs of the solver's start.
    required property var resultPopup
    required property var completionPopup
    required property VDXDialogWithProgressBar startingDialog
    required property VDXDialog failedDialog

    property var halvexInputs: null

    function applyHalvexInputs() {
        if (!resultPopup || !halvexInputs)
            return
        for (const key in halvexInputs)
            resultPopup[key] = halvexInputs[key]
    }

    function run() {
        Halvex.start()
        const doc = document
        const wave = ReviewValues.diameterWave(doc.instantDiameter, doc.startTime, doc.endTime)
        const patient = study ? study.patient : null
        const birth = patient ? patient.birthdate : undefined
        const age = ReviewValues.ageYears(birth, patient ? patient.creation_date : undefined)
        const sex = ReviewValues.sexCode(patient ? patient.sex : "")
        halvexInputs = { "sbp": doc.systolicPressure, "dbp": doc.diastolicPressure, "map": -1, "age": age, "sex": sex,
                         "diameterHeight": -1, "diameterWidth": -1, "diameterWave": wave.wave,
                         "tDiameterWave": wave.times, "calibration": 2, "bpLocation": 1 }
        applyHalvexInputs()
        if (halvexInputs.sbp === 0 || halvexInputs.dbp === 0 || sex === 0 || age === -1) {
            if (!completionPopup) {
                console.log("carotid review: the solver's data popup is not available")
                return
            }
            completionPopup.newSbpValue = halvexInputs.sbp
            completionPopup.newDbpValue = halvexInputs.dbp
            if (birth !== undefined && DateUtils.isValidDate(birth))
                completionPopup.birthdate = birth
            completionPopup.newAgeValue = age
            completionPopup.newSexValue = sex
            completionPopup.open()
            return
        }
        halvexTimer.interval = 300
        halvexTimer.start()
    }

    function halvexDataCompleted() {
        halvexInputs.sbp = completionPopup.newSbpValue
        halvexInputs.dbp = completionPopup.newDbpValue
        halvexInputs.sex = completionPopup.newSexValue
        halvexInputs.age = completionPopup.newAgeValue
        applyHalvexInputs()
        halvexTimer.interval = 0
        halvexTimer.start()
    }

    function openHalvexResult() {
        if (resultPopup)
            resultPopup.open()
        else
            console.log("carotid review: the solver's result popup is not available")
    }

    function halvexTimerFired() {
        switch (Halvex.state) {
        case 1:
        case 2:
            startingDialog.open()
            break
        case 3:
            openHalvexResult()
            break
        case 4:
            failedDialog.open()
            break
        }
    }

    function halvexStateChanged() {
        if (!startingDialog.visible)
            return
        switch (Halvex.state) {
        case 0:
            startingDialog.close()
            break
        case 3:
            startingDialog.close()
            openHalvexResult()
            break
        case 4:
            startingDialog.close()
            failedDialog.open()
            break
        }
    }

    Timer { id: halvexTimer; objectName: "halvexTimer"; repeat: false; onTriggered: solver.halvexTimerFired() }
    Connections { target: Halvex; function onStateChanged() { solver.halvexStateChanged() } }
    Connections {
        target: solver.completionPopup
        ignoreUnknownSignals: true
        function onDataCompleted() { solver.halvexDataCompleted() }
    }
}
