// A conversion's decoding side on JPEG clips of 640 x 480 colour frames at
// 29.97 fps: a well-formed one, the same labelled RGB over its YCbCr stream
// (whose colours the decoder turns to RGB itself), the well-formed one split
// into fragments of 256 bytes under an empty offset table, and the same with Rows
// claiming 65535 or 20000 (the pixel data holds 480). Each is opened at its own rate, as study
// creation does, and decoded to its end (at most two minutes): the time, the
// frames and how much the peak resident memory grew.
// Usage: bench_dicom_decoder [frames] (default 30; VDX_BENCH_SMOKE=1: 4).
// Targets: the well-formed clip under 10 ms a frame; the crafted ones refused
// within 100 ms, their memory growth under 50 MB.

#include "dicom/qdicomdecoder.h"
#include "dicomfixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "peakmemory.h"

#include <cstdio>

namespace {

void run(const char *name, const QString &path)
{
    const vdxbench::PeakGrowth peak;
    QElapsedTimer t;
    t.start();
    QDicomDecoder first;
    const bool opened = first.open(path);
    const qint64 openMs = t.nsecsElapsed() / 1000;
    QDicomDecoder decoder;
    decoder.setOutputFrameRate(first.frameRate());
    int frames = 0;
    if (opened && decoder.open(path)) {
        while (!decoder.nextFrame() && t.elapsed() < 120000) {
            QImage image;
            decoder.currentImage(image);
            ++frames;
        }
    }
    const qint64 elapsed = t.elapsed();
    std::printf("%s: %s in %.2f ms, %d frame(s) in %lld ms (%.1f ms a frame), peak resident memory grew by %ld MB\n",
                name, opened ? "opened" : "refused", double(openMs) / 1000.0, frames, static_cast<long long>(elapsed),
                frames > 0 ? double(elapsed) / frames : 0.0, peak.megabytes());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int frames = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE") ? 4 : 30;
    if (argc > 1 && !qEnvironmentVariableIsSet("VDX_BENCH_SMOKE")) {
        bool ok = false;
        frames = QByteArray(argv[1]).toInt(&ok);
        if (!ok || frames <= 0) {
            std::fprintf(stderr, "bench_dicom_decoder: frames must be a positive whole number, not \"%s\"\n", argv[1]);
            return 2;
        }
    }
    QTemporaryDir dir;
    dicomtest::Spec spec;
    spec.width = 640;
    spec.height = 480;
    spec.frames = frames;
    spec.colour = true;
    spec.codec = dicomtest::Codec::Jpeg;
    spec.frameTime = QStringLiteral("33.3667");
    spec.pixel = [](int frame, int x, int y) { return qRgb((x + frame) % 256, y % 256, (x + y) % 256); };
    const QString good = dir.filePath(QStringLiteral("good.dcm"));
    const QString crafted = dir.filePath(QStringLiteral("crafted.dcm"));
    if (!dicomtest::write(good, spec)) {
        std::fprintf(stderr, "bench_dicom_decoder: the clip could not be written\n");
        return 1;
    }
    run("well-formed clip", good);
    const QString labelled = dir.filePath(QStringLiteral("labelled.dcm"));
    spec.photometricAfterCompression = QStringLiteral("RGB");
    if (!dicomtest::write(labelled, spec)) {
        std::fprintf(stderr, "bench_dicom_decoder: the RGB-labelled clip could not be written\n");
        return 1;
    }
    run("YCbCr stream labelled RGB", labelled);
    spec.photometricAfterCompression.clear();
    // The well-formed clip again with each frame cut into fragments of 256
    // bytes under an empty offset table: the frames are found by their
    // streams' starts, which a walk over thousands of fragments pays for.
    const QString split = dir.filePath(QStringLiteral("split.dcm"));
    dicomtest::Fragments fragments;
    if (!dicomtest::readFragments(good, fragments)) {
        std::fprintf(stderr, "bench_dicom_decoder: the clip's fragments could not be read\n");
        return 1;
    }
    QList<QByteArray> pieces;
    for (const QByteArray &item : std::as_const(fragments.items))
        for (qsizetype at = 0; at < item.size(); at += 256)
            pieces << item.mid(at, 256);
    fragments.items = pieces;
    fragments.offsetTable.clear();
    if (!QFile::copy(good, split) || !dicomtest::writeFragments(split, fragments)) {
        std::fprintf(stderr, "bench_dicom_decoder: the split clip could not be written\n");
        return 1;
    }
    run(qPrintable(QStringLiteral("well-formed clip over %1 fragments, offset table empty").arg(pieces.size())), split);
    // 65535 rows make a frame beyond what a conversion takes; 20000 rows
    // stay below it and are refused by the JPEG stream's own picture size.
    for (const int rows : {65535, 20000}) {
        spec.rowsAfterCompression = rows;
        if (!dicomtest::write(crafted, spec)) {
            std::fprintf(stderr, "bench_dicom_decoder: the crafted clip could not be written\n");
            return 1;
        }
        run(qPrintable(QStringLiteral("Rows %1 over 480 rows of data").arg(rows)), crafted);
    }
    return 0;
}
