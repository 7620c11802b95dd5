// The download of one large instance from a stand-in server running in a
// child process: the time from the request to `instanceReady`, and how much
// the client's peak resident memory grew meanwhile (the peak is reset just
// before the download, so the figure is the download's own).
// Usage: bench_dicom_download [megabytes] (default 64; VDX_BENCH_SMOKE=1: 4).
// Target: the memory growth stays below 16 MB whatever the file's size (the
// body goes to disk as it arrives).

#include "dicom/dicommanager.h"
#include "dicom/dicommodels.h"
#include "stubarchive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "peakmemory.h"

#include <cstdio>

namespace {

const char *const kId = "0a1b2c3d-0a1b2c3d-0a1b2c3d-0a1b2c3d-0a1b2c3d";

QByteArray instanceFile(qint64 bytes)
{
    QByteArray file(128, '\0');
    file += "DICM";
    file.reserve(bytes);
    while (file.size() < bytes)
        file += char('A' + file.size() % 23);
    return file;
}

// The child: serves the listing and the file, prints its port, runs until killed.
int serve(qint64 bytes)
{
    const QByteArray file = instanceFile(bytes);
    const QJsonObject row{
        {QStringLiteral("ID"), QLatin1String(kId)},
        {QStringLiteral("FileSize"), double(file.size())},
        {QStringLiteral("MainDicomTags"), QJsonObject{{QStringLiteral("SOPInstanceUID"), QStringLiteral("1.2.3.4")}}},
        {QStringLiteral("RequestedTags"), QJsonObject{{QStringLiteral("StudyInstanceUID"), QStringLiteral("1.2.3")},
                                                      {QStringLiteral("PatientName"), QStringLiteral("BENCH^ONE")}}}};
    const QByteArray listing = vdxtest::StubArchive::answer(200, QJsonDocument(QJsonArray{row}).toJson());
    const QByteArray answer = vdxtest::StubArchive::answer(200, file);
    vdxtest::StubArchive stub([&](const QByteArray &method, const QByteArray &, const QByteArray &) {
        return method == "POST" ? listing : answer;
    });
    std::printf("%d\n", stub.port());
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qint64 megabytes = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE") ? 4 : 64;
    if (argc > 2 && QByteArray(argv[1]) == "--serve")
        return serve(QByteArray(argv[2]).toLongLong());
    if (argc > 1 && !qEnvironmentVariableIsSet("VDX_BENCH_SMOKE")) {
        bool ok = false;
        megabytes = QByteArray(argv[1]).toLongLong(&ok);
        if (!ok || megabytes <= 0) {
            std::fprintf(stderr, "bench_dicom_download: megabytes must be a positive whole number, not \"%s\"\n",
                         argv[1]);
            return 2;
        }
    }
    const qint64 bytes = megabytes * 1024 * 1024;

    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QProcess server;
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), QString::number(bytes)});
    if (!server.waitForReadyRead(30000)) {
        std::fprintf(stderr, "bench_dicom_download: the server did not start\n");
        return 1;
    }
    const int port = server.readLine().trimmed().toInt();

    DicomManager m;
    m.setIpAddress(QStringLiteral("http://127.0.0.1"));
    m.setPort(port);
    m.fetchInstances();
    QElapsedTimer t;
    t.start();
    while (m.loading() && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (m.model()->rowCount() != 1) {
        std::fprintf(stderr, "bench_dicom_download: the search gave %d rows\n", m.model()->rowCount());
        server.kill();
        return 1;
    }

    bool done = false;
    bool ready = false;
    QString path;
    QObject::connect(&m, &DicomManager::instanceReady, [&](const QString &p, bool r) {
        done = true;
        ready = r;
        path = p;
    });
    vdxbench::resetPeakResident();
    const long before = vdxbench::peakResidentKb();
    t.start();
    m.downloadFile(0);
    while (!done && t.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 elapsed = t.elapsed();
    const long grown = vdxbench::peakResidentKb() - before;
    server.kill();
    server.waitForFinished(5000);
    if (!ready || QFileInfo(path).size() != bytes) {
        std::fprintf(stderr, "bench_dicom_download: the download failed (%s)\n", qPrintable(m.lastError()));
        return 1;
    }
    std::printf("instance %lld MB: %lld ms, peak resident memory grew by %ld MB (target < 16 MB)\n",
                static_cast<long long>(megabytes), static_cast<long long>(elapsed), grown / 1024);
    return 0;
}
