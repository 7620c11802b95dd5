import QtQuick

// The end of a live recording whose last results are still on their way. A
// busy machine runs the screen behind the source: when the operator stops,
// the plug-in's results of the last frames recorded may still wait for the
// screen. From begin() until the result of the recording's last frame is in,
// the results up to that frame's time still belong to the recording, and
// drained() then lets the screen go on with what follows the stop (its
// review, its save). The plug-ins answer every frame, the Doppler result
// last; should the answers stop all the same, three seconds without any end
// the wait with a warning naming the times.
QtObject {
    id: drain

    // The rate of the recorded series: times within half a frame of each
    // other are one frame's.
    property real fps: 0
    // The time of the recording's last frame while its results are awaited,
    // else -1.
    property real end: -1
    // The time of the last frame answered in full (its Doppler result).
    property real lastAnswered: -1
    readonly property bool pending: end >= 0

    signal drained()

    function halfFrame() { return 0.5 / Math.max(1, fps) }

    // The recording stopped with its last frame at `recordedEnd`; the last
    // frame answered in full is at `answered`. True when results are still
    // awaited (drained() follows), false when they are all in.
    function begin(recordedEnd, answered) {
        lastAnswered = answered
        if (answered >= recordedEnd - halfFrame()) {
            cancel()
            return false
        }
        end = recordedEnd
        guard.restart()
        return true
    }

    // Nothing more is awaited, and nothing follows.
    function cancel() {
        end = -1
        guard.stop()
    }

    // Whether a result of time t, come after the stop, is of a frame the
    // recording holds and had no answer yet: a frame shown again, or one
    // after the recording, is not.
    function records(t) {
        return pending && t > lastAnswered + halfFrame() && t <= end + halfFrame()
    }

    // A result of time t came: one of the recording's frames keeps the
    // wait going.
    function resultSeen(t) {
        if (records(t))
            guard.restart()
    }

    // A frame's last result came, of time t: the recording's last frame
    // answered in full ends the wait.
    function frameAnswered(t) {
        if (!pending)
            return
        if (t >= end - halfFrame()) {
            cancel()
            drained()
        } else if (records(t)) {
            lastAnswered = t
            guard.restart()
        }
    }

    property Timer guard: Timer {
        interval: 3000
        onTriggered: {
            if (!drain.pending)
                return
            console.warn("The results of the recording's last frames up to", drain.end,
                         "s did not come; they end at", drain.lastAnswered, "s")
            drain.cancel()
            drain.drained()
        }
    }
}
