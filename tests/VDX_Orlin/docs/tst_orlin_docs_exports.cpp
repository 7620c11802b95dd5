// What the FMD and vasodilation documents write: the results sections under
// two locales and each switch, the time-series layout with its gap rule and
// the Doppler envelope, the hand-off file and the previews.

#include "../../VDX_Common/studies/studiesfixture.h"
#include "fmdfixture.h"
#include "../fakes/orlinswitches.h"

#include "configswitch.h"
#include "storage/datadirs.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace fmdtest;
using vdxtest::Archive;
using vdxtest::StudyWorld;

using orlintest::setSwitches;

// Builds FMD and vasodilation documents in memory, sets a few values and compares the text they
// export with exact strings. Before each test init() sets the US English locale and clears the
// switches, and cleanup() undoes whatever the test changed in either, so a test may alter both
// freely. The _data functions hold the rows that the test of the same name fetches. Most tests
// only call export methods on an unsaved document; the hand-off test needs an archive, a patient
// and saved documents in a study, because it reads a file back from the data directory.
class TestOrlinExports : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newDocumentResults_data();
    void newDocumentResults();
    void locales_data();
    void locales();
    void pressures();
    void seriesLayout_data();
    void seriesLayout();
    void gapRule();
    void envelope_data();
    void envelope();
    void handOffFiles();

private:
    QTemporaryDir m_dir;
    QLocale m_locale;
};

namespace {

QStringList lines(const QString &text)
{
    // Empty parts are kept, so text that ends in a newline gives one empty last entry. The line
    // counts below include it.
    return text.split(QLatin1Char('\n'));
}

QString readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty string, which then fails the caller's line
    // count of 3.
    return f.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

void TestOrlinExports::init()
{
    // Taken before the default is replaced, since cleanup() needs the locale the process started
    // with.
    m_locale = QLocale();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    setSwitches(m_dir, {});
}

void TestOrlinExports::cleanup()
{
    // Qt Test calls cleanup() also after a failed check has left the test early, so neither a
    // German locale nor a switch reaches the next test.
    QLocale::setDefault(m_locale);
    setSwitches(m_dir, {});
}

void TestOrlinExports::newDocumentResults_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("results");
    QTest::addColumn<QString>("preview");
    // Unset values print as dashes that show their number of decimals. The cells with 0.00 start
    // at zero instead: four of them for FMD, three for vasodilation.
    QTest::newRow("FMD")
        << "FMD"
        << "-.--,-.--,-.--,0.00,0.00,0.00,0.00,-.--,-.--,-.---,-.---,-.---,---,-.-,-.-,-.-,-.-,-.-,-.-,"
           "-.-,-.-,-.-\n"
        << "<b>FMD: </b>-.-- <br><b>FMDr: </b>-.-- <br><b>Baseline Diameter [mm]: </b>-.--- <br>";
    QTest::newRow("Vasodilation") << "Vasodilation"
                                  << "-.--,-.--,-.--,0.00,0.00,0.00,-.--,-.--,-.--,---,-.--,-.--,-.--,-.-,-.-,-.-,-.-\n"
                                  << "<b>Vasodilation: </b>-.--- <br><b>Baseline Diameter [mm]: </b>-.--- <br>";
}

void TestOrlinExports::newDocumentResults()
{
    QFETCH(QString, type);
    QFETCH(QString, results);
    QFETCH(QString, preview);
    std::unique_ptr<StudyDocument> d;
    if (type == QLatin1String("FMD"))
        d = std::make_unique<VDXFMDDocumentFMD>();
    else
        d = std::make_unique<VDXFMDDocumentGTN>();
    QCOMPARE(d->exportGetResultsDocument(','), results);
    QCOMPARE(d->getPreview(), preview);
    const QString header = d->exportGetHeaderDocument(',');
    // Equal comma counts mean one header per cell. This holds only with a decimal point, so it
    // relies on the locale set in init().
    QCOMPARE(header.count(QLatin1Char(',')), results.count(QLatin1Char(',')));
    QVERIFY(header.startsWith(QStringLiteral("B-mode Calibration Value [px/mm],")));
    QVERIFY(header.endsWith(type == QLatin1String("FMD") ? QStringLiteral(",Positive Velocity Area to Maximum [cm]\n")
                                                         : QStringLiteral(",Positive Velocity Area [cm]\n")));
}

void TestOrlinExports::locales_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<char>("sep");
    QTest::addColumn<QString>("fmdCell");
    // Each locale is paired with a separator that differs from its decimal sign; otherwise
    // splitting the row would cut numbers in two.
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << ',' << "7.12";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << ';' << "7,12";
}

void TestOrlinExports::locales()
{
    QFETCH(QLocale, locale);
    QFETCH(char, sep);
    QFETCH(QString, fmdCell);
    QLocale::setDefault(locale);
    VDXFMDDocumentFMD d;
    d.setFmd(0.0712);
    // Above one thousand, so that a group separator would show if there were one. Rounded to three
    // decimals it becomes 4123.457.
    d.setBaselineDiameter(4123.4567);
    // The row's final newline is cut off first, or it would stay in the last cell.
    const QStringList cells = d.exportGetResultsDocument(sep).chopped(1).split(QLatin1Char(sep));
    QCOMPARE(cells.size(), 22);
    // The value is held as a fraction and exported in percent: 0.0712 gives 7.12, or 7,12 in
    // German.
    QCOMPARE(cells.at(7), fmdCell);
    // No group separator, whatever the locale.
    QCOMPARE(cells.at(9), QString(fmdCell.at(1) == QLatin1Char(',') ? "4123,457" : "4123.457"));
    // Reports and previews always use the point.
    QMap<QString, QVariant> fields;
    // The German row proves this one, as the preview shows 7.12 there while the exported cell
    // reads 7,12.
    QVERIFY(d.getPreview().startsWith(QStringLiteral("<b>FMD: </b>7.12 %<br>")));
}

void TestOrlinExports::pressures()
{
    setSwitches(m_dir, {{"ORLIN_PRESSURE_IN_FMD", true}});
    VDXFMDDocumentFMD d;
    d.setSystolicPressure(120);
    QVERIFY(d.exportGetHeaderDocument(',').endsWith(",Systolic Pressure [mmHg],Diastolic Pressure [mmHg]\n"));
    // A pressure that was not set prints as three dashes in its own column, so the two columns
    // keep their places.
    QVERIFY(d.exportGetResultsDocument(',').endsWith(",120,---\n"));
    VDXFMDDocumentGTN g;
    g.setDiastolicPressure(80);
    QVERIFY(g.exportGetResultsDocument(',').endsWith(",---,80\n"));
    setSwitches(m_dir, {});
    // The same document now ends in its usual last cell, so the switch is read at each export and
    // not once at construction.
    QVERIFY(d.exportGetResultsDocument(',').endsWith(",-.-\n"));
}

void TestOrlinExports::seriesLayout_data()
{
    QTest::addColumn<bool>("peaks");
    QTest::newRow("DOPPLER_PEAKS off") << false;
    QTest::newRow("DOPPLER_PEAKS on") << true;
}

void TestOrlinExports::seriesLayout()
{
    QFETCH(bool, peaks);
    setSwitches(m_dir, {{"DOPPLER_PEAKS", peaks}});
    // 10.5 s at 25 frames per second: 263 samples, per-second rows 0 to 10.
    VDXFMDDocumentGTN d;
    VDXGraphValues s;
    fill(s, 263, 4.0);
    d.setInstantDiameter(s);
    d.setMeanDiameter(s);
    fill(s, 263, 2.5);
    d.setVelocityPositive(s);
    fill(s, 263, -0.5);
    d.setVelocityNegative(s);
    const QStringList out = lines(d.exportGetDataDocument(','));
    QCOMPARE(out.at(0), QStringLiteral("NOTES:"));
    // The note holding commas stays one cell of a comma table; a tab
    // table has nothing to quote.
    const QString datasets = QStringLiteral("Two datasets are provided: one containing values sampled at one-second "
                                            "intervals, and another containing values computed on a per-image basis.");
    QCOMPARE(out.at(2), QLatin1Char('"') + datasets + QLatin1Char('"'));
    QCOMPARE(lines(d.exportGetDataDocument('\t')).at(2), datasets);
    QCOMPARE(out.at(3), QString());
    const QString header = out.at(4);
    QVERIFY(header.startsWith("Time [min:sec],Mean Diameter [mm],"));
    // The empty header between the two commas is the blank column that parts the per-second block
    // from the per-image block. The column before it depends on the switch, hence the two
    // alternatives.
    QVERIFY(header.contains(",Mean Velocity [cm/sec],,Time [ms],Instant Diameter [mm],")
            || header.contains(",Minimum Positive Velocity [cm/sec],,Time [ms],Instant Diameter [mm],"));
    QCOMPARE(header.count("Maximum Velocity"), peaks ? 2 : 0);
    // Five lines up to the header, one row per sample, and the empty entry after the last newline.
    QCOMPARE(out.size(), 5 + 263 + 1);
    // Cells in the per-second block. An ended block therefore shows as block + 1 commas, the extra
    // one belonging to the blank column.
    const int block = peaks ? 10 : 7;
    // The velocities 2.5 and -0.5 add up to the 2.00000 in the cell after them.
    const QString first = peaks
                              ? "00:00,4.000000,,,2.50000,-0.50000,2.00000,,,,,0,4.000000,4.000000,,,2.50000,-0.50000,"
                                "2.00000,,,"
                              : "00:00,4.000000,,,2.50000,-0.50000,2.00000,,0,4.000000,4.000000,,,2.50000,-0.50000,"
                                "2.00000,";
    QCOMPARE(out.at(5), first);
    QVERIFY(out.at(5 + 10).startsWith("00:10,4.000000,"));
    // The per-second block ended with row 10, so row 11 has only its commas and then the image
    // time: 11 frames of 40 ms are 440 ms.
    QCOMPARE(out.at(5 + 11).left(block + 1 + 4), QString(block + 1, ',') + "440,");
    // The last sample has index 262, and 262 times 40 ms is 10480 ms.
    QCOMPARE(out.at(5 + 262).left(block + 1 + 6), QString(block + 1, ',') + "10480,");
    QCOMPARE(out.last(), QString());
}

void TestOrlinExports::gapRule()
{
    // At one frame per second the per-second block reads every sample.
    VDXFMDDocumentFMD d;
    VDXGraphValues s;
    s.setFps(1);
    for (double x : {4.0, kMissing, 4.2, kMissing, 4.1, kMissing, kMissing, kMissing})
        s.append(x);
    d.setInstantDiameter(s);
    d.setMeanDiameter(s);
    const QStringList out = lines(d.exportGetDataDocument(','));
    // At one frame per second the row number equals the sample index; cell 1 holds the mean
    // diameter.
    const auto meanCell = [&](int row) { return out.at(5 + row).section(',', 1, 1); };
    QCOMPARE(meanCell(1), QStringLiteral("4.200000")); // index 0 is never a neighbour
    // Both neighbours exist, so the gap gets their mean: (4.2 + 4.1) / 2 = 4.15.
    QCOMPARE(meanCell(3), QStringLiteral("4.150000"));
    // Only the sample before it exists, and its value is taken as it is.
    QCOMPARE(meanCell(5), QStringLiteral("4.100000"));
    // Both neighbours are gaps. Index 5 was filled with 4.1 in the output, yet that filled value
    // does not count as a neighbour here.
    QCOMPARE(meanCell(6), QString());
    QCOMPARE(meanCell(7), QString()); // the last sample has no next one
    // No gap filling in the per-image block.
    QCOMPARE(out.at(5 + 3).section(',', 10, 10), QString());
}

void TestOrlinExports::envelope_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<QStringList>("expected");
    // Times stand only beside the first and the last sample. A single sample is both, and it shows
    // the start time.
    QTest::newRow("one sample") << 1 << QStringList{"1.00000,1500,00:01.500"};
    QTest::newRow("three samples") << 3
                                   << QStringList{"1.00000,1500,00:01.500", "2.00000", "3.00000,3725250,01:02:05.250"};
}

void TestOrlinExports::envelope()
{
    QFETCH(int, samples);
    QFETCH(QStringList, expected);
    setSwitches(m_dir, {{"EXPORT_DOPPLER_ENVELOPE", true}});
    VDXFMDDocumentFMD d;
    VDXGraphValues env;
    for (int i = 1; i <= samples; ++i)
        env.append(i);
    d.setPwVelBuffer(env);
    d.setPwVelStartTime(1.5);
    // One hour, two minutes and 5.25 seconds, so the expected time gains an hour part that 1.5 s
    // does not have.
    d.setPwVelEndTime(3725.25);
    const QString text = d.exportGetDataDocument(',');
    // If the heading were absent, section() would return an empty string and the comparison below
    // would fail.
    const QString tail = text.section("Doppler Velocity,Time [ms],Time [mm:ss]\n", 1);
    QVERIFY(text.contains("\n\n\nDoppler Velocity,"));
    QCOMPARE(tail, expected.join('\n') + '\n');
}

void TestOrlinExports::handOffFiles()
{
    StudyWorld w;
    const int patient =
        Archive::addPatient(QStringLiteral("P7"), QStringLiteral("Ann"), QStringLiteral("Lee"), QDate(1970, 5, 4));
    StudyEntity *study = w.newStudy();
    study->setPatientId(patient);
    auto *fmd = new VDXFMDDocumentFMD();
    fmd->setFmd(0.0712);
    fmd->setSystolicPressure(120);
    study->addDocument(fmd);
    QVERIFY(fmd->save());
    auto *gtn = new VDXFMDDocumentGTN();
    gtn->setFmd(0.1234);
    study->addDocument(gtn);
    QVERIFY(gtn->save());
    // Set to show that the hand-off file ignores the locale: its numbers keep the point, which
    // also keeps them apart from the ", " between cells.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    const QString path = storage::getDataDirPath() + "/UI_SHARE/output_value.txt";
    QVERIFY(fmd->exportToUI());
    QStringList file = lines(readFile(path));
    // A line of names, a line of values, and the empty entry after the last newline.
    QCOMPARE(file.size(), 3);
    QStringList names = file.at(0).split(", ");
    QStringList values = file.at(1).split(", ");
    QCOMPARE(names.size(), 34);
    QCOMPARE(values.size(), 34);
    QCOMPARE(values.at(names.indexOf("DocumentType")), QStringLiteral("FMD"));
    // Here the fraction itself is written with two decimals, not the percentage as in the results
    // section.
    QCOMPARE(values.at(names.indexOf("FMD")), QStringLiteral("0.07"));
    // Unset values are empty in this file, not dashes.
    QCOMPARE(values.at(names.indexOf("FMDr")), QString());
    QCOMPARE(values.at(names.indexOf("TotalDuration")), QStringLiteral("0.00"));
    QCOMPARE(values.at(names.indexOf("PatientFirstName")), QStringLiteral("Ann"));
    QCOMPARE(names.last(), QStringLiteral("DiastolicPressure"));
    // Both pressures are written although no switch is on; the unset diastolic one leaves the line
    // ending in the separator.
    QVERIFY(file.at(1).endsWith(", 120, "));

    // The second document replaces the first.
    QVERIFY(gtn->exportToUI());
    file = lines(readFile(path));
    names = file.at(0).split(", ");
    values = file.at(1).split(", ");
    QCOMPARE(names.size(), 30);
    QCOMPARE(values.at(names.indexOf("DocumentType")), QStringLiteral("Vasodilation"));
    QCOMPARE(values.at(names.indexOf("Vasodilation")), QStringLiteral("0.12"));

    // A document outside any study hands nothing off.
    VDXFMDDocumentFMD alone;
    QVERIFY(!alone.exportToUI());
    delete study;
}

// The moc output is included below because a Q_OBJECT class declared in a .cpp file needs it
// there.
QTEST_MAIN(TestOrlinExports)
#include "tst_orlin_docs_exports.moc"
