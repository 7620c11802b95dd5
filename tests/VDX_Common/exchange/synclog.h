#pragma once

// The environment of a child run with the preloaded sync log (synclog.cpp,
// built as the library `library`): every sync it makes is logged to `log`.

#include <QProcessEnvironment>
#include <QString>

namespace vdxtest {

inline QProcessEnvironment syncLogged(const QString &library, const QString &log)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), library);
    env.insert(QStringLiteral("VDX_SYNC_LOG"), log);
    return env;
}

} // namespace vdxtest
