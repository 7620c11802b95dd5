#pragma once

#include "vdxcommon_global.h"

#include <QDir>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class QDomDocument;
class QProcess;
class QTimer;
class ReportRun;

// One printer as the default-printer switch scores it.
struct VDX_COMMON_EXPORT ReportPrinter
{
    QString name;
    bool local = false;
    bool network = false;
};

// Turns an XHTML template and a field map into a PDF through the external
// converter wkhtmltopdf. Every `generate` call gets a run of its own, so two
// reports at once never share an output path, a folder or an outcome.
//
// A template is well-formed XML; each element named "value" with an attribute
// "keyForValue" naming a key of the field map is replaced by the text
// prefix + value + suffix (attributes "prefix" and "suffix"). Relative src and
// href values resolve against the report folder, which receives the style
// sheet under its own name and the image folder as a sub-folder of its own
// name. The converter may read nothing outside that folder.
class VDX_COMMON_EXPORT ReportGenerator : public QObject
{
    Q_OBJECT

public:
    // The process-wide generator, created on first use.
    static ReportGenerator *instance();

    // A new, uniquely named, owner-only folder in the data root's
    // "report_temp"; not removed automatically (the run removes it when it
    // ends). A folder that cannot be made gives a QDir whose path does not exist.
    // This process holds it as its writer until the run made with it ends
    // (or the process does), so that the start of a second run beside this
    // one leaves it alone.
    static QDir createTempDir();
    // Start-up: removes the report folders that earlier runs left (a run
    // killed half way, or kept with "DEBUG_HTM_PDF_REPORT"), passing over
    // those that a run still at work holds. Answers how many.
    static int removeLeftoverFolders();

    // Makes one report into `pdfPath`. The outcome never arrives during the
    // call: it comes from the calling thread's event loop as the returned
    // run's `completed` (connect to it right after the call) and, for every
    // run, as this generator's `completed`. The report folder `tempDir` (made
    // by createTempDir and filled by the caller) is removed whatever the
    // outcome, unless the configuration key "DEBUG_HTM_PDF_REPORT" is set.
    ReportRun *generate(QString pdfPath, QString templatePath, QString stylePath, QString imgPath, QDir &tempDir,
                        const QMap<QString, QVariant> &fields);

    static bool loadXmlTemplate(QString templatePath, QDomDocument &doc);
    static bool fillTemplate(QDomDocument &doc, const QMap<QString, QVariant> &fields);
    // Prefixes every src and href value that does not begin with "http:",
    // "https:", "file:" or "/" with the folder's file URL; rewritten values
    // are in double quotes.
    static QString makePathsAbsolute(QString html, QString folderPath);

    // The converter: "wkhtmltopdf" beside the program, else on PATH; empty
    // when neither exists.
    static QString converterProgram();
    static QStringList converterArguments(const QString &folderPath, const QString &pdfPath);

    // The default-printer switch: the printer the converter should see as
    // default (a local virtual PDF or XPS printer), or an empty text.
    static QString getDefaultPrinter();
    static bool setDefaultPrinter(const QString &name);
    static QString findPreferredPrinter();
    static int printerScore(const QString &name, bool local, bool network);
    // The best-scoring printer when it scores at least 150, else empty; the
    // first of equal scores wins.
    static QString choosePrinter(const QList<ReportPrinter> &printers);

    // True for a folder made by createTempDir (the only folders a run removes).
    static bool isReportFolder(const QDir &dir);

signals:
    void completed(bool result);

private:
    friend class ReportRun;
    ReportGenerator();
    // The run made with the folder `folder` (as its canonical path) is done
    // with it.
    static void releaseFolder(const QString &folder);
};

// One conversion: its output, folder, converter process and printer state.
class VDX_COMMON_EXPORT ReportRun : public QObject
{
    Q_OBJECT

public:
    QString outputPath() const { return m_outputPath; }
    QString folderPath() const { return m_folderPath; }

signals:
    void completed(bool result);

private:
    friend class ReportGenerator;
    ReportRun(const QString &outputPath, const QString &folderPath);
    void start(const QString &html);
    void onFinished(int exitCode, int exitStatus);
    void onStartFailed();
    void onTimeout();
    void finish(bool result);
    void finishLater(bool result);
    void removeFolder();
    void showPreview();

    QString m_outputPath;
    QString m_folderPath;
    QProcess *m_process = nullptr;
    QTimer *m_timer = nullptr;
    QString m_keptPrinter;
    bool m_printerSwitched = false;
    bool m_done = false;
};
