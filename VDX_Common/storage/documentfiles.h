#pragma once

#include "storage/pendingwrites.h"
#include "vdxcommon_global.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Document files are replaced so that a process killed at any moment leaves
// every document row with a file that loads, the old one or the new one:
//   1. the new content goes to "<study>_<document>_<stamp>.part" in the
//      storage folder's ".saving" folder and is flushed to disk;
//   2. it is renamed to ".ready" (so a ready file is always whole), and the
//      folder is flushed too;
//   3. the caller commits the document's row;
//   4. the ready file is renamed onto "<storage>/<study>/<document>".
// A kill between 3 and 4 leaves a committed row beside a ready file. The
// stamp in the name is the modification time that the save wrote into the
// row, so the next start can tell a committed save (the row carries the
// stamp) from one that was rolled back (the row carries an older one).
// The writer holds a lock on its temporary file from 1 to 4 (see WriterLock):
// a start of a second run beside this one leaves it alone, and takes up only
// what a writer that is gone left.
namespace storage {

// "<data root>/storage/.saving".
VDX_COMMON_EXPORT QString documentSavingDirPath();

class DocumentWriteBatch;

class VDX_COMMON_EXPORT DocumentFileWriter
{
public:
    // `rowStamp`: the modification time (milliseconds since the epoch, UTC)
    // this save writes into the document's row; -1 when the row keeps the
    // stamp it had, which marks nothing.
    DocumentFileWriter(int studyId, int documentId, qint64 rowStamp);
    ~DocumentFileWriter();
    DocumentFileWriter(const DocumentFileWriter &) = delete;
    DocumentFileWriter &operator=(const DocumentFileWriter &) = delete;

    // Opens the temporary file for writing (owner-only), locked. A writer of
    // the same temporary name (the same document saved twice at once) is
    // waited for.
    bool open();
    QIODevice *device() { return &m_file; }
    QString errorString() const { return m_error; }
    // Before the row's commit: the content is whole on disk as a ready file.
    bool seal();
    // After the row's commit: the ready file becomes the document file.
    // False when the ready file is gone and the document file is not the
    // content it held.
    bool publish();
    // The save failed or was rolled back: nothing of it stays. Also done on
    // destruction before seal(); a sealed file is kept until this is called.
    void discard();

    QString documentPath() const { return m_target; }

private:
    int m_studyId = -1;
    QString m_part;
    QString m_ready;
    QString m_target;
    QFile m_file;
    WriterLock m_lock;
    QString m_error;
    bool m_sealed = false;
    // The batch open on this thread that takes the file (see below).
    DocumentWriteBatch *m_batch = nullptr;
};

// A transaction that stores many new files at once (a study import: its
// media files and documents) has them on disk together, once, right before
// its commit, instead of each file and folder synced as it is written. While
// a batch is open on a thread, a document file written there that does not
// exist yet is only written to its temporary name: seal() sends it to the
// disk without waiting, publish() hands it to the batch. sync(), called after
// the last save and before the commit, waits until the bytes of every file
// of the batch are on disk, moves each document file into its place, and
// then has each folder's entries on disk, once per folder. The commit thus
// never makes a row visible whose file is not whole on disk, and a kill
// before it leaves no row for the files written so far (the next start
// removes what is left of the documents'; the media stay in a folder that
// the next study of that number moves aside). A document file that exists
// already is replaced in the ordinary steps: its row may have been committed
// long ago.
class VDX_COMMON_EXPORT DocumentWriteBatch
{
public:
    DocumentWriteBatch();
    // Removes the temporary files that sync() did not put in place.
    ~DocumentWriteBatch();
    DocumentWriteBatch(const DocumentWriteBatch &) = delete;
    DocumentWriteBatch &operator=(const DocumentWriteBatch &) = delete;

    // The batch open on the calling thread, or none.
    static DocumentWriteBatch *current();

    // A file the caller wrote in its place, still open as `fd`: sent to the
    // disk now, its bytes waited for by sync().
    void addFile(const QString &path, int fd);
    // A folder whose new entries must be on disk with the files (a new
    // study's folder, and the folder that holds it), synced by sync() after
    // the documents' folders.
    void addFolder(const QString &path);
    // Before the commit: every file of the batch on disk and in its place,
    // then every folder synced. False, with `error`, when any step failed:
    // the transaction must then be rolled back.
    bool sync(QString *error);

private:
    friend class DocumentFileWriter;
    void take(const QString &part, const QString &target, WriterLock &&lock);
    bool holds(const QString &part) const { return m_lockedParts.contains(part); }

    struct Entry
    {
        QString written; // as the batch waits for it
        QString target;  // where it goes then; empty: it is in its place
    };
    QList<Entry> m_files;
    QStringList m_folders;
    // The temporary files' locks, held until they are in place or removed.
    std::vector<WriterLock> m_locks;
    QStringList m_lockedParts;
    DocumentWriteBatch *m_outer = nullptr;
};

// Start-up: every ready file of a committed save takes its place, a document
// whose file is missing takes its ready file, and every other temporary file
// is removed; those of saves still in progress (their writers hold them) are
// left alone. Answers how many document files were put in place.
VDX_COMMON_EXPORT int finishInterruptedDocumentWrites();

// Loading a document whose file is missing: puts its ready file in place when
// there is one whose writer is gone. True when the document file exists
// afterwards.
VDX_COMMON_EXPORT bool finishDocumentWrite(int studyId, int documentId);

// For fault tests: called at each step of a document write.
enum class DocumentWriteStep { Sealed, Publishing, Published };
using DocumentWriteObserver = std::function<void(DocumentWriteStep)>;
VDX_COMMON_EXPORT void setDocumentWriteObserver(DocumentWriteObserver observer);

} // namespace storage
