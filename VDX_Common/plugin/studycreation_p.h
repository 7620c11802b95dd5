#pragma once

// The study-creation job of the plug-in base, shared by its source files.
// The job works on plain values only (paths, names, identifiers): the study
// and its file entries are changed on the GUI thread, before the job starts
// and in its completion handler, never from the pool thread.

#include "plugin/vdxplugininterface.h"
#include "storage/pendingwrites.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <vector>

class QDicomDecoder;

namespace vdx::creation {

// Kinds of a creation job, decided per source; the job uses the last one.
enum Kind { Nothing = 0, CopyVideo = 1, Dicom = 2, ConvertVideos = 3, StoreImage = 4 };

// Longest side of a stored still image.
inline constexpr int kMaxImageSide = 1600;

struct Job
{
    NewStudyData data;
    QPointer<StudyEntity> study;
    QString storageDir;
    QString firstId; // id_vdx of the first new entry, whose name the medium takes
    bool *abort = nullptr;
    std::function<void(int progress, int estimation)> progress;

    // Outcome, read by the completion handler.
    int error = 0;
    QString errorDetail; // what the operator is told beside the number's text
    QString prefix;      // final name of the kept entry
    QString ext;
    QString written;            // the medium written, removed again when the job fails
    bool writtenSynced = false; // its bytes are on disk already
    // What the next start does with the medium if this run dies before the
    // kept entry's row is committed.
    std::vector<storage::PendingWrite> notes;

    // Where the medium for `extension` is written: a temporary name beside
    // the kept entry's medium, noted for removal; empty when the name is not
    // a plain file name. The medium takes its place only when whole.
    QString mediaPath(const QString &extension);
    // The kept entry's medium in the storage folder.
    QString finalPath(const QString &extension) const;
};

// Steps of a creation at which a test can stop the process.
enum class CreationStep {
    MediumWritten, // whole under its temporary name
    MediumInPlace, // under its own name, its row not yet committed
    RowCommitted,  // the kept entry's row is in the archive
};
using CreationObserver = std::function<void(CreationStep)>;
VDX_COMMON_EXPORT void setCreationObserver(CreationObserver observer);

// A name is DICOM when it ends in ".dcm" (any case) or has no full stop.
bool isDicomName(const QString &fileName);

bool run(Job &job);
bool convertDicom(Job &job);

// The preview of one opened DICOM file in `folder`: "dcmImage.png" for a
// picture, "dcmVideo.mp4" for a clip; the path written, or empty.
QString renderPreview(QDicomDecoder &decoder, const QString &folder);

// Crops to `rect` when it is at least 2 x 2 pixels; false when such a rect
// does not lie inside the picture.
bool cropImage(QImage &image, const QRect &rect);
// Scaled to fit within kMaxImageSide, keeping the aspect ratio.
QImage fitWithinLimit(const QImage &image);
bool isAborted(bool *flag);
void clearAbort(bool *flag);

} // namespace vdx::creation
