// Qt Quick Test runner for walks over the FMD analysis screen with the real
// plug-in object: a fresh archive with a logged-in operator who may write, the
// library's context objects, the plug-in published as "FMD" by its own
// registerProperties, and a fixture that writes phantom clips, plays one as a
// frame grabber, makes studies and reads the archive back.
#include "brachialphantom.h"

#include "acquisition/playertools.h"
#include "archivefixture/pluginwalk.h"
#include "probes/probetesting.h"
#include "model/studydocument.h"
#include "model/studyentity.h"
#include "vdxorlin.h"

#include <QtQuickTest/quicktest.h>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

namespace {

class Fixture : public QObject
{
    Q_OBJECT
public:
    Fixture(QString mediaDir, VDXOrlin *fmd) : m_media(std::move(mediaDir)), m_fmd(fmd) { QDir().mkpath(m_media); }

    // A phantom brachial clip (640 x 480, 25 fps, 10 px/mm) of an FMD
    // examination in short phases: 4.00 mm at rest, dilating after the cuff
    // release. Its file URL, or empty on failure.
    Q_INVOKABLE QString clip(const QString &name, double baseline, double ischemia, double vasodilation)
    {
        const QString path = m_media + QLatin1Char('/') + name;
        orlintest::FmdProtocol protocol;
        protocol.baseline = baseline;
        protocol.ischemia = ischemia;
        protocol.vasodilation = vasodilation;
        protocol.peakAt = vasodilation / 2;
        orlintest::BrachialPhantom phantom;
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-v",        "error", "-y", "-f",       "rawvideo", "-pix_fmt", "bgra",    "-s",
                      "640x480",   "-r",    "25", "-i",       "-",        "-c:v",     "libx264", "-preset",
                      "ultrafast", "-crf",  "18", "-pix_fmt", "yuv420p",  path});
        if (!ffmpeg.waitForStarted())
            return QString();
        cv::Mat f;
        const int frames = int(protocol.end() * 25);
        for (int i = 0; i < frames; ++i) {
            phantom.render(protocol.diameterAt(i / 25.0), f);
            ffmpeg.write(reinterpret_cast<const char *>(f.data), qint64(f.total() * f.elemSize()));
            ffmpeg.waitForBytesWritten(-1);
        }
        ffmpeg.closeWriteChannel();
        const bool ok = ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
        return ok ? QUrl::fromLocalFile(path).toString() : QString();
    }

    // A frame grabber that plays a clip of the media folder over and over.
    Q_INVOKABLE QObject *grabber(const QString &name)
    {
        return PatternDevice::loopingClip(m_media + QLatin1Char('/') + name, this);
    }

    // A new, unsaved study of the plug-in for a fresh patient.
    Q_INVOKABLE QObject *newStudy()
    {
        return vdxtest::newWalkStudy(this, m_fmd, op, ++m_studies, QStringLiteral("Flora"), QStringLiteral("Walker"));
    }

    Q_INVOKABLE QVariant scalar(const QString &sql) const { return vdxtest::Archive::scalar(sql); }
    Q_INVOKABLE QObject *document(const QString &type, int id) const
    {
        return vdxtest::readWalkDocument(const_cast<Fixture *>(this), m_fmd, type, id);
    }
    // Takes the archive-write permission away (or gives it back).
    Q_INVOKABLE void allowWrites(bool allowed)
    {
        vdxtest::Archive::logAs(allowed ? 15 : int(AuthenticationManager::CanReadArchives), op);
    }
    // The simulated scanners stand in for the probes, as an installation's
    // switch has them.
    Q_INVOKABLE void simulatedProbes(bool on) const { probetest::setSimulator(on); }
    // What ffprobe reads of a file's first video stream (codec_name, width,
    // height, nb_read_frames as counted by decoding), or an empty map.
    Q_INVOKABLE QVariantMap videoStream(const QString &path) const
    {
        QProcess ffprobe;
        ffprobe.start(QStringLiteral("ffprobe"),
                      {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                       "stream=codec_name,width,height,nb_read_frames", "-of", "json", path});
        if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
            return {};
        const QJsonArray streams = QJsonDocument::fromJson(ffprobe.readAllStandardOutput())
                                       .object()
                                       .value(QStringLiteral("streams"))
                                       .toArray();
        return streams.isEmpty() ? QVariantMap() : streams.first().toObject().toVariantMap();
    }
    Q_INVOKABLE QString shotsDir() const { return vdxtest::walkShotsDir(); }
    // The whole window as the operator sees it, popups included (an item's
    // grab leaves them out).
    Q_INVOKABLE bool grabWindow(QObject *item, const QString &path) const { return vdxtest::grabWindow(item, path); }
    // How long a walk rests at a picture, for a screen grab from outside.
    Q_INVOKABLE int holdMs() const { return qEnvironmentVariableIntValue("VDX_SHOT_HOLD_MS"); }

    int op = -1;

private:
    QString m_media;
    VDXOrlin *m_fmd;
    int m_studies = 0;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable() { QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL); }
    void qmlEngineAvailable(QQmlEngine *engine) { m_world.setUp(this, engine); }

private:
    vdxtest::PluginWalkWorld<VDXOrlin, Fixture> m_world;
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(orlin_walk, Setup)

#include "tst_orlin_walk.moc"
