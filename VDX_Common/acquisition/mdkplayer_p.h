#pragma once

// Shared by the player item's source files; not part of its interface.

#include "vdxcommon_global.h"

#include <QtCore/QMutex>
#include <QtCore/QSize>
#include <QtCore/QString>

namespace vdx::player {

// The one lock over every player item's frame hand-over.
QMutex &frameLock();

// A size kept in one atomic word, for the threads that read it unlocked.
quint64 packSize(int width, int height);
QSize unpackSize(quint64 packed);

// A source text as a local path: the path of a file URL, a plain path as it
// is; empty for any other URL.
QString localSourcePath(const QString &source);

// The kit's media-status flags and player state as the screens show them.
VDX_COMMON_EXPORT QString statusText(int status);
VDX_COMMON_EXPORT QString stateText(int state);

} // namespace vdx::player

#include "acquisition/mdkplayer.h"

// What Qt's render thread may reach of a player item. The item can be
// destroyed while a render pass is under way, so the renderer goes through
// this and never through the item outside the scene-graph sync.
struct MdkPlayer::RenderGate
{
    std::mutex lock;
    mdk::Player *player = nullptr; // null once the item is going away
};
