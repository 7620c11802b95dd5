// Qt Quick Test runner for the study creation screens: a fresh archive of the
// real library with a logged-in operator who may write, the library's context
// objects, a scripted analysis plug-in, the plug-in list and a capture-device
// list of two stand-in devices, and a fixture object that seeds records,
// writes media files and finds objects that are no visual child.
#include "scriptedplugin.h"

#include "acquisition/grabbermanager.h"
#include "archivefixture/archivefixture.h"
#include "fakes/pluginlist.h"
#include "core/vdx_common.h"
#include "dicom/dicomfixtures.h"
#include "dicom/orthancserver.h"
#include "model/institute.h"
#include "model/patient.h"
#include "model/protocol.h"
#include "storage/database.h"
#include "storage/datadirs.h"
#include "video/mediatools.h"

#include <QtQuickTest/quicktest.h>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickImageProvider>
#include <QtGui/QImage>
#include <QDateTime>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

namespace {

// Records and media for the suites.
class Fixture : public QObject
{
    Q_OBJECT
public:
    explicit Fixture(QString mediaDir) : m_media(std::move(mediaDir)) { QDir().mkpath(m_media); }

    Q_INVOKABLE int addPatient(const QString &idVdx, const QString &first, const QString &last, const QString &sex,
                               const QString &birth)
    {
        Patient p;
        p.setProperty("id_vdx", idVdx);
        p.setProperty("first_name", first);
        p.setProperty("last_name", last);
        p.setProperty("sex", sex);
        if (!birth.isEmpty())
            p.setProperty("birthdate", QDateTime(QDate::fromString(birth, Qt::ISODate), QTime(12, 0)));
        return p.save() ? p.id() : -1;
    }
    Q_INVOKABLE int addInstitute(const QString &name)
    {
        Institute i;
        i.setProperty("name", name);
        return seeded(i);
    }
    Q_INVOKABLE int addProtocol(const QString &name)
    {
        Protocol p;
        p.setProperty("name", name);
        return seeded(p);
    }
    Q_INVOKABLE QVariant scalar(const QString &sql) const { return vdxtest::Archive::scalar(sql); }
    Q_INVOKABLE bool exec(const QString &sql) const { return vdxtest::Archive::exec(sql); }

    // File URLs of freshly written media.
    Q_INVOKABLE QString video(const QString &name, int frames = 10)
    {
        const QString path = m_media + QLatin1Char('/') + name;
        return QFile::exists(path) || mediatest::makeVideo(path, 64, 48, QStringLiteral("25"), frames)
                   ? QUrl::fromLocalFile(path).toString()
                   : QString();
    }
    Q_INVOKABLE QString picture(const QString &name)
    {
        const QString path = m_media + QLatin1Char('/') + name;
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image.save(path) ? QUrl::fromLocalFile(path).toString() : QString();
    }
    Q_INVOKABLE QString dicom(const QString &name, int frames, const QString &patientId, const QString &patientName,
                              const QString &birth, const QString &sex)
    {
        const QString path = m_media + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        dicomtest::Spec spec;
        spec.width = 64;
        spec.height = 48;
        spec.frames = frames;
        spec.frameTime = QStringLiteral("40");
        spec.patientId = patientId.toLatin1();
        spec.patientName = patientName.toLatin1();
        spec.birthDate = birth.toLatin1();
        spec.sex = sex.toLatin1();
        spec.writePatient = !patientId.isEmpty();
        return dicomtest::write(path, spec) ? QUrl::fromLocalFile(path).toString() : QString();
    }
    // A clip whose NumberOfFrames claims far more frames than its pixel data holds.
    Q_INVOKABLE QString brokenDicom(const QString &name, const QString &patientId, const QString &patientName)
    {
        const QString path = m_media + QLatin1Char('/') + name;
        dicomtest::Spec spec;
        spec.width = 64;
        spec.height = 48;
        spec.frames = 3;
        spec.frameCountText = QStringLiteral("5000");
        spec.frameTime = QStringLiteral("40");
        spec.patientId = patientId.toLatin1();
        spec.patientName = patientName.toLatin1();
        return dicomtest::write(path, spec) ? QUrl::fromLocalFile(path).toString() : QString();
    }
    Q_INVOKABLE QString mediaDir() const { return m_media; }
    // The tester's rights (15: all; 1: read only).
    Q_INVOKABLE void logAs(int permissions) { vdxtest::Archive::logAs(quint32(permissions), op); }
    int op = -1;
    Q_INVOKABLE bool fileExists(const QString &path) const { return QFile::exists(path); }
    Q_INVOKABLE QString localPath(const QUrl &url) const { return url.toLocalFile(); }
    // Popups made with createObject(item) are the item's QObject children
    // only: neither its `data` nor the test's findChild reach them.
    Q_INVOKABLE QObject *findObject(QObject *root, const QString &name) const
    {
        return root ? root->findChild<QObject *>(name) : nullptr;
    }
    // How long a walk rests after each picture, for a screen grab from outside.
    Q_INVOKABLE int holdMs() const { return qEnvironmentVariableIntValue("VDX_SHOT_HOLD_MS"); }
    Q_INVOKABLE QString shotsDir() const
    {
        const QString dir = qEnvironmentVariable("VDX_SHOTS_DIR");
        if (!dir.isEmpty())
            QDir().mkpath(dir);
        return dir;
    }

    // The DICOM archive server of the file-selection suite: a real Orthanc on
    // 127.0.0.1 at a free port; the port, 0 when it would not start, -1 when
    // it is not installed.
    Q_INVOKABLE int startArchiveServer()
    {
        if (!vdxtest::OrthancServer::available())
            return -1;
        if (!m_server)
            m_server = std::make_unique<vdxtest::OrthancServer>();
        return m_server->start() ? m_server->port() : 0;
    }
    Q_INVOKABLE void stopArchiveServer()
    {
        if (m_server)
            m_server->stop();
    }
    Q_INVOKABLE QString archiveUser() const { return QLatin1String(vdxtest::OrthancServer::kUser); }
    Q_INVOKABLE QString archivePassword() const { return QLatin1String(vdxtest::OrthancServer::kPassword); }
    // Writes one instance with these attributes (patientName, patientId,
    // studyUid, sopUid, studyDate, studyTime, description, physician,
    // modality) and stores it on the server; its server id, empty on failure.
    Q_INVOKABLE QString addArchiveInstance(const QVariantMap &a)
    {
        if (!m_server)
            return {};
        dicomtest::Spec spec;
        spec.width = 32;
        spec.height = 24;
        spec.patientName = a.value(QStringLiteral("patientName")).toString().toLatin1();
        spec.patientId = a.value(QStringLiteral("patientId")).toString().toLatin1();
        spec.writePatient = !spec.patientName.isEmpty() || !spec.patientId.isEmpty();
        spec.studyUid = a.value(QStringLiteral("studyUid")).toString().toLatin1();
        spec.sopUid = a.value(QStringLiteral("sopUid")).toString().toLatin1();
        spec.studyDate = a.value(QStringLiteral("studyDate")).toString().toLatin1();
        spec.studyTime = a.value(QStringLiteral("studyTime")).toString().toLatin1();
        spec.studyDescription = a.value(QStringLiteral("description")).toString().toLatin1();
        spec.referringPhysician = a.value(QStringLiteral("physician")).toString().toLatin1();
        spec.modality = a.value(QStringLiteral("modality"), QStringLiteral("US")).toString().toLatin1();
        const QString path = m_media + QStringLiteral("/upload.dcm");
        if (!dicomtest::write(path, spec))
            return {};
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return m_server->upload(f.readAll());
    }
    Q_INVOKABLE bool deleteArchiveInstance(const QString &id)
    {
        return m_server && m_server->request("DELETE", QStringLiteral("/instances/") + id).first == 200;
    }
    Q_INVOKABLE QString dataDir() const { return storage::getDataDirPath(); }
    Q_INVOKABLE QByteArray fileBytes(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    Q_INVOKABLE bool removeFile(const QString &path) const { return QFile::remove(path); }

private:
    // A record's identifier is its creation instant to the millisecond, and
    // protocols' are unique: two seeded within one millisecond, as a quick
    // disk allows, would collide. Each is saved once the clock has passed
    // the last one's creation.
    int seeded(VDXModel &record)
    {
        while (QDateTime::currentDateTimeUtc() <= m_lastCreation)
            QThread::yieldCurrentThread();
        if (!record.save())
            return -1;
        m_lastCreation = record.creation_date();
        return record.id();
    }

    QString m_media;
    QDateTime m_lastCreation;
    std::unique_ptr<vdxtest::OrthancServer> m_server;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
        m_root = std::make_unique<vdxtest::FreshDataRoot>();
        QFile config(SettingsManager::configFilePath());
        if (config.open(QIODevice::WriteOnly))
            config.write(R"({"ENABLE_PROBES": true, "ENABLE_DICOMSERVER": true, "ENABLE_ALL_GRABBERS": true})");
        config.close();
        QQmlContext *context = engine->rootContext();
        engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
        engine->addImageProvider(QStringLiteral("plugins"), new PluginIcons);
        SettingsManager::init(this);
        settingsManager()->setHtmlManual(QUrl::fromLocalFile(QStringLiteral("/nonexistent/manual/index.html")));
        AuthenticationManager::init(this);
        VDXCommon::init(context);
        const int op =
            vdxtest::Archive::addOperator(QStringLiteral("tester"), QStringLiteral("Tess"), QStringLiteral("Ter"));
        vdxtest::Archive::logAs(15, op);

        m_plugin = new ScriptedPlugin;
        QQmlEngine::setObjectOwnership(m_plugin, QQmlEngine::CppOwnership);
        // The plug-in's row, as the plug-in manager writes it on loading: the
        // archive lists only studies of a known plug-in.
        QSqlQuery known(storage::db());
        known.prepare(QStringLiteral("INSERT INTO plugins (uuid, name, version) VALUES (?, ?, ?)"));
        known.addBindValue(m_plugin->getPluginUUID().toString(QUuid::WithBraces));
        known.addBindValue(m_plugin->getPluginCode());
        known.addBindValue(m_plugin->getPluginVersionNumber());
        if (!known.exec())
            qWarning() << "plug-in row not written:" << known.lastError().text();
        context->setContextProperty(QStringLiteral("scriptedPlugin"), m_plugin);
        vdxtest::standInShell(context, new PluginList(m_plugin));
        // Owned by the set-up, which outlives the engine: its DICOM server's
        // folder goes with it.
        auto *fixture = new Fixture(m_root->home() + QStringLiteral("/media"));
        fixture->setParent(this);
        fixture->op = op;
        context->setContextProperty(QStringLiteral("fixture"), fixture);
        context->setContextProperty(QStringLiteral("screensDir"),
                                    QUrl::fromLocalFile(QStringLiteral(VDX_SCREENS_DIR)).toString());

        if (GrabberManager *grabbers = vdx::grabberManager()) {
            grabbers->setDeviceLister([] {
                QList<vdx::CaptureDeviceRecord> records;
                for (const char *name : {"Capture One", "Capture Two"}) {
                    vdx::CaptureDeviceRecord r;
                    r.description = QString::fromLatin1(name);
                    r.id = QString::fromLatin1(name).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
                    r.formats.append({QSize(640, 480), 5.0, 30.0, QStringLiteral("YUYV")});
                    records.append(r);
                }
                return records;
            });
        }
    }
    void cleanupTestCase()
    {
        // The engine and what it published go first; the archive after.
    }

private:
    std::unique_ptr<vdxtest::FreshDataRoot> m_root;
    ScriptedPlugin *m_plugin = nullptr;
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(vendrix_studycreation, Setup)

#include "tst_vendrix_studycreation.moc"
