/*
 * Builds the page of a report from an XML template and a field map and hands it to a ReportRun,
 * which feeds it to the converter. The caller takes a folder from createTempDir, fills it and
 * passes it to generate, which checks it, fills the template, copies in the style sheet and images
 * and starts the run. A process-wide map of writer locks, guarded by a mutex, holds each new
 * folder until its run calls releaseFolder. At start-up, removeLeftoverFolders clears the folders
 * that no writer holds.
 */
#include "reports/reportgenerator.h"

#include "storage/configmap.h"
#include "storage/datadirs.h"
#include "storage/pendingwrites.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <map>

namespace {

const QString kFolderPrefix = QStringLiteral("vdx_report_");

// An invalid value does not equal true, so it counts as off.
bool configSet(const char *key)
{
    return vdx::configSettingValue(QLatin1String(key)) == QVariant(true);
}

// Copies the image folder's files (not sub-folders) into a sub-folder of the
// same name; a file that does not copy is logged and the others go on.
void copyImageFolder(const QString &imgPath, const QDir &tempDir)
{
    const QDir source(imgPath);
    const QString name = source.dirName();
    if (!tempDir.mkpath(name))
        qDebug().noquote() << "Error while creating " + tempDir.filePath(name);
    const QString target = tempDir.filePath(name);
    const QStringList files = source.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &file : files) {
        const QString from = imgPath + QDir::separator() + file;
        if (!QFile::copy(from, target + QDir::separator() + file))
            qDebug().noquote() << "Error while copying " + from;
    }
}

// The report folders this process is writing, each held by its lock.
QMutex &heldMutex()
{
    static QMutex mutex;
    return mutex;
}

// Use the map only with heldMutex locked. It owns the locks: one stays here until releaseFolder
// erases its entry.
std::map<QString, storage::WriterLock> &heldFolders()
{
    static std::map<QString, storage::WriterLock> held;
    return held;
}

// False when a start took the new folder for a leftover before it was held.
bool holdFolder(const QString &path)
{
    storage::WriterLock lock;
    if (!storage::WriterLock::lockForWriter(path, &lock))
        return false;
    // The key is the canonical path because generate gives the run that same form and
    // releaseFolder looks it up by exact text. With a link in the data root's path, the plain path
    // would not be found again.
    const QString key = QFileInfo(path).canonicalFilePath();
    QMutexLocker locker(&heldMutex());
    heldFolders()[key] = std::move(lock);
    return true;
}

} // namespace

ReportGenerator::ReportGenerator() : QObject(nullptr) {}

ReportGenerator *ReportGenerator::instance()
{
    // The mutex keeps two threads that call first at the same time from making two generators.
    static QMutex mutex;
    static ReportGenerator *generator = nullptr;
    QMutexLocker lock(&mutex);
    if (!generator)
        generator = new ReportGenerator();
    return generator;
}

QDir ReportGenerator::createTempDir()
{
    // In the data root, not in the system's temporary folder: the folder
    // receives patient data, and what a killed run leaves there goes at the
    // next start.
    const QString parent = storage::getReportWorkDirPath();
    if (parent.isEmpty()) {
        qDebug().noquote() << "Unable to create a report folder: the data root has no folder of its own for them";
    } else {
        // Another attempt is made only when the new folder could not be held; a folder that cannot
        // be created at all ends the loop at once.
        constexpr int kAttempts = 8;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            QTemporaryDir dir(QDir(parent).filePath(kFolderPrefix + QStringLiteral("XXXXXX")));
            if (!dir.isValid()) {
                qDebug().noquote() << "Unable to create a report folder: " + dir.errorString();
                break;
            }
            // Must come before `dir` leaves scope, or its destructor would delete the folder just
            // handed to the caller.
            dir.setAutoRemove(false);
            // Nobody else may read it.
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            if (holdFolder(dir.path()))
                return QDir(dir.path());
        }
    }
    // No report folder: isReportFolder refuses it, and nothing is there.
    return QDir(storage::getDataDirPath() + QLatin1Char('/') + kFolderPrefix + QStringLiteral("unavailable"));
}

bool ReportGenerator::isReportFolder(const QDir &dir)
{
    const QString own = storage::getReportWorkDirPath();
    // Cleaning resolves ".." and drops a trailing slash, so the name and parent checked below are
    // those of the folder really meant.
    const QFileInfo info(QDir::cleanPath(dir.absolutePath()));
    if (own.isEmpty() || !info.isDir() || info.isSymLink() || !info.fileName().startsWith(kFolderPrefix))
        return false;
    // Directly in the data root's own report folder, as the path names it or
    // as the file system does; never in a folder that a link leads to.
    const QString parent = info.absolutePath();
    return parent == own || parent == QFileInfo(own).canonicalFilePath();
}

int ReportGenerator::removeLeftoverFolders()
{
    const QString own = storage::getReportWorkDirPath();
    if (own.isEmpty())
        return 0;
    const QDir parent(own);
    int removed = 0;
    for (const QString &name :
         parent.entryList({kFolderPrefix + QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QDir folder(parent.filePath(name));
        if (!isReportFolder(folder))
            continue;
        // Declared inside the loop so that the claim lasts through the removal below and no writer
        // can take the folder in between.
        storage::WriterLock claim;
        // Only Claimed leaves the switch and reaches the removal; both `continue` statements go on
        // with the next folder of the loop.
        switch (storage::WriterLock::claim(folder.path(), &claim)) {
        case storage::WriterLock::Claim::Claimed: break;
        case storage::WriterLock::Claim::Held:
            qDebug().noquote() << "Left the report folder " + folder.path() + " to the run making its report";
            continue;
        case storage::WriterLock::Claim::Gone: continue;
        }
        if (QDir(folder).removeRecursively()) {
            qDebug().noquote() << "Removed the report folder of an earlier run: " + folder.path();
            ++removed;
        } else {
            qDebug().noquote() << "Unable to remove the report folder " + folder.path();
        }
    }
    return removed;
}

// Expects the canonical path that generate gave the run; a path without an entry changes nothing.
// ReportRun::removeFolder calls this last, after the folder is deleted or deliberately kept.
void ReportGenerator::releaseFolder(const QString &folder)
{
    QMutexLocker locker(&heldMutex());
    heldFolders().erase(folder);
}

ReportRun *ReportGenerator::generate(QString pdfPath, QString templatePath, QString stylePath, QString imgPath,
                                     QDir &tempDir, const QMap<QString, QVariant> &fields)
{
    // A refused folder becomes an empty path, which makes ReportRun::removeFolder do nothing. That
    // way a folder that createTempDir did not make is never deleted.
    const QString folder = isReportFolder(tempDir) ? QFileInfo(tempDir.absolutePath()).canonicalFilePath() : QString();
    auto *run = new ReportRun(pdfPath, folder);
    if (folder.isEmpty()) {
        qDebug().noquote() << "Not a report folder: " + tempDir.absolutePath();
        // The outcome is queued, not emitted here, because the caller can connect to the run only
        // after this call returns.
        run->finishLater(false);
        return run;
    }
    QDomDocument doc;
    // The run already knows its folder here, so a bad template still gets the folder removed when
    // the queued finish runs.
    if (!loadXmlTemplate(templatePath, doc) || !fillTemplate(doc, fields)) {
        run->finishLater(false);
        return run;
    }
    const QDir dir(folder);
    // A missing style sheet or image folder does not stop the report; the page is then converted
    // without it.
    if (!stylePath.isEmpty() && QFile::exists(stylePath))
        QFile::copy(stylePath, dir.filePath(QFileInfo(stylePath).fileName()));
    if (!imgPath.isEmpty() && QFileInfo(imgPath).isDir())
        copyImageFolder(imgPath, dir);
    const QString page = doc.toString(2);
    // Written before the paths are made absolute: its relative src and href values resolve against
    // the folder the file lies in.
    if (configSet("DEBUG_HTM_PDF_REPORT")) {
        QFile debug(folder + QStringLiteral("/debug.html"));
        if (debug.open(QIODevice::WriteOnly))
            debug.write(page.toUtf8());
    }
    // The converter reads the page from standard input, where it has no location of its own, so
    // relative paths must be made absolute first.
    run->start(makePathsAbsolute(page, folder));
    return run;
}

bool ReportGenerator::loadXmlTemplate(QString templatePath, QDomDocument &doc)
{
    doc.clear();
    QFile file(templatePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug().noquote() << "Failed to open the report template: " + templatePath;
        return false;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(&file, &message, &line, &column)) {
        qDebug() << "Failed to load the report template for reading.";
        qDebug().noquote() << QStringLiteral("Error %1:%2 - %3").arg(line).arg(column).arg(message);
        // Leaves no half-read document behind; fillTemplate refuses an empty one.
        doc.clear();
        return false;
    }
    return true;
}

// Elements whose key is not in `fields` stay as they are. A false in the middle of the
// replacements leaves the earlier ones in place, so the document should then be dropped, as
// generate does.
bool ReportGenerator::fillTemplate(QDomDocument &doc, const QMap<QString, QVariant> &fields)
{
    if (doc.isNull() || doc.documentElement().isNull())
        return false;
    // Collected first: replacing an element while walking the list of
    // "value" elements would disturb the walk.
    QList<QPair<QDomElement, QString>> found;
    const QDomNodeList values = doc.elementsByTagName(QStringLiteral("value"));
    for (int i = 0; i < values.size(); ++i) {
        const QDomElement e = values.at(i).toElement();
        if (e.isNull() || !e.hasAttributes() || !e.hasAttribute(QStringLiteral("keyForValue")))
            continue;
        const QString key = e.attribute(QStringLiteral("keyForValue"));
        // The test is for the key, not for a filled value: a key with an empty value still
        // replaces its element, by prefix and suffix alone.
        if (fields.contains(key))
            found.append({e, fields.value(key).toString()});
    }
    for (const auto &[element, value] : std::as_const(found)) {
        // With prefix "No. ", value "42" and suffix " a", the text becomes "No. 42 a".
        QString text = value;
        if (element.hasAttribute(QStringLiteral("prefix")))
            text.prepend(element.attribute(QStringLiteral("prefix")));
        if (element.hasAttribute(QStringLiteral("suffix")))
            text.append(element.attribute(QStringLiteral("suffix")));
        QDomNode parent = element.parentNode();
        // A text node is escaped when the document is written out, so "<" or "&" in a field value
        // cannot turn into markup.
        if (parent.isNull() || parent.replaceChild(doc.createTextNode(text), element).isNull())
            return false;
    }
    return true;
}

QString ReportGenerator::makePathsAbsolute(QString html, QString folderPath)
{
    const QString base = QUrl::fromLocalFile(folderPath).toString() + QLatin1Char('/');
    for (const QString &attribute : {QStringLiteral("src"), QStringLiteral("href")}) {
        // Group 1 is the value without its quotes. The lookahead rejects values that are already
        // absolute, so paths rewritten once are not prefixed again.
        const QRegularExpression re(attribute
                                    + QStringLiteral(R"re(\s*=\s*["']((?!http:|https:|file:|/)[^"']+)["'])re"));
        // The result is built in a second string, since the match positions refer to the unchanged
        // `html`; `last` marks the end of what has been copied.
        QString out;
        qsizetype last = 0;
        auto it = re.globalMatch(html);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            out += QStringView(html).mid(last, m.capturedStart() - last);
            out += attribute + QStringLiteral("=\"") + base + m.captured(1) + QLatin1Char('"');
            last = m.capturedEnd();
        }
        out += QStringView(html).mid(last);
        // The href pass works on the result of the src pass.
        html = out;
    }
    return html;
}

QString ReportGenerator::converterProgram()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/wkhtmltopdf");
    const QFileInfo info(beside);
    // The file test matters because a directory of that name can be executable too.
    if (info.isFile() && info.isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("wkhtmltopdf"));
}

// The "-" makes the converter read the page from standard input, which ReportRun::start writes and
// then closes. Input and output must stay last, after the options, and `folderPath` must directly
// follow "--allow" as its value.
QStringList ReportGenerator::converterArguments(const QString &folderPath, const QString &pdfPath)
{
    const QString margin = QString::number(10) + QStringLiteral("mm");
    return {QStringLiteral("--disable-local-file-access"),
            QStringLiteral("--allow"),
            folderPath,
            QStringLiteral("--page-size"),
            QStringLiteral("A4"),
            QStringLiteral("--orientation"),
            QStringLiteral("Portrait"),
            QStringLiteral("--margin-top"),
            margin,
            QStringLiteral("--margin-bottom"),
            margin,
            QStringLiteral("--margin-left"),
            margin,
            QStringLiteral("--margin-right"),
            margin,
            QStringLiteral("-"),
            pdfPath};
}
