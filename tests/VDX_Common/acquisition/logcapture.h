#pragma once

// Keeps every log line of a test, from any thread, so that a test can ask
// whether a message was written.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtMessageHandler>

#include <mutex>

namespace logcapture {

inline std::mutex &lock()
{
    static std::mutex m;
    return m;
}

inline QStringList &lines()
{
    static QStringList l;
    return l;
}

inline QtMessageHandler &previous()
{
    static QtMessageHandler h = nullptr;
    return h;
}

// Starts keeping the log; with `forward` the lines also go on to Qt's output.
inline void install(bool forward)
{
    static bool passOn = false;
    passOn = forward;
    previous() = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        {
            std::lock_guard<std::mutex> guard(lock());
            lines().append(message);
        }
        if (passOn && previous())
            previous()(type, context, message);
    });
}

inline void clear()
{
    std::lock_guard<std::mutex> guard(lock());
    lines().clear();
}

inline bool logged(const QString &part)
{
    std::lock_guard<std::mutex> guard(lock());
    for (const QString &line : std::as_const(lines()))
        if (line.contains(part))
            return true;
    return false;
}

inline QString all()
{
    std::lock_guard<std::mutex> guard(lock());
    return lines().join(QLatin1Char('\n'));
}

} // namespace logcapture
