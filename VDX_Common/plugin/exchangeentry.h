#pragma once

// The entries of a study exchange folder come from another installation or
// from whoever could write to the medium. Only regular files are read: a
// symbolic link would bring a local file into the archive (and out again
// with the next export), and a device or a pipe would never end or never
// answer. The folder itself is opened once and every entry relative to it:
// a folder swapped for a link while it is read is never followed.

#include "vdxcommon_global.h"

#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QString>
#include <QStringList>

namespace vdx::exchange {

// The largest document exchange file read. A document holds its series and,
// frame by frame, the tracked wall points and the Doppler envelope of every
// column of its region; an FMD exam of half an hour at 50 frames per second
// comes to some hundreds of megabytes. Anything beyond this is no document.
inline constexpr qint64 kMaxDocumentBytes = qint64(2) << 30;

// Opens `path` for reading when it is itself a regular file. A link, a
// device, a pipe or a folder is refused without being read (the check and
// the opening are one step, so nothing can be swapped in between) and
// `error` says why. Only the last part of `path` is checked: folders read
// for an import are opened as an EntryFolder.
VDX_COMMON_EXPORT bool openEntry(const QString &path, QFile &file, QString *error);

// Reads what is left of an opened entry, refusing one of more than `maxBytes`
// by its size before anything is read and by what actually arrives.
bool readEntry(QFile &file, qint64 maxBytes, QByteArray &bytes, QString *error);

// True when `path` is a folder itself, not a link to one.
bool isPlainFolder(const QString &path);

// How an entry or a folder did not open.
enum class EntryOpen {
    Opened,
    Missing,    // nothing of that name
    Refused,    // a link, a pipe, a device, no folder where one is read
    Unreadable, // there, but it cannot be read (permissions, a read error)
};

// Which object of the file system an entry is: two names of the same
// identity are one file or folder.
struct EntryIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const EntryIdentity &) const = default;
};

// What a name of a folder stands for, not following a link.
struct EntryStat
{
    enum Kind { Missing, File, Folder, Link, Other, Unreadable };
    Kind kind = Missing;
    EntryIdentity identity;
    qint64 size = 0;
    QString why; // for Other and Unreadable: what it is, or why it cannot be told
};

// How a folder's entry is moved to another name of the same folder.
enum class EntryMove {
    NoReplace, // fails when the new name is taken
    Exchange,  // the two names trade places in one step
};

// A folder of an exchange, held open from the moment it was found to be a
// folder itself (not a link to one): what is listed, opened and copied is
// what that folder holds, whatever takes its name afterwards.
class VDX_COMMON_EXPORT EntryFolder
{
public:
    EntryFolder() = default;
    ~EntryFolder();
    EntryFolder(EntryFolder &&other) noexcept;
    EntryFolder &operator=(EntryFolder &&other) noexcept;
    EntryFolder(const EntryFolder &) = delete;
    EntryFolder &operator=(const EntryFolder &) = delete;

    // Opens the folder `path`; false, with `error`, when it is missing, a
    // link or no folder; `how` tells which.
    bool open(const QString &path, QString *error, EntryOpen *how = nullptr);
    // Opens the sub-folder `name` of `parent` in the same way.
    bool open(const EntryFolder &parent, const QString &name, QString *error, EntryOpen *how = nullptr);
    bool isOpen() const;
    // The path it was opened under, for messages.
    QString path() const { return m_path; }
    QString filePath(const QString &name) const;

    // The names of what it holds other than folders (links and pipes too, so
    // that each is refused by name rather than passed over), hidden names
    // left out, sorted by name ignoring case.
    QStringList entryNames() const;
    // openEntry for the entry `name`; `how` tells why it did not open.
    bool openEntry(const QString &name, QFile &file, QString *error, EntryOpen *how = nullptr) const;
    // Copies the media entry `name` into the archive as the new file `to`,
    // which only its owner may read, whatever the mode of the source (the
    // archive holds patient data). The bytes are on disk when it answers
    // true, or, while a document batch is open on the thread, once the
    // batch's sync() answers true; nothing of `to` remains when it answers
    // false.
    bool copyEntry(const QString &name, const QString &to, QString *error) const;

    // A folder the user chose, links on its way followed as part of the
    // choice: the folder an export writes beside its destination.
    bool openChosen(const QString &path, QString *error);
    // The absolute, clean `path` opened part by part, none of them followed
    // if it is a link: the folder that passes through no link now.
    bool openWithoutLinks(const QString &path, QString *error, EntryOpen *how = nullptr);

    // The folder itself, and what its entry `name` is now.
    EntryIdentity identity() const;
    EntryStat stat(const QString &name) const;
    // Every name it holds, folders, links and hidden names too, sorted.
    QStringList allNames() const;

    // The steps an export and its clean-up make, each relative to the folder
    // as it was opened; `error` says why one failed.
    bool makeFolder(const QString &name, QString *error) const;
    // A new file `name` for writing (never an existing one, never through a
    // link), with `permissions` as far as the process's mask lets them.
    bool createFile(const QString &name, QFile &file, QFileDevice::Permissions permissions, QString *error) const;
    bool removeFile(const QString &name, QString *error) const;
    // Only an empty folder goes.
    bool removeFolder(const QString &name, QString *error) const;
    // `unsupported` is set when the file system cannot move in that way.
    bool move(const QString &from, const QString &to, EntryMove how, QString *error, bool *unsupported = nullptr) const;
    // Has the folder's names on disk.
    bool sync(QString *error) const;

private:
    int m_fd = -1;
    QString m_path;
};

// Opens the entry `name` of the exchange folder `folder` (the study record,
// mostly), the folder itself opened as an EntryFolder; an error of the
// folder's names the folder.
VDX_COMMON_EXPORT bool openFolderEntry(const QString &folder, const QString &name, QFile &file, QString *error,
                                       EntryOpen *how = nullptr);

} // namespace vdx::exchange
