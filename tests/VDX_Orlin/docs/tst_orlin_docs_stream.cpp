// The FMD and vasodilation documents in their stream formats: saved and
// reloaded through the document base, older exchange streams, newer ones
// refused, cut files turned away.

#include "../../VDX_Common/studies/studiesfixture.h"
#include "fmdfixture.h"

#include <QBuffer>
#include <QMetaProperty>
#include <QtTest>

using vdxtest::StudyWorld;

// Takes documents through their streams and compares them property by property. Everything runs
// over the meta-object: fillAll() gives the stored properties distinct values, differences() names
// those that do not match, and olderExchange() writes a stream by hand in the same order, leaving
// out what an old version lacked. A new property of a type that fillAll() handles is therefore
// covered without further work. Full files go through a study in an archive, while exchange
// streams stay in memory and are read by importBytes(). The stream types are registered once,
// before the first test.
class TestOrlinStream : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void saveAndReload_data();
    void saveAndReload();
    void pointerTwins();
    void olderExchangeStreams_data();
    void olderExchangeStreams();
    void newerVersionsRefused();
    void cutFilesRefused();
};

namespace {

// Gives every stored property of the document a value of its own, unlike
// the start values.
void fillAll(StudyDocument &doc)
{
    const QMetaObject *meta = doc.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        // The final properties are the pointer twins of the series. "selected" keeps its start
        // value, and olderExchangeStreams() counts on that.
        if (!p.isStored() || p.isFinal() || !p.isWritable() || qstrcmp(p.name(), "selected") == 0)
            continue;
        const int type = p.metaType().id();
        if (type == QMetaType::Double) {
            // The index makes each value different, so two properties read in the wrong order are
            // noticed. Property 12 gets 12.25, which a double holds exactly, and so == can be used
            // later.
            p.write(&doc, 0.25 + i);
        } else if (type == QMetaType::Int) {
            p.write(&doc, 100 + i);
        } else if (type == QMetaType::Bool) {
            p.write(&doc, true);
        } else if (type == QMetaType::QVariantList) {
            p.write(&doc, QVariantList{QVariantList{1.5, 2.5}});
        } else if (p.metaType() == QMetaType::fromType<VDXGraphValues>()) {
            VDXGraphValues s;
            s.setFps(50);
            s.append(i);
            // A missing value between two real ones, to show that the gap survives the stream in
            // its place.
            s.append(VDXModel::kNullValue);
            s.append(i + 0.125);
            p.write(&doc, QVariant::fromValue(s));
        } else if (p.metaType() == QMetaType::fromType<TimedList>()) {
            TimedList l;
            // One entry is a single point and the other a list of points, so both kinds pass
            // through the stream.
            l.append(QPointF(i, -i));
            l.append(QVariantList{QPointF(1, 2)});
            p.write(&doc, QVariant::fromValue(l));
        }
    }
    // Set by hand, as the loop above has no branch for strings.
    doc.setObjectName(QStringLiteral("fmd doc"));
    doc.setNotes(QStringLiteral("notes"));
}

// Names of the stored properties whose values differ.
QStringList differences(const StudyDocument &a, const StudyDocument &b, const QSet<QString> &skip = {})
{
    QStringList out;
    const QMetaObject *meta = a.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (!p.isStored() || p.isFinal() || skip.contains(QLatin1String(p.name())))
            continue;
        // Both documents must be of the same class, since the property found in the first is read
        // from both.
        const QVariant x = p.read(&a);
        const QVariant y = p.read(&b);
        bool differ = false;
        // These types are unwrapped and compared with their own operators. The picture is
        // recognised by name, because its setter takes a plain QVariant.
        if (p.metaType() == QMetaType::fromType<VDXGraphValues>())
            differ = x.value<VDXGraphValues>() != y.value<VDXGraphValues>();
        else if (p.metaType() == QMetaType::fromType<TimedList>())
            differ = x.value<TimedList>() != y.value<TimedList>();
        else if (qstrcmp(p.name(), "picture") == 0)
            differ = x.value<QImage>() != y.value<QImage>();
        else
            differ = x != y;
        if (differ)
            out << QLatin1String(p.name());
    }
    return out;
}

std::unique_ptr<StudyDocument> make(const QString &type)
{
    if (type == QLatin1String("FMD"))
        return std::make_unique<VDXFMDDocumentFMD>();
    // Any name other than "FMD" gives the vasodilation document.
    return std::make_unique<VDXFMDDocumentGTN>();
}

// An exchange stream as an older version of the suite wrote it: every stored
// property in meta-object order but those it did not have yet.
QByteArray olderExchange(const StudyDocument &doc, quint32 version, const QSet<QString> &notWritten)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The header comes first: the magic, then the version, which is what newerVersionsRefused()
    // overwrites.
    out << doc.getClassMagic() << version;
    // Qt's data stream format decides how a QVariant is encoded. Version 2 uses that of Qt 5.12
    // from here on; the other versions keep the stream's default.
    if (version == 2)
        out.setVersion(QDataStream::Qt_5_12);
    const QMetaObject *meta = doc.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        // Each value goes out as a QVariant, so its type is written with it. The order is that of
        // the meta-object, and moving a property in its class would change these bytes.
        if (p.isStored() && !notWritten.contains(QLatin1String(p.name())))
            out << p.read(&doc);
    }
    return bytes;
}

bool importBytes(const QByteArray &bytes, StudyDocument &into)
{
    QDataStream in(bytes);
    // The import needs places for the magic and version it finds; the tests only use its result.
    quint32 magic = 0, version = 0;
    return VDXModel::importObject(in, &into, magic, version);
}

const QSet<QString> kCalibration = {"calibrationValue", "calibrationValueDopplerX", "calibrationValueDopplerY"};

} // namespace

void TestOrlinStream::initTestCase()
{
    // Values such as VDXGraphValues and TimedList travel inside a QVariant, so this comes before
    // any test that saves or imports.
    fmdreport::registerStreamTypes();
}

void TestOrlinStream::saveAndReload_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("FMD") << "FMD";
    QTest::newRow("Vasodilation") << "Vasodilation";
}

void TestOrlinStream::saveAndReload()
{
    QFETCH(QString, type);
    StudyWorld w;
    QVERIFY(w.archive.ok);
    StudyEntity *study = w.newStudy();
    auto doc = make(type);
    fillAll(*doc);
    doc->setPicture(QVariant::fromValue(QImage(4, 3, QImage::Format_ARGB32)));
    // The study takes a plain pointer, and the test still needs the document for the comparison
    // after reloading.
    StudyDocument *raw = doc.release();
    study->addDocument(raw);
    QVERIFY(raw->save());

    auto back = make(type);
    // Loaded by its id alone, into a document that belongs to no study.
    QVERIFY(back->load(raw->id()));
    // Compared with an empty list rather than by count, so a failure prints the names of the
    // properties that differ.
    QCOMPARE(differences(*raw, *back), QStringList());
    // The flags are never stored.
    QCOMPARE(back->property("baselineAlert").toBool(), false);
    delete study;
}

void TestOrlinStream::pointerTwins()
{
    VDXFMDDocumentFMD d;
    const QMetaObject *meta = d.metaObject();
    int twins = 0;
    // Starts at 1 because each property is compared with the one before it.
    for (int i = 1; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        // A twin is a property of pointer type that directly follows another of the same name.
        if (!QByteArray(p.typeName()).endsWith('*') || qstrcmp(p.name(), meta->property(i - 1).name()) != 0)
            continue;
        // Being unstored and final is what makes fillAll(), differences() and the streams pass
        // over the twins; otherwise a series would be handled twice.
        QVERIFY(!p.isStored() && p.isFinal());
        ++twins;
    }
    // Has to be raised when a series with a twin is added, so that the loop cannot pass by finding
    // none.
    QCOMPARE(twins, 22);
    // Writing the twin copies the series into the held one; null is ignored.
    VDXGraphValues s;
    s.append(4.1);
    // The twin stands directly after its series, hence + 1.
    const int twin = meta->indexOfProperty("meanDiameter") + 1;
    QVERIFY(meta->property(twin).write(&d, QVariant::fromValue(&s)));
    QCOMPARE(d.meanDiameter().data()->size(), 1);
    // Reading gives the address of the held series, not that of s, so the write copied the content
    // and did not swap the pointer.
    QCOMPARE(meta->property(twin).read(&d).value<VDXGraphValues *>(), d.meanDiameterPtr());
    d.setMeanDiameterPtr(nullptr);
    // Still the one sample written above, so null did not clear the series.
    QCOMPARE(d.meanDiameter().data()->size(), 1);
}

void TestOrlinStream::olderExchangeStreams_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("notWritten");
    QTest::addColumn<QStringList>("atStart"); // properties that keep their start values

    const QStringList v1Common = {"id_vdx",
                                  "creator_id",
                                  "last_modifier_id",
                                  "picture",
                                  "notes",
                                  "calibrationLines",
                                  "dopplerX_CalibrationLines",
                                  "dopplerY_CalibrationLines",
                                  "calibrationValue",
                                  "calibrationValueDopplerX",
                                  "calibrationValueDopplerY",
                                  "velocityMax",
                                  "velocityMin",
                                  "velocityEd",
                                  "pwVelBuffer",
                                  "pwVelStartTime",
                                  "pwVelEndTime",
                                  "edPeakPointsDoppler"};
    const QStringList peaks = {"posPeakPointsDoppler", "negPeakPointsDoppler", "updateLines"};
    const QStringList v2Common = {"selected",    "velocityMax",    "velocityMin",  "velocityEd",
                                  "pwVelBuffer", "pwVelStartTime", "pwVelEndTime", "edPeakPointsDoppler"};
    const QStringList chart = {"minMeanDiameterChartValue", "maxMeanDiameterChartValue"};
    // Each version has a list of its own, as the lists do not simply shrink: the chart bounds are
    // in the version 1 stream of FMD but not in version 2, while picture and notes are the other
    // way round.
    QTest::newRow("FMD 1: no peak lists, calibration missing") << "FMD" << 1 << v1Common + peaks << v1Common + peaks;
    QTest::newRow("FMD 2: chart bounds stay 0") << "FMD" << 2 << v2Common + chart + peaks << v2Common + chart + peaks;
    QTest::newRow("Vasodilation 1 keeps the peak lists") << "Vasodilation" << 1 << v1Common << v1Common;
    QTest::newRow("Vasodilation 2") << "Vasodilation" << 2 << v2Common << v2Common;
}

void TestOrlinStream::olderExchangeStreams()
{
    QFETCH(QString, type);
    QFETCH(int, version);
    QFETCH(QStringList, notWritten);
    QFETCH(QStringList, atStart);
    // Three documents: the filled source, a fresh one that shows the start values, and the one
    // that receives the stream.
    auto source = make(type);
    fillAll(*source);
    auto fresh = make(type);
    auto imported = make(type);
    QVERIFY(importBytes(olderExchange(*source, quint32(version), QSet<QString>(notWritten.begin(), notWritten.end())),
                        *imported));

    QSet<QString> skipped(atStart.begin(), atStart.end());
    // Neither fillAll() nor the stream changes "selected", so it must match the source even where
    // the stream lacks it.
    skipped.remove("selected");
    // What the old stream held arrives; what it lacked keeps its start value.
    QCOMPARE(differences(*source, *imported, skipped), QStringList());
    // Turns the selection round: all names except the skipped ones. Passed as the names to leave
    // out, this makes the second comparison look only at what the stream lacked.
    QSet<QString> others;
    for (int i = 0; i < source->metaObject()->propertyCount(); ++i)
        others.insert(QLatin1String(source->metaObject()->property(i).name()));
    for (const QString &name : skipped)
        others.remove(name);
    if (version == 1)
        others += kCalibration; // set missing, which is their start value too
    QCOMPARE(differences(*fresh, *imported, others), QStringList());
    // The two entries that fillAll() appended: the point and the list.
    if (type == QLatin1String("Vasodilation") && version == 1)
        QCOMPARE(imported->property("posPeakPointsDoppler").value<TimedList>().listSize(), 2);
}

void TestOrlinStream::newerVersionsRefused()
{
    VDXFMDDocumentFMD source;
    fillAll(source);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << source;
    }
    // The version follows the magic.
    QDataStream patch(&bytes, QIODevice::ReadWrite);
    // The magic takes the first four bytes. Only the version behind it changes, so the rest of the
    // stream stays as the document wrote it.
    patch.device()->seek(4);
    patch << quint32(4);

    VDXFMDDocumentFMD entity;
    QTest::ignoreMessage(QtDebugMsg, "Error: input data was generated with a more recent version of the software");
    QDataStream in(bytes);
    in >> entity;
    // The stream operator returns no result of its own, so the refusal shows in the document's
    // state.
    QVERIFY(!entity.hasValidData());

    VDXFMDDocumentGTN gtn;
    // Here the property list is complete and the class is right, so the version is the only reason
    // to refuse.
    QVERIFY(!importBytes(olderExchange(gtn, 4, {}), gtn));
    // Another class's stream is not read as this one.
    VDXFMDDocumentGTN other;
    QTest::ignoreMessage(QtDebugMsg, "Invalid stream data for class VDXFMDDocumentGTN");
    // An FMD stream read into a vasodilation document: the class decides here, as announced by the
    // message above.
    QVERIFY(!importBytes(olderExchange(source, 3, {}), other));
}

void TestOrlinStream::cutFilesRefused()
{
    StudyWorld w;
    StudyEntity *study = w.newStudy();
    auto *doc = new VDXFMDDocumentFMD();
    fillAll(*doc);
    study->addDocument(doc);
    QVERIFY(doc->save());
    QFile file(doc->documentFilePath());
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Half of a file that was saved in full, so its beginning is still intact.
    QVERIFY(file.resize(file.size() / 2));
    // Closed before loading, so that the shortened file is what load() finds on disk.
    file.close();
    VDXFMDDocumentFMD back;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Truncated stream data for class VDXFMDDocumentFMD"));
    QVERIFY(!back.load(doc->id()));

    // A cut old exchange stream: false, never a crash.
    const QByteArray old =
        olderExchange(*doc, 2,
                      {"selected", "minMeanDiameterChartValue", "maxMeanDiameterChartValue", "posPeakPointsDoppler",
                       "negPeakPointsDoppler", "updateLines", "velocityMax", "velocityMin", "velocityEd", "pwVelBuffer",
                       "pwVelStartTime", "pwVelEndTime", "edPeakPointsDoppler"});
    // The whole stream is imported first. The failures below can then come only from the cut, not
    // from how the stream was built.
    QVERIFY(importBytes(old, *std::make_unique<VDXFMDDocumentFMD>()));
    // Three kinds of cut: after 8 bytes only the magic and the version are left, a third ends
    // somewhere among the properties, and the last lacks a single byte.
    for (qsizetype cut : {qsizetype(8), old.size() / 3, old.size() - 1}) {
        // A new document for each cut, so nothing from an earlier attempt stays in it.
        VDXFMDDocumentFMD into;
        QVERIFY2(!importBytes(old.left(cut), into),
                 qPrintable(QString::number(cut) + " of " + QString::number(old.size())));
    }
    delete study;
}

QTEST_MAIN(TestOrlinStream)
#include "tst_orlin_docs_stream.moc"
