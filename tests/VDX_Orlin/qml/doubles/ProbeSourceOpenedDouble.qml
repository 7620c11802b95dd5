// The probe stand-in as a real panel comes to the screen: it has opened its
// probe and applied its preset (depth, pixels per mm) while it was made.
ProbeSourceDouble {
    depthValue: 30
    calibrationValue: 10
    isScan: false
}
