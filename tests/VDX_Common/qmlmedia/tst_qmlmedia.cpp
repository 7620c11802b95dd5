// Qt Quick Test runner of the media components. Logic suites run offscreen
// over a stand-in native player; suites named tst_real_* run in a window under
// Xvfb over the real player, which draws with OpenGL. Every suite has the
// library's settings over a fresh archive with an operator who may write,
// where the crop dialog finds the last crop.
#include "acquisition/acquisitionregistration.h"
#include "graphics/graphicstypes.h"
#include "video/videoregistration.h"

#include "../acquisition/playertools.h"
#include "../archivefixture/archivefixture.h"
#include "../fakes/fakemdkplayer.h"
#include "../fakes/frameplugin.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQml/qqml.h>
#include <QtQuickTest/quicktest.h>

#include <memory>

namespace {

// What the suites over the real player need beyond QML: numbered test media,
// a plug-in that reads the frame numbers, a generated capture device and
// ffprobe's verdict on a recording.
class MediaTools : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *plugin READ plugin CONSTANT)
public:
    explicit MediaTools(QObject *parent)
        : QObject(parent), m_device(new PatternDevice(playertest::numberedGraph(25, QSize(160, 120), true)))
    {
        // Parented, so that handing it to QML does not give the script engine its ownership.
        m_device->setParent(this);
    }

    QObject *plugin() { return &m_plugin; }

    Q_INVOKABLE bool makeMedia(const QString &dir)
    {
        QDir().mkpath(dir);
        // The bad sources exist, so their messages come from what the files
        // hold and not from a missing file: an MP4 of text, a known picture
        // under a suffix neither list has.
        return playertest::makeNumberedVideo(dir + QStringLiteral("/clip.mp4"), 25, 250)
               && playertest::makeNumberedImage(dir + QStringLiteral("/still.png"), 7)
               && writeFile(dir + QStringLiteral("/broken.mp4"), "not a video, only some text\n")
               && copyFile(dir + QStringLiteral("/still.png"), dir + QStringLiteral("/notes.xyz"));
    }
    // The number carried by the newest frame the plug-in was handed, -1 before any.
    Q_INVOKABLE int lastFrameNumber() const
    {
        const auto seen = m_plugin.seen();
        return seen.empty() ? -1 : seen.back().number;
    }
    Q_INVOKABLE int framesSeen() const { return m_plugin.count(); }
    Q_INVOKABLE QObject *patternDevice() { return m_device; }
    Q_INVOKABLE bool exists(const QString &path) const { return QFileInfo::exists(path); }
    // The duration ffprobe reads from a file, or -1 when it refuses the file.
    Q_INVOKABLE double probeDuration(const QString &path) const
    {
        QProcess p;
        p.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries", "format=duration", "-of", "default=noprint_wrappers=1:nokey=1", path});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return -1;
        bool ok = false;
        const double d = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble(&ok);
        return ok ? d : -1;
    }

private:
    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
    static bool copyFile(const QString &from, const QString &to)
    {
        QFile source(from);
        return source.open(QIODevice::ReadOnly) && writeFile(to, source.readAll());
    }

    FramePlugin m_plugin;
    PatternDevice *m_device;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        m_archive = std::make_unique<vdxtest::Archive>();
        if (!m_archive->ok)
            qFatal("the test archive could not be made");
        vdxtest::Archive::logReadWrite();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
        const bool real = qEnvironmentVariableIntValue("VDX_REAL_PLAYER") == 1;
        vdx::registerVideoTypes();
        vdx::registerGraphicsTypes();
        if (real)
            vdx::registerAcquisitionTypes();
        else
            qmlRegisterType<FakeMdkPlayer>("Velan", 1, 0, "MdkPlayer");
        auto *ctx = engine->rootContext();
        ctx->setContextProperty(QStringLiteral("vdxRealPlayer"), real);
        ctx->setContextProperty(QStringLiteral("vdxMediaDir"), QString::fromLocal8Bit(qgetenv("VDX_MEDIA_DIR")));
        ctx->setContextProperty(QStringLiteral("vdxMedia"), new MediaTools(engine));
        // The screenshots' folder is shared by several suites and made on
        // demand, so a fresh build tree or a cleaned one still gets them.
        const QString shots = QString::fromLocal8Bit(qgetenv("VDX_SHOTS_DIR"));
        if (!shots.isEmpty())
            QDir().mkpath(shots);
        ctx->setContextProperty(QStringLiteral("vdxShotsDir"), shots);
    }

    void cleanupTestCase() { m_archive.reset(); }

private:
    std::unique_ptr<vdxtest::Archive> m_archive;
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(vdx_qmlmedia, Setup)

#include "tst_qmlmedia.moc"
