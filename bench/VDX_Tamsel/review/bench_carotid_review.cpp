// What the stiffness review costs on a 20-second clip at 60 fps: the
// recomputation run on every edit and every typed pressure digit (the
// document's implicit values and results), the replay of 50 stored IMT cuts
// on the screen's copy of the series when a document opens, and the copies
// the screen takes of the seven series. VDX_BENCH_SMOKE=1 runs a 2-second
// clip once.

#include "documentregistration.h"
#include "vdxcarotiddocumentstiffnessandimt.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kFps = 60.0;

VDXGraphValues wave(int frames, double base, double amplitude, double period)
{
    VDXGraphValues s;
    s.setFps(kFps);
    for (int i = 0; i < frames; ++i)
        s.append(base + amplitude * std::sin(i / period));
    return s;
}

double ms(QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    vdx::registerCarotidDocumentTypes();
    const bool smoke = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
    const double seconds = smoke ? 2.0 : 20.0;
    const int frames = int(seconds * kFps) + 1;
    const int runs = smoke ? 1 : 21;

    VDXCarotidDocumentStiffnessAndIMT doc;
    doc.setInstantDiameter(wave(frames, 6.5, 0.4, 8.0));
    doc.setImt(wave(frames, 0.6, 0.03, 20.0));
    for (auto set :
         {&VDXCarotidDocumentStiffnessAndIMT::setVelocityPositive,
          &VDXCarotidDocumentStiffnessAndIMT::setVelocityNegative, &VDXCarotidDocumentStiffnessAndIMT::setVelocityMax,
          &VDXCarotidDocumentStiffnessAndIMT::setVelocityMin, &VDXCarotidDocumentStiffnessAndIMT::setVelocityEd})
        (doc.*set)(wave(frames, 30.0, 10.0, 8.0));
    QVariantList pulses;
    for (double t = 0.0; t + 0.8 <= seconds; t += 0.8)
        pulses << QVariant(QVariantList{t, t + 0.25, t + 0.8, true});
    doc.setPulses(pulses);
    doc.setEndTime(seconds);
    doc.setMaxDuration(seconds);
    doc.setSystolicPressure(120);
    doc.setDiastolicPressure(80);
    QVariantList cuts;
    for (int k = 0; k < 50; ++k) {
        const double from = seconds * k / 50.0;
        cuts << QVariant(QVariantList{from, from + seconds / 200.0});
    }

    QList<double> recompute, replay, copies;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        doc.setSystolicPressure(120 + r % 2);
        doc.computeImplicitValues();
        doc.computeResults();
        recompute << ms(t);

        t.restart();
        VDXGraphValues screen[7];
        VDXGraphValues *sources[7] = {&doc.instantDiameter(),  &doc.imt(),         &doc.velocityPositive(),
                                      &doc.velocityNegative(), &doc.velocityMax(), &doc.velocityMin(),
                                      &doc.velocityEd()};
        for (int i = 0; i < 7; ++i)
            screen[i].copyFrom(sources[i]);
        copies << ms(t);

        // The graph keeps a snapshot for undo, then applies each stored cut.
        t.restart();
        VDXGraphValues snapshot;
        snapshot.copyFrom(&screen[1]);
        for (const QVariant &c : cuts) {
            const QVariantList span = c.toList();
            screen[1].deleteInterval(span.at(0).toDouble(), span.at(1).toDouble());
        }
        replay << ms(t);
        if (screen[1].countValidData(0, seconds) >= frames) {
            std::fprintf(stderr, "the cuts removed nothing\n");
            return 1;
        }
    }
    if (!VDXModel::isValid(doc.compliance())) {
        std::fprintf(stderr, "no compliance computed\n");
        return 1;
    }
    std::printf("clip %.0f s at %.0f fps (%d frames), %lld cycles\n", seconds, kFps, frames, qlonglong(pulses.size()));
    std::printf("recomputation per edit/keystroke   median %.3f ms\n", median(recompute));
    std::printf("copies of the seven series         median %.3f ms\n", median(copies));
    std::printf("replay of 50 IMT cuts (+snapshot)  median %.3f ms\n", median(replay));
    return 0;
}
