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

// Checks the reports on three levels: the fields that fillReport() puts into the map, the pixels
// of the images it writes into the given folder, and the text of finished PDFs. The documents come
// from measured(), which sets up an examination with known results, such as a rise from 4.00 to
// 4.28 mm. Pixel positions are taken from the same layout functions that fmdreport offers, so
// timeTicks() and the dot positions are also held against fixed numbers. The PDF test adds an
// archive, a saved study and an external converter, and it is skipped when there is no converter.
class TestOrlinReport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fields_data();
    void fields();
    void unwritableGraphFails();
    void timeTicks_data();
    void timeTicks();
    void graphAxes_data();
    void graphAxes();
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
    // Decided at compile time, so the ischemia setter is not compiled for the vasodilation
    // document.
    if constexpr (std::is_same_v<Doc, VDXFMDDocumentFMD>)
        d.setIschemiaDuration(p.i);
    else
        p.i = 0;
    // The protocol must be complete before it is applied, since the end and start times used for
    // the shear below are read from it too.
    p.apply(d);
    VDXGraphValues shear;
    // One more than the index of the last frame, so that the series covers the end of the
    // protocol.
    fill(shear, frame(p.end()) + 1, 120);
    // Raised only after the start of the last phase. The baseline stays at 120, which the report
    // must show as 120.00.
    put(shear, p.start() + 1, p.start() + 40, 400);
    d.setShearPositive(shear);
    d.setVelocityPositive(shear);
    d.setDopplerEnabled(doppler);
    // These bounds enclose both the baseline of 4.00 mm and the peak of 4.28 mm.
    d.setMinMeanDiameterChartValue(3.8);
    d.setMaxMeanDiameterChartValue(4.5);
    d.setSystolicPressure(120);
    d.setDiastolicPressure(80);
    // The three computations come after all inputs. A value that a test sets after measured()
    // therefore replaces the computed one.
    d.computeAlerts();
    d.computeImplicitValues();
    d.computeResults();
}

// A measured document of the report's type ("FMD" or "Vasodilation").
std::unique_ptr<StudyDocument> measuredDocument(const QString &type, bool doppler)
{
    if (type == QLatin1String("FMD")) {
        auto d = std::make_unique<VDXFMDDocumentFMD>();
        measured(*d, doppler);
        return d;
    }
    auto d = std::make_unique<VDXFMDDocumentGTN>();
    measured(*d, doppler);
    return d;
}

bool isDark(const QImage &image, int x, int y)
{
    // A fully transparent pixel may carry the colour black, so the alpha test keeps an empty
    // background from counting as ink.
    const QRgb c = image.pixel(x, y);
    return qAlpha(c) > 200 && qGray(c) < 100;
}

// Dark pixels in the rectangle.
int darkIn(const QImage &image, const QRect &r)
{
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <=. The rectangle
    // has to lie within the image, because pixel() is not defined outside.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += isDark(image, x, y);
    return n;
}

bool isRed(const QImage &image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    // White and grey have as much green and blue as red, so they fail the two upper limits.
    return c.red() > 200 && c.green() < 40 && c.blue() < 40;
}

QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    // Standard output only. A program that does not start gives an empty string, and the first
    // text the caller looks for is then not found.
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
    const std::unique_ptr<StudyDocument> doc = measuredDocument(type, doppler);
    QTemporaryDir folder;
    QMap<QString, QVariant> f;
    QVERIFY(doc->fillReport(f, QDir(folder.path())));
    // The rise from 4.00 to 4.28 mm is 0.28 / 4.00 = 7.00 %.
    QCOMPARE(f.value("fmd").toString(), QStringLiteral("7.00"));
    QCOMPARE(f.value("baselineDiameter").toString(), QStringLiteral("4.000"));
    // The peak comes 60 s into the last phase. FMD has 60 s of baseline and 60 s of ischemia
    // before that, giving 180 s; vasodilation has the baseline alone, giving 120 s.
    QCOMPARE(f.value("maximumTimeDiameter").toString(),
             type == QLatin1String("FMD") ? QStringLiteral("180.0") : QStringLiteral("120.0"));
    QCOMPARE(f.value("systolicPressure").toString(), QStringLiteral("120"));
    QCOMPARE(f.value("dopplerEnabled").toString(), doppler ? QStringLiteral("true") : QStringLiteral("false"));
    // Without Doppler these keys are absent from the map, not present with an empty value.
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
    // Every second row and column is enough here: 900 by 200 samples, of which more than 200 must
    // be dark.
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
    // Has to be announced before the call. Qt Test also fails the test if the message never comes.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Unable to write report image "));
    QVERIFY(!d.fillReport(f, QDir(QStringLiteral("/nonexistent/folder"))));
}

void TestOrlinReport::timeTicks_data()
{
    QTest::addColumn<double>("span");
    QTest::addColumn<QList<int>>("ticks");
    // The step grows with the span: 60 s for 420 s gives 8 ticks, 30 s for 360 s gives 13, and 1 s
    // for 11 s gives 12.
    QTest::newRow("FMD of 7 minutes") << 420.0 << QList<int>{0, 60, 120, 180, 240, 300, 360, 420};
    QTest::newRow("vasodilation of 6 minutes")
        << 360.0 << QList<int>{0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360};
    QTest::newRow("short clip") << 11.0 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The end gets a tick only when it falls on a step: with steps of 10 s, 95.8 s stops at 90.
    QTest::newRow("end between ticks") << 95.8 << QList<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    // Without a span there is not even a tick at 0.
    QTest::newRow("no span") << 0.0 << QList<int>{};
}

void TestOrlinReport::timeTicks()
{
    QFETCH(double, span);
    QFETCH(QList<int>, ticks);
    QCOMPARE(fmdreport::timeTicks(span), ticks);
}

void TestOrlinReport::graphAxes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("span");
    QTest::addColumn<QList<double>>("phases");
    // The phases add up to the span: 60 + 60 + 300 = 420. The row below has no ischemia and gives
    // 60 + 300 = 360.
    QTest::newRow("FMD") << "FMD" << 420.0 << QList<double>{60, 60, 300};
    QTest::newRow("Vasodilation") << "Vasodilation" << 360.0 << QList<double>{60, 300};
}

// The graph pictures read as graphs over time: a mark under the plot at
// each time of the axis and none between, the phase durations above the
// plot and not among the axis' numbers, the scale's values beside the plot
// where no curve runs.
void TestOrlinReport::graphAxes()
{
    QFETCH(QString, type);
    QFETCH(double, span);
    QFETCH(QList<double>, phases);
    // Doppler is on so that the second graph is written as well.
    const std::unique_ptr<StudyDocument> doc = measuredDocument(type, true);
    QTemporaryDir folder;
    QMap<QString, QVariant> f;
    QVERIFY(doc->fillReport(f, QDir(folder.path())));
    const fmdreport::GraphLayout l = fmdreport::graphLayout();
    QVERIFY(l.plot.width() > 1000 && l.plot.height() > 200);
    for (const QString &name : {QStringLiteral("graph0.png"), QStringLiteral("graph1.png")}) {
        const QImage graph(folder.filePath(name));
        QCOMPARE(graph.size(), QSize(1800, 400));
        const QList<int> ticks = fmdreport::timeTicks(span);
        QVERIFY(ticks.size() >= 6);
        // A row of pixels just below the plot, where the tick marks should be the only dark thing.
        const int markY = l.plot.bottom() + 8;
        for (int i = 0; i < ticks.size(); ++i) {
            // Time maps linearly onto the width of the plot: in a span of 360 s, the tick at 180 s
            // stands in the middle.
            const int x = l.plot.left() + int(std::lround(ticks[i] / span * l.plot.width()));
            // Three pixels wide, to allow for a different rounding in the drawing.
            QVERIFY2(darkIn(graph, QRect(x - 1, markY, 3, 1)) > 0,
                     qPrintable(name + " no mark at " + QString::number(ticks[i])));
            // The tick's number under its mark.
            QVERIFY2(darkIn(graph, QRect(x - 30, markY + 8, 60, 34)) > 10,
                     qPrintable(name + " no number at " + QString::number(ticks[i])));
            if (i + 1 < ticks.size()) {
                const int mid =
                    l.plot.left() + int(std::lround((ticks[i] + ticks[i + 1]) / 2.0 / span * l.plot.width()));
                // Halfway between two ticks the row must be empty. This catches surplus marks and
                // also a solid line, which would pass the check for marks above.
                QCOMPARE(darkIn(graph, QRect(mid - 1, markY, 3, 1)), 0);
            }
        }
        // Each duration over its phase, in the band above the plot.
        double t = 0;
        for (double d : phases) {
            // The centre of the phase that begins at t. For FMD the three centres are 30, 90 and
            // 270 s.
            const int centre = l.plot.left() + int(std::lround((t + d / 2) / span * l.plot.width()));
            QVERIFY2(darkIn(graph, QRect(centre - 40, l.phases.top(), 80, l.phases.height() - 14)) > 10,
                     qPrintable(name + " no duration over the phase at " + QString::number(t)));
            t += d;
        }
        // The scale's two values left of the plot, the curve inside it only.
        QVERIFY(darkIn(graph, QRect(0, l.plot.top(), l.plot.left() - 20, l.plot.height())) > 50);
        // The inset of 4 pixels leaves out a frame drawn along the edge, so the count needs the
        // curve itself.
        QVERIFY(darkIn(graph, l.plot.adjusted(4, 4, -4, -4)) > 200);
    }
}

void TestOrlinReport::sheetDots_data()
{
    QTest::addColumn<double>("age");
    QTest::addColumn<double>("fmd");
    QTest::addColumn<bool>("dot");
    // 8.25 % is half of the 16.5 % named in the last row, well inside the chart.
    QTest::newRow("age 35, FMD 8.25 %") << 35.0 << 0.0825 << true;
    QTest::newRow("age 50: no dot") << 50.0 << 0.0825 << false;
    QTest::newRow("FMD above 16.5 %: no dot") << 35.0 << 0.17 << false;
}

void TestOrlinReport::sheetDots()
{
    QFETCH(double, age);
    QFETCH(double, fmd);
    QFETCH(bool, dot);
    // Switched on before the template and image locations are asked for, as these depend on it.
    setSwitches(m_config, {{"TOVENNA_FMD_REPORT", true}});
    VDXFMDDocumentFMD d;
    QCOMPARE(d.getReportTemplateLocation(),
             QStringLiteral(":/VDX_Orlin_report/report_tovenna/fmdNoDopplerReport.html"));
    QCOMPARE(d.getReportImgLocation(), QStringLiteral(":/VDX_Orlin_report/report_tovenna/img"));
    measured(d, false);
    // Replaces the 7.00 % that measured() computed, so it has to follow that call.
    d.setFmd(fmd);
    d.setSystolicPressure(120);
    d.setDiastolicPressure(80);
    QTemporaryDir folder;
    // The age is given to fillReport() only through this entry, already in the map when it is
    // called.
    QMap<QString, QVariant> f{{"patient_age", QString::number(age)}};
    QVERIFY(d.fillReport(f, QDir(folder.path())));
    // The sheet has pictures of its own and takes the place of the usual graph.
    QVERIFY(!QFile::exists(folder.filePath("graph0.png")));

    // A fixed position, so that the check further down does not rest on fmdDotBox() alone.
    QCOMPARE(fmdreport::fmdDotBox(35, 8.25), QPoint(220, 160));
    const QImage sheet(folder.filePath("fmd_graph.png"));
    const QImage plain(":/VDX_Orlin_report/report_tovenna/img_edit/fmd_graph.png");
    QCOMPARE(sheet.size(), plain.size());
    const QPoint box = fmdreport::fmdDotBox(age, fmd * 100);
    // The box is the corner of the dot's square; 10 pixels further right and down lies inside the
    // dot.
    QCOMPARE(isRed(sheet, box.x() + 10, box.y() + 10), dot);
    // With no dot to draw, the picture must equal its template pixel for pixel. Both are brought
    // to one format first, because QImage treats different formats as unequal.
    if (!dot)
        QCOMPARE(sheet.convertToFormat(QImage::Format_ARGB32), plain.convertToFormat(QImage::Format_ARGB32));

    // 120 / 80 mmHg lies on the pressure chart.
    const QImage pressure(folder.filePath("pressure_graph.png"));
    // The diastolic pressure comes first, then the systolic one.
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
    // Born 35 years and 10 days before today, so the patient is 35 on whatever day the test runs.
    // That age gets a dot on the co-branded sheet.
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
        // Called on the concrete type, because measured() picks its protocol by it; the base
        // pointer is only taken afterwards.
        measured(*d, doppler);
        doc = d;
    } else {
        auto *d = new VDXFMDDocumentFMD();
        measured(*d, doppler);
        // Different from the computed 7.00 %, so finding 8.25 % in the PDF shows that the set
        // value was printed.
        if (sheet)
            d->setFmd(0.0825);
        doc = d;
    }
    study->addDocument(doc);
    QVERIFY(doc->save());
    // Kept beside the test's home, so the pages can be looked at.
    const QString pdf = QDir(qEnvironmentVariable("HOME")).filePath(name + ".pdf");
    // A PDF left by an earlier run must not pass for the new one.
    QFile::remove(pdf);
    // Connected before the export starts, so the signal cannot be missed.
    QSignalSpy done(doc, &StudyDocument::exportReportComplete);
    QVERIFY(doc->exportReport(QUrl::fromLocalFile(pdf)));
    // Waits for a signal sent from now on, at most one minute; the export reports its end through
    // the event loop.
    QVERIFY(done.wait(60000));
    QVERIFY(done.at(0).at(0).toBool());

    // The dash makes pdftotext write to standard output, which is what runTool() returns.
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
        // And the time axis under each, with its unit.
        QCOMPARE(text.count(QStringLiteral("Time [s]")), doppler ? 2 : 1);
        // The search is case-sensitive: this is the title of the graph, while "Shear rate" above
        // is a different text on the page.
        QCOMPARE(text.contains(QStringLiteral("Shear Rate [sec")), doppler);
        // An installation without a serial number: no "UDI:" before nothing.
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("UDI:\\s*(Exported|$)"))), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Exported on")), qPrintable(text));
    }
    // Only after the export has ended and the document is no longer used.
    delete study;
}

QTEST_MAIN(TestOrlinReport)
#include "tst_orlin_docs_report.moc"
