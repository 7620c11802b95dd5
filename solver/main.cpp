#include "commandline.h"
#include "server.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const quint16 port = halvex::portFromArguments(app.arguments());

    // Destroyed before the application object: the server first, which joins
    // every connection thread still running.
    halvex::HalvexApp halvexApp;
    QObject::connect(&halvexApp, &halvex::HalvexApp::sig_quitApp, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!halvexApp.startListening(port))
        return 1;
    return app.exec();
}
