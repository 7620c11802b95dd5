// A stiffness-and-IMT document of a 10-minute clip at 50 fps (30000 frames of
// nine series and per-frame contours): its document file written and read
// back, its data export, and its report fields with the two 1800x400 graphs.
// VDX_BENCH_SMOKE=1 runs a 10-second clip once.

#include "documentregistration.h"
#include "vdxcarotiddocumentstiffnessandimt.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

VDXGraphValues wave(int frames, double base, double amplitude, double period)
{
    VDXGraphValues s;
    s.setFps(50.0);
    for (int i = 0; i < frames; ++i)
        s.append(base + amplitude * std::sin(i / period));
    return s;
}

void fill(VDXCarotidDocumentStiffnessAndIMT &d, int frames)
{
    d.setInstantDiameter(wave(frames, 6.5, 0.4, 8.0));
    d.setUnfilteredDiameter(wave(frames, 6.5, 0.45, 8.0));
    d.setImt(wave(frames, 0.6, 0.03, 20.0));
    d.setVelocityPositive(wave(frames, 40.0, 20.0, 8.0));
    d.setVelocityNegative(wave(frames, -8.0, 2.0, 8.0));
    d.setVelocityMax(wave(frames, 80.0, 1.0, 50.0));
    d.setVelocityMin(wave(frames, -20.0, 1.0, 50.0));
    d.setVelocityEd(wave(frames, 15.0, 1.0, 50.0));
    d.setPwVelBuffer(wave(frames * 4, 30.0, 25.0, 30.0));
    TimedList li, ma, centres;
    for (int i = 0; i < frames; ++i) {
        QVariantList a, b;
        for (int k = 0; k < 16; ++k) {
            a << QPointF(100 + k * 8, 200 + std::sin(i + k));
            b << QPointF(100 + k * 8, 210 + std::sin(i + k));
        }
        li.append(a);
        ma.append(b);
        centres.append(QVariantList{QPointF(150, 180), QPointF(150, 260)});
    }
    d.setPointsDiameterLI(li);
    d.setPointsDiameterMA(ma);
    d.setCenterPoints(centres);
    QVariantList pulses;
    for (double t = 0.0; t + 1.0 <= frames / 50.0; t += 1.0)
        pulses << QVariant(QVariantList{t, t + 0.3, t + 1.0, true});
    d.setPulses(pulses);
    d.setEndTime((frames - 1) / 50.0);
    d.setMaxDuration(frames / 50.0);
    d.setSystolicPressure(120);
    d.setDiastolicPressure(80);
}

double ms(QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    vdx::registerCarotidDocumentTypes();
    const bool smoke = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
    const int frames = smoke ? 500 : 30000;
    const int runs = smoke ? 1 : 5;
    QTemporaryDir dir;
    VDXCarotidDocumentStiffnessAndIMT doc;
    fill(doc, frames);
    doc.computeImplicitValues();
    doc.computeResults();

    QList<double> save, load, data, report;
    qint64 bytes = 0;
    for (int r = 0; r < runs; ++r) {
        const QString path = dir.filePath(QStringLiteral("doc"));
        QElapsedTimer t;
        t.start();
        {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            QDataStream out(&f);
            out << doc;
            f.flush();
            bytes = f.size();
        }
        save << ms(t);
        t.restart();
        VDXCarotidDocumentStiffnessAndIMT back;
        {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            QDataStream in(&f);
            in >> back;
            if (!back.hasValidData() || back.instantDiameter().data()->size() != frames) {
                std::fprintf(stderr, "the document did not read back\n");
                return 1;
            }
        }
        load << ms(t);
        t.restart();
        const QString text = back.exportGetDataDocument(',');
        data << ms(t);
        if (text.size() < frames * 10) {
            std::fprintf(stderr, "the data export is short\n");
            return 1;
        }
        QMap<QString, QVariant> fields;
        QDir folder(dir.path());
        t.restart();
        if (!back.fillReport(fields, folder)) {
            std::fprintf(stderr, "fillReport failed\n");
            return 1;
        }
        report << ms(t);
    }
    const auto median = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v.at(v.size() / 2);
    };
    std::printf("frames %d, document file %.1f MB\n", frames, bytes / 1e6);
    std::printf("save (entity stream to file)  median %.1f ms\n", median(save));
    std::printf("load (entity stream from file) median %.1f ms\n", median(load));
    std::printf("data export                   median %.1f ms\n", median(data));
    std::printf("fillReport with two graphs     median %.1f ms\n", median(report));
    return 0;
}
