// Real PDF reports of the carotid documents through the report generator and
// the converter: what the pages say, which rows the plaque page shows, the
// graphs of the stiffness report, and the fields' reload rules.

#include "../../VDX_Common/studies/studiesfixture.h"
#include "documentfill.h"

#include "documentregistration.h"
#include "vdxcarotiddocumentimt.h"
#include "vdxcarotiddocumentplaque.h"
#include "vdxcarotiddocumentstiffnessandimt.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using vdxtest::Archive;
using vdxtest::StudyWorld;
using Doc = VDXCarotidDocumentStiffnessAndIMT;

namespace {

// Returns the standard output only. A tool that does not start or runs longer than a minute gives
// a marker text; that is not empty, so the test then fails at its content checks and not at the
// check for an empty report.
QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QStringLiteral("<tool failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDFs stay in CAROTID_REPORT_DIR when it is set, to be looked at.
QString outputDir(QTemporaryDir &temp)
{
    const QString keep = qEnvironmentVariable("CAROTID_REPORT_DIR");
    return keep.isEmpty() ? temp.path() : keep;
}

} // namespace

// Produces real PDFs and reads them back with pdftotext and pdfimages, so both tools must be
// installed. The report helper attaches a document to the shared study, starts the export, waits
// for its completion signal and returns the page text for the tests to search. The last two tests
// call fillReport directly, to see single fields and graph files without a PDF.
class TestCarotidReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs while m_world still exists, since that member is destroyed only with the test object;
    // the study is therefore gone before its world.
    void cleanupTestCase() { delete m_study; }
    void imtReport();
    void plaqueReport_data();
    void plaqueReport();
    void stiffnessReport();
    void reloadRules();
    void unwritableGraphs();

private:
    // Makes the report and returns its text; empty when it failed.
    QString report(StudyDocument *doc, const QString &name);

    std::unique_ptr<StudyWorld> m_world;
    StudyEntity *m_study = nullptr;
    // A member, not a local, so that stiffnessReport can open its PDF a second time after report
    // has returned.
    QTemporaryDir m_temp;
};

void TestCarotidReports::initTestCase()
{
    vdx::registerCarotidDocumentTypes();
    m_world = std::make_unique<StudyWorld>();
    const int patient =
        Archive::addPatient(QStringLiteral("P7"), QStringLiteral("Ann"), QStringLiteral("Lee"), QDate(1970, 5, 4));
    m_study = m_world->newStudy();
    m_study->setPatientId(patient);
    QVERIFY(m_study->save());
}

QString TestCarotidReports::report(StudyDocument *doc, const QString &name)
{
    // A document that already belongs to a study is not attached again.
    if (!doc->study())
        m_study->addDocument(doc);
    const QString pdf = QDir(outputDir(m_temp)).filePath(name + QStringLiteral(".pdf"));
    // The spy must be connected before the export starts, or an early completion signal would be
    // lost.
    QSignalSpy done(doc, &StudyDocument::exportReportComplete);
    if (!doc->exportReport(QUrl::fromLocalFile(pdf)))
        return QString();
    // wait counts only signals that arrive while it runs, so it relies on the export finishing
    // after exportReport has returned. The signal's first argument tells whether the PDF was made.
    if (!done.wait(120000) || !done.first().first().toBool())
        return QString();
    // The -layout option keeps the columns of the page in place, and the final "-" sends the text
    // to standard output.
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

void TestCarotidReports::imtReport()
{
    auto *doc = new VDXCarotidDocumentIMT();
    doc->setMeanIMT(0.7);
    // Has more digits than the report shows, so that rounding to 0.612 is tested as well.
    doc->setMinIMT(0.61234);
    doc->setMaxIMT(0.9);
    doc->setStdDevIMT(0.05);
    doc->setMeanDiameter(6.1);
    const QString text = report(doc, QStringLiteral("imt"));
    QVERIFY2(!text.isEmpty(), "the IMT report failed");
    // Three decimals whatever the template's pattern says.
    for (const char *value : {"0.700", "0.612", "0.900", "0.050", "6.10", "IMT Analysis", "Lee", "Ann"})
        QVERIFY2(text.contains(QLatin1String(value)), value);
}

void TestCarotidReports::plaqueReport_data()
{
    QTest::addColumn<int>("plaques");
    QTest::newRow("none") << 0;
    QTest::newRow("two") << 2;
}

void TestCarotidReports::plaqueReport()
{
    QFETCH(int, plaques);
    auto *doc = new VDXCarotidDocumentPlaque();
    doc->setMinDiam(4.25);
    doc->setMaxDiam(6.5);
    doc->setStenosi(34.6153);
    doc->setStenosiCirc(57.26);
    QVariantList list;
    // The area grows by one for each plaque, 12.34 then 13.34, so "13.3" on the page shows that
    // the second plaque has its own values.
    for (int k = 0; k < plaques; ++k)
        list << QVariant::fromValue(vdxtest::plaque(12.34 + k, 14.1, 80.5, 9.25, -0.25, 3.0));
    doc->setPlaques(list);
    const QString text = report(doc, QStringLiteral("plaque%1").arg(plaques));
    QVERIFY2(!text.isEmpty(), "the plaque report failed");
    QVERIFY(text.contains(QStringLiteral("PLAQUES")));
    QVERIFY(text.contains(QStringLiteral("4.25")));
    QVERIFY(text.contains(QStringLiteral("6.50")));
    QCOMPARE(text.contains(QStringLiteral("THERE ARE NO PLAQUES")), plaques == 0);
    // Without plaques the stenosis is left out of the page although the document holds it; the two
    // diameters are shown in both cases.
    QCOMPARE(text.contains(QStringLiteral("Linear Stenosis")), plaques > 0);
    QCOMPARE(text.contains(QStringLiteral("34.6")), plaques > 0);
    QCOMPARE(text.contains(QStringLiteral("Plaque 01")), plaques > 0);
    QCOMPARE(text.contains(QStringLiteral("Plaque 02")), plaques > 1);
    QVERIFY(!text.contains(QStringLiteral("Plaque 03")));
    // The black value is never set here, and its row is then absent instead of showing a
    // placeholder.
    QVERIFY(!text.contains(QStringLiteral("Black Value")));
    QCOMPARE(text.contains(QStringLiteral("13.3")), plaques > 1);
}

void TestCarotidReports::stiffnessReport()
{
    auto *doc = new Doc();
    QList<double> diameter, imt;
    // 250 frames at 25 fps make ten seconds, the last one at 249 / 25 = 9.96 s, which is the end
    // time set below. The clipped sine keeps the diameter between 6.5 and 7.0 mm.
    for (int i = 0; i < 250; ++i) {
        diameter << 6.5 + 0.5 * std::max(0.0, std::sin(i * 0.25));
        imt << 0.6 + 0.02 * std::cos(i * 0.1);
    }
    doc->setInstantDiameter(vdxtest::series(diameter, 25));
    doc->setImt(vdxtest::series(imt, 25));
    doc->setEndTime(9.96);
    doc->setPulses({QVariantList{0.0, 0.25, 1.0, true}, QVariantList{1.0, 1.25, 2.0, true}});
    doc->setSystolicPressure(120);
    doc->setDiastolicPressure(80);
    // The mean IMT and the diameters are not set by this test, so they are derived from the series
    // first; computeResults then works on them.
    doc->computeImplicitValues();
    doc->computeResults();
    const QString text = report(doc, QStringLiteral("stiffness"));
    QVERIFY2(!text.isEmpty(), "the stiffness report failed");
    for (const char *value : {"IMT Analysis", "Graphs", "120", "80", "Young"})
        QVERIFY2(text.contains(QLatin1String(value)), value);
    // The expected text comes from the document's own mean, so this checks that the value reaches
    // the page and not how it was computed.
    QVERIFY(text.contains(QString::number(doc->meanImt(), 'f', 3)));
    // The logo and both graphs are in the PDF.
    const QString pdf = QDir(outputDir(m_temp)).filePath(QStringLiteral("stiffness.pdf"));
    const QStringList images = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int wide = 0;
    for (const QString &line : images) {
        const QStringList cells = line.simplified().split(QLatin1Char(' '));
        // In the listing of pdfimages the third cell is the kind and the fourth the width. Asking
        // for "image" passes over the masks, and 1800 is the width of the graphs, which leaves the
        // logo out.
        if (cells.value(2) == QLatin1String("image") && cells.value(3) == QLatin1String("1800"))
            ++wide;
    }
    QCOMPARE(wide, 2);
}

void TestCarotidReports::reloadRules()
{
    // A document listed without its data (0) is read again; a measured
    // absence (the missing marker) is not.
    auto *doc = new VDXCarotidDocumentIMT();
    doc->setMeanDiameter(6.1);
    doc->setCreatorId(m_world->op);
    m_study->addDocument(doc);
    QVERIFY(doc->save());
    QMap<QString, QVariant> fields;
    // Zero stands for "not loaded", so fillReport fetches the saved 6.1 again. The missing marker
    // set further down is a result in itself and stays, although the database still holds 6.1.
    doc->setMeanDiameter(0.0);
    QVERIFY(doc->fillReport(fields, QDir()));
    QCOMPARE(fields.value("meanDiameter").toString(), QStringLiteral("6.10"));
    doc->setMeanDiameter(VDXModel::nullValue());
    QVERIFY(doc->fillReport(fields, QDir()));
    QCOMPARE(fields.value("meanDiameter").toString(), QStringLiteral("-.--"));

    auto *plaque = new VDXCarotidDocumentPlaque();
    plaque->setMaxDiam(6.5);
    m_study->addDocument(plaque);
    QVERIFY(plaque->save());
    plaque->setMaxDiam(0.0);
    QVERIFY(plaque->fillReport(fields, QDir()));
    QCOMPARE(fields.value("maxDiameter").toString(), QStringLiteral("6.50"));

    auto *stiff = new Doc();
    stiff->setInstantDiameter(vdxtest::series({6.0, 6.5}));
    stiff->setMeanImt(0.61);
    m_study->addDocument(stiff);
    QVERIFY(stiff->save());
    // Both the series and a single value are emptied in memory; the saved mean of 0.61 has to come
    // back in the fields.
    stiff->resetInstantDiameter();
    stiff->setMeanImt(0.0);
    QTemporaryDir folder;
    QVERIFY(stiff->fillReport(fields, QDir(folder.path())));
    QCOMPARE(fields.value("imt").toString(), QStringLiteral("0.610"));
    // fillReport writes the graphs into the folder it is given, under fixed names. The size also
    // matters to stiffnessReport, which recognises the graphs by their width.
    QCOMPARE(QImage(folder.filePath(QStringLiteral("graph0.png"))).size(), QSize(1800, 400));
    QCOMPARE(QImage(folder.filePath(QStringLiteral("graph1.png"))).size(), QSize(1800, 400));
}

void TestCarotidReports::unwritableGraphs()
{
    // No PDF may lack its graphs: a graph that cannot be written fails the fill.
    Doc doc;
    doc.setInstantDiameter(vdxtest::series({6.0, 6.5}));
    QMap<QString, QVariant> fields;
    // The message is required and not just tolerated: QTest fails the test if it never appears.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Unable to write the report graph "));
    QVERIFY(!doc.fillReport(fields, QDir(QStringLiteral("/nonexistent/folder"))));
}

QTEST_MAIN(TestCarotidReports)
#include "tst_carotid_reports.moc"
