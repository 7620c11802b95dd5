#pragma once

// SIGTERM and SIGINT run the application's ordinary quit path (lock removal,
// archive backup, closed log) instead of ending the process on the spot. Also
// closes a modal box that is being shown, since quitting leaves every event
// loop.
void installQuitSignalHandlers();
