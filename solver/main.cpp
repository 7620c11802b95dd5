#include "server.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    quint16 port = args.size() > 1 ? args.at(1).toUShort(&ok, 10) : 0;
    if (!ok)
        port = 10255;

    halvex::HalvexApp halvexApp;
    QObject::connect(&halvexApp, &halvex::HalvexApp::sig_quitApp, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!halvexApp.startListening(port))
        return 1;
    return app.exec();
}
