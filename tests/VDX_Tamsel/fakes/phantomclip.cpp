#include "phantomclip.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cstdio>

namespace phantom {
namespace {

QStringList encoderArgs(const CarotidClip &c, const QString &path)
{
    return {"-v",
            "error",
            "-y",
            "-f",
            "rawvideo",
            "-pix_fmt",
            "bgra",
            "-s",
            QStringLiteral("%1x%2").arg(c.width).arg(c.height),
            "-r",
            QString::number(c.fps),
            "-i",
            "-",
            "-c:v",
            "libx264",
            "-crf",
            "12",
            "-pix_fmt",
            "yuv420p",
            path};
}

QByteArrayView pixels(const cv::Mat &f)
{
    return {reinterpret_cast<const char *>(f.data), qsizetype(f.total() * f.elemSize())};
}

bool encode(const QString &path, const CarotidClip &c, int frames)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), encoderArgs(c, path));
    if (!ffmpeg.waitForStarted())
        return false;
    for (int i = 0; i < frames; ++i) {
        const cv::Mat f = renderCarotid(c, i / c.fps);
        const QByteArrayView data = pixels(f);
        ffmpeg.write(data.data(), data.size());
        ffmpeg.waitForBytesWritten(-1);
    }
    ffmpeg.closeWriteChannel();
    // As long as the encoding takes on a busy machine; the suite's timeout
    // guards a hang, and a limit here would only kill a clip half written.
    return ffmpeg.waitForFinished(-1) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// The clip's name in the store: a hash of everything the encoder is given,
// its settings, the clip's parameters and frame count, and the phantom's own
// sources and the OpenCV it draws with, so that a change of the phantom, its
// parameters or the settings makes another clip and never finds a stale one.
// Drawing the frames to hash them would cost a found clip nearly as much as
// encoding it once.
QString storeKey(const CarotidClip &c, int frames)
{
    // A field added to the clip must be added to the key too.
    static_assert(sizeof(CarotidClip) == 168, "CarotidClip changed: add its new fields to the store key");
    QByteArray parameters;
    QDataStream out(&parameters, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << c.width << c.height << c.fps << c.pixelsPerMm << c.tilt << c.axis << c.diastolic << c.systolic << c.heartRate
        << c.firstDiastole << c.imtFar << c.imtNear << c.adventitia << c.speckle << c.lumenGrey << c.intimaGrey
        << c.adventitiaGrey << c.tissueGrey << quint64(c.seed) << c.focus.x << c.focus.y << c.focus.width
        << c.focus.height << frames;
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(encoderArgs(c, QString()).join(QLatin1Char('\n')).toUtf8());
    h.addData(parameters);
    h.addData(QByteArrayLiteral(VDX_PHANTOM_SOURCES_HASH "\n" CV_VERSION));
    return QString::fromLatin1(h.result().toHex());
}

} // namespace

bool writeClip(const QString &path, const CarotidClip &c, int frames)
{
    QFile::remove(path);
    // Many walks and roads play the same clips, and encoding them is most of
    // what writing one costs: each is encoded once per build tree.
    const QString store = QStringLiteral(VDX_CLIP_STORE_DIR);
    const QString stored = store + QLatin1Char('/') + storeKey(c, frames) + QStringLiteral(".mp4");
    if (QFile::exists(stored))
        return QFile::copy(stored, path);
    if (!encode(path, c, frames))
        return false;
    // Tests running side by side may encode the same clip: each puts its own
    // copy in whole under a name of its own and renames it in, so that no
    // test ever copies a clip half written.
    QDir().mkpath(store);
    const QString part = stored + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    if (QFile::copy(path, part)
        && std::rename(QFile::encodeName(part).constData(), QFile::encodeName(stored).constData()) != 0)
        QFile::remove(part);
    return true;
}

} // namespace phantom
