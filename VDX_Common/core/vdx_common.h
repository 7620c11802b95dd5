#pragma once

#include "vdxcommon_global.h"

class QQmlContext;

// Start and end of the library inside its host. The host opens the log and
// starts the strings, settings, profiling and authentication singletons
// first: the archive's checks read the configuration map.
namespace VDXCommon {

// Adds the picture provider to the context's engine as "provider", creates
// the data folders, checks, restores or upgrades and opens the
// archive (ending the program where it cannot be used), registers the
// library's meta-types and QML types (modules Velan, ROIs, VideoUtilities,
// all 1.0) and makes the library's objects, each owned by `context`, which
// the screens read as singletons of module VDXCommon: the models and filters
// (ArchiveLists), the preset and DICOM managers (PresetManager,
// DicomManager) and the solver client (Halvex); the grabber manager
// (GrabberManager) is the application's. Once per run, on the GUI thread.
VDX_COMMON_EXPORT void init(QQmlContext *context);

// The data folders made and the archive's opening begun on a worker thread
// (storage::openDatabaseAhead), for init() to wait for: the GUI thread goes
// on with the start meanwhile. Once, before init(), after the settings are
// loaded and the translation installed, on the GUI thread.
VDX_COMMON_EXPORT void openArchiveAhead();

// Closes the archive with its backup, then the log. Once per run, after the
// QML engine (and with it every object init published) is gone.
VDX_COMMON_EXPORT void uninit();

} // namespace VDXCommon
