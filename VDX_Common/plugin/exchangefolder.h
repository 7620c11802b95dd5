#pragma once

// The study exchange folder: the file "study" (the study's header records),
// the media files beside it, "files" (one media-file record per file, named
// by its row id) and "documents" (one document exchange file per document,
// named by its row id). Internal to the library: the plug-in base's
// exportStudy and importStudy are its only callers.

#include "plugin/exchangeentry.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Institute;
class Patient;
class StudyEntity;
class User;
class VDXModel;
class VDXPluginInterface;

namespace storage {
class DocumentWriteBatch;
class PendingWrite;
class TransactionGuard;
} // namespace storage

namespace vdx::exchange {

// Both directions use one stream version, whatever Qt release runs.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;
// The class version of the study record that this release writes.
constexpr int kFormatVersion = 3;

// Document id to media-file id, ascending by document; a document linked to
// several files has one pair per file, in its file order.
using Links = QList<QPair<qint32, qint32>>;

void writeLinks(QDataStream &out, const Links &links);
// Refuses a count that the bytes left in the stream cannot hold.
bool readLinks(QDataStream &in, Links &links);

// How far the export that wrote a folder got: a folder put in a
// destination's place is whole; one an export left beside it when it was cut
// short (a kill, a power loss) may hold the file "study" and numbered files
// of "files" and "documents" that are still empty.
enum class Written { Whole, CutShort };

// What a folder holds, sorted by whether an export writes it: the file
// "study" beginning with the study record's class word, the sub-folders
// "files" (numbered media-file records) and "documents" (numbered document
// exchange files, each beginning with its document's record), and the media
// files that the folder's own records name. Links, and anything the suite
// does not write, are the user's. The folder is read through the descriptor
// it was opened with, and so are its sub-folders.
struct FolderEntries
{
    QStringList exported; // paths relative to the folder, files before their folders
    QStringList foreign;
};
FolderEntries sortEntries(const EntryFolder &folder, Written written);

// True for a folder this release may replace: it holds the file "study" and
// nothing the suite did not write.
bool isExchangeFolder(const FolderEntries &entries);

// Up to three of `names`, and a mark when there are more, for messages.
QString listedNames(const QStringList &names);

enum class Removal {
    Removed, // all of it, and the folder
    Refused, // it holds what an export does not write: nothing is touched
    Partly,  // what an export wrote is gone, what came into it meanwhile stays
};

// Removes what an export wrote into `folder` (held open), each entry only
// while it is still the one that was sorted, then the folder itself once it
// is empty and still bears the name `name` in `parent`. With `onlyWhole`
// nothing at all is removed from a folder that holds anything else. `why`
// says what stayed.
Removal removeExported(const EntryFolder &parent, const QString &name, const EntryFolder &folder, Written written,
                       bool onlyWhole, QString *why);

// The folder an export writes beside its destination until it is complete:
// the destination's name followed by ".partial-" and six letters or digits.
QString stagingName(const QString &destinationName);
bool isStagingName(const QString &fileName);

// The files an export writes, each sent to the disk as soon as it is
// written, and waited for together before the export's folders are synced.
class FilesOnTheirWay
{
public:
    FilesOnTheirWay() = default;
    ~FilesOnTheirWay();
    FilesOnTheirWay(const FilesOnTheirWay &) = delete;
    FilesOnTheirWay &operator=(const FilesOnTheirWay &) = delete;

    // Takes the written `file` (its name `path` for messages). False, with
    // the path that failed and why, when its bytes cannot be sent, or when
    // the files held had to be waited for and one of them failed.
    bool add(std::unique_ptr<QFile> file, const QString &path, QString *failed, QString *why);
    // Every file taken so far on disk; false with the first that is not.
    bool wait(QString *failed, QString *why);

private:
    struct Entry
    {
        std::unique_ptr<QFile> file;
        QString path;
    };
    std::vector<Entry> m_files;
};

// Reads the folder's study record and its patient into `study` (allocated by
// the caller) and writes nothing to the archive. False, with `error` naming
// what failed, when the folder has no study record or it cannot be read.
bool readStudyRecord(const QString &folder, StudyEntity *study, QString *error);

} // namespace vdx::exchange

// Writes one study into a new exchange folder beside the destination and
// puts it in the destination's place only once it is complete and on disk;
// the earlier export there goes only after that. The destination's folder
// may be shared with others who can write to it: everything is done
// relative to that folder as it was opened, and a link in the destination's
// place, or a folder other than the one checked, is refused.
class StudyExporter
{
public:
    StudyExporter(StudyEntity *study, const QString &destination);
    bool run();

private:
    bool checkDestination();
    bool makeStaging(storage::PendingWrite *note);
    // A sub-folder of the export's folder, made and held open.
    bool makeSubFolder(const QString &name, vdx::exchange::EntryFolder &folder);
    bool writeHeader();
    bool writeFiles();
    bool writeDocuments();
    bool syncFolders();
    bool swapIn();
    bool moveAside(QString *aside);
    void undoSwap(const QString &aside);
    void removeEarlier(const QString &aside);
    void dropStaging();
    bool refuseDestination(const QString &what);
    // Sends the written `file` to the disk; false with the path named when
    // it cannot go there.
    bool send(std::unique_ptr<QFile> file, const QString &path);
    // Has the folder's names on disk; false with the path named.
    bool onDisk(const vdx::exchange::EntryFolder &folder);

    StudyEntity *m_study;
    QString m_destination; // absolute
    QString m_name;        // of the destination in its folder
    vdx::exchange::EntryFolder m_parent;
    // What the destination was when it was checked: a folder held open, or
    // nothing (not open).
    vdx::exchange::EntryFolder m_earlier;
    vdx::exchange::EntryIdentity m_earlierIdentity;
    QString m_stagingName;
    vdx::exchange::EntryFolder m_staging;
    vdx::exchange::EntryIdentity m_stagingIdentity;
    vdx::exchange::EntryFolder m_files;
    vdx::exchange::EntryFolder m_documents;
    vdx::exchange::FilesOnTheirWay m_written;
};

// Reads one exchange folder into the archive as a new study.
class StudyImporter
{
public:
    // `replacedStudyId`: a stored study that the new one replaces once it is
    // completely stored (-1: none).
    StudyImporter(VDXPluginInterface *plugin, const QString &folder, int replacedStudyId);
    ~StudyImporter();
    int run();

private:
    bool readHeader();
    void importRelated();
    bool importFilesV1();
    bool importFilesV2();
    bool copyMedia();
    int importDocumentsV1();
    int importDocumentsV2();
    bool importDocument(const vdx::exchange::EntryFolder &dir, const QString &name, bool *opened);
    // Has the study's files on disk, then commits.
    bool commit(storage::TransactionGuard &guard, storage::DocumentWriteBatch &files);
    void replaceOld();
    QString studyIdVdx(const QString &stored) const;

    VDXPluginInterface *m_plugin;
    QDir m_folder;
    // The folder as it was when the import began: every entry is read
    // through it, whatever takes the folder's name meanwhile.
    vdx::exchange::EntryFolder m_root;
    int m_replacedStudyId;
    StudyEntity *m_study = nullptr;
    quint32 m_version = 0;
    vdx::exchange::Links m_links;
    QMap<int, int> m_fileIds;
    // Something of the folder was left out (a record, a document).
    bool m_incomplete = false;
};
