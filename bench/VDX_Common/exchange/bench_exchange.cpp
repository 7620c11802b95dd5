// Export and import of a study with a 100 MB video and 20 documents through
// the exchange folder, against a plain copy of the same folder; then the
// import of that folder with one document replaced by a hostile file of
// 64 MiB (its own class word, then a text that claims 4 GiB), with the
// resident memory the refusal took.

#include "exchangebench.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>

#include <cstdio>

namespace {

template<typename Signal>
QVariant waitFor(TestPlugin *plugin, Signal signal)
{
    QEventLoop loop;
    QVariant result;
    QObject::connect(plugin, signal, &loop, [&](auto r) {
        result = QVariant::fromValue(r);
        loop.quit();
    });
    loop.exec();
    return result;
}

// A field of /proc/self/status in kB, such as "VmHWM" (the peak resident size).
qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts a new peak of the resident size.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

qint64 copyTree(const QString &from, const QString &to)
{
    QElapsedTimer timer;
    timer.start();
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (QFileInfo(path).isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
    return timer.elapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    exchangebench::BenchArchive bench;
    if (!bench.ok())
        return 1;
    TestPlugin &plugin = bench.plugin;
    StudyEntity *study = bench.videoStudy(100, 20, 7).release();
    if (!study)
        return 1;
    QTemporaryDir out;
    const QString dest = out.filePath(QStringLiteral("study.tst"));
    QElapsedTimer timer;
    timer.start();
    plugin.exportStudy(QUrl::fromLocalFile(dest), study);
    const bool exported = waitFor(&plugin, &VDXPluginInterface::studyExportComplete).toBool();
    const qint64 exportMs = timer.elapsed();
    const qint64 copyMs = copyTree(dest, out.filePath(QStringLiteral("plain-copy")));
    timer.restart();
    plugin.importStudy(QUrl::fromLocalFile(dest), false);
    const int imported = waitFor(&plugin, &VDXPluginInterface::studyImportComplete).toInt();
    const qint64 importMs = timer.elapsed();
    std::printf("export %s: %lld ms; import %s: %lld ms; plain copy of the folder: %lld ms\n",
                exported ? "ok" : "FAILED", static_cast<long long>(exportMs), imported > 0 ? "ok" : "FAILED",
                static_cast<long long>(importMs), static_cast<long long>(copyMs));
    // One document becomes the hostile file.
    const QString hostile = dest + QStringLiteral("/documents/") + QString::number(study->documentList().first()->id());
    {
        QFile f(hostile);
        f.open(QIODevice::WriteOnly);
        QDataStream o(&f);
        o.setVersion(QDataStream::Qt_6_0);
        o << quint32(0xA1FA0001) << quint32(1) << quint32(QMetaType::QString) << qint8(0) << quint32(0xFFFFFFF0);
        f.resize(qint64(64) << 20);
    }
    resetPeak();
    const qint64 rssBefore = statusKb("VmRSS");
    timer.restart();
    plugin.importStudy(QUrl::fromLocalFile(dest), false);
    const int hostileImported = waitFor(&plugin, &VDXPluginInterface::studyImportComplete).toInt();
    const qint64 hostileMs = timer.elapsed();
    std::printf("import beside a hostile 64 MiB document %s: %lld ms, peak resident size %lld MB above the start\n",
                hostileImported > 0 ? "ok" : "FAILED", static_cast<long long>(hostileMs),
                static_cast<long long>((statusKb("VmHWM") - rssBefore) / 1024));
    delete study;
    return 0;
}
