#include "mediatools.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>

namespace mediatest {

namespace {

bool run(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return false;
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

bool makeVideo(const QString &path, int width, int height, const QString &rate, int frames, const QStringList &extra)
{
    const bool odd = (width % 2) || (height % 2);
    QStringList args{"-v",
                     "error",
                     "-y",
                     "-f",
                     "lavfi",
                     "-i",
                     QStringLiteral("testsrc2=size=%1x%2:rate=%3").arg(width).arg(height).arg(rate),
                     "-frames:v",
                     QString::number(frames)};
    if (!path.endsWith(".png"))
        args << "-c:v"
             << "libx264"
             << "-preset"
             << "ultrafast"
             << "-pix_fmt" << (odd ? "yuv444p" : "yuv420p");
    args << extra << path;
    return run("ffmpeg", args);
}

bool makeSquareVideo(const QString &path, int width, int height, int x, int y, int side, int frames)
{
    return run("ffmpeg",
               {"-v", "error", "-y", "-f", "lavfi", "-i",
                QStringLiteral("color=black:size=%1x%2:rate=25").arg(width).arg(height), "-vf",
                QStringLiteral("drawbox=x=%1:y=%2:w=%3:h=%3:color=white:t=fill").arg(x).arg(y).arg(side), "-frames:v",
                QString::number(frames), "-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv444p", path});
}

QByteArray firstFrameGrey(const QString &path)
{
    QByteArray out;
    if (!run("ffmpeg", {"-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"}, &out))
        return {};
    return out;
}

QByteArray rgbFrames(const QString &path)
{
    QByteArray out;
    if (!run("ffmpeg", {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"}, &out))
        return {};
    return out;
}

namespace {
constexpr int kNumberBlocks = 10;
constexpr int kBlock = 16;
constexpr int kNumberWidth = kNumberBlocks * kBlock;
} // namespace

bool makeNumberedVideo(const QString &path, const QString &rate, int frames, int clip)
{
    const QString lum = QStringLiteral("255*mod(floor((%1+N)/pow(2\\,floor(X/%2)))\\,2)").arg(clip * 256).arg(kBlock);
    return run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                          QStringLiteral("color=black:size=%1x%2:rate=%3,format=gray,geq=lum='%4'")
                              .arg(kNumberWidth)
                              .arg(kBlock)
                              .arg(rate, lum),
                          "-frames:v", QString::number(frames), "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0",
                          "-pix_fmt", "yuv420p", path});
}

QList<int> readFrameNumbers(const QString &path)
{
    QByteArray grey;
    if (!run("ffmpeg", {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "gray", "-"}, &grey))
        return {};
    const int frameBytes = kNumberWidth * kBlock;
    QList<int> numbers;
    for (qsizetype at = 0; at + frameBytes <= grey.size(); at += frameBytes) {
        int number = 0;
        for (int bit = 0; bit < kNumberBlocks && number >= 0; ++bit) {
            // The block's centre, clear of the coder's ringing at its edges.
            const int v =
                static_cast<unsigned char>(grey[at + (kBlock / 2) * kNumberWidth + bit * kBlock + kBlock / 2]);
            if (v > 192)
                number |= 1 << bit;
            else if (v >= 64)
                number = -1;
        }
        numbers.append(number);
    }
    return numbers;
}

bool remux(const QString &in, const QString &out)
{
    return run("ffmpeg", {"-v", "error", "-y", "-i", in, "-c", "copy", out});
}

Probe probe(const QString &path)
{
    Probe result;
    QByteArray out;
    if (!run("ffprobe",
             {"-v", "error", "-select_streams", "v:0", "-show_entries",
              "stream=width,height,avg_frame_rate,duration:format=duration:frame=pts_time,key_frame", "-of", "json",
              path},
             &out))
        return result;
    const QJsonObject root = QJsonDocument::fromJson(out).object();
    const QJsonArray streams = root.value("streams").toArray();
    if (streams.isEmpty())
        return result;
    const QJsonObject s = streams.first().toObject();
    result.width = s.value("width").toInt();
    result.height = s.value("height").toInt();
    result.avgFrameRate = s.value("avg_frame_rate").toString();
    result.streamDuration = s.value("duration").toString().toDouble();
    result.formatDuration = root.value("format").toObject().value("duration").toString().toDouble();
    for (const QJsonValue &f : root.value("frames").toArray()) {
        const QJsonObject o = f.toObject();
        result.times.append(o.value("pts_time").toString().toDouble());
        result.keyFrames.append(o.value("key_frame").toInt() == 1);
    }
    result.frames = static_cast<int>(result.times.size());
    result.ok = true;
    return result;
}

} // namespace mediatest
