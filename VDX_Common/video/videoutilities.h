#pragma once

#include "vdxcommon_global.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Runs the FFmpeg command-line programs: ffprobe lists the frames of a video
// and finds the key frame at a position, ffmpeg cuts a clip out of a video by
// stream copy. Results go to the debug log and into the member lists, which
// keep every entry for the object's life.
class VDX_COMMON_EXPORT VideoUtilities : public QObject
{
    Q_OBJECT
public:
    explicit VideoUtilities(QObject *parent = nullptr);

    const QList<qreal> &timestamps() const { return m_timestamps; }
    const QList<bool> &keyFrames() const { return m_keyFrames; }
    const QList<int> &pictureNumbers() const { return m_pictureNumbers; }

    // The argument lists handed to the programs.
    static QStringList framesInfoArguments(const QString &path);
    static QStringList keyFrameArguments(const QString &path, double position);
    static QStringList clipArguments(const QString &in, const QString &out, double position, double duration);

    // Parses ffprobe's answer to the key-frame query; appends the time found.
    static bool parseKeyFrame(const QByteArray &output, QList<qreal> &timestamp);

public slots:
    void processFramesInfo(QString filename);
    void processPreviousKeyFrameTimestamp(QString filename, double position);
    void getFramesInfo(QString filename, QList<qreal> &timestamp, QList<bool> &keyframe, QList<int> &pictureNumber);
    bool getPreviousKeyFrameTimestamp(QString filename, double position, QList<qreal> &timestamp);
    void clipVideo(QString filename_in, QString filename_out, double position, double duration);

private slots:
    void readyReadFrameInfo();
    void handleFramesInfo();
    void isVideoClipped(int exitCode, QProcess::ExitStatus exitStatus);
    void clipFailedToStart(QProcess::ProcessError error);

private:
    void parseFrameLine(const QByteArray &line);

    QProcess *m_framesProcess;
    QProcess *m_keyFrameProcess;
    QProcess *m_clipProcess;
    QList<qreal> *m_targetTimestamps = nullptr;
    QList<bool> *m_targetKeyFrames = nullptr;
    QList<int> *m_targetPictureNumbers = nullptr;
    QList<qreal> m_timestamps;
    QList<bool> m_keyFrames;
    QList<int> m_pictureNumbers;
    QByteArray m_pendingLine;
};
