// Waits of the QML tests for what a fixed time only hoped for.

// The picture of `item` has stopped changing: two grabs in a row show the same
// pixels, so the fades, transitions and deferred updates of the step before
// are over. True once it has; false when it still changes after `timeout` ms
// (a clip that plays keeps changing): the caller then goes on, as a picture
// taken for a person to look at, or a check that nothing more happens, needs
// no more than that.
function picture(testCase, item, timeout) {
    const limit = Date.now() + (timeout === undefined ? 3000 : timeout)
    let last = testCase.grabImage(item)
    while (Date.now() < limit) {
        // One turn of the event loop and a frame between the grabs.
        testCase.wait(20)
        const next = testCase.grabImage(item)
        if (next.equals(last))
            return true
        last = next
    }
    return false
}

// Destroys `object` (made by a component) and waits until it is gone: its
// deferred deletion has run, and with it everything its destruction does.
function gone(testCase, object) {
    if (!object)
        return
    let destroyed = false
    object.Component.destruction.connect(function() { destroyed = true })
    object.destroy()
    testCase.tryVerify(function() { return destroyed }, 5000, "not destroyed")
}
