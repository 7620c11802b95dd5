#pragma once

// The entries of a study exchange folder come from another installation or
// from whoever could write to the medium. Only regular files are read: a
// symbolic link would bring a local file into the archive (and out again
// with the next export), and a device or a pipe would never end or never
// answer.

#include "vdxcommon_global.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vdx::exchange {

// The largest document exchange file read. A document holds its series and,
// frame by frame, the tracked wall points and the Doppler envelope of every
// column of its region; an FMD exam of half an hour at 50 frames per second
// comes to some hundreds of megabytes. Anything beyond this is no document.
inline constexpr qint64 kMaxDocumentBytes = qint64(2) << 30;

// Opens `path` for reading when it is itself a regular file. A link, a
// device, a pipe or a folder is refused without being read (the check and
// the opening are one step, so nothing can be swapped in between) and
// `error` says why.
VDX_COMMON_EXPORT bool openEntry(const QString &path, QFile &file, QString *error);

// Reads what is left of an opened entry, refusing one of more than `maxBytes`
// by its size before anything is read and by what actually arrives.
bool readEntry(QFile &file, qint64 maxBytes, QByteArray &bytes, QString *error);

// Copies the media entry `from` into the archive as the new file `to`, which
// only its owner may read, whatever the mode of the source (the archive
// holds patient data). The bytes are on disk when it answers true; nothing
// of `to` remains when it answers false.
bool copyEntry(const QString &from, const QString &to, QString *error);

// True when `path` is a folder itself, not a link to one.
bool isPlainFolder(const QString &path);

} // namespace vdx::exchange
