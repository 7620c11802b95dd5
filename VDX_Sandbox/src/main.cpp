#include "core/version.h"
#include "services/authenticationmanager.h"
#include "services/settingsmanager.h"
#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/log.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Vendrix"));
    app.setApplicationVersion(vdx::softwareVersion());

    // Without its data root the suite can keep nothing; stop before anything else.
    const QString dataRoot = storage::getDataDirPath();
    if (!QDir().mkpath(dataRoot)) {
        std::fprintf(stderr, "Unable to create the data folder %s\n", qPrintable(dataRoot));
        return 1;
    }
    if (!storage::initLog())
        std::fprintf(stderr, "Unable to open the log file; going on without it\n");

    SettingsManager::init(&app, nullptr);
    AuthenticationManager::init(&app, nullptr);

    storage::createDataDirs();
    const bool archiveOpen = storage::initDatabase();
    if (!archiveOpen)
        qCritical() << "The archive could not be opened";

    // The application shell is not part of this program yet: the start-up
    // stops here and shuts down in order.
    storage::closeDatabase();
    storage::closeLog();
    AuthenticationManager::uninit();
    SettingsManager::uninit();
    return archiveOpen ? 0 : 1;
}
