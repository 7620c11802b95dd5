import QtQuick
import QtMultimedia

// The phase-change sound, played once per trigger. `plays` counts the
// triggers, so the screens' tests can follow the alerts on machines without
// audio.
Item {
    id: alert
    visible: false
    property int plays: 0
    property alias source: effect.source

    function play() {
        plays += 1
        effect.play()
    }

    SoundEffect {
        id: effect
        source: "qrc:/VDX_Orlin/fmd_beep.wav"
        volume: 1.0
        loops: 1
    }
}
