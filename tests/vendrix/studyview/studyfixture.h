#pragma once

// The world of the stored-study screens' suites and benchmarks: a fresh
// archive of the real library with a logged-in operator who may write, the
// library's context objects, the test plug-in with stand-in review and
// analysis screens, and a fixture object that seeds patients, studies,
// documents, tags and media.
#include "studyplugin.h"

#include "archivefixture/archivefixture.h"
#include "fakes/pluginlist.h"
#include "core/vdx_common.h"
#include "model/studydocument.h"
#include "model/studyfile.h"
#include "model/tag.h"
#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/configmap.h"
#include "model/stringsmanager.h"
#include "video/mediatools.h"

#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickImageProvider>
#include <QtGui/QImage>
#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

class Fixture : public QObject
{
    Q_OBJECT
public:
    Fixture(StudyPlugin *plugin, QString home) : m_plugin(plugin), m_home(std::move(home)) {}

    Q_INVOKABLE int addPatient(const QString &idVdx, const QString &first, const QString &last, const QString &birth)
    {
        return vdxtest::Archive::addPatient(idVdx, first, last, QDate::fromString(birth, Qt::ISODate));
    }
    Q_INVOKABLE int addStudy(int patientId, const QString &notes)
    {
        StudyEntity s;
        s.setPluginUUID(m_plugin->getPluginUUID().toString(QUuid::WithBraces));
        s.setStudyType(m_plugin->getPluginType());
        s.setPatientId(patientId);
        s.setCreatorId(op);
        // The archive's studies list shows only studies with an institute.
        if (m_institute < 0)
            m_institute = vdxtest::Archive::addInstitute(QStringLiteral("Test Clinic"));
        s.setInstituteId(m_institute);
        s.setNotes(notes);
        return s.save() ? s.id() : -1;
    }
    // A stored document of the study, its first media file linked when the study has one.
    Q_INVOKABLE int addDocument(int studyId, const QString &type)
    {
        StudyEntity s;
        if (!s.loadWithFactory(m_plugin, studyId))
            return -1;
        StudyDocument *doc = m_plugin->createPluginStudyDocument(type);
        if (!doc)
            return -1;
        doc->setCreatorId(op);
        s.addDocument(doc);
        if (!s.fileList().isEmpty())
            doc->addFile(s.fileList().first());
        return doc->save() ? doc->id() : -1;
    }
    Q_INVOKABLE int addTag(const QString &name)
    {
        return vdxtest::Archive::insert(
            QStringLiteral("INSERT INTO tags (id_vdx, name, creation_date, modification_date) "
                           "VALUES (?, ?, '2024-01-01', '2024-01-01')"),
            {QStringLiteral("T") + name, name});
    }
    Q_INVOKABLE bool tagDocument(int docId, int tagId)
    {
        return vdxtest::Archive::exec(QStringLiteral("INSERT INTO documents_tags (tag_id, document_id) VALUES (?, ?)"),
                                      {tagId, docId});
    }
    // A media file of the study, written into its storage folder (a short
    // video for "mp4", a picture for the rest).
    Q_INVOKABLE bool addFile(int studyId, const QString &name)
    {
        StudyEntity s;
        if (!s.loadWithFactory(m_plugin, studyId))
            return false;
        StudyFile *f = s.addStudyFile(name);
        if (!s.save())
            return false;
        QDir().mkpath(s.getStorageDir().absolutePath());
        const QString path = s.filePath(f->computePath());
        if (f->ext().compare(QLatin1String("mp4"), Qt::CaseInsensitive) == 0)
            return mediatest::makeVideo(path, 64, 48, QStringLiteral("25"), 10);
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image.save(path, "PNG");
    }
    // Overwrites a document's stream file with bytes no reader accepts.
    Q_INVOKABLE bool corruptDocument(int studyId, int docId)
    {
        QFile f(storage::getStudyStorageDir(studyId).filePath(QString::number(docId)));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write("not a document") > 0;
    }
    // Replaces the installation's configuration file and reads it again.
    Q_INVOKABLE void setConfig(const QVariantMap &values)
    {
        QFile f(SettingsManager::configFilePath());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QJsonDocument(QJsonObject::fromVariantMap(values)).toJson());
        f.close();
        vdx::loadConfigFile(SettingsManager::configFilePath());
    }
    Q_INVOKABLE QVariant scalar(const QString &sql) const { return vdxtest::Archive::scalar(sql); }
    Q_INVOKABLE bool exec(const QString &sql) const { return vdxtest::Archive::exec(sql); }
    Q_INVOKABLE void logAs(int permissions) { vdxtest::Archive::logAs(quint32(permissions), op); }
    Q_INVOKABLE bool fileExists(const QString &path) const { return QFile::exists(path); }
    Q_INVOKABLE QString localPath(const QUrl &url) const { return url.toLocalFile(); }
    // A fresh, empty folder under the test's home.
    Q_INVOKABLE QString freshDir(const QString &name) const
    {
        QDir dir(m_home + QStringLiteral("/out/") + name);
        dir.removeRecursively();
        QDir().mkpath(dir.absolutePath());
        return dir.absolutePath();
    }
    Q_INVOKABLE QStringList entries(const QString &path) const
    {
        return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }
    Q_INVOKABLE bool writeFile(const QString &path, const QString &text) const
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
    }
    Q_INVOKABLE QString readFile(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    Q_INVOKABLE QString pdfText(const QString &path) const
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        if (!p.waitForFinished(30000))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Popups made with createObject(item) are the item's QObject children
    // only: neither its `data` nor the test's findChild reach them.
    Q_INVOKABLE QObject *findObject(QObject *root, const QString &name) const
    {
        return root ? root->findChild<QObject *>(name) : nullptr;
    }
    Q_INVOKABLE int childCount(QObject *root, const QString &className) const
    {
        if (!root)
            return 0;
        int n = 0;
        for (QObject *o : root->findChildren<QObject *>())
            n += o->inherits(className.toLatin1().constData()) ? 1 : 0;
        return n;
    }
    // A copy of a produced file beside the screenshots, to be looked at.
    Q_INVOKABLE void keepShot(const QString &path) const
    {
        const QString dir = shotsDir();
        if (!dir.isEmpty()) {
            const QString target = dir + QLatin1Char('/') + QFileInfo(path).fileName();
            QFile::remove(target);
            QFile::copy(path, target);
        }
    }
    Q_INVOKABLE QString shotsDir() const
    {
        const QString dir = qEnvironmentVariable("VDX_SHOTS_DIR");
        if (!dir.isEmpty())
            QDir().mkpath(dir);
        return dir;
    }
    int op = -1;

private:
    StudyPlugin *m_plugin;
    QString m_home;
    int m_institute = -1;
};

// Publishes everything above in the engine's root context; `testDir` holds
// the stand-in screens.
class StudyWorld
{
public:
    void setUp(QQmlEngine *engine, QObject *owner, const QString &testDir, const QString &screensDir)
    {
        QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
        m_root = std::make_unique<vdxtest::FreshDataRoot>();
        QQmlContext *context = engine->rootContext();
        engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
        engine->addImageProvider(QStringLiteral("plugins"), new PluginIcons);
        SettingsManager::init(owner);
        AuthenticationManager::init(owner);
        // The documents table names document and study types through it.
        StringsManager::init(owner);
        VDXCommon::init(context);
        const int op =
            vdxtest::Archive::addOperator(QStringLiteral("tester"), QStringLiteral("Tess"), QStringLiteral("Ter"));
        vdxtest::Archive::logAs(15, op);

        // Its report kit goes with the data root.
        m_plugin = new StudyPlugin(m_root->home());
        QQmlEngine::setObjectOwnership(m_plugin, QQmlEngine::CppOwnership);
        const QString here = QUrl::fromLocalFile(testDir).toString();
        m_plugin->setProperty("reviewFile", here + QStringLiteral("/StandInReview.qml"));
        m_plugin->setProperty("analysisFile", here + QStringLiteral("/StandInAnalysis.qml"));
        QSqlQuery known(storage::db());
        known.prepare(QStringLiteral("INSERT INTO plugins (uuid, name, version) VALUES (?, ?, ?)"));
        known.addBindValue(m_plugin->getPluginUUID().toString(QUuid::WithBraces));
        known.addBindValue(m_plugin->getPluginCode());
        known.addBindValue(m_plugin->getPluginVersionNumber());
        if (!known.exec())
            qWarning() << "plug-in row not written:" << known.lastError().text();
        context->setContextProperty(QStringLiteral("testPlugin"), m_plugin);
        vdxtest::standInShell(context, new PluginList(m_plugin));
        fixture = new Fixture(m_plugin, m_root->home());
        fixture->op = op;
        context->setContextProperty(QStringLiteral("fixture"), fixture);
        context->setContextProperty(QStringLiteral("screensDir"), QUrl::fromLocalFile(screensDir).toString());
    }
    Fixture *fixture = nullptr;

private:
    std::unique_ptr<vdxtest::FreshDataRoot> m_root;
    StudyPlugin *m_plugin = nullptr;
};
