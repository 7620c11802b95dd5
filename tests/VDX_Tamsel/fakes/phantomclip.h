#pragma once

// A phantom carotid clip written as an MP4 file through ffmpeg (libx264, crf
// 12), for the walks and end-to-end runs that play a real file.

#include "carotidphantom.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace phantom {

inline bool writeClip(const QString &path, const CarotidClip &c, int frames)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v",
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
                                            path});
    if (!ffmpeg.waitForStarted())
        return false;
    for (int i = 0; i < frames; ++i) {
        const cv::Mat f = renderCarotid(c, i / c.fps);
        ffmpeg.write(reinterpret_cast<const char *>(f.data), qint64(f.total() * f.elemSize()));
        ffmpeg.waitForBytesWritten(-1);
    }
    ffmpeg.closeWriteChannel();
    // As long as the encoding takes on a busy machine; the suite's timeout
    // guards a hang, and a limit here would only kill a clip half written.
    return ffmpeg.waitForFinished(-1) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

} // namespace phantom
