// What the checks made before DCMTK parses a file cost, and what they spare:
// the walk over the element stream that bounds the nesting of sequences, on
// a JPEG clip of 640 x 480 colour frames, on an uncompressed clip of about
// 100 MB and on sequences nested 20 000 levels deep (which ran the parser off
// the end of the stack); and the reading of the DICOM information of a file
// whose PatientName holds 50 MiB (and 200 MiB), with and without a character
// set, beside that of a normal clip: the time and how much the peak resident
// memory grew.
// Usage: bench_dicom_guard [MiB of the largest name] (default 200; VDX_BENCH_SMOKE=1: 2).
// Targets: the walk under 5 ms on every clip (it reads no value it can skip);
// the information of a file with a huge name within twice the time and
// 10 MB of the memory of a normal clip's.

#include "dicom/qdicomdecoder.h"
#include "dicom/qdicomdecoder_p.h"
#include "dicomfixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include "peakmemory.h"

#include <cstdio>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

void walk(const char *name, const QString &path)
{
    QElapsedTimer t;
    t.start();
    const QString problem = vdx::dicom::nestingProblem(path);
    const double walkMs = double(t.nsecsElapsed()) / 1e6;
    t.start();
    QDicomDecoder decoder;
    const bool opened = decoder.open(path);
    const double openMs = double(t.nsecsElapsed()) / 1e6;
    std::printf("%s (%.1f MB): walk %.2f ms (%s), open %s in %.2f ms\n", name,
                double(QFileInfo(path).size()) / (1024.0 * 1024.0), walkMs,
                problem.isEmpty() ? "taken" : qPrintable(problem), opened ? "done" : "refused", openMs);
}

void information(const char *name, const QString &path)
{
    const vdxbench::PeakGrowth peak;
    QElapsedTimer t;
    t.start();
    QDicomDecoder decoder;
    const QVariantMap info = decoder.retrieveDicomInfos(path);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("%s: information in %.2f ms, first name of %lld characters, peak resident memory grew by %ld MB\n",
                name, ms, static_cast<long long>(info.value(QStringLiteral("PatientFirstName")).toString().size()),
                peak.megabytes());
}

bool fail(const char *what)
{
    std::fprintf(stderr, "bench_dicom_guard: %s could not be written\n", what);
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool smoke = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
    int largest = smoke ? 2 : 200;
    if (argc > 1 && !smoke) {
        bool ok = false;
        largest = QByteArray(argv[1]).toInt(&ok);
        if (!ok || largest <= 0) {
            std::fprintf(stderr, "bench_dicom_guard: the size must be a positive whole number, not \"%s\"\n", argv[1]);
            return 2;
        }
    }
    qInstallMessageHandler(quiet);
    QTemporaryDir dir;

    dicomtest::Spec clip;
    clip.width = 640;
    clip.height = 480;
    clip.colour = true;
    clip.frames = smoke ? 2 : 30;
    clip.codec = dicomtest::Codec::Jpeg;
    clip.patientName = "Doe^Jane";
    clip.pixel = [](int frame, int x, int y) { return qRgb((x + frame) % 256, y % 256, (x + y) % 256); };
    const QString jpeg = dir.filePath(QStringLiteral("jpeg.dcm"));
    if (!dicomtest::write(jpeg, clip))
        return fail("the JPEG clip");
    walk("JPEG clip", jpeg);
    information("normal clip", jpeg);

    dicomtest::Spec big = clip;
    big.codec = dicomtest::Codec::Native;
    big.frames = smoke ? 4 : 109; // 640 x 480 x 3 bytes a frame
    const QString native = dir.filePath(QStringLiteral("native.dcm"));
    if (!dicomtest::write(native, big))
        return fail("the uncompressed clip");
    walk("uncompressed clip", native);
    QFile::remove(native);

    const QString deep = dir.filePath(QStringLiteral("deep.dcm"));
    if (!dicomtest::writeRaw(deep, dicomtest::deepNesting(20000, false)))
        return fail("the nested file");
    walk("sequences nested 20000 levels deep", deep);

    for (const int mib : {std::min(50, largest), largest}) {
        for (const QByteArray &charset : {QByteArray(), QByteArrayLiteral("ISO_IR 100")}) {
            dicomtest::Spec named;
            named.implicitVr = true;
            named.charset = charset;
            named.patientName = "Doe^John" + QByteArray(qsizetype(mib) * 1024 * 1024, 'x');
            const QString path = dir.filePath(QStringLiteral("name.dcm"));
            if (!dicomtest::write(path, named))
                return fail("the file with a long name");
            named.patientName.clear();
            const QByteArray what =
                QByteArray::number(mib) + " MiB PatientName" + (charset.isEmpty() ? QByteArray() : ", " + charset);
            information(what.constData(), path);
        }
        if (mib == largest)
            break;
    }
    return 0;
}
