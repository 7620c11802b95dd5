#pragma once

#include "vdxcommon_global.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class StudyDocument;
class StudyEntity;
class StudyFile;

namespace vdx {

// A filled analysis document and what goes into the archive with it.
struct DocumentSaveRequest
{
    StudyDocument *document = nullptr;
    // The document is already stored and was analysed again.
    bool reanalysis = false;
    // A re-analysis written over its own row. Otherwise it is stored as a new
    // row that takes the former's place once it is in, so that a failure
    // anywhere leaves the former row untouched.
    bool sameRow = false;
    // The analysed frame, kept as a study file of the document under
    // `frameName` (no frame while the name is empty), with the calibration
    // the operator drew (StudyFile property names and values).
    QImage frame;
    QString frameName;
    QVariantMap frameCalibration;
    // The study file the document was measured on, linked unless it is already.
    StudyFile *sourceFile = nullptr;

    // Reads the options a screen passes: reanalysis, sameRow, frame,
    // frameName, frameCalibration, sourceFile.
    static DocumentSaveRequest fromOptions(StudyDocument *document, const QVariantMap &options);
};

struct DocumentSaveResult
{
    bool stored = false;
    // Why nothing was stored; or, with `stored`, what is left for later.
    QString error;
};

// Stores a document with its study in the steps the archive needs and undoes
// every step taken when a later one fails: the study keeps its documents and
// files as they were, a written frame goes with its row, and a re-analysed
// document gets its former id back. Runs on the thread that owns the study,
// except the document's own save (between prepare and finish), which may run
// on a worker.
class VDX_COMMON_EXPORT DocumentSave
{
    Q_DECLARE_TR_FUNCTIONS(DocumentSave)

public:
    DocumentSave(StudyEntity *study, DocumentSaveRequest request);

    // Everything before the document's own save; an error text when a step
    // failed (and was undone), else empty.
    QString prepare();
    // After the document's own save answered `documentSaved`.
    DocumentSaveResult finish(bool documentSaved);
    // prepare, the document's save and finish in one go.
    DocumentSaveResult run();

    StudyDocument *document() const;

private:
    void undo(bool dropFrame);

    QPointer<StudyEntity> m_study;
    DocumentSaveRequest m_request;
    QPointer<StudyDocument> m_document;
    QPointer<StudyFile> m_frameFile;
    bool m_added = false;
    bool m_linkedSource = false;
    int m_formerId = -1;
};

} // namespace vdx
