#include "model/documentsave.h"

#include "model/currentoperator.h"
#include "model/studydocument.h"
#include "model/studyentity.h"
#include "model/studyfile.h"
#include "storage/fileops.h"
#include "storage/pendingwrites.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QFutureWatcher>
#include <QtConcurrent>

#include <memory>

namespace vdx {

DocumentSaveRequest DocumentSaveRequest::fromOptions(StudyDocument *document, const QVariantMap &options)
{
    DocumentSaveRequest r;
    r.document = document;
    r.reanalysis = options.value(QStringLiteral("reanalysis")).toBool();
    r.sameRow = options.value(QStringLiteral("sameRow")).toBool();
    r.frame = qvariant_cast<QImage>(options.value(QStringLiteral("frame")));
    r.frameName = options.value(QStringLiteral("frameName")).toString();
    r.frameCalibration = options.value(QStringLiteral("frameCalibration")).toMap();
    r.sourceFile = qobject_cast<StudyFile *>(options.value(QStringLiteral("sourceFile")).value<QObject *>());
    return r;
}

DocumentSave::DocumentSave(StudyEntity *study, DocumentSaveRequest request)
    : m_study(study), m_request(std::move(request)), m_document(m_request.document)
{}

StudyDocument *DocumentSave::document() const
{
    return m_document;
}

namespace {

bool isLinked(const StudyDocument *document, const StudyFile *file)
{
    for (const StudyFile *f : document->fileList())
        if (f == file || (f && f->id() >= 0 && f->id() == file->id()))
            return true;
    return false;
}

// The frame is written whole under a temporary name beside its place (one
// the start removes should this run end half way), and takes its own name,
// with its bytes and then its name on disk, before its row can commit.
bool writeFrame(const QImage &frame, const QString &path, QString *why)
{
    const QString partial = path + QStringLiteral(".partial");
    storage::PendingWrite note(storage::PendingKind::Remove, partial);
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, storage::kOwnerOnlyFile)) {
        *why = QDir::toNativeSeparators(partial) + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QImageWriter writer(&file, QFileInfo(path).suffix().toLower().toLatin1());
    const bool written = writer.write(frame);
    if (!written || !storage::syncFile(file)) {
        *why = QDir::toNativeSeparators(partial) + QStringLiteral(": ")
               + (!written                               ? writer.errorString()
                  : file.error() != QFileDevice::NoError ? file.errorString()
                                                         : qt_error_string(errno));
        file.close();
        QFile::remove(partial);
        return false;
    }
    file.close();
    return storage::placeNewFile(partial, path, true, why);
}

} // namespace

QString DocumentSave::prepare()
{
    StudyDocument *doc = m_document;
    if (!m_study || !doc)
        return tr("The document cannot be saved");
    const CurrentOperator *op = currentOperator();
    // Refused before anything is written: a reader could not take a written
    // frame away again.
    if (!op || !op->canWriteArchives())
        return tr("The study cannot be saved");
    const int operatorId = op->isLoggedIn() ? op->loggedOperatorId() : -1;
    if (operatorId >= 0) {
        doc->setCreatorId(operatorId);
        doc->setLastModifierId(operatorId);
    }
    const bool writesFrame = !m_request.frameName.isEmpty();
    // The frame goes into the study's folder, which a study gets with its row.
    if (writesFrame && m_study->id() < 0 && !m_study->save())
        return tr("The study cannot be saved");

    if (m_request.reanalysis && !m_request.sameRow) {
        m_formerId = doc->id();
        doc->setProperty("id", -1);
    }
    if (!m_request.reanalysis) {
        if (!m_request.sameRow)
            doc->setProperty("id", -1);
        m_study->addDocument(doc);
        m_added = true;
    }
    if (m_request.sourceFile && !isLinked(doc, m_request.sourceFile)) {
        doc->addFile(m_request.sourceFile);
        m_linkedSource = true;
    }
    if (writesFrame) {
        m_frameFile = m_study->addStudyFile(m_request.frameName);
        for (auto it = m_request.frameCalibration.cbegin(); it != m_request.frameCalibration.cend(); ++it)
            m_frameFile->setProperty(it.key().toUtf8().constData(), it.value());
        const QString path = m_study->filePath(m_frameFile->computePath());
        QString why = QStringLiteral("no place in the study's folder");
        if (path.isEmpty() || !writeFrame(m_request.frame, path, &why)) {
            qWarning().noquote() << "The analysed frame cannot be written to " + QDir::toNativeSeparators(path) + ": "
                                        + why;
            undo(true);
            return tr("The analysed frame cannot be written");
        }
        doc->addFile(m_frameFile);
    }
    if (!m_study->save()) {
        undo(true);
        return tr("The study cannot be saved");
    }
    return {};
}

// A re-analysed document whose new row committed without its content keeps
// that row (the next start puts the content in place), and so its frame.
void DocumentSave::undo(bool dropFrame)
{
    StudyDocument *doc = m_document;
    if (doc && m_linkedSource)
        doc->removeFile(m_request.sourceFile);
    m_linkedSource = false;
    if (m_frameFile && dropFrame) {
        if (doc)
            doc->removeFile(m_frameFile);
        if (m_study)
            m_study->removeStudyFile(m_frameFile);
        m_frameFile = nullptr;
    }
    if (!doc)
        return;
    if (m_added && m_study)
        m_study->removeDocument(doc);
    else if (m_formerId >= 0 && doc->id() == -1)
        doc->setProperty("id", m_formerId);
    m_added = false;
}

DocumentSaveResult DocumentSave::finish(bool documentSaved)
{
    StudyDocument *doc = m_document;
    if (!documentSaved || !doc) {
        undo(m_added || !doc || doc->id() == -1);
        return {false, tr("The document cannot be saved")};
    }
    if (m_formerId >= 0 && !(m_study && m_study->replaceStoredDocument(m_formerId, doc)))
        return {true, tr("The former document could not be removed yet: it goes with the next save of the study")};
    return {true, {}};
}

DocumentSaveResult DocumentSave::run()
{
    const QString error = prepare();
    if (!error.isEmpty())
        return {false, error};
    return finish(m_document->save());
}

} // namespace vdx

QVariantMap StudyEntity::storeDocument(StudyDocument *document, const QVariantMap &options)
{
    vdx::DocumentSave save(this, vdx::DocumentSaveRequest::fromOptions(document, options));
    const vdx::DocumentSaveResult result = save.run();
    return {{QStringLiteral("stored"), result.stored}, {QStringLiteral("error"), result.error}};
}

QVariantMap StudyEntity::storeDocumentAsync(StudyDocument *document, const QVariantMap &options)
{
    auto save = std::make_shared<vdx::DocumentSave>(this, vdx::DocumentSaveRequest::fromOptions(document, options));
    const QString error = save->prepare();
    if (!error.isEmpty())
        return {{QStringLiteral("started"), false}, {QStringLiteral("error"), error}};
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [save, watcher]() {
        const vdx::DocumentSaveResult result = save->finish(watcher->result());
        watcher->deleteLater();
        StudyDocument *doc = save->document();
        if (!doc)
            return;
        if (!result.error.isEmpty())
            qWarning().noquote() << result.error;
        if (result.stored)
            emit doc->documentSaved(doc);
        else
            emit doc->documentSaveFailed(doc);
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [document]() { return document->save(); }));
    return {{QStringLiteral("started"), true}, {QStringLiteral("error"), QString()}};
}
