// Runs one start-up of the archive in a process of its own, so that the tests
// can check its exit and its log from outside, kill it, or run two at once.
//   fatal                    a fatal message ends the run
//   newer-cancel             the archive version warning is answered Cancel
//   init                     check, restore, upgrade or create, then shut down
//   start [marker...]        the program's own start: data root, log, folders,
//                            archive; adds the markers (rows of "plugins"),
//                            prints "markers=" with every marker and, after a
//                            restore, "restored=" with its notice; shuts down
//                            with exit status 1 when the backup failed
//   die <step> [marker...]   the same, killed (SIGKILL) at that start-up step;
//                            step LockMade: killed while taking the archive
//                            lock, its file made and locked, no owner written

#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/log.h"
#include "storage/recovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QHash<QString, storage::ArchiveStartStep> &steps()
{
    using S = storage::ArchiveStartStep;
    static const QHash<QString, S> table = {
        {QStringLiteral("DamagedKept"), S::DamagedKept},       {QStringLiteral("JournalMoved"), S::JournalMoved},
        {QStringLiteral("RestoreCopied"), S::RestoreCopied},   {QStringLiteral("RestoreChecked"), S::RestoreChecked},
        {QStringLiteral("RestoreInPlace"), S::RestoreInPlace}, {QStringLiteral("KeyWritten"), S::KeyWritten},
        {QStringLiteral("ArchiveBuilt"), S::ArchiveBuilt},     {QStringLiteral("UpgradeApplied"), S::UpgradeApplied},
    };
    return table;
}

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The lock file taken the way QLockFile takes it (made, flock-ed, then its
// owner written), with the process ending before the owner is written.
[[noreturn]] void dieTakingLock()
{
    QString error;
    if (!storage::createDataRoot(&error))
        say(error);
    const QByteArray path = QFile::encodeName(storage::getDataDirPath() + QStringLiteral("/vdx5.lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0)
        ::flock(fd, LOCK_EX | LOCK_NB);
    std::raise(SIGKILL);
    std::abort();
}

int programStart(const QStringList &markers)
{
    QString error;
    if (!storage::createDataRoot(&error)) {
        say(error);
        return 1;
    }
    storage::initLog();
    storage::createDataDirs();
    if (!storage::initDatabase())
        return 4;
    for (const QString &marker : markers) {
        QSqlQuery q(storage::db());
        q.prepare(QStringLiteral("INSERT INTO plugins (uuid, name, version) VALUES (:u, 'marker', '1')"));
        q.bindValue(QStringLiteral(":u"), marker);
        if (!q.exec())
            return 5;
    }
    QStringList found;
    QSqlQuery q(storage::db());
    q.exec(QStringLiteral("SELECT uuid FROM plugins WHERE name = 'marker' ORDER BY uuid"));
    while (q.next())
        found << q.value(0).toString();
    say(QStringLiteral("markers=") + found.join(QLatin1Char(',')));
    if (storage::lastRestore().isValid())
        say(QStringLiteral("restored=") + storage::lastRestore().message());
    q = QSqlQuery();
    const bool backedUp = storage::closeDatabase();
    storage::closeLog();
    return backedUp ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
    const QStringList args = app.arguments().mid(1);
    const QString scenario = args.value(0);
    if (scenario == QLatin1String("start"))
        return programStart(args.mid(1));
    if (scenario == QLatin1String("die") && args.value(1) == QLatin1String("LockMade"))
        dieTakingLock();
    if (scenario == QLatin1String("die") && steps().contains(args.value(1))) {
        const storage::ArchiveStartStep at = steps().value(args.value(1));
        storage::setArchiveStartObserver([at](storage::ArchiveStartStep now) {
            if (now == at)
                std::raise(SIGKILL);
        });
        return programStart(args.mid(2));
    }

    QDir().mkpath(storage::getDataDirPath());
    storage::initLog();
    if (scenario == QLatin1String("fatal")) {
        qFatal("Deliberate end of the run");
        return 2;
    }
    if (scenario == QLatin1String("newer-cancel"))
        storage::setVersionWarningHandler([](int) { return false; });
    storage::createDataDirs();
    if (!storage::initDatabase())
        return 4;
    storage::closeDatabase();
    storage::closeLog();
    return 3;
}
