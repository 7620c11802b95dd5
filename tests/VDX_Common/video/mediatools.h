#pragma once

// Test inputs made with the ffmpeg program and outputs checked with ffprobe.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtTest/QTest>

#include <limits>

namespace mediatest {

// Writes `frames` frames of FFmpeg's moving test pattern. Odd sizes are written
// in 4:4:4 (H.264 4:2:0 needs even sizes). `extra` goes before the output name.
bool makeVideo(const QString &path, int width, int height, const QString &rate, int frames,
               const QStringList &extra = {});

struct Probe
{
    bool ok = false;
    int width = 0;
    int height = 0;
    QString avgFrameRate;
    int frames = 0;              // frames actually decoded
    QList<double> times;         // presentation time of every frame, seconds
    QList<bool> keyFrames;       // every frame's key-frame flag
    double streamDuration = 0.0; // seconds, 0 when the file names none
    double formatDuration = 0.0; // the container's, seconds, 0 when none
};

Probe probe(const QString &path);

// The same packets in a plain MP4 (stream copy), written in one piece.
bool remux(const QString &in, const QString &out);

// A picture of a white square at (x, y) on black, `frames` frames at 25 fps.
bool makeSquareVideo(const QString &path, int width, int height, int x, int y, int side, int frames);

// The first frame's grey levels, row by row (empty on failure).
QByteArray firstFrameGrey(const QString &path);
// Every decoded frame's pixels as R, G, B bytes, row by row, frame after
// frame (empty on failure).
QByteArray rgbFrames(const QString &path);

// `frames` frames of 160 x 16 pixels at `rate` whose ten 16-pixel blocks spell,
// black for 0 and white for 1, the number clip * 256 + frame number, lowest
// bit on the left. Losslessly coded, so each block decodes to near 0 or 255.
bool makeNumberedVideo(const QString &path, const QString &rate, int frames, int clip);

// The numbers spelled by every decoded frame of such a video, -1 for a frame
// whose blocks are not clearly black or white; empty on failure.
QList<int> readFrameNumbers(const QString &path);

// Waits for `condition` as long as an outside program takes to bring it
// about: on a busy machine that has no bound of its own, and the suite's
// timeout is what guards a hang.
template<typename Condition>
[[nodiscard]] bool eventually(Condition condition)
{
    return QTest::qWaitFor(condition, std::numeric_limits<int>::max());
}

} // namespace mediatest
