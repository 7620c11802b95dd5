// Another run of the program that makes a report folder in the data root of
// XDG_DATA_HOME (of the caller's application name), as a plug-in does before
// it asks for its report, and writes a picture into it:
//   vdx_report_child leave <name>   prints "path <folder>" and ends, the
//                                   folder left as a run that ended half way
//                                   leaves it
//   vdx_report_child hold <name>    the same, then goes on writing until its
//                                   input is closed (or it is killed)

#include "reports/reportgenerator.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2)
        return 2;
    QCoreApplication::setApplicationName(args.at(1));
    const QDir folder = ReportGenerator::createTempDir();
    QFile picture(folder.filePath(QStringLiteral("graph.png")));
    if (!ReportGenerator::isReportFolder(folder) || !picture.open(QIODevice::WriteOnly)
        || picture.write("patient data") != 12)
        return 3;
    picture.close();
    std::printf("path %s\n", qPrintable(folder.path()));
    std::fflush(stdout);
    if (args.first() == QLatin1String("hold")) {
        char c = 0;
        while (::read(STDIN_FILENO, &c, 1) > 0) {
        }
    }
    return 0;
}
