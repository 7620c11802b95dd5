// The carotid documents as data: the stiffness computations, the property
// rules, the round trip through the document base, the older exchange
// streams and the refusal of bad files.

#include "../../VDX_Common/studies/studiesfixture.h"
#include "documentfill.h"

#include "documentregistration.h"
#include "vdxcarotiddocumentimt.h"
#include "vdxcarotiddocumentplaque.h"
#include "vdxcarotiddocumentstiffnessandimt.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using vdxtest::Archive;
using vdxtest::StudyWorld;
using Doc = VDXCarotidDocumentStiffnessAndIMT;

namespace {

// Stands for "no value" in the expected columns of the tables below.
const double M = VDXModel::nullValue();

QVariantList pulse(double foot, double peak, double end, bool valid = true)
{
    return {foot, peak, end, valid};
}

// A null is never within tolerance of a number: as soon as one side is null, both have to be
// equal. This lets the tables list nulls and numbers in the same column.
bool near(double a, double b, double tolerance)
{
    if (!VDXModel::isValid(a) || !VDXModel::isValid(b))
        return a == b;
    return std::abs(a - b) <= tolerance;
}

// A 10 fps clip of 3 s: the diameter is 6 + frame/100 mm (6.00 ... 6.29), the
// IMT 0.5 mm with 0.9 mm in frames 10 to 14, the velocities constant.
void fillClip(Doc &d)
{
    // At 10 fps frame i lies at i/10 s, so a pulse time of 1.5 s reads frame 15, a diameter of
    // 6.15. The steady rise gives each frame its own diameter, which makes a result that is off by
    // one frame visible.
    QList<double> diameter, imt;
    for (int i = 0; i < 30; ++i) {
        diameter << 6.0 + i / 100.0;
        imt << (i >= 10 && i <= 14 ? 0.9 : 0.5);
    }
    d.setInstantDiameter(vdxtest::series(diameter, 10));
    d.setImt(vdxtest::series(imt, 10));
    d.setVelocityPositive(vdxtest::series(QList<double>(30, 40.0), 10));
    d.setVelocityNegative(vdxtest::series(QList<double>(30, -10.0), 10));
    d.setVelocityMax(vdxtest::series(QList<double>(30, 80.0), 10));
    d.setVelocityMin(vdxtest::series(QList<double>(30, -20.0), 10));
    d.setVelocityEd(vdxtest::series(QList<double>(30, 15.0), 10));
    // Together with the end time this sets the evaluated interval: 2.9 - 2.0 = 0.9 s, so frames 9
    // to 29 count.
    d.setMaxDuration(2.0);
    d.setEndTime(2.9);
}

} // namespace

// Qt Test runs a slot once for each row that its _data slot adds, and QFETCH picks the columns of
// the current row by name. The document under test is built anew inside each slot, so rows do not
// influence each other.
class TestCarotidDocuments : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots, so the document types are registered before
    // a document is created, saved or streamed.
    void initTestCase() { vdx::registerCarotidDocumentTypes(); }

    void results_data();
    void results();
    void implicitValues_data();
    void implicitValues();
    void interval();
    void propertyRules();
    void seriesTwins();
    void roundTrip_data();
    void roundTrip();
    void olderStiffnessStreams();
    void olderImtAndPlaqueStreams();
    void refusedStreams_data();
    void refusedStreams();
    void badDocumentFiles();
};

void TestCarotidDocuments::results_data()
{
    QTest::addColumn<double>("ds");
    QTest::addColumn<double>("dd");
    QTest::addColumn<double>("imt");
    QTest::addColumn<int>("ps");
    QTest::addColumn<int>("pd");
    // Expected: distension, pressure change, area change, compliance,
    // distensibility, stiffness, Young's modulus.
    QTest::addColumn<QList<double>>("expected");

    // Traced: 40 mmHg is 5.33 kPa, and pi/4 (7.0² - 6.5²) = 5.30 is the area change. Compliance is
    // 5.30 / 5.33 = 0.994; divided by the diastolic area of 33.18 and multiplied by 1000 it gives
    // a distensibility of 29.96. The wall is a ring inside the diastolic diameter, pi (3.25² -
    // 2.65²) = 11.12, so the modulus is 3 (1 + 33.18 / 11.12) / 0.0299581, about 398.9.
    QTest::newRow("reference") << 7.0 << 6.5 << 0.6 << 120 << 80
                               << QList<double>{0.5, 5.33289472, 5.3014376, 0.994102, 29.9581, 5.61162, 398.93};
    // Without a positive pressure difference the pressure change is null, and so is whatever
    // divides by it. The distension and the area change need diameters alone and stay.
    QTest::newRow("Ps equal Pd") << 7.0 << 6.5 << 0.6 << 80 << 80 << QList<double>{0.5, M, 5.3014376, M, M, M, M};
    QTest::newRow("Ps below Pd") << 7.0 << 6.5 << 0.6 << 70 << 80 << QList<double>{0.5, M, 5.3014376, M, M, M, M};
    QTest::newRow("no pressures") << 7.0 << 6.5 << 0.6 << 0 << 0 << QList<double>{0.5, M, 5.3014376, M, M, M, M};
    // A pressure of 0 means "not entered". Taken as a number it would give a difference of 120 and
    // plausible but wrong results.
    QTest::newRow("diastolic not entered")
        << 7.0 << 6.5 << 0.6 << 120 << 0 << QList<double>{0.5, M, 5.3014376, M, M, M, M};
    // The pressure change does not depend on the diameters, so it is the one result left when
    // either diameter is missing.
    QTest::newRow("no systolic diameter")
        << M << 6.5 << 0.6 << 120 << 80 << QList<double>{M, 5.33289472, M, M, M, M, M};
    QTest::newRow("no diastolic diameter")
        << 7.0 << M << 0.6 << 120 << 80 << QList<double>{M, 5.33289472, M, M, M, M, M};
    // The wall thickness enters Young's modulus alone, so a missing IMT leaves the other six
    // results untouched.
    QTest::newRow("no IMT") << 7.0 << 6.5 << M << 120 << 80
                            << QList<double>{0.5, 5.33289472, 5.3014376, 0.994102, 29.9581, 5.61162, M};
    // A vessel that narrows in systole has no pulse-wave velocity.
    QTest::newRow("Ds below Dd") << 6.5 << 7.0 << 0.6 << 120 << 80
                                 << QList<double>{-0.5, 5.33289472, -5.3014376, -0.994102, -25.8312, M, -486.633};
    // A zero distension is a valid result and gives zero area change, compliance and
    // distensibility. Stiffness and Young's modulus divide by the distensibility, so they become
    // null instead of infinite.
    QTest::newRow("no distension") << 6.5 << 6.5 << 0.6 << 120 << 80
                                   << QList<double>{0.0, 5.33289472, 0.0, 0.0, 0.0, M, M};
}

void TestCarotidDocuments::results()
{
    QFETCH(double, ds);
    QFETCH(double, dd);
    QFETCH(double, imt);
    QFETCH(int, ps);
    QFETCH(int, pd);
    QFETCH(QList<double>, expected);
    Doc d;
    d.setMeanSystolicDiameter(ds);
    d.setMeanDiastolicDiameter(dd);
    d.setMeanImt(imt);
    d.setSystolicPressure(ps);
    d.setDiastolicPressure(pd);
    // The spy starts after the setters, so it counts what computeResults emits and nothing else.
    // One signal is expected for the whole set of results, not one per value.
    QSignalSpy stiffness(&d, &Doc::stiffnessChanged);
    d.computeResults();
    QCOMPARE(stiffness.count(), 1);
    // The order must match the "expected" column and the tolerances below, since the three lists
    // are compared by index.
    const QList<double> got{d.distension(),     d.pressureVariation(), d.lumenAreaVariation(), d.compliance(),
                            d.distensibility(), d.stiffness(),         d.youngsModulus()};
    // The tolerances follow the rounding of the expected numbers: the first two are given exactly,
    // while the modulus is known to a few digits only.
    const QList<double> tolerance{1e-12, 1e-12, 1e-6, 1e-5, 1e-3, 1e-4, 0.01};
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(
            near(got[i], expected[i], tolerance[i]),
            qPrintable(QStringLiteral("result %1: %2 instead of %3").arg(i).arg(got[i], 0, 'g', 10).arg(expected[i])));
}

void TestCarotidDocuments::implicitValues_data()
{
    QTest::addColumn<QVariantList>("pulses");
    QTest::addColumn<QVariantList>("exclusions");
    QTest::addColumn<double>("meanDiameter");
    QTest::addColumn<double>("systolic");
    QTest::addColumn<double>("diastolic");
    QTest::addColumn<double>("meanImt");
    QTest::addColumn<double>("maxImt");

    // Interval [0.9, 2.9]: frames 9 to 29. IMT mean over it: 5 frames of 0.9
    // and 16 of 0.5.
    const double imtMean = (5 * 0.9 + 16 * 0.5) / 21.0;
    // Cycle 1.0-1.5-2.0: mean of frames 10..19 = 6.145, peak 6.15, foot 6.10.
    QTest::newRow("one cycle") << QVariantList{pulse(1.0, 1.5, 2.0)} << QVariantList{} << 6.145 << 6.15 << 6.10
                               << imtMean << 0.9;
    // The second cycle covers frames 20 to 27, with a mean of 6.235. The end frame belongs to the
    // next cycle. The cycle means are averaged without weights: (6.145 + 6.235) / 2 = 6.19,
    // whereas weighting by 10 and 8 frames would give 6.185.
    QTest::newRow("two cycles") << QVariantList{pulse(1.0, 1.5, 2.0), pulse(2.0, 2.3, 2.8)} << QVariantList{}
                                << (6.145 + 6.235) / 2 << (6.15 + 6.23) / 2 << (6.10 + 6.20) / 2 << imtMean << 0.9;
    // One cycle is left. The first starts at 0.5 s, before the interval begins at 0.9 s; the third
    // is marked invalid; the last ends at 3.0 s, after the end time of 2.9 s.
    QTest::newRow("excluded and outside cycles ignored")
        << QVariantList{pulse(0.5, 1.0, 1.5), pulse(1.0, 1.5, 2.0), pulse(2.0, 2.3, 2.8, false), pulse(2.5, 2.8, 3.0)}
        << QVariantList{} << 6.145 << 6.15 << 6.10 << imtMean << 0.9;
    // A cycle whose end equals its peak is incomplete. Its foot and peak samples, 6.20 and 6.25,
    // still count, but it has no length to take a mean diameter over.
    QTest::newRow("only the trailing incomplete cycle")
        << QVariantList{pulse(2.0, 2.5, 2.5)} << QVariantList{} << M << 6.25 << 6.20 << imtMean << 0.9;
    QTest::newRow("no cycle") << QVariantList{} << QVariantList{} << M << M << M << imtMean << 0.9;
    // Both ends of an exclusion count: 1.0 to 1.4 s must remove frames 10 to 14. If frame 14
    // stayed, the maximum would still be 0.9. The diameters do not change, as exclusions apply to
    // the IMT.
    QTest::newRow("exclusion of the thick stretch")
        << QVariantList{pulse(1.0, 1.5, 2.0)} << QVariantList{QVariantList{1.0, 1.4}} << 6.145 << 6.15 << 6.10 << 0.5
        << 0.5;
    // With no IMT sample left the statistics must turn null, not zero.
    QTest::newRow("exclusion over the whole interval")
        << QVariantList{pulse(1.0, 1.5, 2.0)} << QVariantList{QVariantList{0.0, 3.0}} << 6.145 << 6.15 << 6.10 << M
        << M;
}

void TestCarotidDocuments::implicitValues()
{
    QFETCH(QVariantList, pulses);
    QFETCH(QVariantList, exclusions);
    Doc d;
    fillClip(d);
    d.setPulses(pulses);
    d.setImtEditing(exclusions);
    // Created after the clip, the pulses and the exclusions are set, so that just the signals of
    // computeImplicitValues are counted.
    QSignalSpy diameter(&d, &Doc::meanDiameterChanged);
    d.computeImplicitValues();
    QCOMPARE(diameter.count(), 1);
    QFETCH(double, meanDiameter);
    QFETCH(double, systolic);
    QFETCH(double, diastolic);
    QFETCH(double, meanImt);
    QFETCH(double, maxImt);
    QVERIFY2(near(d.meanDiameter(), meanDiameter, 1e-9), qPrintable(QString::number(d.meanDiameter(), 'g', 12)));
    QVERIFY(near(d.meanSystolicDiameter(), systolic, 1e-9));
    QVERIFY(near(d.meanDiastolicDiameter(), diastolic, 1e-9));
    QVERIFY2(near(d.meanImt(), meanImt, 1e-9), qPrintable(QString::number(d.meanImt(), 'g', 12)));
    QVERIFY(near(d.maxImt(), maxImt, 1e-12));
    // The minimum and the deviation have no column of their own. They must be null exactly when
    // the mean is, as in the row that excludes the whole interval.
    QCOMPARE(VDXModel::isValid(d.minImt()), VDXModel::isValid(meanImt));
    QCOMPARE(VDXModel::isValid(d.stdImt()), VDXModel::isValid(meanImt));
    // Velocities are computed whatever the cycles.
    QCOMPARE(d.meanPosVel(), 40.0);
    QCOMPARE(d.meanNegVel(), -10.0);
    QCOMPARE(d.maxVel(), 80.0);
    QCOMPARE(d.minVel(), -20.0);
    QCOMPARE(d.edVel(), 15.0);
    // The stored series keep every sample.
    QCOMPARE(d.imt().data()->at(12), 0.9);
    d.setSystolicPressure(120);
    d.setDiastolicPressure(80);
    // computeResults works on the means that computeImplicitValues has just stored, so it has to
    // come second.
    d.computeResults();
    // With both pressures entered, the modulus needs the two diameters and the IMT. The systolic
    // column speaks for both diameters, as the rows have them either both valid or both null. The
    // row with the incomplete cycle still yields a modulus although its mean diameter is null.
    QCOMPARE(VDXModel::isValid(d.youngsModulus()), VDXModel::isValid(systolic) && VDXModel::isValid(meanImt));
}

void TestCarotidDocuments::interval()
{
    Doc d;
    QCOMPARE(d.maxDuration(), 10.0);
    QCOMPARE(d.startTime(), 0.0);
    QSignalSpy start(&d, &Doc::startTimeChanged);
    // The start time follows from end time minus maximum duration, but not below zero: 4.0 - 10.0
    // is cut to 0, while 12.5 - 10.0 gives 2.5.
    d.setEndTime(4.0);
    QCOMPARE(d.startTime(), 0.0);
    d.setEndTime(12.5);
    QCOMPARE(d.startTime(), 2.5);
    d.setMaxDuration(2.0);
    QCOMPARE(d.startTime(), 10.5);
    d.setMaxDuration(2.0);
    // Four setter calls give three signals, while the start time moved just twice, to 2.5 and to
    // 10.5. The signal is thus tied to the inputs and not strictly to a new start time.
    QCOMPARE(start.count(), 3);

    // One missing foot or peak sample leaves that cycle out of that mean only.
    fillClip(d);
    VDXGraphValues diameter = d.instantDiameter();
    // Frame 10 is the foot of the first cycle. The call replaces the sample and does not shift the
    // later ones: the peaks checked below are still found in frames 15 and 23.
    diameter.insert(M, 10);
    d.setInstantDiameter(diameter);
    d.setPulses({pulse(1.0, 1.5, 2.0), pulse(2.0, 2.3, 2.8)});
    d.computeImplicitValues();
    // Only the second cycle still has a foot sample, so its 6.20 stands alone, while both peaks
    // still enter the systolic mean.
    QVERIFY(near(d.meanDiastolicDiameter(), 6.20, 1e-9));
    QVERIFY(near(d.meanSystolicDiameter(), (6.15 + 6.23) / 2, 1e-9));
    // The real samples end at 6.29, so a mean of 7 or more would show that the null marker had
    // been added in as a large number.
    QVERIFY(d.meanDiameter() < 7.0);
}

void TestCarotidDocuments::propertyRules()
{
    VDXCarotidDocumentIMT imt;
    QSignalSpy roi(&imt, &VDXCarotidDocumentIMT::roiDiameterChanged);
    QSignalSpy li(&imt, &VDXCarotidDocumentIMT::pointsLIDiameterChanged);
    QSignalSpy mean(&imt, &VDXCarotidDocumentIMT::imtChanged);
    QSignalSpy diameter(&imt, &VDXCarotidDocumentIMT::instantDiameterChanged);
    const RectExt r(1, 2, 3, 4, 5);
    imt.setRoiDiameter(r);
    imt.setRoiDiameter(r);
    // Setting an equal region signals again, unlike the point list below, which signals on a real
    // change. Code that listens to the region must cope with repeated signals.
    QCOMPARE(roi.count(), 2);
    const QVariantList points{QPointF(1, 2), QPointF(3, 4)};
    imt.setPointsDiameterLI(points);
    imt.setPointsDiameterLI(points);
    QCOMPARE(li.count(), 1);
    imt.resetPointsDiameterLI();
    QVERIFY(imt.pointsDiameterLI().isEmpty());
    imt.setMeanIMT(0.7);
    imt.setMeanIMT(0.7);
    imt.setMaxIMT(0.9);
    // The three calls above give one imtChanged between them, not one for each call.
    QCOMPARE(mean.count(), 1);
    // The mean diameter has no signal of its own here: it announces itself through the signal of
    // the diameter series.
    imt.setMeanDiameter(6.1);
    QCOMPARE(diameter.count(), 1);
    imt.setDiameterCalibrationLine(QPointF(1, 2), QPointF(3, 4));
    QCOMPARE(imt.getDiameterCalibrationLineP2(), QPointF(3, 4));
    // An unplaced centre point starts at (-10, -10), and an unset calibration value is null, so
    // neither looks like a real entry.
    QCOMPARE(imt.centerPoint0(), QPointF(-10, -10));
    QVERIFY(!VDXModel::isValid(imt.diameter_CalibrationValue()));

    VDXCarotidDocumentPlaque plaque;
    // -1 marks a grey level that has not been set, since 0 would be a possible value.
    QCOMPARE(plaque.blackValue(), -1);
    plaque.setCalibrationLine(QPointF(0, 0), QPointF(0, 5));
    plaque.setBorder0(QPolygonF({QPointF(1, 1), QPointF(2, 2)}));
    QCOMPARE(plaque.getBorder0Size(), 2);
    QCOMPARE(plaque.getCenterLineSize(), 0);
    QCOMPARE(plaque.getCalibrationLineP2(), QPointF(0, 5));

    Doc stiff;
    QSignalSpy pulses(&stiff, &Doc::pulsesChanged);
    QSignalSpy pressure(&stiff, &Doc::systolicPressureChanged);
    stiff.setPulses(QVariantList{pulse(1, 2, 3)});
    // The second list is a separate object with equal contents. It must not signal, so the setter
    // has to compare by value.
    stiff.setPulses(QVariantList{pulse(1, 2, 3)});
    stiff.setSystolicPressure(120);
    stiff.setSystolicPressure(120);
    QCOMPARE(pulses.count(), 1);
    QCOMPARE(pressure.count(), 1);
    // Setting a result recomputes nothing.
    stiff.setMeanImt(0.8);
    QVERIFY(!VDXModel::isValid(stiff.youngsModulus()));
    QVERIFY(!stiff.dopplerEnabled());
    QVERIFY(!VDXModel::isValid(stiff.calibrationValueDopplerX()));
}

void TestCarotidDocuments::seriesTwins()
{
    // The pointer twin gives QML the member itself; writing it copies.
    Doc d;
    const QMetaObject *meta = d.metaObject();
    int values = 0, pointers = 0;
    // Two entries of the property table share one name, and a lookup by name would find just one
    // of them. The loop visits the whole table and tells them apart by type.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (qstrcmp(p.name(), "instantDiameter") != 0)
            continue;
        if (p.metaType() == QMetaType::fromType<VDXGraphValues *>()) {
            ++pointers;
            // The pointer must stay out of storage; otherwise the series would be written twice
            // and an address would end up in the stream.
            QVERIFY(!p.isStored());
            // Comparing addresses proves that the reader gets the document's own series and not a
            // temporary copy.
            QCOMPARE(p.read(&d).value<VDXGraphValues *>(), &d.instantDiameter());
            VDXGraphValues other = vdxtest::series({1, 2, 3});
            QVERIFY(p.write(&d, QVariant::fromValue(&other)));
            // Writing a null pointer is accepted and ignored. The check after the loop still finds
            // the three samples copied from `other`, which no longer exists by then.
            QVERIFY(p.write(&d, QVariant::fromValue<VDXGraphValues *>(nullptr)));
        } else {
            ++values;
            QVERIFY(p.isStored());
        }
    }
    QCOMPARE(values, 1);
    QCOMPARE(pointers, 1);
    QCOMPARE(d.instantDiameter().data()->size(), 3);
    d.resetInstantDiameter();
    QCOMPARE(d.instantDiameter().data()->size(), 0);

    VDXCarotidDocumentIMT imt;
    VDXGraphValues buffer = vdxtest::series({4, 5});
    imt.setPwVelBufferPtr(&buffer);
    // The same rule when the setter is called directly: null leaves the buffer with its two
    // samples, and emptying it takes an explicit reset.
    imt.setPwVelBufferPtr(nullptr);
    QCOMPARE(imt.pwVelBuffer().data()->size(), 2);
    imt.resetPwVelBuffer();
    QCOMPARE(imt.pwVelBuffer().data()->size(), 0);
}

void TestCarotidDocuments::roundTrip_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("stiffness") << Doc::kDocumentType;
    QTest::newRow("IMT") << VDXCarotidDocumentIMT::kDocumentType;
    QTest::newRow("plaque") << VDXCarotidDocumentPlaque::kDocumentType;
}

// Returns an unowned object that the caller must hand to a study or a smart pointer. A type other
// than the first two gives a plaque document, so a new type needs its own branch here.
static StudyDocument *newDocument(const QString &type)
{
    if (type == Doc::kDocumentType)
        return new Doc();
    if (type == VDXCarotidDocumentIMT::kDocumentType)
        return new VDXCarotidDocumentIMT();
    return new VDXCarotidDocumentPlaque();
}

void TestCarotidDocuments::roundTrip()
{
    QFETCH(QString, type);
    StudyWorld world;
    StudyEntity *study = world.newStudy();
    // The study owns its documents.
    StudyDocument *doc = newDocument(type);
    vdxtest::fillAll(*doc);
    // fillAll leaves out what the base class declares, so the notes are set by hand here and
    // compared by hand after loading.
    doc->setNotes(QStringLiteral("two cycles left out"));
    doc->setCreatorId(world.op);
    study->addDocument(doc);
    QVERIFY(doc->save());
    // The second document is not added to the study, so it needs an owner of its own. It starts
    // from defaults, and whatever matches the source must have come from the file.
    std::unique_ptr<StudyDocument> back(newDocument(type));
    QVERIFY(back->load(doc->id()));
    QCOMPARE(vdxtest::differences(*doc, *back), QStringList());
    QCOMPARE(back->notes(), doc->notes());
    // The entity stream begins with the class's magic and version.
    QFile file(doc->documentFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDataStream in(&file);
    // No stream version is set, as a quint32 has the same bytes in every QDataStream format.
    quint32 magic = 0, version = 0;
    in >> magic >> version;
    QCOMPARE(magic, doc->getClassMagic());
    QCOMPARE(version, doc->getClassVersion());
    // This also deletes `doc`, so the checks that read it have to come before. It runs while the
    // world the study came from still exists.
    delete study;
}

void TestCarotidDocuments::olderStiffnessStreams()
{
    Doc source;
    vdxtest::fillAll(source);
    source.setNotes(QStringLiteral("kept"));

    // Version 2: Qt 5.12 format, no Doppler properties.
    const QSet<QByteArray> absent2{"selected",
                                   "velocityPositive",
                                   "velocityNegative",
                                   "velocityMax",
                                   "velocityMin",
                                   "velocityEd",
                                   "pwVelBuffer",
                                   "pwVelStartTime",
                                   "pwVelEndTime",
                                   "unfilteredDiameter",
                                   "meanPosVel",
                                   "meanNegVel",
                                   "maxVel",
                                   "minVel",
                                   "edVel",
                                   "dopplerEnabled",
                                   "roisDoppler",
                                   "dopplerX_CalibrationLines",
                                   "dopplerY_CalibrationLines",
                                   "calibrationValueDopplerX",
                                   "calibrationValueDopplerY",
                                   "pointsDoppler",
                                   "posPeakPointsDoppler",
                                   "negPeakPointsDoppler",
                                   "edPeakPointsDoppler",
                                   "updateLines",
                                   "zeroLines"};
    QByteArray bytes = vdxtest::olderExchangeStream(source, Doc::kClassMagic, 2, absent2, QDataStream::Qt_5_12);
    {
        QDataStream in(bytes);
        // The stream is deliberately left at the 6.0 format although the properties were written
        // as 5.12: the import has to switch the format itself once it has read version 2.
        in.setVersion(QDataStream::Qt_6_0);
        Doc d;
        quint32 magic = 0, version = 0;
        QVERIFY(VDXModel::importObject(in, &d, magic, version));
        QCOMPARE(version, 2u);
        // Reaching the exact end proves that the import expects the same properties as were
        // written. One too few would leave bytes over, and one too many would run out of data.
        QVERIFY(in.atEnd());
        QCOMPARE(d.pulses(), source.pulses());
        QCOMPARE(d.youngsModulus(), source.youngsModulus());
        // The source had a value here, but the stream does not contain it, so the document must
        // show the default of a new one.
        QVERIFY(!(d.zeroLines() != Doc().zeroLines()));
        QCOMPARE(d.notes(), QStringLiteral("kept"));
        QVERIFY(!d.dopplerEnabled());
        QVERIFY(!VDXModel::isValid(d.calibrationValueDopplerX()));
        QVERIFY(!VDXModel::isValid(d.calibrationValueDopplerY()));
        QVERIFY(!VDXModel::isValid(d.meanPosVel()));
        QCOMPARE(d.calibrationValue(), source.calibrationValue());
    }
    // Version 1: the stream format as the caller set it, fewer properties.
    const QSet<QByteArray> absent1{"id_vdx",
                                   "creator_id",
                                   "last_modifier_id",
                                   "picture",
                                   "notes",
                                   "pointsDiameterMA",
                                   "calibrationLines",
                                   "calibrationValue",
                                   "centerPoints",
                                   "maxImt",
                                   "minImt",
                                   "stdImt",
                                   "velocityPositive",
                                   "velocityNegative",
                                   "velocityMax",
                                   "velocityMin",
                                   "velocityEd",
                                   "pwVelBuffer",
                                   "pwVelStartTime",
                                   "pwVelEndTime",
                                   "unfilteredDiameter",
                                   "meanPosVel",
                                   "meanNegVel",
                                   "maxVel",
                                   "minVel",
                                   "edVel",
                                   "dopplerEnabled",
                                   "roisDoppler",
                                   "dopplerX_CalibrationLines",
                                   "dopplerY_CalibrationLines",
                                   "calibrationValueDopplerX",
                                   "calibrationValueDopplerY",
                                   "pointsDoppler",
                                   "posPeakPointsDoppler",
                                   "negPeakPointsDoppler",
                                   "edPeakPointsDoppler",
                                   "updateLines",
                                   "zeroLines"};
    // A QSet silently merges duplicates, so the count catches a name that was entered twice or
    // lost while editing the list. Unlike the version 2 set, this one does not contain "selected".
    QCOMPARE(absent1.size(), 38);
    bytes = vdxtest::olderExchangeStream(source, Doc::kClassMagic, 1, absent1, QDataStream::Qt_6_0);
    {
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_6_0);
        Doc d;
        // Version 1 has no notes. The text set beforehand must be gone after the import, which
        // shows that missing properties are cleared and not left from earlier use.
        d.setNotes(QStringLiteral("old"));
        quint32 magic = 0, version = 0;
        QVERIFY(VDXModel::importObject(in, &d, magic, version));
        QVERIFY(in.atEnd());
        QCOMPARE(d.meanImt(), source.meanImt());
        QCOMPARE(d.pulses(), source.pulses());
        QVERIFY(!VDXModel::isValid(d.calibrationValue()));
        QVERIFY(!VDXModel::isValid(d.maxImt()));
        QVERIFY(!VDXModel::isValid(d.minImt()));
        QVERIFY(!VDXModel::isValid(d.stdImt()));
        QCOMPARE(d.notes(), QString());
    }
    // Cut short: false, never a crash.
    bytes.chop(bytes.size() / 2);
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    Doc d;
    quint32 magic = 0, version = 0;
    // Qt Test must be told of the message before it appears, and the test fails if it does not
    // come. The pattern accepts both wordings and leaves the property name open, so it does not
    // depend on where the cut falls.
    QTest::ignoreMessage(
        QtDebugMsg, QRegularExpression(
                        "^(Truncated|Refused) stream data for class VDXCarotidDocumentStiffnessAndIMT at property "));
    QVERIFY(!VDXModel::importObject(in, &d, magic, version));
    // importVersion is for older layouts: 3 is the current version of this class and is refused
    // here.
    QCOMPARE(d.importVersion(in, 3), false);
}

void TestCarotidDocuments::olderImtAndPlaqueStreams()
{
    VDXCarotidDocumentIMT imtSource;
    vdxtest::fillAll(imtSource);
    const QSet<QByteArray> absentImt{"selected",
                                     "meanPosVel",
                                     "meanNegVel",
                                     "maxVel",
                                     "minVel",
                                     "edVel",
                                     "pwVelBuffer",
                                     "pwVelStartTime",
                                     "pwVelEndTime",
                                     "dopplerEnabled",
                                     "roiDoppler",
                                     "dopplerX_CalibrationLineP0",
                                     "dopplerX_CalibrationLineP1",
                                     "dopplerX_CalibrationLogicalLength",
                                     "dopplerX_CalibrationValue",
                                     "dopplerY_CalibrationLineP0",
                                     "dopplerY_CalibrationLineP1",
                                     "dopplerY_CalibrationLogicalLength",
                                     "dopplerY_CalibrationValue",
                                     "pointsDoppler",
                                     "posPeakPointsDoppler",
                                     "negPeakPointsDoppler",
                                     "edPeakPointsDoppler",
                                     "zeroline",
                                     "updateline"};
    // The properties are written in the 5.12 format while the reader below is set to 6.0, so here
    // too the import must change the format on its own.
    const QByteArray imtBytes =
        vdxtest::olderExchangeStream(imtSource, VDXCarotidDocumentIMT::kClassMagic, 1, absentImt, QDataStream::Qt_5_12);
    QDataStream in(imtBytes);
    in.setVersion(QDataStream::Qt_6_0);
    VDXCarotidDocumentIMT imt;
    quint32 magic = 0, version = 0;
    QVERIFY(VDXModel::importObject(in, &imt, magic, version));
    QVERIFY(in.atEnd());
    QCOMPARE(imt.meanIMT(), imtSource.meanIMT());
    QCOMPARE(imt.pointsDiameterMA(), imtSource.pointsDiameterMA());
    QCOMPARE(imt.roiDiameter(), imtSource.roiDiameter());
    // fillAll had switched this on in the source, so false shows that the value is the default and
    // was not read from a neighbouring property.
    QVERIFY(!imt.dopplerEnabled());
    QVERIFY(!VDXModel::isValid(imt.meanPosVel()));
    QVERIFY(imt.pointsDoppler().isEmpty());
    QCOMPARE(imt.roiDoppler(), RectExt());
    QDataStream empty(QByteArray{});
    QVERIFY(!imt.importVersion(empty, 2));
    QVERIFY(!imt.importVersion(empty, 3));

    VDXCarotidDocumentPlaque plaqueSource;
    vdxtest::fillAll(plaqueSource);
    // This older layout lacks a single property, so the comparison below can demand that nothing
    // of the plaque class itself differs.
    const QByteArray plaqueBytes = vdxtest::olderExchangeStream(plaqueSource, VDXCarotidDocumentPlaque::kClassMagic, 1,
                                                                {"selected"}, QDataStream::Qt_5_12);
    QDataStream pin(plaqueBytes);
    pin.setVersion(QDataStream::Qt_6_0);
    VDXCarotidDocumentPlaque plaque;
    QVERIFY(VDXModel::importObject(pin, &plaque, magic, version));
    QVERIFY(pin.atEnd());
    QCOMPARE(vdxtest::differences(plaqueSource, plaque), QStringList());
    QVERIFY(!plaque.importVersion(empty, 2));
}

void TestCarotidDocuments::refusedStreams_data()
{
    QTest::addColumn<quint32>("magic");
    QTest::addColumn<quint32>("version");
    // Version 3 is the current one, so 4 stands for a file from a later program, and 0 lies below
    // the first version. The last row has an acceptable version but the magic of another class.
    QTest::newRow("newer version") << Doc::kClassMagic << 4u;
    QTest::newRow("version 0") << Doc::kClassMagic << 0u;
    QTest::newRow("IMT magic") << VDXCarotidDocumentIMT::kClassMagic << 3u;
}

void TestCarotidDocuments::refusedStreams()
{
    QFETCH(quint32, magic);
    QFETCH(quint32, version);
    Doc source;
    vdxtest::fillAll(source);
    // Nothing is left out of the body, so a refusal comes from the header and not from missing
    // data.
    const QByteArray bytes = vdxtest::olderExchangeStream(source, magic, version, {}, QDataStream::Qt_6_0);
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    Doc d;
    quint32 m = 0, v = 0;
    QVERIFY(!VDXModel::importObject(in, &d, m, v));
    // The source has a mean IMT, so a null here shows that the refused stream did not get as far
    // as changing the document.
    QVERIFY(!VDXModel::isValid(d.meanImt()));
}

void TestCarotidDocuments::badDocumentFiles()
{
    StudyWorld world;
    StudyEntity *study = world.newStudy();
    auto *doc = new Doc();
    fillClip(*doc);
    doc->setCreatorId(world.op);
    study->addDocument(doc);
    QVERIFY(doc->save());
    const QString path = doc->documentFilePath();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();

    // Replaces the file of the saved document and loads it by id into a new Doc, so no attempt
    // sees values from an earlier one. It uses `doc` by reference and must not be called once the
    // study is deleted.
    const auto loadWith = [&](const QByteArray &bytes) {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        f.close();
        Doc d;
        return d.load(doc->id());
    };
    // The control case: the unchanged bytes, written back the same way, load. The failures below
    // are therefore due to the contents and not to the rewriting.
    QVERIFY(loadWith(good));
    QTest::ignoreMessage(
        QtDebugMsg, QRegularExpression(
                        "^(Truncated|Refused) stream data for class VDXCarotidDocumentStiffnessAndIMT at property "));
    // A third of the file still contains the complete header, so the load gets past the magic and
    // fails among the properties.
    QVERIFY(!loadWith(good.left(good.size() / 3)));
    // A plaque document's file where a stiffness document is expected.
    VDXCarotidDocumentPlaque plaque;
    QByteArray foreign;
    {
        QDataStream out(&foreign, QIODevice::WriteOnly);
        out << plaque;
    }
    // Here the magic does not match, so the message names the class alone and no property.
    QTest::ignoreMessage(QtDebugMsg, "Invalid stream data for class VDXCarotidDocumentStiffnessAndIMT");
    QVERIFY(!loadWith(foreign));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Truncated stream data"));
    // Two bytes cannot fill the four-byte magic, so reading already fails at the header.
    QVERIFY(!loadWith(QByteArray("\x15\x02", 2)));
    delete study;
}

// Supplies main() with an application object and runs the slots. The class is declared in a source
// file, so its moc output has to be included after it.
QTEST_MAIN(TestCarotidDocuments)
#include "tst_carotid_documents.moc"
