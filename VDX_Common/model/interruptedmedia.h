#pragma once

#include "vdxcommon_global.h"

#include <QString>

#include <functional>

namespace vdx {

// Start-up, after the archive has opened: the media that earlier runs were
// writing when they ended without finishing (noted by storage::PendingWrite)
// are kept with their studies. A recording in a study's storage folder whose
// study lists no file of its name becomes a media file of that study when
// `holdsAFrame` finds at least one picture in it (a recording killed before
// its first fragment holds none and is left as it is); a medium of a new study
// that was put whole in place gets the row its creation did not commit.
// Recordings outside the storage folders need nothing: they play as they are.
// What a run beside this one is still writing (its note held) is left to it,
// and a medium that a row names already gets no second one.
// Answers how many media files were added to studies.
VDX_COMMON_EXPORT int keepInterruptedMedia(const std::function<bool(const QString &path)> &holdsAFrame);

} // namespace vdx
