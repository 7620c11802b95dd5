// The FMD and vasodilation reports: their fields, the graph images, the
// co-branded sheet's dots, and real PDFs through the report generator.

#include "../../VDX_Common/studies/studiesfixture.h"
#include "fmdfixture.h"
#include "../fakes/orlinswitches.h"

#include "fmdreport.h"
#include "reports/reportgenerator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using namespace fmdtest;
using vdxtest::Archive;
using vdxtest::StudyWorld;

using orlintest::setSwitches;

class TestOrlinReport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fields_data();
    void fields();
    void unwritableGraphFails();
    void sheetDots_data();
    void sheetDots();
    void pdfs_data();
    void pdfs();

private:
    QTemporaryDir m_config;
};

namespace {

// A measured FMD examination: 60 s baseline at 4.00 mm, 60 s ischemia,
// 300 s vasodilation peaking at 4.28 mm; shear and velocity with Doppler.
template<class Doc>
void measured(Doc &d, bool doppler)
{
    fmdtest::Protocol p;
    p.lateAt = 1000; // one peak, which both documents find
    if constexpr (std::is_same_v<Doc, VDXFMDDocumentFMD>)
        d.setIschemiaDuration(p.i);
    else
        p.i = 0;
    p.apply(d);
    VDXGraphValues shear;
    fill(shear, frame(p.end()) + 1, 120);
    put(shear, p.start() + 1, p.start() + 40, 400);
    d.setShearPositive(shear);
    d.setVelocityPositive(shear);
    d.setDopplerEnabled(doppler);
    d.setMinMeanDiameterChartValue(3.8);
    d.setMaxMeanDiameterChartValue(4.5);
    d.setSystolicPressure(120);
    d.setDiastolicPressure(80);
    d.computeAlerts();
    d.computeImplicitValues();
    d.computeResults();
}

bool isRed(const QImage &image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.red() > 200 && c.green() < 40 && c.blue() < 40;
}

QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

void TestOrlinReport::init()
{
    setSwitches(m_config, {});
}

void TestOrlinReport::cleanup()
{
    setSwitches(m_config, {});
}

void TestOrlinReport::fields_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("doppler");
    QTest::newRow("FMD") << "FMD" << false;
    QTest::newRow("FMD with Doppler") << "FMD" << true;
    QTest::newRow("Vasodilation with Doppler") << "Vasodilation" << true;
}

void TestOrlinReport::fields()
{
    QFETCH(QString, type);
    QFETCH(bool, doppler);
    std::unique_ptr<StudyDocument> doc;
    if (type == QLatin1String("FMD")) {
        auto d = std::make_unique<VDXFMDDocumentFMD>();
        measured(*d, doppler);
        doc = std::move(d);
    } else {
        auto d = std::make_unique<VDXFMDDocumentGTN>();
        measured(*d, doppler);
        doc = std::move(d);
    }
    QTemporaryDir folder;
    QMap<QString, QVariant> f;
    QVERIFY(doc->fillReport(f, QDir(folder.path())));
    QCOMPARE(f.value("fmd").toString(), QStringLiteral("7.00"));
    QCOMPARE(f.value("baselineDiameter").toString(), QStringLiteral("4.000"));
    QCOMPARE(f.value("maximumTimeDiameter").toString(),
             type == QLatin1String("FMD") ? QStringLiteral("180.0") : QStringLiteral("120.0"));
    QCOMPARE(f.value("systolicPressure").toString(), QStringLiteral("120"));
    QCOMPARE(f.value("dopplerEnabled").toString(), doppler ? QStringLiteral("true") : QStringLiteral("false"));
    QCOMPARE(f.contains("baselineShear"), doppler);
    QCOMPARE(f.contains("areaToMaxVelocity"), doppler);
    QCOMPARE(f.contains("fmdr"), type == QLatin1String("FMD"));
    QCOMPARE(f.contains("recoveryDiameter"), type == QLatin1String("FMD"));
    if (doppler)
        QCOMPARE(f.value("baselineShear").toString(), QStringLiteral("120.00"));

    const QImage graph0(folder.filePath("graph0.png"));
    QCOMPARE(graph0.size(), QSize(1800, 400));
    QCOMPARE(QFile::exists(folder.filePath("graph1.png")), doppler);
    // Something was drawn: the curve and its labels are black.
    int dark = 0;
    for (int y = 0; y < graph0.height(); y += 2)
        for (int x = 0; x < graph0.width(); x += 2)
            dark += qAlpha(graph0.pixel(x, y)) > 200 && qGray(graph0.pixel(x, y)) < 60;
    QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
}

void TestOrlinReport::unwritableGraphFails()
{
    VDXFMDDocumentFMD d;
    measured(d, false);
    QMap<QString, QVariant> f;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Unable to write report image "));
    QVERIFY(!d.fillReport(f, QDir(QStringLiteral("/nonexistent/folder"))));
}

void TestOrlinReport::sheetDots_data()
{
    QTest::addColumn<double>("age");
    QTest::addColumn<double>("fmd");
    QTest::addColumn<bool>("dot");
    QTest::newRow("age 35, FMD 8.25 %") << 35.0 << 0.0825 << true;
    QTest::newRow("age 50: no dot") << 50.0 << 0.0825 << false;
    QTest::newRow("FMD above 16.5 %: no dot") << 35.0 << 0.17 << false;
}

void TestOrlinReport::sheetDots()
{
    QFETCH(double, age);
    QFETCH(double, fmd);
    QFETCH(bool, dot);
    setSwitches(m_config, {{"TOVENNA_FMD_REPORT", true}});
    VDXFMDDocumentFMD d;
    QCOMPARE(d.getReportTemplateLocation(),
             QStringLiteral(":/VDX_Orlin_report/report_tovenna/fmdNoDopplerReport.html"));
    QCOMPARE(d.getReportImgLocation(), QStringLiteral(":/VDX_Orlin_report/report_tovenna/img"));
    measured(d, false);
    d.setFmd(fmd);
    d.setSystolicPressure(120);
    d.setDiastolicPressure(80);
    QTemporaryDir folder;
    QMap<QString, QVariant> f{{"patient_age", QString::number(age)}};
    QVERIFY(d.fillReport(f, QDir(folder.path())));
    QVERIFY(!QFile::exists(folder.filePath("graph0.png")));

    QCOMPARE(fmdreport::fmdDotBox(35, 8.25), QPoint(220, 160));
    const QImage sheet(folder.filePath("fmd_graph.png"));
    const QImage plain(":/VDX_Orlin_report/report_tovenna/img_edit/fmd_graph.png");
    QCOMPARE(sheet.size(), plain.size());
    const QPoint box = fmdreport::fmdDotBox(age, fmd * 100);
    QCOMPARE(isRed(sheet, box.x() + 10, box.y() + 10), dot);
    if (!dot)
        QCOMPARE(sheet.convertToFormat(QImage::Format_ARGB32), plain.convertToFormat(QImage::Format_ARGB32));

    // 120 / 80 mmHg lies on the pressure chart.
    const QImage pressure(folder.filePath("pressure_graph.png"));
    const QPoint p = fmdreport::pressureDotBox(80, 120);
    QCOMPARE(p, QPoint(211, 285));
    QVERIFY(isRed(pressure, p.x() + 10, p.y() + 10));
    // The vasodilation document has no co-branded sheet.
    VDXFMDDocumentGTN g;
    QCOMPARE(g.getReportTemplateLocation(), QStringLiteral(":/VDX_Orlin/vasodilationReport.html"));
}

void TestOrlinReport::pdfs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("doppler");
    QTest::addColumn<bool>("sheet");
    QTest::newRow("FMD") << "fmd" << false << false;
    QTest::newRow("FMD with Doppler") << "fmd-doppler" << true << false;
    QTest::newRow("Vasodilation with Doppler") << "vasodilation" << true << false;
    QTest::newRow("co-branded sheet") << "sheet" << false << true;
}

void TestOrlinReport::pdfs()
{
    QFETCH(QString, name);
    QFETCH(bool, doppler);
    QFETCH(bool, sheet);
    if (ReportGenerator::converterProgram().isEmpty())
        QSKIP("wkhtmltopdf is not installed");
    StudyWorld w;
    // After the archive's settings have read their own configuration.
    setSwitches(m_config, {{"TOVENNA_FMD_REPORT", sheet}});
    const int patient = Archive::addPatient(QStringLiteral("P7"), QStringLiteral("Ann"), QStringLiteral("Lee"),
                                            QDate::currentDate().addYears(-35).addDays(-10));
    StudyEntity *study = w.newStudy();
    study->setPatientId(patient);
    // An institute whose address is a city alone.
    const int institute = Archive::addInstitute(QStringLiteral("Vascular Lab"));
    QVERIFY(
        Archive::exec(QStringLiteral("UPDATE institutes SET address_city = 'Bergstadt' WHERE id = ?"), {institute}));
    study->setInstituteId(institute);
    StudyDocument *doc = nullptr;
    if (name == QLatin1String("vasodilation")) {
        auto *d = new VDXFMDDocumentGTN();
        measured(*d, doppler);
        doc = d;
    } else {
        auto *d = new VDXFMDDocumentFMD();
        measured(*d, doppler);
        if (sheet)
            d->setFmd(0.0825);
        doc = d;
    }
    study->addDocument(doc);
    QVERIFY(doc->save());
    // Kept beside the test's home, so the pages can be looked at.
    const QString pdf = QDir(qEnvironmentVariable("HOME")).filePath(name + ".pdf");
    QFile::remove(pdf);
    QSignalSpy done(doc, &StudyDocument::exportReportComplete);
    QVERIFY(doc->exportReport(QUrl::fromLocalFile(pdf)));
    QVERIFY(done.wait(60000));
    QVERIFY(done.at(0).at(0).toBool());

    const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (sheet) {
        QVERIFY2(text.contains(QStringLiteral("8.25 %")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("120 / 80")));
    } else {
        QVERIFY2(text.contains(QStringLiteral("7.00 %")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("4.000 mm")));
        QCOMPARE(text.contains(QStringLiteral("Shear rate")), doppler);
        QVERIFY2(text.contains(QStringLiteral("Bergstadt")), qPrintable(text));
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral(",\\s*Bergstadt"))), qPrintable(text));
        // No telephone: no "Tel." before nothing.
        QVERIFY2(!text.contains(QStringLiteral("Tel.")), qPrintable(text));
        // Each graph named with its unit, as the review names it.
        QVERIFY2(text.contains(QStringLiteral("Mean diameter [mm]")), qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("Shear Rate [sec")), doppler);
        // An installation without a serial number: no "UDI:" before nothing.
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("UDI:\\s*(Exported|$)"))), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Exported on")), qPrintable(text));
    }
    delete study;
}

QTEST_MAIN(TestOrlinReport)
#include "tst_orlin_docs_report.moc"
