// The carotid tracker's figures on its phantom clips, to the last bit, against
// those it gave when they were recorded: every border point, centre point,
// diameter, IMT, angle and diastole/systole pair of every frame, the
// still-image statistics, automatic centring and the re-filtered series that
// the documents store. A quicker way to compute any step of the tracker must
// leave every one of them as it was.
//
// The recording holds, per clip, a digest of its input frames and one digest
// per frame of the frame's values written out exactly (hexadecimal floats).
// VDX_RECORD_FIGURES=<file> writes the running code's recording to <file>
// instead of comparing with the one in data/, and the values themselves to
// <file>.values, to be compared line by line with those of other code.

#include "accuracyclips.h"
#include "carotidphantom.h"
#include "clipmeasure.h"
#include "vdxalgoimt.h"

#include "graphics/timedlist.h"
#include "graphics/vdxgraphvalues.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

#include <cfloat>
#include <cstdio>
#include <functional>

namespace {

const char kRecording[] = VDX_TEST_DATA_DIR "/trackerfigures.txt";

struct Case
{
    phantom::CarotidClip clip;
    int frames = 0;
    double roiWidth = 200;
    QPointF roiShift;   // the ROI placed this far from the vessel's axis
    double roiTurn = 0; // and turned this much against it
    bool still = false;
    int threshold = 50;
    bool centre = false; // automatic centring on the first frame
};

using Cases = QList<QPair<QString, Case>>;

const Cases &cases()
{
    static const Cases all = [] {
        Cases c;
        for (const phantom::AccuracyClip &a : phantom::accuracyClips()) {
            Case k;
            k.clip = phantom::carotidClipOf(a);
            k.frames = int(2.3 * a.fps);
            c.append({QString::fromLatin1(a.name), k});
        }
        auto add = [&c](const char *name, const std::function<void(Case &)> &set) {
            Case k;
            k.clip.speckle = 0.1;
            k.frames = 25;
            set(k);
            c.append({QString::fromLatin1(name), k});
        };
        add("played clip, 3 deg, speckle .1", [](Case &k) {
            k.clip.tilt = 3;
            k.frames = 50;
        });
        add("still images, 15 px/mm, 7 deg, speckle .15", [](Case &k) {
            k.clip = phantom::carotidClipOf(*phantom::accuracyClip("15 px/mm, 15 deg, speckle .15, 0.5/9"));
            k.clip.tilt = 7;
            k.still = true;
            k.frames = 12;
        });
        add("threshold 80, -12 deg, 25 px/mm, 40 fps", [](Case &k) {
            k.clip.pixelsPerMm = 25;
            k.clip.tilt = -12;
            k.clip.speckle = 0.2;
            k.clip.imtFar = k.clip.imtNear = 0.8;
            k.clip.diastolic = 6.5;
            k.clip.systolic = 7.0;
            k.clip.fps = 40;
            k.threshold = 80;
            k.frames = 60;
        });
        add("centred from below and turned, 6 deg", [](Case &k) {
            k.clip.tilt = 6;
            k.roiShift = QPointF(0, 22);
            k.roiTurn = -6;
            k.centre = true;
        });
        add("steep, 35 deg, 12 px/mm", [](Case &k) {
            k.clip.tilt = 35;
            k.clip.pixelsPerMm = 12;
            k.clip.speckle = 0.15;
        });
        // Bands inside the frame whose turned columns leave it.
        add("turned past the right edge, -20 deg", [](Case &k) {
            k.clip.tilt = -20;
            k.clip.axis = QPointF(530.3, 240.6);
        });
        add("turned past the bottom edge, 20 deg", [](Case &k) {
            k.clip.tilt = 20;
            k.clip.axis = QPointF(320.3, 430.6);
        });
        auto large = [](Case &k, double calibration) {
            k.clip.width = 1920;
            k.clip.height = 1080;
            k.clip.axis = QPointF(960.3, 540.4);
            k.clip.pixelsPerMm = calibration;
            k.clip.tilt = 5;
            k.clip.speckle = 0.2;
            k.clip.diastolic = 4.0;
            k.clip.systolic = 4.32;
            k.clip.imtFar = k.clip.imtNear = 0.55;
            k.clip.adventitia = 0.5;
            k.roiWidth = 400;
            k.frames = 8;
        };
        add("1920 x 1080 at 40 px/mm", [&large](Case &k) { large(k, 40); });
        add("1920 x 1080 at 60 px/mm, kernels 33 x 33", [&large](Case &k) { large(k, 60); });
        return c;
    }();
    return all;
}

// A double as a hexadecimal float: every bit of it, and a float's too.
QString exact(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a", v);
    return QString::fromLatin1(text);
}

QString points(const QVariantList &list)
{
    QStringList out;
    for (const QVariant &v : list) {
        const QPointF p = v.toPointF();
        out << exact(p.x()) + QLatin1Char(',') + exact(p.y());
    }
    return QLatin1Char('[') + out.join(QLatin1Char(' ')) + QLatin1Char(']');
}

// Every published value of the tracker, each in its declared type, exactly.
QString published(const VDXAlgoImt &imt)
{
    QStringList out;
    const QVariantMap map = imt.resultsMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QVariant &v = it.value();
        QString text;
        switch (v.typeId()) {
        case QMetaType::QVariantList: text = points(v.toList()); break;
        case QMetaType::QPointF: text = exact(v.toPointF().x()) + QLatin1Char(',') + exact(v.toPointF().y()); break;
        case QMetaType::Float: text = exact(double(v.toFloat())); break;
        case QMetaType::Double: text = exact(v.toDouble()); break;
        case QMetaType::Bool: text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false"); break;
        default: text = QStringLiteral("type ") + QString::number(v.typeId());
        }
        out << it.key() + QLatin1Char('=') + text;
    }
    return out.join(QLatin1Char(' '));
}

QByteArray digest(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
}

struct Run
{
    QByteArray input;
    QStringList figures; // one entry per frame, then the re-filtered series
};

// The case through the tracker as the plug-in drives it.
Run run(Case k)
{
    phantom::RoiItem item;
    phantom::vesselRoi(item, k.clip, k.roiWidth); // also draws only around the ROI
    AbstractROI *roi =
        item.place(k.clip.axis + k.roiShift, k.roiWidth, item.item->roiHeight(), k.clip.tilt + k.roiTurn);
    VDXAlgoImt imt;
    phantom::setUpTracker(imt, k.clip.pixelsPerMm, k.clip.fps, roi);
    imt.setImtThreshold(k.threshold);
    imt.setStaticAnalysis(k.still);

    Run r;
    // The grey levels are all of a frame the tracker reads.
    QCryptographicHash input(QCryptographicHash::Md5);
    QByteArray grey;
    VDXGraphValues raw;
    raw.setFps(k.clip.fps);
    for (int i = 0; i < k.frames; ++i) {
        const double t = i / k.clip.fps;
        const cv::Mat frame = phantom::renderCarotid(k.clip, t);
        grey.resize(qsizetype(frame.total()));
        for (qsizetype p = 0; p < grey.size(); ++p)
            grey[p] = char(frame.data[4 * p + 2]);
        input.addData(grey);
        QString text;
        QPointF centre;
        double angle = 0;
        if (k.centre && i == 0) {
            imt.autoCenterRoi(phantom::viewOf(frame), centre, angle);
            text = QStringLiteral("centre=%1,%2 angle=%3 roi.y=%4 rotation=%5 | ")
                       .arg(exact(centre.x()), exact(centre.y()), exact(angle), QString::number(imt.roi().y),
                            exact(imt.rotation()));
        }
        const bool processed = imt.processFrame(phantom::viewOf(frame), t);
        // The plug-in then moves its ROI there, which sets the tracker's again.
        if (k.centre && i == 0)
            imt.setRoi(item.place(centre, k.roiWidth, item.item->roiHeight(), angle));
        text += QStringLiteral("processed=%1 ").arg(processed) + published(imt);
        r.figures << text;
        raw.append(imt.unfilteredDiameter() == FLT_MAX ? VDXGraphValues::nullValue()
                                                       : double(imt.unfilteredDiameter()));
    }
    if (!k.still) {
        VDXGraphValues smoothed;
        smoothed.setFps(k.clip.fps);
        TimedList pulses;
        imt.postProcessDiameter(&raw, &smoothed, &pulses);
        QStringList series;
        for (double v : *smoothed.data())
            series << exact(v);
        QStringList times;
        for (int i = 0; i < pulses.listSize(); ++i)
            times << exact(pulses.at(i).toDouble());
        r.figures << QStringLiteral("smoothed=[%1] pulses=[%2]")
                         .arg(series.join(QLatin1Char(' ')), times.join(QLatin1Char(' ')));
    }
    r.input = input.result().toHex().left(16);
    return r;
}

struct Recorded
{
    QByteArray input;
    QList<QByteArray> figures;
};

QMap<QString, Recorded> readRecording()
{
    QMap<QString, Recorded> out;
    QFile f(QString::fromLatin1(kRecording));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() != 3)
            continue;
        out.insert(QString::fromUtf8(parts[0]), Recorded{parts[1], parts[2].split(' ')});
    }
    return out;
}

} // namespace

class TestTamselFigures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void asRecorded_data();
    void asRecorded();

private:
    QString m_recordTo;
    QMap<QString, Recorded> m_recorded;
};

void TestTamselFigures::initTestCase()
{
    m_recordTo = qEnvironmentVariable("VDX_RECORD_FIGURES");
    if (!m_recordTo.isEmpty()) {
        QFile f(m_recordTo);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
        QFile values(m_recordTo + QStringLiteral(".values"));
        QVERIFY(values.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
        f.write("# The carotid tracker's figures on its phantom clips (tst_tamsel_figures).\n"
                "# Per clip: its name, a digest of its input frames, then a digest of the\n"
                "# values of each frame and last of the re-filtered series, in order.\n");
        return;
    }
    m_recorded = readRecording();
    QVERIFY2(!m_recorded.isEmpty(), kRecording);
}

void TestTamselFigures::asRecorded_data()
{
    QTest::addColumn<int>("index");
    for (qsizetype i = 0; i < cases().size(); ++i)
        QTest::newRow(qPrintable(cases()[i].first)) << int(i);
}

void TestTamselFigures::asRecorded()
{
    QFETCH(int, index);
    const QString &name = cases()[index].first;
    const Run r = run(cases()[index].second);
    QList<QByteArray> digests;
    for (const QString &f : r.figures)
        digests << digest(f);

    if (!m_recordTo.isEmpty()) {
        QFile f(m_recordTo);
        QVERIFY(f.open(QIODevice::Append | QIODevice::Text));
        f.write(name.toUtf8() + '\t' + r.input + '\t' + digests.join(' ') + '\n');
        QFile values(m_recordTo + QStringLiteral(".values"));
        QVERIFY(values.open(QIODevice::Append | QIODevice::Text));
        for (qsizetype i = 0; i < r.figures.size(); ++i)
            values.write(QStringLiteral("%1 %2: %3\n").arg(name).arg(i).arg(r.figures[i]).toUtf8());
        return;
    }
    QVERIFY2(m_recorded.contains(name), qPrintable(QStringLiteral("no recording of ") + name));
    const Recorded &was = m_recorded[name];
    QVERIFY2(r.input == was.input, "the phantom drew other frames than those recorded: the recording no "
                                   "longer describes this clip");
    QCOMPARE(digests.size(), was.figures.size());
    for (qsizetype i = 0; i < digests.size(); ++i) {
        if (digests[i] != was.figures[i])
            QFAIL(qPrintable(QStringLiteral("entry %1 of %2 differs from the recording; it now reads: %3")
                                 .arg(i)
                                 .arg(digests.size())
                                 .arg(r.figures[i])));
    }
}

QTEST_MAIN(TestTamselFigures)
#include "tst_tamsel_figures.moc"
