#include "storage/log.h"

#include "storage/datadirs.h"
#include "storage/storage_p.h"

#include <QDateTime>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace storage {

namespace {

// A job's thread may still log while the program closes the log: the stream
// is written and closed under one lock, so no line goes to a closed stream.
std::mutex g_logLock;
FILE *g_logStream = nullptr;
QString g_logPath;

const char kTimeFormat[] = "yyyy-MM-dd  hh:mm:ss.zzz";

char levelLetter(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return 'D';
    case QtWarningMsg: return 'W';
    case QtCriticalMsg: return 'C';
    case QtFatalMsg: return 'F';
    case QtInfoMsg: return 'I';
    }
    return 'D';
}

// Like fopen(path, "w"), but a new file is for its owner only: the log names
// patients and studies.
FILE *openOwnerOnly(const QString &path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    FILE *stream = ::fdopen(fd, "w");
    if (!stream)
        ::close(fd);
    return stream;
#else
    return std::fopen(QFile::encodeName(path).constData(), "w");
#endif
}

} // namespace

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray time = QDateTime::currentDateTime().toString(QLatin1String(kTimeFormat)).toLocal8Bit();
    QString file = context.file ? QString::fromLocal8Bit(context.file) : QString();
    file = file.split(QLatin1Char('\\')).last();
    const QByteArray text = message.toLocal8Bit();
    const QByteArray fileText = file.toLocal8Bit();
    const char letter = levelLetter(type);
    {
        const std::lock_guard<std::mutex> lock(g_logLock);
        if (FILE *stream = g_logStream) {
            std::fprintf(stream, "%s %c-> %s (%s:%u)\n", time.constData(), letter, text.constData(),
                         fileText.constData(), unsigned(context.line < 0 ? 0 : context.line));
            // Flushed per line: a crash must not swallow the lines that explain it.
            std::fflush(stream);
        }
    }
    std::fprintf(stderr, "%s %c-> %s\n", time.constData(), letter, text.constData());
    if (type == QtFatalMsg) {
        std::fflush(stderr);
        std::abort();
    }
}

void pruneLogs(int keep)
{
    QDir dir = getLogDir();
    const QStringList names = dir.entryList({QStringLiteral("*log.txt")}, QDir::Files, QDir::Name);
    const qsizetype excess = names.size() - keep;
    for (qsizetype i = 0; i < excess; ++i)
        dir.remove(names.at(i));
}

bool initLog()
{
    initDataDir(logDirHandle(), QStringLiteral("%1/log"));
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = QStringLiteral("%1/log").arg(getDataDirPath())
                         + QStringLiteral("/%1_log.txt").arg(now.toString(QStringLiteral("yyyyMMddhhmmss")));
    FILE *stream = openOwnerOnly(path);
    if (!stream)
        return false;
    std::fprintf(stream, "Software starter at: %s\n",
                 now.toString(QLatin1String(kTimeFormat)).toLocal8Bit().constData());
    std::fflush(stream);
    {
        const std::lock_guard<std::mutex> lock(g_logLock);
        g_logPath = path;
        g_logStream = stream;
    }
    qInstallMessageHandler(messageHandler);
    pruneLogs(200);
    return true;
}

void closeLog()
{
    {
        const std::lock_guard<std::mutex> lock(g_logLock);
        if (!g_logStream)
            return;
    }
    qDebug("Closing log file");
    FILE *stream = nullptr;
    {
        const std::lock_guard<std::mutex> lock(g_logLock);
        stream = g_logStream;
        g_logStream = nullptr;
        g_logPath.clear();
    }
    // The stream is unusable either way after fclose.
    if (!stream || std::fclose(stream) != 0)
        return;
    qDebug("Log file closed");
}

QString currentLogFilePath()
{
    const std::lock_guard<std::mutex> lock(g_logLock);
    return g_logPath;
}

} // namespace storage
