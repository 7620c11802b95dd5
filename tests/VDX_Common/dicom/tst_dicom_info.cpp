/*
 * Writes DICOM files from a Spec and checks the map that QDicomDecoder::retrieveDicomInfos() makes
 * of them: patient data, the single-image flag and the region calibration, together with the log
 * lines. Ordinary cases go through infoOf(), which writes info.dcm into a temporary directory and
 * reads it back with a fresh decoder; earlyFailures() and longTexts() prepare their own files. The
 * tests share that directory, a data root and the settings manager. The general settings are reset
 * before each data row, so a switch turned off in one test does not reach the next.
 */
#include "dicomfixtures.h"

#include "../storage/testsupport.h"
#include "dicom/qdicomdecoder.h"
#include "services/settingsmanager.h"

#include <QtCore/QTemporaryDir>
#include <QtTest>

using namespace dicomtest;

// calibration_data() has a column of QList<Region>, and QtTest moves column values through the
// metatype system. The macro specialises a Qt template, so it has to stand at global scope with
// the fully qualified type name.
Q_DECLARE_METATYPE(dicomtest::Region)

class TestDicomInfo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void names_data();
    void names();
    void patientFields();
    void singleImage_data();
    void singleImage();
    void calibration_data();
    void calibration();
    void settingsOff();
    void earlyFailures_data();
    void earlyFailures();
    void longTexts_data();
    void longTexts();

private:
    QVariantMap infoOf(const Spec &spec);
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    // Held by pointer so that cleanupTestCase() can end it at a chosen moment, after the settings
    // manager is shut down, instead of when the test object dies.
    std::unique_ptr<vdxtest::FreshDataRoot> m_root;
};

void TestDicomInfo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The data root comes first and the settings manager second; cleanupTestCase() undoes the two
    // in the opposite order.
    m_root = std::make_unique<vdxtest::FreshDataRoot>();
    SettingsManager::init(nullptr);
}

void TestDicomInfo::cleanupTestCase()
{
    SettingsManager::uninit();
    m_root.reset();
}

void TestDicomInfo::init()
{
    // QtTest calls init() before each test function and each data row, so the calibration switches
    // that settingsOff() turns off are reset before the tests that follow.
    settingsManager()->resetGeneralSettings();
}

QVariantMap TestDicomInfo::infoOf(const Spec &spec)
{
    // The name is the same on every call, so the file of the previous call is replaced.
    // singleImage() counts on this path: it opens info.dcm again after infoOf() has returned.
    const QString file = path(QStringLiteral("info.dcm"));
    // QVERIFY cannot be used here because it returns without a value. A failed write therefore
    // gives an empty map, and the callers' checks for expected entries fail instead.
    if (!write(file, spec))
        return {};
    QDicomDecoder decoder;
    return decoder.retrieveDicomInfos(file);
}

void TestDicomInfo::names_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QStringList>("parts"); // last, first, middle, prefix, suffix
    QTest::newRow("five parts") << QByteArray() << QByteArray("Doe^John^Q^Dr^Jr")
                                << QStringList{"Doe", "John", "Q", "Dr", "Jr"};
    // Missing components are expected as empty strings under their keys, not as missing keys;
    // names() checks both.
    QTest::newRow("two parts") << QByteArray() << QByteArray("Doe^John") << QStringList{"Doe", "John", "", "", ""};
    QTest::newRow("last three empty") << QByteArray() << QByteArray("Doe^John^^^")
                                      << QStringList{"Doe", "John", "", "", ""};
    QTest::newRow("family only") << QByteArray() << QByteArray("Doe") << QStringList{"Doe", "", "", "", ""};
    // A name may hold several component groups divided by "=". Just the first is taken, so neither
    // "Y^T" nor "y^t" may show up in the five parts.
    QTest::newRow("ideographic group") << QByteArray() << QByteArray("Yamada^Tarou=Y^T=y^t")
                                       << QStringList{"Yamada", "Tarou", "", "", ""};
    // A hex escape in C++ swallows every hex digit that follows it. These names work because the
    // next letters, "l" and "r", are no hex digits; a name going on with a to f would need a split
    // literal.
    QTest::newRow("UTF-8") << QByteArray("ISO_IR 192") << QByteArray("M\xc3\xbcller^J\xc3\xb6rg")
                           << QStringList{QString::fromUtf8("M\xc3\xbcller"), QString::fromUtf8("J\xc3\xb6rg"), "", "",
                                          ""};
    // With no character set named, the byte 0xFC is still expected as "ü", that is, read as
    // Latin-1. The same bytes would not be valid UTF-8.
    QTest::newRow("Latin-1 without character set")
        << QByteArray() << QByteArray("M\xfcller^J\xf6rg")
        << QStringList{QString::fromUtf8("M\xc3\xbcller"), QString::fromUtf8("J\xc3\xb6rg"), "", "", ""};
    QTest::newRow("Latin-1 named") << QByteArray("ISO_IR 100") << QByteArray("M\xfcller^J\xf6rg")
                                   << QStringList{QString::fromUtf8("M\xc3\xbcller"), QString::fromUtf8("J\xc3\xb6rg"),
                                                  "", "", ""};
    // The bytes E1, E2 and E3 are alpha, beta and gamma in this set but accented Latin letters in
    // Latin-1, so the row fails if the named character set is ignored.
    QTest::newRow("Greek named") << QByteArray("ISO_IR 126") << QByteArray("\xe1\xe2^\xe3")
                                 << QStringList{QString::fromUtf8("\xce\xb1\xce\xb2"), QString::fromUtf8("\xce\xb3"),
                                                "", "", ""};
}

void TestDicomInfo::names()
{
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, name);
    QFETCH(QStringList, parts);
    Spec spec;
    spec.charset = charset;
    spec.patientName = name;
    const QVariantMap info = infoOf(spec);
    // The order has to match that of the "parts" column, since both are read with the same index.
    const char *const keys[] = {"PatientLastName", "PatientFirstName", "PatientMiddleName", "PatientPrefix",
                                "PatientSuffix"};
    for (int i = 0; i < 5; ++i) {
        // The key is checked on its own because value() of a missing key also converts to an empty
        // string, which would pass for an empty part.
        QVERIFY2(info.contains(QLatin1String(keys[i])), keys[i]);
        QCOMPARE(info.value(QLatin1String(keys[i])).toString(), parts[i]);
    }
}

void TestDicomInfo::patientFields()
{
    Spec spec;
    spec.patientId = "PID-7";
    spec.patientName = "Doe^Jane";
    spec.birthDate = "19700131";
    spec.sex = "F";
    QVariantMap info = infoOf(spec);
    QCOMPARE(info.value("PatientID").toString(), QStringLiteral("PID-7"));
    // The eight digits 19700131 come back in ISO form, 1970-01-31.
    QCOMPARE(info.value("PatientBirthDate").toString(), QStringLiteral("1970-01-31"));
    QCOMPARE(info.value("PatientSex").toString(), QStringLiteral("F"));

    // A year alone is no full date: the key stays in the map, but its text is empty.
    spec.birthDate = "1970";
    info = infoOf(spec);
    QVERIFY(info.contains("PatientBirthDate"));
    QCOMPARE(info.value("PatientBirthDate").toString(), QString());

    spec.writePatient = false;
    // Created after the two earlier reads, so the messages checked below belong to the file
    // without patient data.
    vdxtest::MessageCapture log;
    info = infoOf(spec);
    QCOMPARE(info.value("PatientID").toString(), QString());
    // Without the attributes these keys are left out altogether, unlike the incomplete birth date
    // above, whose key stays with an empty value.
    QVERIFY(!info.contains("PatientLastName") && !info.contains("PatientBirthDate") && !info.contains("PatientSex"));
    QVERIFY(log.contains(QStringLiteral("Error: failed to access patient id!")));
    QVERIFY(log.contains(QStringLiteral("Error: failed to access patient name!")));
}

void TestDicomInfo::singleImage_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("frameCountText"); // "-": left out
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("opens"); // the decoder refuses frames the pixel data cannot hold
    QTest::newRow("NumberOfFrames absent") << 1 << "-" << true << true;
    QTest::newRow("NumberOfFrames 1") << 1 << "1" << true << true;
    // The empty text still counts as a written attribute, since "-" alone switches it off in
    // singleImage(). Five frames make it a clip.
    QTest::newRow("clip") << 5 << "" << false << true;
    // The header claims five frames while the pixel data holds one. The map still reports a single
    // image, but open() has to refuse the file.
    QTest::newRow("NumberOfFrames beyond one frame of data") << 1 << "5" << true << false;
}

void TestDicomInfo::singleImage()
{
    QFETCH(int, frames);
    QFETCH(QString, frameCountText);
    QFETCH(bool, single);
    QFETCH(bool, opens);
    Spec spec;
    spec.frames = frames;
    spec.writeFrameCount = frameCountText != QLatin1String("-");
    spec.frameCountText = spec.writeFrameCount ? frameCountText : QString();
    // Compared before the early return below, so the flag in the map is checked even for the file
    // that open() refuses.
    QCOMPARE(infoOf(spec).value("single_image").toBool(), single);
    // The decoder says the same about the file, and the map left its flag alone.
    QDicomDecoder decoder;
    QCOMPARE(decoder.open(path(QStringLiteral("info.dcm"))), opens);
    if (!opens)
        return;
    // Taken after open() and compared again after retrieveDicomInfos() ran on the same decoder:
    // reading the map must not change the state of an opened file.
    const bool before = decoder.isSingleImage();
    QCOMPARE(before, single);
    decoder.retrieveDicomInfos(path(QStringLiteral("info.dcm")));
    QCOMPARE(decoder.isSingleImage(), before);
}

void TestDicomInfo::calibration_data()
{
    QTest::addColumn<QList<Region>>("regions");
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<QString>("warning");

    Region noBounds = bmode(0.01, 0.01);
    noBounds.bounds = false;
    Region otherUnits = bmode(0.01, 0.01);
    otherUnits.unitsX = 0;
    // Differs from the first region in its deltas, which alone would give 5 px/mm, and in its left
    // bound, so the result shows which region was used.
    Region second = bmode(0.02, 0.02);
    second.x0 = 500;

    // The delta is in centimetres per pixel and the result in pixels per millimetre: 0.01 cm is
    // 0.1 mm, and 1 / 0.1 = 10.
    QTest::newRow("B-mode 10 px/mm") << QList<Region>{bmode(0.01, 0.01)}
                                     << QVariantMap{{"hasBModeCalibration", true},
                                                    {"bmode_calib", 10.0},
                                                    {"bmode_x0", 10},
                                                    {"bmode_x1", 300},
                                                    {"bmode_y0", 20},
                                                    {"bmode_y1", 400},
                                                    {"bmodeCalibrationChanged", false},
                                                    {"bmodeDeltasDiffer", false}}
                                     << "";
    // The second argument decides the result: 0.012 cm is 0.12 mm per pixel, giving 1 / 0.12,
    // about 8.33, where the first would give 10. The difference is flagged and logged, yet a
    // calibration is still delivered.
    QTest::newRow("B-mode deltas differ")
        << QList<Region>{bmode(0.01, 0.012)}
        << QVariantMap{{"hasBModeCalibration", true}, {"bmode_calib", 1 / 0.12}, {"bmodeDeltasDiffer", true}}
        << "Dicom calibration values Physical Delta X and Physical Delta Y have different values";
    // An invalid QVariant in the expected map means that the key must be absent. Missing bounds do
    // not cost the region its calibration value.
    QTest::newRow("B-mode without bounds")
        << QList<Region>{noBounds}
        << QVariantMap{{"hasBModeCalibration", true}, {"bmode_calib", 10.0}, {"bmode_x0", QVariant()}} << "";
    // Nothing can be divided by a zero delta, so the value is an empty string under a key that
    // stays present, and the region still counts as a B-mode calibration.
    QTest::newRow("B-mode delta Y zero") << QList<Region>{bmode(0.0, 0.0)}
                                         << QVariantMap{{"hasBModeCalibration", true}, {"bmode_calib", QString()}}
                                         << "";
    // The first region wins: 10 px/mm and a left bound of 10 stay, and the second region's 5 px/mm
    // and 500 only raise the flag and the warning.
    QTest::newRow("B-mode changed across regions")
        << QList<Region>{bmode(0.01, 0.01), second}
        << QVariantMap{{"bmodeCalibrationChanged", true}, {"bmode_calib", 10.0}, {"bmode_x0", 10}}
        << "B-mode calibration changed across regions";
    QTest::newRow("units of another system")
        << QList<Region>{otherUnits} << QVariantMap{{"hasBModeCalibration", false}, {"bmode_calib", QVariant()}} << "";
    // Both values are plain reciprocals: 1 / 0.005 s = 200 px/s and 1 / 0.5 = 2 px per cm/s. The
    // negative sign of the vertical delta is dropped.
    QTest::newRow("Doppler 200 px/s, 2 px per cm/s") << QList<Region>{doppler(0.005, -0.5)}
                                                     << QVariantMap{{"hasDopplerCalibration", true},
                                                                    {"doppler_calibx", 200.0},
                                                                    {"doppler_caliby", 2.0},
                                                                    {"doppler_x0", 10},
                                                                    {"doppler_y1", 400},
                                                                    {"hasBModeCalibration", false}}
                                                     << "";
    // The time deltas agree, so a change in the velocity delta alone, 2 against 4 px per cm/s, is
    // enough for the flag.
    QTest::newRow("Doppler changed across regions")
        << QList<Region>{doppler(0.005, -0.5), doppler(0.005, -0.25)}
        << QVariantMap{{"dopplerCalibrationChanged", true}, {"doppler_caliby", 2.0}}
        << "Doppler calibration changed across regions";
    // The same delta of 0.01 gives 100 for Doppler but 10 for B-mode, because only the B-mode
    // value is converted from centimetres to millimetres. Neither calibration disturbs the other.
    QTest::newRow("B-mode and Doppler") << QList<Region>{bmode(0.01, 0.01), doppler(0.01, 0.1)}
                                        << QVariantMap{{"hasBModeCalibration", true},
                                                       {"hasDopplerCalibration", true},
                                                       {"doppler_calibx", 100.0},
                                                       {"doppler_caliby", 10.0},
                                                       {"bmode_calib", 10.0}}
                                        << "";
}

void TestDicomInfo::calibration()
{
    QFETCH(QList<Region>, regions);
    QFETCH(QVariantMap, expected);
    QFETCH(QString, warning);
    Spec spec;
    spec.regions = regions;
    vdxtest::MessageCapture log;
    const QVariantMap info = infoOf(spec);
    // Keys that a row does not list go unchecked, so a row names just the entries it is about.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!it.value().isValid()) {
            QVERIFY2(!info.contains(it.key()), qPrintable(it.key()));
        } else if (it.value().typeId() == QMetaType::Double) {
            // The type is checked first, because a string such as "10" would convert to the same
            // number. The tolerance then absorbs rounding in the reciprocals.
            QVERIFY2(info.value(it.key()).typeId() == QMetaType::Double, qPrintable(it.key()));
            QVERIFY2(qAbs(info.value(it.key()).toDouble() - it.value().toDouble()) < 1e-9, qPrintable(it.key()));
        } else {
            QCOMPARE(info.value(it.key()), it.value());
        }
    }
    // A row without a warning demands silence: no captured line may mention a calibration or the
    // physical deltas.
    if (warning.isEmpty())
        QVERIFY(!log.contains(QStringLiteral("calibration")) && !log.contains(QStringLiteral("Physical Delta")));
    else
        QVERIFY(log.contains(warning));
}

void TestDicomInfo::settingsOff()
{
    Spec spec;
    spec.regions = {bmode(0.01, 0.01), doppler(0.005, -0.5)};
    // The whole map is fetched, changed and written back. The same copy serves the second step, so
    // B-mode is still off when Doppler is switched off too.
    QVariantMap settings = settingsManager()->getGeneralSettings();
    settings.insert(QStringLiteral("use_dicom_bmode_calibration"), false);
    QVERIFY(settingsManager()->setGeneralSettings(settings));
    QVariantMap info = infoOf(spec);
    // A switched-off calibration keeps its "has" flag, now false, while its values and bounds
    // vanish from the map. Doppler is unaffected.
    QCOMPARE(info.value("hasBModeCalibration").toBool(), false);
    QVERIFY(!info.contains("bmode_calib") && !info.contains("bmode_x0"));
    QCOMPARE(info.value("hasDopplerCalibration").toBool(), true);

    settings.insert(QStringLiteral("use_dicom_doppler_calibration"), false);
    QVERIFY(settingsManager()->setGeneralSettings(settings));
    info = infoOf(spec);
    QCOMPARE(info.value("hasDopplerCalibration").toBool(), false);
    QVERIFY(!info.contains("doppler_calibx"));
}

void TestDicomInfo::earlyFailures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty path") << "" << QByteArray() << "path cannot be empty";
    // A DICOM file carries "DICM" after a preamble of 128 bytes. These 300 bytes are long enough
    // to hold the marker but do not have it.
    QTest::newRow("not DICOM") << "video.dcm" << QByteArray(300, 'x') << "could not be validated as Dicom file";
    // Preamble and marker are right, so this file passes the first check and fails later, when its
    // content is read.
    QTest::newRow("unreadable content") << "broken.dcm" << QByteArray(128, '\0') + "DICM" + QByteArray(40, '\xff')
                                        << "Error: cannot read DICOM file (";
}

void TestDicomInfo::earlyFailures()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QString target;
    // The empty name must reach the decoder as an empty path; path() would turn it into the
    // directory.
    if (!file.isEmpty()) {
        target = path(file);
        QVERIFY(writeRaw(target, bytes));
    }
    vdxtest::MessageCapture log;
    QDicomDecoder decoder;
    const QVariantMap info = decoder.retrieveDicomInfos(target);
    QVERIFY(log.contains(message));
    const QStringList keys{"PatientID",         "bmodeCalibrationChanged",   "hasBModeCalibration",
                           "bmodeDeltasDiffer", "dopplerCalibrationChanged", "hasDopplerCalibration"};
    QStringList want = keys;
    // QMap returns its keys in ascending order, so the wanted list is sorted to match. The
    // comparison is exact: a failed read gives these six keys and no others.
    want.sort();
    QCOMPARE(info.keys(), want);
    QCOMPARE(info.value("PatientID").toString(), QString());
}

// A text longer than its kind can be is taken only up to that bound (four
// bytes a character, which no character set exceeds), without reading the
// rest, and the log says so; a value at its longest stays whole.
void TestDicomInfo::longTexts_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QStringList>("expected"); // last name, first name, patient ID
    QTest::addColumn<QString>("logged");       // empty: nothing cut

    const QByteArray x50(50 * 1024 * 1024, 'x');
    // "Doe^John" is 8 bytes, so 52428800 + 8 = 52428808. Of the 777 bytes taken, 8 are the name
    // and 769 are "x".
    QTest::newRow("PatientName of 50 MiB")
        << QByteArray() << "Doe^John" + x50 << QByteArray("PID-1")
        << QStringList{"Doe", "John" + QString(769, u'x'), "PID-1"}
        << "PatientName (0010,0010) holds 52428808 bytes, more than its kind can (777): only its first 777 bytes are "
           "taken";
    // "Müller^Jörg" is 11 bytes in Latin-1, which leaves 777 - 11 = 766 for "x". The sum of
    // 2097163 is odd, and DICOM pads values to an even length, hence 2097164 in the log.
    QTest::newRow("PatientName of 2 MiB in Latin-1")
        << QByteArray("ISO_IR 100") << "M\xfcller^J\xf6rg" + QByteArray(2 * 1024 * 1024, 'x') << QByteArray("PID-2")
        << QStringList{QString::fromUtf8("M\xc3\xbcller"), QString::fromUtf8("J\xc3\xb6rg") + QString(766, u'x'),
                       "PID-2"}
        << "PatientName (0010,0010) holds 2097164 bytes";
    // "PID-" and 1048576 digits make 1048580 bytes; the 257 taken are the prefix and 253 digits.
    QTest::newRow("PatientID of 1 MiB") << QByteArray() << QByteArray("Doe^Jane") << "PID-" + QByteArray(1 << 20, '7')
                                        << QStringList{"Doe", "Jane", "PID-" + QString(253, u'7')}
                                        << "PatientID (0010,0020) holds 1048580 bytes, more than its kind can (257)";
    // Three component groups of 64 four-byte characters: the longest a
    // person name can be.
    const QByteArray clef = QByteArrayLiteral("\xf0\x9d\x84\x9e");
    // The clef takes four bytes in UTF-8, so a group is 64 × 4 = 256 bytes. Three groups and two
    // "=" make 770, still within the 777 bytes that are taken.
    const QByteArray group = clef.repeated(64);
    QTest::newRow("longest name in UTF-8")
        << QByteArray("ISO_IR 192") << group + "=" + group + "=" + group << QByteArray("PID-3")
        << QStringList{QString::fromUtf8(group), "", "PID-3"} << "";
}

void TestDicomInfo::longTexts()
{
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, id);
    QFETCH(QStringList, expected);
    QFETCH(QString, logged);
    Spec spec;
    spec.charset = charset;
    spec.patientName = name;
    spec.patientId = id;
    const QString file = path(QStringLiteral("long.dcm"));
    // Explicit VR stores the length of these short text kinds in 16 bits, which could not express
    // a value of a megabyte or more. Implicit VR has 32-bit lengths.
    spec.implicitVr = true;
    QVERIFY(write(file, spec));
    name.clear();
    // Starts after the file is written, so the log holds what the decoder says.
    vdxtest::MessageCapture log;
    QDicomDecoder decoder;
    const QVariantMap info = decoder.retrieveDicomInfos(file);
    QCOMPARE(info.value("PatientLastName").toString(), expected[0]);
    QCOMPARE(info.value("PatientFirstName").toString(), expected[1]);
    QCOMPARE(info.value("PatientID").toString(), expected[2]);
    if (logged.isEmpty())
        QVERIFY(!log.contains(QStringLiteral("more than its kind can")));
    else
        QVERIFY2(log.contains(logged), qPrintable(log.lines().join(u'\n')));
    // The decoder takes the same file, cut the same way.
    QVERIFY(decoder.open(file));
}

QTEST_GUILESS_MAIN(TestDicomInfo)
#include "tst_dicom_info.moc"
