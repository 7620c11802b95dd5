#include "core/version.h"
#include "services/authenticationmanager.h"
#include "services/settingsmanager.h"
#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/log.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Vendrix"));
    app.setApplicationVersion(vdx::softwareVersion());

    // Without a writable data root the suite can keep nothing; stop before anything else.
    QString rootError;
    if (!storage::createDataRoot(&rootError)) {
        std::fprintf(stderr, "%s\n", qPrintable(rootError));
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
    // A backup that failed is the operator's to know about: not a normal end.
    const bool backedUp = storage::closeDatabase();
    storage::closeLog();
    AuthenticationManager::uninit();
    SettingsManager::uninit();
    return archiveOpen && backedUp ? 0 : 1;
}
