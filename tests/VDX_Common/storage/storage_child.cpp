// Runs one start-up path that ends the process, so that the tests can check
// its exit and its log from outside.

#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/log.h"

#include <QCoreApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
    const QString scenario = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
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
