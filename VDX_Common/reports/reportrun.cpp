// One conversion of a report page into a PDF by the external converter.

#include "reports/reportgenerator.h"

#include "storage/configmap.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfView>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// Seconds a conversion may take before it counts as hung.
constexpr int kDefaultTimeoutSeconds = 120;

bool configSet(const char *key)
{
    return vdx::configSettingValue(QLatin1String(key)) == QVariant(true);
}

// What a converter that "succeeded" on a full disk or under a file-size limit
// leaves behind is an empty or cut-off file: a PDF begins with its header and
// ends with its end-of-file marker. Empty when the file is a whole PDF, else
// why it is not.
QString pdfDefect(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no PDF was written");
    if (file.size() == 0)
        return QStringLiteral("the PDF is empty");
    if (!file.read(5).startsWith("%PDF-"))
        return QStringLiteral("the file is not a PDF");
    constexpr qint64 kTail = 1024;
    file.seek(std::max<qint64>(0, file.size() - kTail));
    if (!file.read(kTail).contains("%%EOF"))
        return QStringLiteral("the PDF is cut off");
    return QString();
}

int timeoutMs()
{
    bool ok = false;
    const double seconds = vdx::configSettingValue(QStringLiteral("PDF_REPORT_TIMEOUT")).toDouble(&ok);
    return ok && seconds > 0 ? int(seconds * 1000) : kDefaultTimeoutSeconds * 1000;
}

} // namespace

ReportRun::ReportRun(const QString &outputPath, const QString &folderPath)
    : QObject(nullptr),
      // Absolute, so that the converter never takes the output for an option.
      m_outputPath(outputPath.isEmpty() ? QString() : QFileInfo(outputPath).absoluteFilePath()),
      m_folderPath(folderPath)
{}

void ReportRun::start(const QString &html)
{
    if (m_outputPath.isEmpty()) {
        qDebug() << "No output file for the report";
        finishLater(false);
        return;
    }
    if (QFile::exists(m_outputPath) && !QFile::remove(m_outputPath)) {
        qDebug().noquote() << "Unable to replace " + m_outputPath;
        finishLater(false);
        return;
    }
    const QString program = ReportGenerator::converterProgram();
    if (program.isEmpty()) {
        qDebug() << "wkhtmltopdf failed: the converter is neither beside the program nor on the PATH";
        finishLater(false);
        return;
    }

    m_keptPrinter = ReportGenerator::getDefaultPrinter();
    const QString preferred = ReportGenerator::findPreferredPrinter();
    if (!preferred.isEmpty() && preferred != m_keptPrinter) {
        m_printerSwitched = ReportGenerator::setDefaultPrinter(preferred);
        // The spooler takes a moment before the converter sees the new default.
        QThread::msleep(500);
    }

    m_process = new QProcess(this);
    m_process->setWorkingDirectory(m_folderPath);
    connect(m_process, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { onFinished(code, int(status)); });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onStartFailed();
    });
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ReportRun::onTimeout);
    m_timer->start(timeoutMs());
    m_process->start(program, ReportGenerator::converterArguments(m_folderPath, m_outputPath), QIODevice::ReadWrite);
    m_process->write(html.toUtf8());
    m_process->closeWriteChannel();
}

void ReportRun::onStartFailed()
{
    qDebug().noquote() << "wkhtmltopdf failed: " + m_process->errorString();
    finish(false);
}

void ReportRun::onTimeout()
{
    qDebug() << "wkhtmltopdf failed: no result within" << timeoutMs() / 1000.0 << "s";
    finish(false);
}

void ReportRun::onFinished(int exitCode, int exitStatus)
{
    if (m_done)
        return;
    if (exitStatus != QProcess::NormalExit || exitCode != 0) {
        qDebug().noquote() << "wkhtmltopdf failed:" + QString::fromLocal8Bit(m_process->readAllStandardError())
                                  + QString::fromLocal8Bit(m_process->readAllStandardOutput());
        finish(false);
        return;
    }
    const QString defect = pdfDefect(m_outputPath);
    if (!defect.isEmpty()) {
        qDebug().noquote() << "wkhtmltopdf failed: " + defect + " (" + m_outputPath + ")";
        finish(false);
        return;
    }
    finish(true);
}

void ReportRun::finishLater(bool result)
{
    QMetaObject::invokeMethod(
        this, [this, result]() { finish(result); }, Qt::QueuedConnection);
}

void ReportRun::finish(bool result)
{
    if (m_done)
        return;
    m_done = true;
    if (m_timer)
        m_timer->stop();
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(3000);
    }
    if (m_printerSwitched)
        ReportGenerator::setDefaultPrinter(m_keptPrinter);
    // A failed run leaves no half-written report where the user expects one;
    // whatever lies there now was made by this run.
    if (!result && m_process && QFile::exists(m_outputPath))
        QFile::remove(m_outputPath);
    removeFolder();
    emit completed(result);
    emit ReportGenerator::instance()->completed(result);
    if (result && configSet("ENABLE_PDF_REPORT_PREVIEW"))
        showPreview();
    deleteLater();
}

// Kept or not, the folder is no longer written once the run is over: the
// next start may remove it.
void ReportRun::removeFolder()
{
    if (m_folderPath.isEmpty())
        return;
    if (configSet("DEBUG_HTM_PDF_REPORT")) {
        qDebug().noquote() << "PDF Report Folder: " + m_folderPath;
    } else {
        QDir dir(m_folderPath);
        if (!dir.removeRecursively())
            qDebug().noquote() << "Unable to remove the report folder " + m_folderPath;
    }
    ReportGenerator::releaseFolder(m_folderPath);
}

void ReportRun::showPreview()
{
    // The preview is a widget window: only a widget application can show it.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning() << "Could not load PDF for preview";
        return;
    }
    auto *document = new QPdfDocument();
    if (document->load(m_outputPath) != QPdfDocument::Error::None) {
        qWarning() << "Could not load PDF for preview";
        delete document;
        return;
    }
    auto *view = new QPdfView(nullptr);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setDocument(document);
    view->setZoomMode(QPdfView::ZoomMode::Custom);
    QObject::connect(view, &QObject::destroyed, document, &QObject::deleteLater);
    view->resize(800, 600);
    view->show();
}
