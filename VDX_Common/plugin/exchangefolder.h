#pragma once

// The study exchange folder: the file "study" (the study's header records),
// the media files beside it, "files" (one media-file record per file, named
// by its row id) and "documents" (one document exchange file per document,
// named by its row id). Internal to the library: the plug-in base's
// exportStudy and importStudy are its only callers.

#include "plugin/exchangeentry.h"

#include <QDataStream>
#include <QDir>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class Institute;
class Patient;
class StudyEntity;
class User;
class VDXModel;
class VDXPluginInterface;

namespace storage {
class DocumentWriteBatch;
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

// What a folder holds, sorted by whether an export writes it: the file
// "study", the sub-folders "files" and "documents" with their files named by
// row ids, and the media files that the folder's own file records name.
// Links, and anything the suite does not write, are the user's.
struct FolderEntries
{
    QStringList exported; // paths relative to the folder, files before their folders
    QStringList foreign;
};
FolderEntries sortEntries(const QDir &dir);

// True for a folder this release may replace: it holds the file "study" and
// nothing the suite did not write.
bool isExchangeFolder(const QDir &dir);

// Up to three of `names`, and a mark when there are more, for messages.
QString listedNames(const QStringList &names);

// Removes what an export wrote into `path`, and the folder once it is empty.
// Whatever else came into it since it was checked stays.
bool removeExported(const QString &path);

// The folder an export writes beside its destination until it is complete:
// the destination's name followed by ".partial-" and six letters or digits.
QString stagingTemplate(const QString &destination);
bool isStagingName(const QString &fileName);

// Reads the folder's study record and its patient into `study` (allocated by
// the caller) and writes nothing to the archive. False, with `error` naming
// what failed, when the folder has no study record or it cannot be read.
bool readStudyRecord(const QString &folder, StudyEntity *study, QString *error);

} // namespace vdx::exchange

// Writes one study into a new exchange folder beside the destination and
// puts it in the destination's place only once it is complete.
class StudyExporter
{
public:
    StudyExporter(StudyEntity *study, const QString &destination);
    bool run();

private:
    bool writeHeader(const QString &path);
    bool writeFiles(const QDir &staging);
    bool writeDocuments(const QDir &staging);
    bool swapIn(const QString &staging);

    StudyEntity *m_study;
    QString m_destination;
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
