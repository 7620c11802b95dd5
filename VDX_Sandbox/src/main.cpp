#include "core/version.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Vendrix"));
    app.setApplicationVersion(vdx::softwareVersion());
    return 0;
}
