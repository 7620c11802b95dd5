/*
 * Turns the log of one recorded run into the folder trees a power cut could leave at each mark.
 * read() must come first: it replays the log into identities, one per file, folder or link, each
 * with its history of syncs, listings and name changes stamped with the index of the log line.
 * state() then cuts these histories at a mark and builds a tree from what had reached the disk by
 * then. Such a tree can be compared by its fingerprint or written out as real files.
 */
#include "diskstates.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>

namespace powercut {

namespace {

// Log fields are split at spaces and folder entries at colons, so names come percent-encoded:
// "a%20b" is "a b". Decode only after splitting.
QString unescaped(const QByteArray &text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

// An unknown letter is no error: it becomes Kind::Other, which writeTo() passes over.
Kind kindOf(char type)
{
    switch (type) {
    case 'f': return Kind::File;
    case 'd': return Kind::Folder;
    case 'l': return Kind::Link;
    default: return Kind::Other;
    }
}

Content contentFrom(const QByteArray &size, const QByteArray &blocks)
{
    Content c;
    c.size = size.toLongLong();
    // "-" stands for a file without blocks; splitting it would give one block of that name.
    if (blocks != "-")
        for (const QByteArray &b : blocks.split(','))
            c.blocks << QString::fromLatin1(b);
    return c;
}

// Scrambles x without any state, so the same input gives the same result in each run. entriesAt()
// uses only the lowest bit, which unscrambled would just be that of the change's index: every
// second change kept, whatever the seed.
quint64 mixed(quint64 x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// An empty prefix means the root, whose entries carry no leading slash.
QString joined(const QString &prefix, const QString &name)
{
    return prefix.isEmpty() ? name : prefix + QLatin1Char('/') + name;
}

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::File: return "file";
    case Kind::Folder: return "folder";
    case Kind::Link: return "link";
    case Kind::Other: break;
    }
    return "other";
}

} // namespace

QString fateName(Fate fate)
{
    switch (fate) {
    case Fate::UnsyncedLost: return QStringLiteral("unsynced lost");
    case Fate::Mixed: return QStringLiteral("mixed");
    case Fate::AsWritten: return QStringLiteral("as written");
    }
    return QString();
}

// QMap goes through its keys in order, so equal trees feed the hash alike however they were built.
// Inode numbers are left out: the same files made anew with other inodes give the same result.
QByteArray DiskState::fingerprint() const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        hash.addData(it.key().toUtf8());
        hash.addData(QByteArray::number(int(it->kind)));
        hash.addData(it->content.blocks.join(QLatin1Char(',')).toLatin1());
        hash.addData(it->target.toUtf8());
        hash.addData("\n");
    }
    return hash.result();
}

// Stops at the first failure with the reason in *error, which must not be null; what was written
// so far stays on disk.
bool DiskState::writeTo(const QString &root, const QString &blocks, QString *error) const
{
    if (!QDir().mkpath(root)) {
        *error = QStringLiteral("cannot make %1").arg(root);
        return false;
    }
    const QDir base(root);
    // A path sorts before the longer ones that begin with it, "a" before "a/b", so each folder is
    // made before its contents.
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        const QString path = base.filePath(it.key());
        switch (it->kind) {
        case Kind::Folder:
            if (!QDir().mkdir(path)) {
                *error = QStringLiteral("cannot make %1").arg(path);
                return false;
            }
            // The tree records no permissions, so folders and files get fixed ones for the owner
            // alone, whatever the umask.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            break;
        case Kind::File: {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
                return false;
            }
            // The bytes are the stored blocks one after another; a file without blocks is left
            // empty.
            for (const QString &block : it->content.blocks) {
                QFile stored(QDir(blocks).filePath(block));
                if (!stored.open(QIODevice::ReadOnly) || file.write(stored.readAll()) < 0) {
                    *error = QStringLiteral("cannot write %1 from block %2").arg(path, block);
                    return false;
                }
            }
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            break;
        }
        case Kind::Link:
            if (!QFile::link(it->target, path)) {
                *error = QStringLiteral("cannot link %1").arg(path);
                return false;
            }
            break;
        case Kind::Other: break;
        }
    }
    return true;
}

// Makes a new identity the current holder of the inode. An earlier holder keeps its index and
// history, since older listings may still point to it: if inode 7 is created, unlinked and created
// again, these are two identities and m_current leads to the second.
int RecordedRun::newIdentity(quint64 ino, Kind kind)
{
    Identity id;
    id.ino = ino;
    id.kind = kind;
    m_ids << id;
    m_current.insert(ino, int(m_ids.size() - 1));
    return int(m_ids.size() - 1);
}

// The kind counts only for an inode not seen before; a known identity keeps its own.
int RecordedRun::identityOf(quint64 ino, Kind kind)
{
    const int known = m_current.value(ino, -1);
    return known >= 0 ? known : newIdentity(ino, kind);
}

// Follows all parts but the last through the names as replayed so far: for "a/b/c" it finds a in
// the root, then b in a, and returns b with the name "c". The last name need not exist, as callers
// may be about to create it. On false, neither output is set.
bool RecordedRun::parentOf(const QString &path, int *folder, QString *name) const
{
    const QStringList parts = path.split(QLatin1Char('/'));
    int at = m_root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        at = m_names.value(at).value(parts.at(i), -1);
        if (at < 0 || m_ids.at(at).kind != Kind::Folder)
            return false;
    }
    *folder = at;
    *name = parts.constLast();
    return true;
}

// Changes the live names and the folder's history together: the first serve the replay, the second
// lets entriesAt() decide later which changes reached the disk. A name already there now leads to
// the new identity.
void RecordedRun::add(int folder, const QString &name, int identity, int event)
{
    m_names[folder].insert(name, identity);
    m_ids[folder].changes << Change{event, name, identity};
}

// Only the name goes. The identity stays, because other names or an earlier listing may still lead
// to it.
void RecordedRun::remove(int folder, const QString &name, int event)
{
    m_names[folder].remove(name);
    m_ids[folder].changes << Change{event, name, -1};
}

void RecordedRun::walk(int folder, const QString &prefix, const std::function<void(const QString &, int)> &visit,
                       QList<int> &within) const
{
    // within holds the folders on the way from the root to here, not all those visited. A folder
    // that contains itself is thus not entered again, while one found under two names is walked
    // under both.
    if (within.contains(folder))
        return;
    within << folder;
    const QMap<QString, int> names = m_names.value(folder);
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const QString path = joined(prefix, it.key());
        visit(path, it.value());
        if (m_ids.at(it.value()).kind == Kind::Folder)
            walk(it.value(), path, visit, within);
    }
    within.removeLast();
}

// Gives names, kinds, inodes and link targets only; the content stays empty, as the replay knows
// bytes only at syncs.
Tree RecordedRun::replayedTree() const
{
    Tree tree;
    QList<int> within;
    walk(
        m_root, QString(),
        [&](const QString &path, int identity) {
            Node node;
            node.kind = m_ids.at(identity).kind;
            node.ino = m_ids.at(identity).ino;
            node.target = m_ids.at(identity).target;
            tree.insert(path, node);
        },
        within);
    return tree;
}

// Each line starts with a letter for its kind, and its index is the event number by which all
// histories are ordered. A malformed line ends the read with its number in *error, leaving the
// object partly filled. A mismatch between replay and disk is only noted, and the read goes on.
bool RecordedRun::read(const QString &log, QString *error)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(log);
        return false;
    }
    m_ids.clear();
    m_current.clear();
    m_names.clear();
    m_marks.clear();
    m_unexplainedSyncs.clear();
    // The root is empty when the run starts; its inode comes with the first
    // tree.
    m_root = newIdentity(0, Kind::Folder);
    // This empty listing has event -1, before the first line, so a folder state exists for a cut
    // at any event.
    m_ids[m_root].listings << Listing{};
    // newIdentity() entered the root under inode 0, a placeholder that must not match an inode in
    // the log.
    m_current.remove(0);

    const QList<QByteArray> lines = file.readAll().split('\n');
    const auto fail = [&](int line, const char *why) {
        *error = QStringLiteral("%1 line %2: %3").arg(log).arg(line + 1).arg(QLatin1String(why));
        return false;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        // Empty lines still count in i, so event numbers and the line numbers in messages stay in
        // step.
        if (line.isEmpty())
            continue;
        const QList<QByteArray> f = line.split(' ');
        const char kind = f.at(0).at(0);
        int folder = -1;
        QString name;
        switch (kind) {
        case 'C':
        case 'D':
        case 'S':
        case 'L': {
            if (f.size() < 3 || !parentOf(unescaped(f.at(2)), &folder, &name))
                return fail(i, "a new name in no known folder");
            const quint64 ino = f.at(1).toULongLong();
            int id = -1;
            // A hard link is one more name for the same file, so it shares the identity and its
            // syncs. The other kinds start afresh even with an inode seen before, since a freed
            // number can be used again.
            if (kind == 'L') {
                id = identityOf(ino, Kind::File);
            } else {
                id = newIdentity(ino, kind == 'C' ? Kind::File : kind == 'D' ? Kind::Folder : Kind::Link);
                if (kind == 'S' && f.size() > 3)
                    m_ids[id].target = unescaped(f.at(3));
            }
            add(folder, name, id, i);
            break;
        }
        // A file made without a name: a later link or sync finds it by its inode.
        case 'T': newIdentity(f.value(1).toULongLong(), Kind::File); break;
        case 'Q':
            m_unexplainedSyncs << QStringLiteral("%1 is written synchronously (line %2): its bytes at a power cut "
                                                 "are not in the log")
                                      .arg(unescaped(f.value(1)))
                                      .arg(i + 1);
            break;
        case 'R': {
            if (f.size() < 5 || f.at(2).isEmpty())
                return fail(i, "a short rename");
            const quint64 ino = f.at(1).toULongLong();
            int from = -1, to = -1;
            QString fromName, toName;
            // "-" marks a side outside the root. A move out then only takes a name away, and a
            // move in only adds one.
            if (f.at(3) != "-" && !parentOf(unescaped(f.at(3)), &from, &fromName))
                return fail(i, "a rename from no known folder");
            if (f.at(4) != "-" && !parentOf(unescaped(f.at(4)), &to, &toName))
                return fail(i, "a rename into no known folder");
            const int id = from >= 0 ? m_names.value(from).value(fromName, -1) : -1;
            // What comes from outside the root is new to the replay, whatever
            // inode it has.
            const int moved = id >= 0 ? id : newIdentity(ino, kindOf(f.at(2).at(0)));
            if (from >= 0)
                remove(from, fromName, i);
            if (to >= 0)
                add(to, toName, moved, i);
            break;
        }
        case 'X': {
            int a = -1, b = -1;
            QString aName, bName;
            if (f.size() < 5 || !parentOf(unescaped(f.at(3)), &a, &aName) || !parentOf(unescaped(f.at(4)), &b, &bName))
                return fail(i, "an exchange of names outside the root");
            // Both identities are looked up before either name is changed, as the first add()
            // overwrites one of them. With a on 3 and b on 5, the result is a on 5 and b on 3.
            const int first = m_names.value(a).value(aName, -1);
            const int second = m_names.value(b).value(bName, -1);
            if (first < 0 || second < 0)
                return fail(i, "an exchange of unknown names");
            add(a, aName, second, i);
            add(b, bName, first, i);
            break;
        }
        case 'U':
        case 'K':
            if (f.size() < 3 || !parentOf(unescaped(f.at(2)), &folder, &name))
                return fail(i, "an unlink in no known folder");
            remove(folder, name, i);
            break;
        case 'F':
            if (f.size() < 4)
                return fail(i, "a short file sync");
            // The content as of this sync is what a later cut finds, until a newer sync replaces
            // it.
            m_ids[identityOf(f.at(1).toULongLong(), Kind::File)].syncs << qMakePair(i, contentFrom(f.at(2), f.at(3)));
            break;
        case 'G': {
            const int id = identityOf(f.value(1).toULongLong(), Kind::Folder);
            Listing listing;
            listing.event = i;
            for (qsizetype e = 2; e < f.size(); ++e) {
                const QList<QByteArray> parts = f.at(e).split(':');
                if (parts.size() != 3 || parts.at(2).isEmpty())
                    return fail(i, "a folder entry of another form");
                listing.entries.insert(unescaped(parts.at(0)),
                                       identityOf(parts.at(1).toULongLong(), kindOf(parts.at(2).at(0))));
            }
            // Identities are compared as well as names, so a known name on another inode is noted
            // too. The listing from the log is stored either way, and later states build on it.
            if (listing.entries != m_names.value(id)) {
                QString where = QStringLiteral("a folder");
                const Tree names = replayedTree();
                // Looks up the folder's path for the message only; a folder no longer reachable
                // from the root stays "a folder".
                for (auto it = names.cbegin(); it != names.cend(); ++it)
                    if (it->ino == m_ids.at(id).ino && it->kind == Kind::Folder)
                        where = it.key();
                if (id == m_root)
                    where = QStringLiteral("the root");
                m_unexplainedSyncs << QStringLiteral("%1 synced at line %2 holds %3, the replay %4")
                                          .arg(where)
                                          .arg(i + 1)
                                          .arg(listing.entries.keys().join(QLatin1Char(',')),
                                               m_names.value(id).keys().join(QLatin1Char(',')));
            }
            m_ids[id].listings << listing;
            break;
        }
        // Both kinds are followed by the whole tree, one N line per entry, closed by E. A is a
        // mark to test against; Y says that everything has reached the disk and gives the replay a
        // new base.
        case 'A':
        case 'Y': {
            Mark mark;
            mark.event = i;
            if (kind == 'A') {
                const QJsonDocument text = QJsonDocument::fromJson(QByteArray::fromPercentEncoding(f.value(1)));
                if (!text.isObject())
                    return fail(i, "a mark that is no JSON object");
                mark.text = text.object();
            }
            int j = i + 1;
            for (; j < lines.size() && lines.at(j).startsWith("N "); ++j) {
                const QList<QByteArray> n = lines.at(j).split(' ');
                if (n.size() < 6 || n.at(1).isEmpty())
                    return fail(j, "a tree entry of another form");
                Node node;
                node.kind = kindOf(n.at(1).at(0));
                node.ino = n.at(2).toULongLong();
                // The root's own entry carries its inode. Entering it here lets later syncs of
                // that inode find the root, which itself stays out of the tree.
                if (n.at(3) == ".") {
                    m_ids[m_root].ino = node.ino;
                    m_current.insert(node.ino, m_root);
                    continue;
                }
                if (node.kind == Kind::File)
                    node.content = contentFrom(n.at(4), n.at(5));
                else if (node.kind == Kind::Link)
                    node.target = unescaped(n.at(5));
                mark.written.insert(unescaped(n.at(3)), node);
            }
            if (j >= lines.size() || lines.at(j) != "E")
                return fail(j, "a tree without its end");
            if (kind == 'Y') {
                // Everything under the root is on disk as it is now.
                QHash<QString, int> folders{{QString(), m_root}};
                m_ids[m_root].listings << Listing{i, {}};
                // Parents sort before their children, so a folder is already in folders, with a
                // fresh listing opened for this event, when its entries arrive.
                for (auto it = mark.written.cbegin(); it != mark.written.cend(); ++it) {
                    const int id = identityOf(it->ino, it->kind);
                    const qsizetype slash = it.key().lastIndexOf(QLatin1Char('/'));
                    const int parent = folders.value(slash < 0 ? QString() : it.key().left(slash), -1);
                    if (parent >= 0)
                        m_ids[parent].listings.last().entries.insert(it.key().mid(slash + 1), id);
                    if (it->kind == Kind::Folder) {
                        folders.insert(it.key(), id);
                        m_ids[id].listings << Listing{i, {}};
                    } else if (it->kind == Kind::File) {
                        // Counts as a sync, so the file keeps at least these bytes in every later
                        // cut.
                        m_ids[id].syncs << qMakePair(i, it->content);
                    }
                }
                // The replay goes on from the names found on disk, dropping any difference
                // gathered before.
                for (auto it = folders.cbegin(); it != folders.cend(); ++it)
                    m_names[it.value()] = m_ids.at(it.value()).listings.constLast().entries;
            } else {
                // The replayed names are compared with the disk in both directions, by kind and
                // inode but not by bytes. The differences go with the mark, for the caller to
                // judge.
                const Tree replayed = replayedTree();
                for (auto it = mark.written.cbegin(); it != mark.written.cend(); ++it) {
                    const auto seen = replayed.constFind(it.key());
                    if (seen == replayed.cend())
                        mark.unexplained
                            << QStringLiteral("%1 %2 is not in the replay").arg(kindName(it->kind), it.key());
                    else if (seen->kind != it->kind || seen->ino != it->ino)
                        mark.unexplained << QStringLiteral(
                                                "%1 is a %2 (inode %3) in the replay, a %4 (inode %5) on disk")
                                                .arg(it.key(), kindName(seen->kind))
                                                .arg(seen->ino)
                                                .arg(kindName(it->kind))
                                                .arg(it->ino);
                }
                for (auto it = replayed.cbegin(); it != replayed.cend(); ++it)
                    if (!mark.written.contains(it.key()))
                        mark.unexplained
                            << QStringLiteral("%1 %2 is only in the replay").arg(kindName(it->kind), it.key());
                m_marks << mark;
            }
            // Moves on to the E line; the N lines just read would otherwise be refused as unknown.
            i = j;
            break;
        }
        default: return fail(i, "a line of an unknown kind");
        }
    }
    return true;
}

// Starts from the last listing before the cut and applies the later changes that are kept. With a
// listing at event 10, changes at 8, 12 and 15 and a cut at 14, only 12 is open: 8 is already in
// the listing and 15 has not happened yet. With Fate::UnsyncedLost none is kept, and the listing
// is returned as it is.
QMap<QString, int> RecordedRun::entriesAt(int folder, int cut, Fate fate, quint32 seed) const
{
    const Identity &id = m_ids.at(folder);
    Listing base;
    for (const Listing &l : id.listings)
        if (l.event < cut)
            base = l;
    QMap<QString, int> entries = base.entries;
    for (qsizetype i = 0; i < id.changes.size(); ++i) {
        const Change &c = id.changes.at(i);
        if (c.event <= base.event || c.event >= cut)
            continue;
        // The draw depends on the seed, the folder and the change's place in the folder's whole
        // history, not on the cut. One seed thus gives a change the same fate at every mark where
        // it is still open.
        const bool kept = fate == Fate::Mixed && (mixed(quint64(seed) << 40 ^ quint64(folder) << 20 ^ quint64(i)) & 1);
        if (!kept)
            continue;
        if (c.identity < 0)
            entries.remove(c.name);
        else
            entries.insert(c.name, c.identity);
    }
    return entries;
}

// Returns the content of the last sync before the cut: with syncs at 5 and 20 and a cut at 12,
// that of 5. Without one it is empty, so writeTo() makes an empty file.
Content RecordedRun::contentAt(int file, int cut) const
{
    Content content;
    for (const auto &sync : m_ids.at(file).syncs)
        if (sync.first < cut)
            content = sync.second;
    return content;
}

void RecordedRun::buildState(int folder, const QString &prefix, int cut, Fate fate, quint32 seed, Tree &tree,
                             QList<int> &within) const
{
    // Kept and lost changes can leave a folder below itself, so the descent stops at one already
    // on the way down, as in walk().
    if (within.contains(folder))
        return;
    within << folder;
    const QMap<QString, int> entries = entriesAt(folder, cut, fate, seed);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const Identity &id = m_ids.at(it.value());
        const QString path = joined(prefix, it.key());
        Node node;
        node.kind = id.kind;
        node.ino = id.ino;
        node.target = id.target;
        if (id.kind == Kind::File)
            node.content = contentAt(it.value(), cut);
        tree.insert(path, node);
        if (id.kind == Kind::Folder)
            buildState(it.value(), path, cut, fate, seed, tree, within);
    }
    within.removeLast();
}

// mark is an index into marks() and must be in range. The seed matters only for Fate::Mixed.
DiskState RecordedRun::state(int mark, Fate fate, quint32 seed) const
{
    DiskState state;
    const Mark &m = m_marks.at(mark);
    // Nothing is rebuilt here: this is the tree the recorder found on disk at the mark, bytes
    // included.
    if (fate == Fate::AsWritten) {
        state.tree = m.written;
        return state;
    }
    QList<int> within;
    buildState(m_root, QString(), m.event, fate, seed, state.tree, within);
    return state;
}

} // namespace powercut
