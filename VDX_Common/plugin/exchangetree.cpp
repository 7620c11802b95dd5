// What an exchange folder holds, told apart from what others put into it,
// and the removal of what an export wrote: the earlier export that a new one
// replaces, and what a killed export left beside its destination. Both read
// and remove through the folder as it was opened, so that a link or another
// folder put in its place meanwhile is never followed.

#include "plugin/exchangefolder.h"
#include "plugin/leftoverkinds.h"

#include "model/institute.h"
#include "model/patient.h"
#include "model/storedvalue.h"
#include "model/studyentity.h"
#include "model/studyfile.h"
#include "model/user.h"
#include "storage/pendingwrites.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QMetaProperty>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace vdx::exchange {

namespace {

// A document's record starts with the entity base's few values; a file that
// does not show them within this many bytes is no document.
constexpr qint64 kDocumentHeadBytes = 4096;

bool isRowIdName(const QString &name)
{
    return !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.isDigit(); });
}

// An empty file is what a cut-short export leaves of one it had begun.
bool isLeftEmpty(const EntryStat &st, Written written)
{
    return written == Written::CutShort && st.size == 0;
}

// True for a study header as an export writes it: a regular file that starts
// with the study record's class word. A file of the user's that only happens
// to be named "study" is not one.
bool startsAsStudyHeader(const EntryFolder &folder, const EntryStat &st, Written written)
{
    if (isLeftEmpty(st, written))
        return true;
    QFile file;
    if (!folder.openEntry(QStringLiteral("study"), file, nullptr))
        return false;
    QDataStream in(&file);
    quint32 magic = 0;
    in >> magic;
    return in.status() == QDataStream::Ok && magic == StudyEntity().getClassMagic();
}

// The class words of the records an exchange folder holds besides the
// documents: a document's class is its plug-in's own, so it is known here by
// being none of these.
const QSet<quint32> &otherRecordWords()
{
    static const QSet<quint32> words{StudyEntity().getClassMagic(), Patient().getClassMagic(), User().getClassMagic(),
                                     Institute().getClassMagic(), StudyFile(nullptr, QString()).getClassMagic()};
    return words;
}

// True for a document exchange file as an export writes it: a regular file
// that starts with a document's class word and version, followed by the
// entity base's values, the first of them the document's row id, which is
// the number the file is named by. Read through the bounded readers, a
// hostile file is refused without being taken in.
bool startsAsDocument(const EntryFolder &documents, const QString &name, const EntryStat &st, Written written)
{
    if (isLeftEmpty(st, written))
        return true;
    QFile file;
    if (!documents.openEntry(name, file, nullptr))
        return false;
    QByteArray head = file.read(kDocumentHeadBytes);
    QBuffer buffer(&head);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint32 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || otherRecordWords().contains(magic))
        return false;
    const QMetaObject &base = VDXModel::staticMetaObject;
    for (int i = 0; i < base.propertyCount(); ++i) {
        const QMetaProperty p = base.property(i);
        if (!p.isStored())
            continue;
        QVariant value;
        if (!vdx::readStoredValue(in, p, value))
            return false;
        if (qstrcmp(p.name(), "id") == 0) {
            bool number = false;
            const qlonglong id = value.toLongLong(&number);
            return number && QString::number(id) == name;
        }
    }
    return false;
}

// The names under which the folder's file records have their media files
// beside them, in the forms the readers look for (with and without the last
// underscore). A record that cannot be read goes to `unreadable`.
QSet<QString> mediaNamedByRecords(const EntryFolder &files, const QStringList &records, Written written,
                                  QStringList &unreadable)
{
    QSet<QString> names;
    for (const QString &entry : records) {
        if (isLeftEmpty(files.stat(entry), written))
            continue;
        QFile file;
        if (!files.openEntry(entry, file, nullptr)) {
            unreadable << entry;
            continue;
        }
        QDataStream in(&file);
        in.setVersion(kStreamVersion);
        StudyFile record(nullptr, QString());
        record.setAutoSave(false);
        quint32 magic = 0;
        quint32 version = 0;
        if (!VDXModel::importObject(in, &record, magic, version)) {
            unreadable << entry;
            continue;
        }
        const QString idVdx = record.property("id_vdx").toString();
        if (idVdx.isEmpty())
            continue;
        QString name = record.namePrefix() + QLatin1Char('_') + idVdx + QLatin1Char('.') + record.ext();
        names.insert(name);
        name.remove(name.lastIndexOf(QLatin1Char('_')), 1);
        names.insert(name);
    }
    return names;
}

// A folder sorted as sortEntries tells, with its sub-folders held open and
// what each exported entry was when it was sorted.
struct SortedFolder
{
    FolderEntries entries;
    EntryFolder files;
    EntryFolder documents;
    QHash<QString, EntryIdentity> identities;
};

void sortSubFolder(const EntryFolder &folder, const QString &name, const EntryStat &st, Written written,
                   SortedFolder &out, QStringList &folders, QStringList &records)
{
    const bool isFiles = name == QLatin1String("files");
    EntryFolder &sub = isFiles ? out.files : out.documents;
    if (!sub.open(folder, name, nullptr) || sub.identity() != st.identity) {
        sub = EntryFolder();
        out.entries.foreign << name;
        return;
    }
    bool whole = true;
    for (const QString &inner : sub.allNames()) {
        const QString path = name + QLatin1Char('/') + inner;
        const EntryStat ist = sub.stat(inner);
        if (ist.kind != EntryStat::File || !isRowIdName(inner)
            || (!isFiles && !startsAsDocument(sub, inner, ist, written))) {
            out.entries.foreign << path;
            whole = false;
            continue;
        }
        out.entries.exported << path;
        out.identities.insert(path, ist.identity);
        if (isFiles)
            records << inner;
    }
    (whole ? folders : out.entries.foreign) << name;
    out.identities.insert(name, st.identity);
}

SortedFolder sortHeld(const EntryFolder &folder, Written written)
{
    SortedFolder out;
    QStringList folders;
    QStringList records;
    QList<QPair<QString, EntryStat>> others;
    for (const QString &name : folder.allNames()) {
        const EntryStat st = folder.stat(name);
        if (name == QLatin1String("study") && st.kind == EntryStat::File && startsAsStudyHeader(folder, st, written)) {
            out.entries.exported << name;
            out.identities.insert(name, st.identity);
        } else if ((name == QLatin1String("files") || name == QLatin1String("documents"))
                   && st.kind == EntryStat::Folder) {
            sortSubFolder(folder, name, st, written, out, folders, records);
        } else {
            others.append({name, st});
        }
    }
    QStringList unreadable;
    const QSet<QString> media =
        out.files.isOpen() ? mediaNamedByRecords(out.files, records, written, unreadable) : QSet<QString>();
    for (const QString &entry : std::as_const(unreadable)) {
        const QString path = QStringLiteral("files/") + entry;
        out.entries.exported.removeOne(path);
        out.entries.foreign << path;
        if (folders.removeOne(QStringLiteral("files")))
            out.entries.foreign << QStringLiteral("files");
    }
    for (const auto &[name, st] : std::as_const(others)) {
        if (st.kind == EntryStat::File && media.contains(name)) {
            out.entries.exported << name;
            out.identities.insert(name, st.identity);
        } else {
            out.entries.foreign << name;
        }
    }
    // Files go before the folders that hold them.
    out.entries.exported << folders;
    return out;
}

// Removes one sorted entry while it is still what was sorted.
bool removeSortedEntry(const EntryFolder &folder, const SortedFolder &sorted, const QString &path)
{
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    const EntryFolder &holder = slash < 0                                  ? folder
                                : path.startsWith(QLatin1String("files/")) ? sorted.files
                                                                           : sorted.documents;
    const QString name = slash < 0 ? path : path.mid(slash + 1);
    const EntryStat now = holder.stat(name);
    if (now.identity != sorted.identities.value(path))
        return false;
    if (now.kind == EntryStat::Folder)
        return holder.removeFolder(name, nullptr);
    return now.kind == EntryStat::File && holder.removeFile(name, nullptr);
}

const QString kPartialMark = QStringLiteral(".partial-");

// An export's folder that a killed run left beside its destination. It goes
// only while it holds nothing but what an export writes, at whichever point
// the export stopped: the folder's own test of what it may replace, but
// without asking for a study header, which the export may not have written
// yet. The folder and the folders on its way are opened without following a
// link, and everything in it is read and removed through that folder.
class StagingFolderKind : public storage::LeftoverKind
{
public:
    bool hasItsName(const QString &fileName) const override { return isStagingName(fileName); }
    bool isInItsPlace(const QString &path, QString *why) const override
    {
        if (QFileInfo(QFileInfo(path).absolutePath()).isDir())
            return true;
        *why = QStringLiteral("not beside a folder");
        return false;
    }
    Removal removeWhole(const QString &path, QString *why) const override
    {
        const QFileInfo info(path);
        EntryFolder parent;
        EntryOpen how = EntryOpen::Opened;
        QString reason;
        if (!parent.openWithoutLinks(info.absolutePath(), &reason, &how)) {
            *why = QStringLiteral("its folder cannot be opened as it is: ") + reason;
            return how == EntryOpen::Refused ? Removal::Refused : Removal::Failed;
        }
        EntryFolder folder;
        if (!folder.open(parent, info.fileName(), &reason, &how)) {
            if (how == EntryOpen::Missing) {
                *why = QStringLiteral("it went meanwhile");
                return Removal::Failed;
            }
            *why = QStringLiteral("not a folder, where an export writes one (") + reason + QLatin1Char(')');
            return how == EntryOpen::Refused ? Removal::Refused : Removal::Failed;
        }
        switch (removeExported(parent, info.fileName(), folder, Written::CutShort, true, why)) {
        case exchange::Removal::Removed: return Removal::Removed;
        case exchange::Removal::Refused: return Removal::Refused;
        case exchange::Removal::Partly: break;
        }
        return Removal::Failed;
    }
};

} // namespace

FolderEntries sortEntries(const EntryFolder &folder, Written written)
{
    return sortHeld(folder, written).entries;
}

bool isExchangeFolder(const FolderEntries &entries)
{
    return entries.foreign.isEmpty() && entries.exported.contains(QStringLiteral("study"));
}

QString listedNames(const QStringList &names)
{
    return names.mid(0, 3).join(QStringLiteral(", ")) + (names.size() > 3 ? QStringLiteral(", ...") : QString());
}

Removal removeExported(const EntryFolder &parent, const QString &name, const EntryFolder &folder, Written written,
                       bool onlyWhole, QString *why)
{
    const SortedFolder sorted = sortHeld(folder, written);
    if (onlyWhole && !sorted.entries.foreign.isEmpty()) {
        *why = QStringLiteral("a folder holding what an export does not write (") + listedNames(sorted.entries.foreign)
               + QLatin1Char(')');
        return Removal::Refused;
    }
    QStringList stayed = sorted.entries.foreign;
    for (const QString &path : sorted.entries.exported)
        if (!removeSortedEntry(folder, sorted, path))
            stayed << path;
    const EntryStat now = parent.stat(name);
    if (stayed.isEmpty() && now.kind == EntryStat::Folder && now.identity == folder.identity()
        && parent.removeFolder(name, nullptr))
        return Removal::Removed;
    *why = stayed.isEmpty()
               ? QStringLiteral("the folder itself moved or filled meanwhile")
               : QStringLiteral("what came into it meanwhile stays (") + listedNames(stayed) + QLatin1Char(')');
    return Removal::Partly;
}

QString stagingName(const QString &destinationName)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += letters.at(int(QRandomGenerator::global()->bounded(quint32(letters.size()))));
    return destinationName + kPartialMark + suffix;
}

bool isStagingName(const QString &fileName)
{
    // Six letters or digits after the mark.
    static const QRegularExpression name(QStringLiteral("^.+") + QRegularExpression::escape(kPartialMark)
                                         + QStringLiteral("[A-Za-z0-9]{6}$"));
    return name.match(fileName).hasMatch();
}

const storage::LeftoverKind &stagingFolders()
{
    static const StagingFolderKind kind;
    return kind;
}

} // namespace vdx::exchange
