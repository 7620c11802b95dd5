// The outward faces of the carotid documents: the export sections under two
// locales and every configuration switch, the hand-off file, the value maps
// and the previews.

#include "../../VDX_Common/studies/studiesfixture.h"
#include "documentfill.h"

#include "documentregistration.h"
#include "handofffile.h"
#include "model/patient.h"
#include "storage/configmap.h"
#include "vdxcarotiddocumentimt.h"
#include "vdxcarotiddocumentplaque.h"
#include "vdxcarotiddocumentstiffnessandimt.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using vdxtest::Archive;
using vdxtest::StudyWorld;
using Doc = VDXCarotidDocumentStiffnessAndIMT;

namespace {

// Marks a missing sample or value in the fixtures below. The exporters print nothing or a dashed
// placeholder for it, while getDocValues passes it on unchanged.
const double M = VDXModel::nullValue();

// The decimal-comma form of a text written with points and commas.
QString german(QString text)
{
    // The order matters: commas must become semicolons before points become commas, or the new
    // decimal commas would turn into separators too. "12.35,0.712" goes through "12.35;0.712" to
    // "12,35;0,712". Every point is changed, so a placeholder such as "-.--" comes out as "-,--"
    // and callers must put it back or avoid this helper.
    return text.replace(QLatin1Char(','), QLatin1Char(';')).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Goes through a real file because the configuration is loaded from a path. The temporary folder
// disappears when the function returns, so the file exists only during the load. A failing QVERIFY
// leaves just this helper; the calling test carries on.
void setSwitches(const QJsonObject &values)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.json"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(values).toJson());
    // Closing flushes the buffered JSON, so the loader does not meet an empty or partial file.
    f.close();
    vdx::loadConfigFile(path);
}

// Sets the three switches together. A test that needs only one of them calls setSwitches itself.
void allSwitches(bool on)
{
    setSwitches({{"DOPPLER_PEAKS", on}, {"EXPORT_CAR_UNF_DIAM", on}, {"EXPORT_DOPPLER_ENVELOPE", on}});
}

QString readAll(const QString &path)
{
    // The marker text keeps a file that cannot be opened distinct from an empty one, so a
    // comparison shows which of the two happened.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// 10 fps, six frames; one excluded cycle (frames 2 and 3), an IMT exclusion
// over frames 0 and 1, one missing negative velocity; analysed 0.1-0.4 s.
void fillSmallClip(Doc &d)
{
    // At 10 fps frame k lies at k * 100 ms. The frame at 500 ms falls after the end time and gets
    // no row in the expected table.
    d.setInstantDiameter(vdxtest::series({6.0, 6.1, 6.2, 6.3, 6.4, 6.5}, 10));
    // Only the missing sample at 200 ms leaves a gap in this column. The value 6.35 at 300 ms is
    // still exported although the filtered diameter of that frame is excluded.
    d.setUnfilteredDiameter(vdxtest::series({6.05, 6.15, M, 6.35, 6.45, 6.55}, 10));
    d.setImt(vdxtest::series({0.5, 0.6, 0.7, 0.8, 0.9, 1.0}, 10));
    d.setVelocityPositive(vdxtest::series(QList<double>(6, 40.0), 10));
    // The exported mean velocity is the sum of both directions, 40 + (-10) = 30. With the negative
    // part missing in frame 2, that frame's mean is left blank rather than shown as 40.
    d.setVelocityNegative(vdxtest::series({-10, -10, M, -10, -10, -10}, 10));
    d.setVelocityMax(vdxtest::series(QList<double>(6, 80.0), 10));
    d.setVelocityMin(vdxtest::series(QList<double>(6, -20.0), 10));
    d.setVelocityEd(vdxtest::series({15, 15, 15, M, 15, 15}, 10));
    d.setPwVelBuffer(vdxtest::series({1.5, 2.25, 3.125}, 100));
    // The two times are chosen to show both clock forms: 65.25 s becomes 65250 ms and 01:05.250,
    // while 3725.5 s passes the hour and becomes 01:02:05.500.
    d.setPwVelStartTime(65.25);
    d.setPwVelEndTime(3725.5);
    // Each pulse holds the diastolic time, the systolic time, the end time and whether it counts.
    // The false one blanks the diameters at 200 and 300 ms but not at 400 ms, where the next
    // accepted pulse is still running, and it has no line in the pulse table.
    d.setPulses(
        {QVariantList{0.0, 0.1, 0.2, true}, QVariantList{0.2, 0.3, 0.4, false}, QVariantList{0.3, 0.4, 0.5, true}});
    // Both ends of this range are excluded, so the IMT is blank at 0 and at 100 ms.
    d.setImtEditing(QVariantList{QVariantList{0.0, 0.1}});
    // Together with the end time this sets the analysed window: 0.4 - 0.3 gives a start of 0.1 s,
    // exported as "100,400".
    d.setMaxDuration(0.3);
    d.setEndTime(0.4);
}

// Fills a document with results whose exported texts are known. The order counts: diameters,
// pressures and the first mean IMT must be in place before computeResults, and the second mean IMT
// must come after it.
void fillStiffnessResults(Doc &d)
{
    d.setCalibrationValue(12.346);
    // The elastic results below come from an IMT of 0.6 mm.
    d.setMeanImt(0.6);
    d.setMinImt(0.5);
    d.setMaxImt(0.9);
    d.setStdImt(0.1);
    d.setMeanDiameter(6.25);
    d.setMeanSystolicDiameter(7.0);
    d.setMeanDiastolicDiameter(6.5);
    d.setSystolicPressure(120);
    d.setDiastolicPressure(80);
    // Derives the elastic results from the values set so far, for example a distension of 7.0 -
    // 6.5 = 0.500 mm.
    d.computeResults();
    // Changes only the exported mean, which rounds to 0.713. The elastic results keep the values
    // from 0.6 mm, so the expected Young's modulus of 398.9 depends on not computing again after
    // this line.
    d.setMeanImt(0.71251);
    // Exported as one mean velocity: 40.0 + (-10.5) = 29.50.
    d.setMeanPosVel(40.0);
    d.setMeanNegVel(-10.5);
    d.setMaxVel(80.25);
    d.setMinVel(-20.0);
    d.setEdVel(15.0);
}

// The fourteen common values as the file must hold them, each followed by
// ", ", for the test's patient (whose name is quoted when it must be).
QString commonValues(StudyDocument *doc, StudyEntity *study)
{
    // The file carries local date and time, so both creation dates are converted before they are
    // formatted.
    const QDateTime created = doc->creation_date().toLocalTime();
    const QDateTime studyCreated = study->creation_date().toLocalTime();
    Patient *patient = study->patient();
    QString first = patient->getFirstName();
    // The line break becomes a space so that the record stays on one line, inner quotation marks
    // are doubled, and the whole is wrapped in quotation marks so that a comma inside it does not
    // start a new column.
    if (first.contains(QLatin1Char('"')))
        first = QStringLiteral("\"") + first.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace("\"", "\"\"") + "\"";
    // Middle name, last name, birth date and sex are literals that repeat what initTestCase
    // stores. Change them in both places together.
    return doc->getIdDate() + ", " + doc->getDocumentType() + ", " + created.toString("yyyy/MM/dd") + ", "
           + created.toString("hh:mm:ss") + ", " + patient->getIdDate() + ", " + first + ", Q, Lee, 1970/05/04, F, "
           + study->getIdDate() + ", " + study->studyType() + ", " + studyCreated.toString("yyyy/MM/dd") + ", "
           + studyCreated.toString("hh:mm:ss") + ", ";
}

} // namespace

// Checks the texts that the three carotid document types hand to the outside, by comparing them
// with expected strings written out in full. The data functions supply locale, switches and
// expected text, the fill helpers supply the document, and each test sets locale and configuration
// before it exports. One study with one patient is shared by the hand-off tests, which also write
// to the same file, so a test that alters the patient has to restore it. The process-wide locale
// and switches are reset in cleanup.
class TestCarotidExports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void imtSections_data();
    void imtSections();
    void plaqueSections_data();
    void plaqueSections();
    void stiffnessSections_data();
    void stiffnessSections();
    void stiffnessData_data();
    void stiffnessData();
    void handOff_data();
    void handOff();
    void handOffFrame();
    void handOffFailures();
    void valueMapsAndPreviews();

private:
    std::unique_ptr<StudyWorld> m_world;
    // Lives through the whole run. The hand-off tests attach heap documents to it and do not
    // delete them, so documents from earlier rows are still attached when later ones run.
    StudyEntity *m_study = nullptr;
    // Row id of the shared patient, kept so that tests can change the record by SQL; -1 until
    // initTestCase has inserted it.
    int m_patient = -1;
};

void TestCarotidExports::initTestCase()
{
    vdx::registerCarotidDocumentTypes();
    m_world = std::make_unique<StudyWorld>();
    m_patient =
        Archive::addPatient(QStringLiteral("P7"), QStringLiteral("Ann"), QStringLiteral("Lee"), QDate(1970, 5, 4));
    // Sex and middle name are not among the arguments given to addPatient, so they are written
    // directly. This happens before the study gets its patient; an update made later needs an
    // explicit load, as in handOffFrame.
    Archive::exec(QStringLiteral("UPDATE patients SET sex = 'F', middle_name = 'Q' WHERE id = ?"), {m_patient});
    m_study = m_world->newStudy();
    m_study->setPatientId(m_patient);
    QVERIFY(m_study->save());
}

// Runs after each test function and after each data row, also when the test failed, so no locale
// or switch reaches the next one.
void TestCarotidExports::cleanup()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Explicit false values come first, so an earlier true is overwritten whatever an empty
    // configuration does to keys it lacks.
    allSwitches(false);
    setSwitches({});
}

void TestCarotidExports::imtSections_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("results");
    const QString header = QStringLiteral("Calibration Value [px/mm],Mean IMT [mm],Minimum IMT [mm],Maximum IMT [mm],"
                                          "Std Dev IMT [mm],Mean Diameter [mm]\n");
    // The placeholder shows the precision of its column: "-.--" stands where two decimals would
    // be, "-.---" where three would be.
    QTest::newRow("en new") << "en_US" << false << header << "-.--,-.---,-.---,-.---,-.---,-.--\n";
    QTest::newRow("en filled") << "en_US" << true << header << "12.35,0.712,0.600,0.900,0.050,6.10\n";
    // Written out instead of passed through german(), because the separator changes with the
    // locale while the placeholders keep their point.
    QTest::newRow("de new") << "de_DE" << false << german(header) << "-.--;-.---;-.---;-.---;-.---;-.--\n";
    // 12.346 rounds to 12,35 and 0.7123 to 0,712, while 0.05 is padded to 0,050.
    QTest::newRow("de filled") << "de_DE" << true << german(header) << "12,35;0,712;0,600;0,900;0,050;6,10\n";
}

void TestCarotidExports::imtSections()
{
    QFETCH(QString, locale);
    QFETCH(bool, filled);
    QLocale::setDefault(QLocale(locale));
    VDXCarotidDocumentIMT d;
    if (filled) {
        d.setDiameter_CalibrationValue(12.346);
        d.setMeanIMT(0.7123);
        d.setMinIMT(0.6);
        d.setMaxIMT(0.9);
        d.setStdDevIMT(0.05);
        d.setMeanDiameter(6.1);
    }
    // The separator is the caller's choice and the decimal sign comes from the default locale.
    // They have to fit together, since a comma for both would make the columns ambiguous.
    const char sep = locale == QLatin1String("de_DE") ? ';' : ',';
    QTEST(d.exportGetHeaderDocument(sep), "header");
    QTEST(d.exportGetResultsDocument(sep), "results");
    // This document has no time series, so its data section is a single line break.
    QCOMPARE(d.exportGetDataDocument(sep), QStringLiteral("\n"));
    QMap<QString, QVariant> fields;
    QVERIFY(d.fillReport(fields, QDir()));
    // Report fields keep the decimal point under de_DE too, unlike the export sections checked
    // above.
    QCOMPARE(fields.value("meanIMT").toString(), filled ? QStringLiteral("0.712") : QStringLiteral("-.---"));
    QCOMPARE(fields.value("meanDiameter").toString(), filled ? QStringLiteral("6.10") : QStringLiteral("-.--"));
    QCOMPARE(fields.value("stdDevIMT").toString(), filled ? QStringLiteral("0.050") : QStringLiteral("-.---"));
}

void TestCarotidExports::plaqueSections_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("plaques");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("results");
    // The header grows with the document: eight fixed columns, then six numbered ones for each
    // plaque. Every title is followed by a separator, so the line ends with one.
    const QString fixed =
        QStringLiteral("Calibration Value [px/mm],Minimum Diameter [mm],Maximum Diameter [mm],"
                       "Linear Stenosis [%],Area Stenosis [%],Number of Plaques,Black value,White value,");
    const QString two = QStringLiteral(
        "Area Plaque [mm2] - #1,Perimeter Plaque [mm] - #1,Mean Plaque [] - #1,Std Dev Plaque [] - #1,"
        "Skewness Plaque [] - #1,Kurtosis Plaque [] - #1,Area Plaque [mm2] - #2,Perimeter Plaque [mm] - #2,"
        "Mean Plaque [] - #2,Std Dev Plaque [] - #2,Skewness Plaque [] - #2,Kurtosis Plaque [] - #2,");
    // Zero plaques is a real count and prints as 0, whereas the unset measurements beside it print
    // as placeholders.
    QTest::newRow("en none") << "en_US" << 0 << fixed + "\n"
                             << "-.--,-.--,-.--,-.-,-.-,0,---,---,\n";
    // The second plaque tells missing from zero: its missing area gives "-.-", while its zero
    // mean, deviation, skewness and kurtosis print as 0.0, 0.0, 0.00 and 0.00. Stenoses round to
    // one decimal, 34.6153 to 34.6 and 57.2584 to 57.3.
    QTest::newRow("en two")
        << "en_US" << 2 << fixed + two + "\n"
        << "10.00,4.25,6.50,34.6,57.3,2,12,240,12.3,14.1,12.3,0.0,-0.25,3.00,-.-,2.0,0.0,0.0,0.00,0.00,\n";
    // german() also turns the missing area into "-,-", so the final replace restores its point.
    QTest::newRow("de two")
        << "de_DE" << 2 << german(fixed + two + "\n")
        << german("10.00,4.25,6.50,34.6,57.3,2,12,240,12.3,14.1,12.3,0.0,-0.25,3.00,-.-,2.0,0.0,0.0,0.00,0.00,\n")
               .replace(QStringLiteral("-,-"), QStringLiteral("-.-"));
}

void TestCarotidExports::plaqueSections()
{
    QFETCH(QString, locale);
    QFETCH(int, plaques);
    QLocale::setDefault(QLocale(locale));
    VDXCarotidDocumentPlaque d;
    if (plaques > 0) {
        d.setCalibrationValue(10.0);
        d.setMinDiam(4.25);
        d.setMaxDiam(6.5);
        d.setStenosi(34.6153);
        d.setStenosiCirc(57.2584);
        d.setBlackValue(12);
        d.setWhiteValue(240);
        // The arguments are area, perimeter, mean, standard deviation, skewness and kurtosis. The
        // mean 12.3456 prints as 12.3 here but in full in the hand-off file.
        d.setPlaques({QVariant::fromValue(vdxtest::plaque(12.34, 14.1, 12.3456, 0.0, -0.25, 3.0)),
                      QVariant::fromValue(vdxtest::plaque(M, 2.0, 0, 0, 0, 0))});
    }
    const char sep = locale == QLatin1String("de_DE") ? ';' : ',';
    QTEST(d.exportGetHeaderDocument(sep), "header");
    QTEST(d.exportGetResultsDocument(sep), "results");
}

void TestCarotidExports::stiffnessSections_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("peaks");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("results");
    const QString base = QStringLiteral(
        "Calibration Value [px/mm],Mean IMT [mm],Minimum IMT [mm],Maximum IMT [mm],Std Dev IMT [mm],Mean Diameter [mm],"
        "Systolic Diameter [mm],Diastolic Diameter [mm],Systolic Pressure [mmHg],Diastolic Pressure [mmHg],"
        "Distension [mm],Distensibility [10-3*kPa-1],Compliance [10-6*m2*kPa-1],Stiffness [m/s],Young's Modulus [kPa],"
        "Mean Velocity [cm/sec]");
    // These three columns appear only with DOPPLER_PEAKS on. They are then present in header and
    // results alike, also for a document without values, so the two lines keep the same number of
    // columns.
    const QString peaks =
        QStringLiteral(",Maximum Velocity [cm/sec],Minimum Velocity [cm/sec],Minimum Positive Velocity [cm/sec]");
    // The texts belong to fillStiffnessResults. Pressures print without decimals and the last
    // value is the sum of the two mean velocities.
    const QString values =
        QStringLiteral("12.35,0.713,0.500,0.900,0.100,6.25,7.00,6.50,120,80,0.500,29.96,0.994,5.612,398.9,29.50");
    const QString empty =
        QStringLiteral("-.--,-.---,-.---,-.---,-.---,-.--,-.--,-.--,---,---,-.---,-.--,-.---,-.---,-.-,-.-");
    QTest::newRow("en peaks off") << "en_US" << false << true << base + "\n" << values + "\n";
    QTest::newRow("en peaks on") << "en_US" << true << true << base + peaks + "\n" << values + ",80.25,-20.00,15.00\n";
    QTest::newRow("en new peaks on") << "en_US" << true << false << base + peaks + "\n" << empty + ",-.-,-.-,-.-\n";
    QTest::newRow("de peaks on") << "de_DE" << true << true << german(base + peaks + "\n")
                                 << german(values + ",80.25,-20.00,15.00\n");
    // Only the separators are replaced, because placeholders keep their point under every locale.
    QTest::newRow("de new peaks off") << "de_DE" << false << false << german(base + "\n")
                                      << QString(empty + "\n").replace(QLatin1Char(','), QLatin1Char(';'));
}

void TestCarotidExports::stiffnessSections()
{
    QFETCH(QString, locale);
    QFETCH(bool, peaks);
    QFETCH(bool, filled);
    QLocale::setDefault(QLocale(locale));
    // The switch is loaded before the export, which decides the number of columns from it. The
    // other two switches are left out, as these sections are expected to depend on this one alone.
    setSwitches({{"DOPPLER_PEAKS", peaks}});
    Doc d;
    if (filled)
        fillStiffnessResults(d);
    const char sep = locale == QLatin1String("de_DE") ? ';' : ',';
    QTEST(d.exportGetHeaderDocument(sep), "header");
    QTEST(d.exportGetResultsDocument(sep), "results");
}

void TestCarotidExports::stiffnessData_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("switches");
    QTest::addColumn<QString>("expected");
    // The pulse table lists the accepted pulses only. The first starts at 0 ms, before the window
    // opens at 100 ms, and is flagged 0; the one from 300 to 400 ms lies inside and is flagged 1.
    const QString times = QStringLiteral(
        "\n\n\nStart Analysis Time [ms],End Analysis Time [ms]\n100,400\n"
        "\n\n\nDiastolic Diameter [mm],Systolic Diameter [mm],Diastolic Diameter Time [ms],Systolic Diameter Time [ms],"
        "Interval of analysis\n6.000000,6.100000,0,100,0\n6.300000,6.400000,300,400,1\n");
    // Rows run from frame 0 to the end of the window, and the last column tells whether the frame
    // lies in it. A blank cell is an excluded or missing sample; the row itself stays, so the time
    // axis has no gaps.
    const QString off =
        times
        + QStringLiteral(
            "\n\n\nTime [ms],Diameter [mm],Mean IMT [mm],Mean Velocity [cm/sec],Interval of analysis\n"
            "0,6.000000,,30.00000,0\n100,6.100000,,30.00000,1\n200,,0.700000,,1\n300,,0.800000,30.00000,1\n"
            "400,6.400000,0.900000,30.00000,1\n");
    // With the switches on, each further series has its own gaps: the unfiltered diameter at 200
    // ms, the minimum positive velocity at 300 ms. In the Doppler table only the first and last
    // samples carry a time, and the hours appear only when there are any.
    const QString on =
        times
        + QStringLiteral(
            "\n\n\nTime [ms],Diameter [mm],Unfiltered Diameter [mm],Mean IMT [mm],Mean Velocity [cm/sec],"
            "Maximum Velocity [cm/sec],Minimum Velocity [cm/sec],Minimum Positive Velocity [cm/sec],Interval of analysis\n"
            "0,6.000000,6.050000,,30.00000,80.00000,-20.00000,15.00000,0\n"
            "100,6.100000,6.150000,,30.00000,80.00000,-20.00000,15.00000,1\n"
            "200,,,0.700000,,80.00000,-20.00000,15.00000,1\n"
            "300,,6.350000,0.800000,30.00000,80.00000,-20.00000,,1\n"
            "400,6.400000,6.450000,0.900000,30.00000,80.00000,-20.00000,15.00000,1\n"
            "\n\nDoppler Velocity,Time [ms],Time [mm:ss]\n1.50000,65250,01:05.250\n2.25000\n3.12500,3725500,01:02:05.500\n");
    QTest::newRow("en off") << "en_US" << false << off;
    QTest::newRow("en on") << "en_US" << true << on;
    // The clock texts keep their points; only numbers follow the locale.
    QTest::newRow("de on") << "de_DE" << true
                           << german(on)
                                  .replace(QStringLiteral("01:05,250"), QStringLiteral("01:05.250"))
                                  .replace(QStringLiteral("01:02:05,500"), QStringLiteral("01:02:05.500"));
}

void TestCarotidExports::stiffnessData()
{
    QFETCH(QString, locale);
    QFETCH(bool, switches);
    QLocale::setDefault(QLocale(locale));
    // Must precede the export, since the switches decide which columns and tables are written.
    allSwitches(switches);
    Doc d;
    fillSmallClip(d);
    const char sep = locale == QLatin1String("de_DE") ? ';' : ',';
    QFETCH(QString, expected);
    // Line by line, so that a difference names its line.
    QCOMPARE(d.exportGetDataDocument(sep).split(QLatin1Char('\n')), expected.split(QLatin1Char('\n')));

    // Without diameter samples: the time lines, the pulse table and the
    // per-frame header, no rows.
    d.resetInstantDiameter();
    const QString text = d.exportGetDataDocument(sep);
    // With the switches off the per-frame header ends the text. With them on the Doppler table
    // follows it, so that table's title is looked for instead.
    QVERIFY(text.endsWith(QStringLiteral("Interval of analysis\n")) || text.contains(QStringLiteral("Time [mm:ss]")));
    // The leading line break limits the search to rows that begin with 400; the window line
    // "100,400" also holds that number but not at its start.
    QVERIFY(!text.contains(QStringLiteral("\n400")));
}

// In the hand-off file a missing value is an empty field, not a placeholder. The type column also
// selects the branch in handOff, and two of its texts are mere labels for variants of a document.
void TestCarotidExports::handOff_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("ownHeader");
    QTest::addColumn<QString>("ownValues");
    QTest::newRow("IMT") << VDXCarotidDocumentIMT::kDocumentType
                         << "CalibrationValue, MeanIMT, MinimumIMT, MaximumIMT, StdDevIMT, MeanDiameter\n"
                         << ", 0.712, , 0.900, 0.050, 6.10\n";
    // Plaque columns repeat without a number. A standard deviation of 0 comes out empty here,
    // although the export section prints it as 0.0, and the mean keeps all its decimals.
    QTest::newRow("plaque")
        << VDXCarotidDocumentPlaque::kDocumentType
        << "CalibrationValue, MinimumDiameter, MaximumDiameter, Linear Stenosis, Area Stenosis, "
           "NumberOfPlaques, AreaPlaque, PerimeterPlaque, MeanPlaque, StdDevPlaque, Skewness Plaque, "
           "KurtosisPlaque, AreaPlaque, PerimeterPlaque, MeanPlaque, StdDevPlaque, Skewness Plaque, "
           "KurtosisPlaque\n"
        << "10.00, 4.25, 6.50, 34.6, , 2, 12.3, 14.1, 12.3456, , -0.25, 3.00, , 2.0, , , , \n";
    // The label begins with "Plaque" but is not the document type, so handOff creates the document
    // and leaves it unfilled. Its count of zero is written as an empty field, and both lines end
    // with a separator.
    QTest::newRow("plaque without plaques") << "Plaque-empty"
                                            << "CalibrationValue, MinimumDiameter, MaximumDiameter, Linear Stenosis, "
                                               "Area Stenosis, NumberOfPlaques, \n"
                                            << ", , , , , , \n";
    // Distension has two decimals here and three in the export section. No velocity columns are
    // written.
    QTest::newRow("stiffness")
        << Doc::kDocumentType
        << "CalibrationValue, MeanIMT, MinimumIMT, MaximumIMT, StdDevIMT, MeanDiameter, "
           "SystolicDiameter, DiastolicDiameter, SystolicPressure, DiastolicPressure, Distension, "
           "Distensibility, Compliance, Stiffness, YoungModulus\n"
        << "12.35, 0.713, 0.500, 0.900, 0.100, 6.25, 7.00, 6.50, 120, 80, 0.50, 29.96, 0.994, "
           "5.612, 398.9\n";
    // Without pressures the distension remains, as it needs only the two diameters, while
    // distensibility, compliance, stiffness and Young's modulus are empty.
    QTest::newRow("stiffness without pressures")
        << "StiffnessAndIMT-nopressure"
        << "CalibrationValue, MeanIMT, MinimumIMT, MaximumIMT, StdDevIMT, "
           "MeanDiameter, SystolicDiameter, DiastolicDiameter, SystolicPressure, "
           "DiastolicPressure, Distension, Distensibility, Compliance, Stiffness, "
           "YoungModulus\n"
        << "12.35, 0.713, 0.500, 0.900, 0.100, 6.25, 7.00, 6.50, , , 0.50, , , , \n";
}

void TestCarotidExports::handOff()
{
    QFETCH(QString, type);
    QFETCH(QString, ownHeader);
    QFETCH(QString, ownValues);
    // Numbers keep the point under a decimal-comma locale.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    StudyDocument *doc = nullptr;
    if (type == VDXCarotidDocumentIMT::kDocumentType) {
        auto *d = new VDXCarotidDocumentIMT();
        d->setMeanIMT(0.7123);
        d->setMaxIMT(0.9);
        d->setStdDevIMT(0.05);
        d->setMeanDiameter(6.1);
        doc = d;
    } else if (type.startsWith(QLatin1String("Plaque"))) {
        auto *d = new VDXCarotidDocumentPlaque();
        if (type == VDXCarotidDocumentPlaque::kDocumentType) {
            d->setCalibrationValue(10.0);
            d->setMinDiam(4.25);
            d->setMaxDiam(6.5);
            d->setStenosi(34.6153);
            d->setPlaques({QVariant::fromValue(vdxtest::plaque(12.34, 14.1, 12.3456, 0.0, -0.25, 3.0)),
                           QVariant::fromValue(vdxtest::plaque(M, 2.0, M, 0, M, M))});
        }
        doc = d;
    } else {
        auto *d = new Doc();
        fillStiffnessResults(*d);
        // The results must be computed again after the pressures are cleared; otherwise the
        // elastic values from fillStiffnessResults would still be exported.
        if (type != Doc::kDocumentType) {
            d->setSystolicPressure(0);
            d->setDiastolicPressure(0);
            d->computeResults();
        }
        doc = d;
    }
    // The export needs the study for the patient and study columns and fails without one, as
    // handOffFailures shows.
    m_study->addDocument(doc);
    QVERIFY(doc->exportToUI());
    const QString path = vdx::handOffFilePath();
    const QStringList lines = readAll(path).split(QLatin1Char('\n'));
    // Header, values and the empty piece after the final line break: a line break inside a value
    // or an appended second record would make more.
    QCOMPARE(lines.size(), 3);
    const QString common = QStringLiteral("DocumentID, DocumentType, DocumentDate, DocumentTime, PatientID, "
                                          "PatientFirstName, PatientMiddleName, PatientLastName, PatientBirthDate, "
                                          "PatientSex, StudyID, StudyType, StudyDate, StudyTime, ");
    // split removed the line break that the expected texts end with, so it is added again for the
    // comparison.
    QCOMPARE(lines.at(0) + "\n", common + ownHeader);
    QCOMPARE(lines.at(1) + "\n", commonValues(doc, m_study) + ownValues);
    // The file holds patient data, so neither the group nor other users may have read permission.
    QCOMPARE(QFile(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

void TestCarotidExports::handOffFrame()
{
    // The fourteen common values, a name that could add a column or a line,
    // and the second call replacing the first.
    Patient *patient = m_study->patient();
    QVERIFY(patient);
    Archive::exec(QStringLiteral("UPDATE patients SET first_name = ? WHERE id = ?"),
                  {QStringLiteral("Ann, \"Nan\"\nLee"), m_patient});
    // The SQL update does not reach the Patient object already in memory; load brings in the new
    // name before the export uses it.
    QVERIFY(patient->load(m_patient));
    auto *first = new VDXCarotidDocumentPlaque();
    auto *second = new VDXCarotidDocumentIMT();
    m_study->addDocument(first);
    m_study->addDocument(second);
    QVERIFY(first->exportToUI());
    // Another document type is used for the second call, so anything left over from the first
    // would show in the header as well as in the values.
    QVERIFY(second->exportToUI());
    const QString text = readAll(vdx::handOffFilePath());
    const QString expected =
        QStringLiteral(
            "DocumentID, DocumentType, DocumentDate, DocumentTime, PatientID, PatientFirstName, "
            "PatientMiddleName, PatientLastName, PatientBirthDate, PatientSex, StudyID, StudyType, StudyDate, "
            "StudyTime, CalibrationValue, MeanIMT, MinimumIMT, MaximumIMT, StdDevIMT, MeanDiameter\n")
        + commonValues(second, m_study) + ", , , , , \n";
    // Checks the helper against a literal. Without this the quoting would only be compared with
    // commonValues, which could share the same mistake.
    QVERIFY(commonValues(second, m_study).contains(", \"Ann, \"\"Nan\"\" Lee\", Q, Lee, 1970/05/04, F, "));
    QCOMPARE(text, expected);
    // The patient is shared with the other tests, so the name is put back both in the database and
    // in the loaded object.
    Archive::exec(QStringLiteral("UPDATE patients SET first_name = 'Ann' WHERE id = ?"), {m_patient});
    patient->load(m_patient);
}

void TestCarotidExports::handOffFailures()
{
    // No study: false, nothing written.
    const QString path = vdx::handOffFilePath();
    // Removes what earlier tests wrote, so that a file found after the failed export can only come
    // from that export.
    QFile::remove(path);
    VDXCarotidDocumentIMT lone;
    QVERIFY(!lone.exportToUI());
    QVERIFY(!QFile::exists(path));

    // A study without patient gives empty patient fields.
    auto *study = m_world->newStudy();
    auto *doc = new VDXCarotidDocumentIMT();
    study->addDocument(doc);
    QVERIFY(doc->exportToUI());
    const QStringList values = readAll(path).split(QLatin1Char('\n')).value(1).split(QStringLiteral(", "));
    // Fields 4 to 9 run from the patient id to the sex. Splitting at ", " is exact here because no
    // field contains that text.
    QCOMPARE(values.mid(4, 6), QStringList(6, QString()));
    const QString old = readAll(path);

    // A folder that cannot be written keeps the old file.
    const QString folder = QFileInfo(path).absolutePath();
    // Write permission is taken from the folder, not from the file, so that no new file can be
    // created in it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(folder + QStringLiteral("/probe"));
    // Some accounts, such as root, can write regardless of permissions. The probe finds out, and
    // the check is left out when it would prove nothing.
    const bool writable = probe.open(QIODevice::WriteOnly);
    if (writable)
        probe.remove();
    if (!writable) {
        QVERIFY(!doc->exportToUI());
        QCOMPARE(readAll(path), old);
    }
    // Permission has to return before the next step, which deletes the folder with its content.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // "UI_SHARE" that is no folder: false.
    QDir(folder).removeRecursively();
    // A plain file now occupies the folder's path, so the folder cannot be created there.
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!doc->exportToUI());
    QFile::remove(folder);
    // With the blocker gone the export succeeds although the folder no longer exists, so it must
    // create the folder itself.
    QVERIFY(doc->exportToUI());
    // Must stand before QSKIP, which returns from the function at once.
    delete study;
    // Skipping comes last, so the other failure cases have already been checked when the test is
    // reported as skipped.
    if (writable)
        QSKIP("running with rights that ignore folder permissions: the read-only folder case was not checked");
}

void TestCarotidExports::valueMapsAndPreviews()
{
    // Previews and CSV_VALUES are expected with a decimal point although the default locale uses a
    // comma.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    VDXCarotidDocumentIMT imt;
    // The empty and the filled preview differ in more than their values: a placeholder is followed
    // by a space, and the last line break appears only in the filled text.
    QCOMPARE(imt.getPreview(), QStringLiteral("<b>Mean Diameter [mm]: </b>-.-- <br><b>Mean IMT [mm]: </b>-.---"));
    imt.setMeanIMT(0.7123);
    imt.setMeanDiameter(6.1);
    QCOMPARE(imt.getPreview(), QStringLiteral("<b>Mean Diameter [mm]: </b>6.10<br><b>Mean IMT [mm]: </b>0.712<br>"));
    QMap<QString, QVariant> values;
    imt.getDocValues(values);
    QCOMPARE(values.value("CSV_VALUES").toString(), QStringLiteral(";0.712;-.---;"));
    // The map carries the raw marker for an unset number; only the CSV_VALUES text turns it into a
    // placeholder.
    QCOMPARE(values.value("maxIMT").toDouble(), M);

    VDXCarotidDocumentPlaque plaque;
    QCOMPARE(plaque.getPreview(), QStringLiteral("<b>Minimum Diameter [mm]: </b>-.-- <br><b>Maximum Diameter [mm]: </b>"
                                                 "-.-- <br><b>Linear Stenosis [%]: </b>-.-- <br><b>Area Stenosis [%]: "
                                                 "</b>-.- <br>"));
    values.clear();
    plaque.getDocValues(values);
    QCOMPARE(values.value("CSV_VALUES").toString(), QStringLiteral(";--.-;0;"));
    // The stored type is pinned as well as the value, because a QVariant would convert silently
    // between integer types.
    QCOMPARE(values.value("plaquesNumber").metaType(), QMetaType::fromType<qint64>());
    plaque.setStenosi(34.6153);
    plaque.setPlaques({QVariant::fromValue(vdxtest::plaque(12.34, 14.1, 1, 1, 1, 1)),
                       QVariant::fromValue(vdxtest::plaque(M, 2.0, 1, 1, 1, 1)),
                       QVariant::fromValue(vdxtest::plaque(1, 1, 1, 1, 1, 1)),
                       QVariant::fromValue(vdxtest::plaque(4, 4, 4, 4, 4, 4.567))});
    values.clear();
    plaque.getDocValues(values);
    // Stenosis and plaque count come first, then area and perimeter of each plaque. The missing
    // area of the second one keeps its place as "-.-", so the later pairs do not shift.
    QCOMPARE(values.value("CSV_VALUES").toString(), QStringLiteral(";34.6;4;12.3;14.1;-.-;2.0;1.0;1.0;4.0;4.0;"));
    QMap<QString, QVariant> fields;
    QVERIFY(plaque.fillReport(fields, QDir()));
    QCOMPARE(fields.value("plaque4Kurtosis").toString(), QStringLiteral("4.57"));
    QCOMPARE(fields.value("plaque2Area").toString(), QStringLiteral("-.-"));
    QCOMPARE(fields.value("blackValue").toString(), QStringLiteral("---"));
    QCOMPARE(fields.value("areaStenosis").toString(), QStringLiteral("-.--"));
    // Four plaques with six columns each give 24 numbered titles.
    QCOMPARE(plaque.exportGetHeaderDocument(',').count(QStringLiteral(" - #")), 24);

    Doc stiff;
    QCOMPARE(stiff.getPreview(),
             QStringLiteral("<b>IMT [mm]: </b>-.--- <br><b>Mean Diameter [mm]: </b>-.-- <br>"
                            "<b>Distension [mm]: </b>-.--- <br><b>Stiffness [m\u00b7s -1]: </b>-.---"));
    fillStiffnessResults(stiff);
    QCOMPARE(stiff.getPreview(),
             QStringLiteral("<b>IMT [mm]: </b>0.713<br><b>Mean Diameter [mm]: </b>6.25<br>"
                            "<b>Distension [mm]: </b>0.500<br><b>Stiffness [m\u00b7s -1]: </b>5.612"));
    values.clear();
    stiff.getDocValues(values);
    QCOMPARE(values.value("CSV_VALUES").toString(), QStringLiteral(";0.713;0.900;0.500;29.96;"));
    QCOMPARE(values.value("systolicPressure"), QVariant(120));
    QCOMPARE(values.value("imtstd").toDouble(), 0.1);
    // The preview shows a stiffness of 0 as a placeholder, while the results section below prints
    // it as 0.000.
    stiff.setStiffness(0.0);
    QVERIFY(stiff.getPreview().endsWith(QStringLiteral("-.---")));
    // The results section follows the default locale, so it has to be a decimal-point one for
    // ",0.000," to match.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(stiff.exportGetResultsDocument(',').contains(QStringLiteral(",0.000,")));
}

QTEST_MAIN(TestCarotidExports)
#include "tst_carotid_exports.moc"
