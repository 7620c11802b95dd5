#pragma once

// The disk states a power loss can leave, built from the file-system recorder's
// log of one run (see fsrecorder.cpp): a file holds its bytes as of its last
// sync (a file made since the run settled and never synced is empty); a folder
// holds its entries as of its last sync, and each create, rename or unlink in
// it since then is kept or lost on its own; a name brings along whatever file
// or folder it names, so a rename over a file brings the renamed file's bytes
// with it.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace powercut {

enum class Kind { File, Folder, Link, Other };

// A file's bytes: its size and the names of its stored blocks, in order.
struct Content
{
    qint64 size = 0;
    QStringList blocks;
};

struct Node
{
    Kind kind = Kind::Other;
    quint64 ino = 0;
    Content content; // files
    QString target;  // links
};

// Paths relative to the root, the root itself left out.
using Tree = QMap<QString, Node>;

// How the changes since the last syncs fare.
enum class Fate {
    UnsyncedLost, // every change of names and bytes since its last sync is lost
    Mixed,        // bytes as of the last sync; each change of names kept or lost by the seed
    AsWritten,    // nothing is lost: what a killed process leaves
};

struct DiskState
{
    Tree tree;
    // The same files, folders and bytes give the same fingerprint.
    QByteArray fingerprint() const;
    // Writes the state as the folder `root`, which must not exist, with the
    // bytes from the block store `blocks`.
    bool writeTo(const QString &root, const QString &blocks, QString *error) const;
};

// One success the suite reported, with what must be found from then on.
struct Mark
{
    int event = 0;
    QJsonObject text;
    Tree written;            // everything under the root at that moment
    QStringList unexplained; // how the replayed names differ from `written`
};

class RecordedRun
{
public:
    // `log` as the recorder wrote it for a root that was empty when it started.
    bool read(const QString &log, QString *error);

    const QList<Mark> &marks() const { return m_marks; }
    // Folders whose synced entries differ from the replayed ones (a change of
    // names the recorder did not see), and files whose bytes it cannot follow.
    const QStringList &unexplainedSyncs() const { return m_unexplainedSyncs; }
    // The disk at the moment of mark `mark`, after a power loss.
    DiskState state(int mark, Fate fate, quint32 seed = 0) const;

private:
    struct Change
    {
        int event = 0;
        QString name;
        int identity = -1; // -1: the name goes
    };
    struct Listing
    {
        int event = -1;
        QMap<QString, int> entries;
    };
    struct Identity
    {
        Kind kind = Kind::Other;
        quint64 ino = 0;
        QString target;
        QList<QPair<int, Content>> syncs;
        QList<Listing> listings;
        QList<Change> changes;
    };

    int identityOf(quint64 ino, Kind kind);
    int newIdentity(quint64 ino, Kind kind);
    // The folder holding `path` in the replayed names, and the last name.
    bool parentOf(const QString &path, int *folder, QString *name) const;
    void add(int folder, const QString &name, int identity, int event);
    void remove(int folder, const QString &name, int event);
    Tree replayedTree() const;
    void walk(int folder, const QString &prefix, const std::function<void(const QString &, int)> &visit,
              QList<int> &within) const;
    QMap<QString, int> entriesAt(int folder, int cut, Fate fate, quint32 seed) const;
    Content contentAt(int file, int cut) const;
    void buildState(int folder, const QString &prefix, int cut, Fate fate, quint32 seed, Tree &tree,
                    QList<int> &within) const;

    QList<Identity> m_ids;
    QHash<quint64, int> m_current;
    QHash<int, QMap<QString, int>> m_names; // the names as the run left them, per folder
    QList<Mark> m_marks;
    QStringList m_unexplainedSyncs;
    int m_root = -1;
};

QString fateName(Fate fate);

} // namespace powercut
