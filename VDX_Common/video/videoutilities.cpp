/*
 * Drives three child processes, one for each job, and parses what ffprobe prints. The frame list
 * is asynchronous: getFramesInfo() stores pointers to the target lists and starts ffprobe,
 * readyReadFrameInfo() cuts the output into lines for parseFrameLine(), and handleFramesInfo()
 * takes the rest and logs the lists. The key-frame query instead blocks its caller until ffprobe
 * ends, and then parses the whole output at once. Clipping is asynchronous too and reports its
 * outcome in the log only. A frame or clip request made while its process is still running is
 * refused, not queued.
 */
#include "video/videoutilities.h"

#include "video/videopaths.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaType>

#include <algorithm>

using vdx::mediaFilePath;
using vdx::toolPath;

namespace {

// Splits one CSV record and drops empty fields, so a trailing comma does no harm: "1.5,I,\r\n"
// gives "1.5" and "I". A missing value shifts the later fields left, which is why the callers
// check the number of parts before using an index.
QList<QByteArray> fields(QByteArray text)
{
    text.replace('\r', QByteArray());
    text.replace('\n', QByteArray());
    QList<QByteArray> parts;
    for (const QByteArray &part : text.split(','))
        if (!part.isEmpty())
            parts.append(part);
    return parts;
}

QString program(const char *name)
{
    const QString path = toolPath(QString::fromLatin1(name));
    // With the bare name QProcess still makes its own attempt, and a missing program surfaces as
    // FailedToStart, which the callers report.
    return path.isEmpty() ? QString::fromLatin1(name) : path;
}

} // namespace

VideoUtilities::VideoUtilities(QObject *parent)
    : QObject(parent), m_framesProcess(new QProcess(this)), m_keyFrameProcess(new QProcess(this)),
      m_clipProcess(new QProcess(this))
{
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    connect(m_framesProcess, &QProcess::readyReadStandardOutput, this, &VideoUtilities::readyReadFrameInfo);
    connect(m_framesProcess, &QProcess::finished, this, &VideoUtilities::handleFramesInfo);
    // QProcess sends no finished() for a program that never started, so the closing step is called
    // from here. Other errors are left to finished().
    connect(m_framesProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            qDebug().noquote() << "Failed to start ffprobe:" << m_framesProcess->errorString();
            handleFramesInfo();
        }
    });
    connect(m_clipProcess, &QProcess::finished, this, &VideoUtilities::isVideoClipped);
    connect(m_clipProcess, &QProcess::errorOccurred, this, &VideoUtilities::clipFailedToStart);
}

QStringList VideoUtilities::framesInfoArguments(const QString &path)
{
    return {path,
            QStringLiteral("-select_streams"),
            QStringLiteral("v"),
            QStringLiteral("-show_entries"),
            QStringLiteral("frame=pict_type,coded_picture_number,pts_time"),
            QStringLiteral("-of"),
            QStringLiteral("csv=p=0:nk=1"),
            QStringLiteral("-v"),
            QStringLiteral("0")};
}

QStringList VideoUtilities::keyFrameArguments(const QString &path, double position)
{
    // The interval ends in "%+#1", which makes ffprobe seek to the position and stop after one
    // packet instead of reading the whole video: position 12.5 gives "12.5%+#1".
    return {path,
            QStringLiteral("-select_streams"),
            QStringLiteral("v"),
            QStringLiteral("-show_entries"),
            QStringLiteral("frame=pict_type,pts_time"),
            QStringLiteral("-of"),
            QStringLiteral("csv=p=0:nk=1"),
            QStringLiteral("-v"),
            QStringLiteral(" 0"),
            QStringLiteral("-read_intervals"),
            QString::number(position, 'g', 6) + QStringLiteral("%+#1")};
}

QStringList VideoUtilities::clipArguments(const QString &in, const QString &out, double position, double duration)
{
    // The order matters to ffmpeg, which applies options to the next file named. Placed after the
    // input, -ss and -t act on the output, and the output path has to come last.
    return {QStringLiteral("-i"),
            in,
            QStringLiteral("-c"),
            QStringLiteral("copy"),
            QStringLiteral("-ss"),
            QString::number(position, 'g', 6),
            QStringLiteral("-t"),
            QString::number(duration, 'g', 6),
            out};
}

// Returns before the lists are filled; entries are appended to the member lists as ffprobe
// delivers them.
void VideoUtilities::processFramesInfo(QString filename)
{
    getFramesInfo(filename, m_timestamps, m_keyFrames, m_pictureNumbers);
}

void VideoUtilities::processPreviousKeyFrameTimestamp(QString filename, double position)
{
    getPreviousKeyFrameTimestamp(filename, position, m_timestamps);
}

// The three lists are held by address until the process has ended, so the caller must keep them
// alive that long. New entries are appended behind whatever the lists already hold.
void VideoUtilities::getFramesInfo(QString filename, QList<qreal> &timestamp, QList<bool> &keyframe,
                                   QList<int> &pictureNumber)
{
    if (m_framesProcess->state() != QProcess::NotRunning) {
        qDebug() << "The frame list of a video is still being read; request ignored";
        return;
    }
    // Targets and line buffer must be in place before start(), since the slots write through them
    // as soon as output or an error arrives. A remainder of an earlier run would corrupt the first
    // record.
    m_targetTimestamps = &timestamp;
    m_targetKeyFrames = &keyframe;
    m_targetPictureNumbers = &pictureNumber;
    m_pendingLine.clear();
    m_framesProcess->start(program("ffprobe"), framesInfoArguments(mediaFilePath(filename)), QIODevice::ReadWrite);
}

void VideoUtilities::readyReadFrameInfo()
{
    // Records are whole lines; a read may end inside one or hold several.
    m_pendingLine += m_framesProcess->readAllStandardOutput();
    qsizetype end;
    // With "0.04,P,1\n0.08,B" pending, the first record is parsed and "0.08,B" waits for the next
    // read.
    while ((end = m_pendingLine.indexOf('\n')) >= 0) {
        parseFrameLine(m_pendingLine.left(end));
        m_pendingLine.remove(0, end + 1);
    }
}

void VideoUtilities::parseFrameLine(const QByteArray &line)
{
    const QList<QByteArray> parts = fields(line);
    // An incomplete record, such as one without a time, is dropped whole, so the three lists grow
    // together by one entry or not at all.
    if (parts.size() != 3 || !m_targetTimestamps)
        return;
    bool timeOk = false;
    bool numberOk = false;
    // The fields are read as time, picture type, number, which differs from the order in which
    // framesInfoArguments() names them.
    const double time = parts[0].toDouble(&timeOk);
    const int number = parts[2].toInt(&numberOk);
    if (!timeOk || !numberOk)
        return;
    m_targetTimestamps->append(time);
    m_targetKeyFrames->append(parts[1] == "I");
    m_targetPictureNumbers->append(number);
}

void VideoUtilities::handleFramesInfo()
{
    // The last record may lack its line end, in which case readyReadFrameInfo() has left it in the
    // buffer.
    m_pendingLine += m_framesProcess->readAllStandardOutput();
    if (!m_pendingLine.isEmpty()) {
        parseFrameLine(m_pendingLine);
        m_pendingLine.clear();
    }
    if (!m_targetTimestamps)
        return;
    // The caller's lists may have had different lengths from the start, so the shortest one bounds
    // the index.
    const qsizetype n =
        std::min({m_targetTimestamps->size(), m_targetKeyFrames->size(), m_targetPictureNumbers->size()});
    for (qsizetype i = 0; i < n; ++i)
        qDebug() << "Timestamp:" << QString::number(m_targetTimestamps->at(i), 'f', 5).toUtf8().constData()
                 << "Keyframe:" << m_targetKeyFrames->at(i) << "Picture Number:" << m_targetPictureNumbers->at(i);
}

// The result tells whether the picture is a key frame, while the time is stored for any picture
// type: "12.48,I" appends 12.48 and returns true, "12.48,P" appends it too but returns false.
// Empty output appends nothing and returns false.
bool VideoUtilities::parseKeyFrame(const QByteArray &output, QList<qreal> &timestamp)
{
    const QList<QByteArray> parts = fields(output);
    if (parts.size() == 2) {
        bool ok = false;
        const double time = parts[0].toDouble(&ok);
        if (ok) {
            timestamp.append(time);
            qDebug() << "Timestamp:" << QString::number(timestamp.last(), 'f', 5).toUtf8().constData();
        }
    }
    return parts.size() >= 2 && parts[1] == "I";
}

bool VideoUtilities::getPreviousKeyFrameTimestamp(QString filename, double position, QList<qreal> &timestamp)
{
    m_keyFrameProcess->start(program("ffprobe"), keyFrameArguments(mediaFilePath(filename), position),
                             QIODevice::ReadWrite);
    // Both waits have no time limit, so the calling thread stands still until ffprobe has started
    // and ended.
    if (!m_keyFrameProcess->waitForStarted(-1)) {
        qDebug().noquote() << "Failed to start ffprobe:" << m_keyFrameProcess->errorString();
        return false;
    }
    m_keyFrameProcess->closeWriteChannel();
    m_keyFrameProcess->waitForFinished(-1);
    return parseKeyFrame(m_keyFrameProcess->readAllStandardOutput(), timestamp);
}

void VideoUtilities::clipVideo(QString filename_in, QString filename_out, double position, double duration)
{
    const QString in = mediaFilePath(filename_in);
    const QString out = mediaFilePath(filename_out);
    const QFileInfo inInfo(in);
    const QFileInfo outInfo(out);
    // This test must precede the removal below, which would otherwise delete the source. Canonical
    // paths catch links to the same file, but they are empty for a missing file, hence the two
    // exists() checks.
    if (inInfo.absoluteFilePath() == outInfo.absoluteFilePath()
        || (inInfo.exists() && outInfo.exists() && inInfo.canonicalFilePath() == outInfo.canonicalFilePath())) {
        qDebug() << "Error - Failed to clip the video:"
                 << "the output file is the input file";
        return;
    }
    // Checked before the removal as well, because the existing output may be the very clip being
    // written.
    if (m_clipProcess->state() != QProcess::NotRunning) {
        qDebug() << "Error - Failed to clip the video:"
                 << "a clip is still being cut";
        return;
    }
    // ffmpeg asks before it overwrites a file, and with its input closed nobody could answer.
    if (outInfo.exists() && !QFile::remove(out)) {
        qDebug() << "Error - Failed to clip the video:"
                 << "the existing output cannot be removed";
        return;
    }
    m_clipProcess->start(program("ffmpeg"), clipArguments(in, out, position, duration), QIODevice::ReadWrite);
    // ffmpeg would wait for an answer on its input if it ever asked one.
    m_clipProcess->closeWriteChannel();
}

void VideoUtilities::isVideoClipped(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (exitCode != 0 || exitStatus != QProcess::NormalExit)
        qDebug().noquote() << "Error - Failed to clip the video:" << m_clipProcess->errorString();
    else
        qDebug() << "Video clipped successfully!";
}

void VideoUtilities::clipFailedToStart(QProcess::ProcessError error)
{
    // The one error that isn't followed by finished(); a crash reaches isVideoClipped() and would
    // be logged twice without this test.
    if (error == QProcess::FailedToStart)
        qDebug().noquote() << "Error - Failed to clip the video:" << m_clipProcess->errorString();
}
