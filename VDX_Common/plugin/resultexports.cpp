// A study's measurement results as text: one result file per document, the
// merged result rows of several documents, the studies log, and the
// whole-study report hand-off to the report generator.

#include "plugin/vdxplugininterface.h"

#include "model/csvtext.h"
#include "model/studydocument.h"
#include "model/studyentity.h"
#include "reports/reportgenerator.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>

namespace {

enum class ExportKind { Results, Data, Unknown };

struct ExportType
{
    ExportKind kind = ExportKind::Unknown;
    bool csv = true;
    QString suffix;
};

ExportType exportType(const QString &name)
{
    if (name == QLatin1String("CSV"))
        return {ExportKind::Results, true, QStringLiteral("_results.csv")};
    if (name == QLatin1String("TSV"))
        return {ExportKind::Results, false, QStringLiteral("_results.tsv")};
    if (name == QLatin1String("CSVinstant"))
        return {ExportKind::Data, true, QStringLiteral("_data.csv")};
    if (name == QLatin1String("TSVinstant"))
        return {ExportKind::Data, false, QStringLiteral("_data.tsv")};
    return {};
}

bool writeDocument(StudyDocument *doc, const ExportType &type, const QUrl &url)
{
    if (type.kind == ExportKind::Results)
        return type.csv ? doc->exportResultsCsv(url) : doc->exportResultsTsv(url);
    return type.csv ? doc->exportDataCsv(url) : doc->exportDataTsv(url);
}

// A merge row of one document, or an empty text for a type that has none.
QString mergeRow(StudyDocument *doc, const QString &typeName)
{
    const ExportType type = exportType(typeName);
    if (type.kind != ExportKind::Results) {
        qDebug() << "Unknown export type";
        return QString();
    }
    return type.csv ? doc->exportGetMergeResultsCsv() : doc->exportGetMergeResultsTsv();
}

void loadRelated(StudyEntity *study)
{
    study->patient();
    study->creator();
    study->lastModifier();
    study->institute();
}

} // namespace

bool VDXPluginInterface::exportDocsStudy(QUrl destDir, StudyEntity *study, QString type)
{
    if (!study)
        return false;
    loadRelated(study);
    startJob<QString>(
        m_exportWatcher, [this, destDir, study, type]() { return processExportDocsStudy(destDir, study, type); },
        [this](QString result) { emit studyDocsExportComplete(result); });
    return true;
}

// `destDir` is a prefix: the chosen folder, "/" and the study's identifier.
// The names are built from its local path, so characters such as '#' or '%'
// in folder names stay what they are.
QString VDXPluginInterface::processExportDocsStudy(QUrl destDir, StudyEntity *study, QString typeName)
{
    const ExportType type = exportType(typeName);
    const QString prefix = destDir.isLocalFile() ? destDir.toLocalFile() : QString();
    QString result;
    for (StudyDocument *doc : study->documentList()) {
        const QString line = QStringLiteral("Doc ID: ") + doc->getIdDate() + QLatin1Char('\n');
        if (type.kind == ExportKind::Unknown) {
            qDebug() << "Unknown export type";
            result += line;
            continue;
        }
        // An export of a document whose data did not load would pass an
        // empty table for its results.
        if (!doc->load(-1) || prefix.isEmpty()) {
            result += line;
            continue;
        }
        const QString path = prefix + QLatin1Char('_') + doc->getIdDate() + type.suffix;
        if (!writeDocument(doc, type, QUrl::fromLocalFile(path)))
            result += line;
    }
    return result;
}

bool VDXPluginInterface::mergeDocsStudyResults(StudyEntity *study, QString type)
{
    if (!study)
        return false;
    loadRelated(study);
    startJob<QString>(
        m_mergeWatcher, [this, study, type]() { return processMergeDocsStudy(study, type); },
        [this](QString result) { emit studyDocsMergeComplete(result); });
    return true;
}

QString VDXPluginInterface::processMergeDocsStudy(StudyEntity *study, QString type)
{
    QString result;
    for (StudyDocument *doc : study->documentList()) {
        doc->load(-1);
        result += mergeRow(doc, type);
    }
    return result;
}

bool VDXPluginInterface::mergeDocumentResults(StudyDocument *pDoc, QString type)
{
    if (!pDoc)
        return false;
    startJob<QString>(
        m_mergeWatcher, [this, pDoc, type]() { return processMergeDocuments(pDoc, type); },
        [this](QString result) { emit documentMergeComplete(result); });
    return true;
}

QString VDXPluginInterface::processMergeDocuments(StudyDocument *pDoc, QString type)
{
    return mergeRow(pDoc, type);
}

bool VDXPluginInterface::exportStudiesLog(QUrl destDir, QString data, bool bSingle)
{
    const QString text = StudyEntity::exportLogGetHeader() + data;
    QString folder = destDir.toLocalFile();
    if (bSingle)
        folder = QFileInfo(QDir::cleanPath(folder)).absolutePath();
    const QString name = QStringLiteral("exportReport_%1.csv")
                             .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyMMddhhmmsszzz")));
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !vdx::writeTableFile(QDir(folder).filePath(name), text)) {
        qDebug() << "Error exporting study log data";
        return false;
    }
    return true;
}

QDir VDXPluginInterface::getTempReportDir() const
{
    return ReportGenerator::createTempDir();
}

void VDXPluginInterface::generateReport(QString pdfPath, QString templatePath, QString stylePath, QString imgPath,
                                        QDir &tempDir, const QMap<QString, QVariant> &fields)
{
    ReportRun *run = ReportGenerator::instance()->generate(pdfPath, templatePath, stylePath, imgPath, tempDir, fields);
    connect(run, &ReportRun::completed, this, &VDXPluginInterface::manageReportComplete);
}

void VDXPluginInterface::manageReportComplete(bool result)
{
    // Only the runs this plug-in started report here.
    if (qobject_cast<ReportRun *>(sender()))
        emit exportStudyReportComplete(result);
}
