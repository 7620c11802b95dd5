// One report end to end through wkhtmltopdf: a template with a style sheet,
// two images and a dozen fields, from generate() to the finished PDF.

#include "reports/reportgenerator.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

// Builds a small report kit in a temporary folder, then generates the same PDF several times, one
// run after the other. Each run starts generate() and waits in a local event loop for completed(),
// which yields the result and the elapsed time. The times are sorted at the end for median,
// minimum and maximum.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTemporaryDir kit;
    QDir dir(kit.path());
    dir.mkdir(QStringLiteral("img"));
    QString body;
    QMap<QString, QVariant> fields;
    for (int i = 0; i < 12; ++i) {
        // arg() replaces both %1 marks, so the label and the key carry the same number; the key
        // must match the one put into fields, f0 with 0.500 up to f11 with 11.500.
        body +=
            QStringLiteral("<tr><td>Field %1</td><td><value keyForValue=\"f%1\" suffix=\" mm\"/></td></tr>\n").arg(i);
        fields.insert(QStringLiteral("f%1").arg(i), QString::number(0.5 + i, 'f', 3));
    }
    QFile t(dir.filePath(QStringLiteral("report.xhtml")));
    t.open(QIODevice::WriteOnly);
    t.write(QStringLiteral("<?xml version=\"1.0\"?><html><head><link rel=\"stylesheet\" href=\"report.css\"/></head>"
                           "<body><h1>Report</h1><table>%1</table><img src=\"img/graph1.png\"/>"
                           "<img src=\"img/graph2.png\"/></body></html>")
                .arg(body)
                .toUtf8());
    // Closing flushes the template to disk before the generator reads it by path.
    t.close();
    QFile css(dir.filePath(QStringLiteral("report.css")));
    css.open(QIODevice::WriteOnly);
    css.write("body { font-family: 'DejaVu Sans'; } td { padding: 2px 8px; }");
    css.close();
    for (int i = 1; i <= 2; ++i) {
        QImage graph(800, 300, QImage::Format_RGB32);
        graph.fill(Qt::white);
        // The curve stays between rows 50 and 250 of the 300. Its period is about 126 pixels in
        // the first image and twice that in the second.
        for (int x = 0; x < 800; ++x)
            graph.setPixelColor(x, 150 + int(100 * std::sin(x / (20.0 * i))), Qt::blue);
        graph.save(dir.filePath(QStringLiteral("img/graph%1.png").arg(i)));
    }
    QList<qint64> times;
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;
    for (int i = 0; i < runs; ++i) {
        // A new working folder for each run, made before the timer starts so that its creation is
        // not measured.
        QDir folder = ReportGenerator::createTempDir();
        QElapsedTimer timer;
        timer.start();
        ReportRun *run = ReportGenerator::instance()->generate(
            kit.filePath(QStringLiteral("out.pdf")), dir.filePath(QStringLiteral("report.xhtml")),
            dir.filePath(QStringLiteral("report.css")), dir.filePath(QStringLiteral("img")), folder, fields);
        QEventLoop loop;
        bool ok = false;
        // Connected after generate() has returned, so completed() must come later, from the event
        // loop; exec() returns only through this quit().
        QObject::connect(run, &ReportRun::completed, &loop, [&](bool r) {
            ok = r;
            loop.quit();
        });
        loop.exec();
        times << timer.elapsed();
        std::printf("run %d: %s %lld ms\n", i + 1, ok ? "ok" : "FAILED", static_cast<long long>(times.last()));
    }
    // The median is read by position: of five sorted times it is the third, of an even number the
    // upper of the middle two.
    std::sort(times.begin(), times.end());
    // The target is printed for the reader and not checked; the exit code does not depend on it.
    std::printf("report end to end (two images): median %lld ms, min %lld ms, max %lld ms (target < 2000 ms)\n",
                static_cast<long long>(times.at(times.size() / 2)), static_cast<long long>(times.first()),
                static_cast<long long>(times.last()));
    return 0;
}
