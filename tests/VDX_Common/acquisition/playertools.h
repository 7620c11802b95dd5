#pragma once

// Test media for the player: pictures that carry their frame number, made by
// the ffmpeg program, and a capture device that is FFmpeg's generated picture.

#include "acquisition/grabberdevice.h"

#include <QtCore/QSize>
#include <QtCore/QString>

namespace playertest {

// The filter graph of a numbered picture: the number in ten blocks along the
// top rows (see FramePlugin::frameNumber), a red box at (0, 80) 40 x 40, black
// elsewhere. `realtime` paces it as a device would.
QString numberedGraph(int fps, QSize size = QSize(160, 120), bool realtime = false);

// A lossless H.264 MP4 of `frames` numbered pictures.
bool makeNumberedVideo(const QString &path, int fps, int frames, QSize size = QSize(160, 120));

// The same frames as a fragmented MP4, laid out as live recordings are.
bool remuxFragmented(const QString &in, const QString &out);

// What a kill leaves of the fragmented `in`: its bytes up to the middle of the
// header of its second fragment. False when `in` has no second fragment.
bool cutInSecondFragment(const QString &in, const QString &out);

// The numbered picture `number` as a still image file.
bool makeNumberedImage(const QString &path, int number = 0);

} // namespace playertest

// A frame grabber that is FFmpeg's generated picture: no hardware needed.
class PatternDevice : public GrabberDevice
{
public:
    explicit PatternDevice(const QString &graph) : m_graph(graph)
    {
        setName(QStringLiteral("Test pattern"));
        setFriendlyName(QStringLiteral("Test pattern"));
        setFrameRate(30.0);
    }
    QString getSource() const override { return QStringLiteral("avdevice://lavfi:") + m_graph; }

    // The clip at `path` played over and over, paced as a capture device
    // delivers frames, at the 30 frames per second the device declares (a
    // recording and the series analysed from it then share one time base).
    static PatternDevice *loopingClip(const QString &path, QObject *parent)
    {
        auto *device = new PatternDevice(QStringLiteral("movie=filename=%1:loop=0,setpts=N/30/TB,realtime").arg(path));
        device->setParent(parent);
        return device;
    }

private:
    QString m_graph;
};
