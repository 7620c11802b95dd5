/*
 * Checks what the settings manager stores and reads back, in settings files and in database
 * tables, against one archive that is created once and shared by all tests. init() logs in with
 * full rights and resets both settings files before each test, so a test may change the login or
 * the files without restoring them. The tables of recent values are not reset there, so tests that
 * use them clear or fill them themselves. Refused writes are checked by logging in with fewer
 * rights and reading the old value again.
 */
#include "../archivefixture/archivefixture.h"
#include "model/stringsmanager.h"

// User settings files, recently used values, identity texts, friendly names.
class TestSettings : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that it can be built in initTestCase, when the application object exists,
    // and released in cleanupTestCase.
    std::unique_ptr<vdxtest::Archive> m_archive;
    using A = vdxtest::Archive;
    // Asks for the singleton on each call instead of keeping a pointer that could outlive it.
    static SettingsManager *sm() { return settingsManager(); }

    // Writes a settings file directly, bypassing the manager, so that tests can plant maps the
    // setters would not produce. The format is a single QVariantMap streamed with QDataStream at
    // its default version, which the manager must be able to read.
    static void writeMap(const QString &path, const QVariantMap &map)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QDataStream out(&f);
        out << map;
    }

private slots:
    void initTestCase()
    {
        m_archive = std::make_unique<vdxtest::Archive>();
        // A failure here makes Qt Test skip all the test functions, so none of them runs on a
        // half-built archive.
        QVERIFY(m_archive->ok);
    }
    void cleanupTestCase() { m_archive.reset(); }
    void init()
    {
        // The login comes first because resetting the advanced settings has no effect without the
        // administrator right.
        A::logAs(AuthenticationManager::IsAdmin | AuthenticationManager::CanReadArchives
                 | AuthenticationManager::CanWriteArchives);
        sm()->resetGeneralSettings();
        sm()->resetAdvancedSettings();
    }

    void generalDefaultsWithoutFile()
    {
        const QVariantMap s = sm()->getGeneralSettings();
        QCOMPARE(s, SettingsManager::generalDefaults());
        QCOMPARE(s.size(), 8);
        QCOMPARE(s.value("version").toString(), QStringLiteral("5.0.2.130"));
        // Reading defaults must not create the file as a side effect.
        QVERIFY(!QFile::exists(SettingsManager::generalSettingsPath()));
        QCOMPARE(sm()->getAdvancedSettingValue("require_login_password"), QVariant(true));
        QVERIFY(!sm()->getGeneralSettingValue("unknown").isValid());
    }

    void storedVersionKeptUnlessCompleted()
    {
        QVariantMap full = SettingsManager::generalDefaults();
        full["version"] = QStringLiteral("5.0.1.100");
        writeMap(SettingsManager::generalSettingsPath(), full);
        QCOMPARE(sm()->getGeneralSettingValue("version").toString(), QStringLiteral("5.0.1.100"));
        full.remove("enable_keyboard_navigation");
        // A key the defaults do not know must survive the completion.
        full["extra"] = 3;
        writeMap(SettingsManager::generalSettingsPath(), full);
        const QVariantMap s = sm()->getGeneralSettings();
        QCOMPARE(s.value("version").toString(), QStringLiteral("5.0.2.130"));
        QCOMPARE(s.value("enable_keyboard_navigation"), QVariant(false));
        QCOMPARE(s.value("extra").toInt(), 3);
    }

    void writeThenRead()
    {
        // Only one key is passed; the size of 8 below shows that the remaining keys are still
        // there.
        QVERIFY(sm()->setGeneralSettings({{"video_transcode_checked", false}}));
        const QVariantMap s = sm()->getGeneralSettings();
        QCOMPARE(s.value("video_transcode_checked"), QVariant(false));
        QCOMPARE(s.size(), 8);
        QVERIFY(sm()->setAdvancedSettings({{"require_login_password", false}}));
        QCOMPARE(sm()->getAdvancedSettingValue("require_login_password"), QVariant(false));
        sm()->resetAdvancedSettings();
        QCOMPARE(sm()->getAdvancedSettingValue("require_login_password"), QVariant(true));
    }

    // Whether operators need a password is an administrator's decision only.
    void advancedSettingsNeedAnAdministrator()
    {
        QVERIFY(sm()->setAdvancedSettings({{"require_login_password", false}}));
        A::logReadWrite();
        // The setter reports the refusal by returning false, while the reset that follows has no
        // result to check. The value still being false afterwards proves that both left the file
        // alone.
        QVERIFY(!sm()->setAdvancedSettings({{"require_login_password", true}}));
        sm()->resetAdvancedSettings();
        QCOMPARE(sm()->getAdvancedSettingValue("require_login_password"), QVariant(false));
        AuthenticationManager::instance()->logout();
        QVERIFY(!sm()->setAdvancedSettings({{"require_login_password", true}}));
        // The administrator bit alone is enough; the archive rights play no part here.
        A::logAs(AuthenticationManager::IsAdmin);
        sm()->resetAdvancedSettings();
        QCOMPARE(sm()->getAdvancedSettingValue("require_login_password"), QVariant(true));
    }

    void unreadableFileReadsAsDefaults()
    {
        QFile f(SettingsManager::advancedSettingsPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("garbage");
        // Closed explicitly so that the bytes are on disk before the manager reads them.
        f.close();
        QCOMPARE(sm()->getAdvancedSettings(), SettingsManager::advancedDefaults());
    }

    void identityTexts()
    {
        QCOMPARE(SettingsManager::softwareVersion(), QStringLiteral("5.0.2 (build 130)"));
        // Two digits for each part of the version: 5.0.2 becomes 05, 00, 02.
        QCOMPARE(SettingsManager::softwareVersionUDI(), QStringLiteral("050002"));
        QCOMPARE(SettingsManager::fabricationDateUDI(), QStringLiteral("2026-07"));
        QCOMPARE(SettingsManager::softwareReleaseDate(), QDate(2026, 7, 9));
        // The prefix is followed by year, month, day, hour, minute, second and milliseconds, so 24
        // 01 02 03 04 05 006. The fields are those of the given UTC time, unshifted by the local
        // zone.
        QCOMPARE(sm()->generateId_data(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6), Qt::UTC), "C"),
                 QStringLiteral("C240102030405006"));
        QSignalSpy spy(sm(), &SettingsManager::pluginUuidChanged);
        sm()->setPluginUuid("u");
        sm()->setPluginUuid("u");
        // Setting the same value again still emits the signal, so two calls give two emissions.
        QCOMPARE(spy.count(), 2);
    }

    void recentInstitutes()
    {
        // Eleven entries are made, one more than the list may return. The seconds are padded to
        // two digits, 00 to 10, so that the times also sort correctly as text and ids[10] is the
        // newest.
        QList<int> ids;
        for (int i = 0; i < 11; ++i)
            ids << A::addInstitute(QStringLiteral("Inst %1").arg(i));
        for (int i = 0; i < 11; ++i)
            A::exec("INSERT INTO lastinstitute (inst_id, lastlog) VALUES (?, ?)",
                    {ids[i], QStringLiteral("2024-01-01 10:00:%1").arg(i, 2, 10, QChar('0'))});
        QStringList got = sm()->retrieveLastInstitute().toStringList();
        QCOMPARE(got.size(), 10);
        QCOMPARE(got.first(), QString::number(ids[10]));
        // Saving an institute that is already listed must move it to the front and keep a single
        // row for it, not add a second one.
        sm()->saveLastInstitute(QString::number(ids[0]));
        got = sm()->retrieveLastInstitute().toStringList();
        QCOMPARE(got.first(), QString::number(ids[0]));
        QCOMPARE(A::scalar(QString("SELECT COUNT(*) FROM lastinstitute WHERE inst_id = %1").arg(ids[0])).toInt(), 1);
        sm()->deleteLastInstitute(QString::number(ids[0]));
        QVERIFY(!sm()->retrieveLastInstitute().toStringList().contains(QString::number(ids[0])));
        QCOMPARE(sm()->retrieveInstitute(QString::number(ids[1])).toStringList(), (QStringList{"Inst 1", ""}));
    }

    void recentProtocolsAndCrops()
    {
        const int p = A::insert("INSERT INTO protocols (id_vdx, name, creation_date, modification_date) VALUES "
                                "('XP', 'Prot', '2024-01-01', '2024-01-01')");
        // init() does not clear this list, so the test empties it before counting.
        sm()->clearLastProtocols();
        sm()->insertLastProtocol(QString::number(p));
        // The same protocol inserted twice must appear once.
        sm()->insertLastProtocol(QString::number(p));
        const QVariantList list = sm()->retrieveLastProtocols().toList();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().toMap().value("name").toString(), QStringLiteral("Prot"));
        QCOMPARE(list.first().toMap().value("id").toString(), QString::number(p));

        QVERIFY(sm()->retrieveLastImageCropInfos().isEmpty());
        sm()->saveLastImageCropInfos(QSize(640, 480), QRect(1, 2, 3, 4));
        // Only the latest crop is kept. The values 800 and 8 read back below come from this second
        // call, 8 being the height of the rectangle.
        sm()->saveLastImageCropInfos(QSize(800, 600), QRect(5, 6, 7, 8));
        const QVariantMap crop = sm()->retrieveLastImageCropInfos();
        QCOMPARE(crop.value("image_w").toString(), QStringLiteral("800"));
        QCOMPARE(crop.value("crop_h").toString(), QStringLiteral("8"));
        sm()->deleteLastImageCropInfos();
        QVERIFY(sm()->retrieveLastImageCropInfos().isEmpty());

        // With the right to read but not to write, clearing is silently ignored and the one
        // protocol stays listed.
        A::logAs(AuthenticationManager::CanReadArchives);
        sm()->clearLastProtocols();
        QCOMPARE(sm()->retrieveLastProtocols().toList().size(), 1);
    }

    void friendlyNames()
    {
        StringsManager::init(nullptr);
        StringsManager *s = stringsManager();
        QVERIFY(s);
        QCOMPARE(s->getFriendlyName("IMT"), QStringLiteral("--UNDEFINED--"));
        s->addConversionEntry("IMT", "first");
        // A later entry for the same key replaces the earlier one.
        s->addConversionEntry("IMT", "Intima-media");
        QCOMPARE(s->getFriendlyName("IMT"), QStringLiteral("Intima-media"));
        // Lookup is case-sensitive.
        QCOMPARE(s->getFriendlyName("imt"), QStringLiteral("--UNDEFINED--"));
        // An empty name counts as undefined, so callers never get a blank label.
        s->addConversionEntry("Empty", "");
        QCOMPARE(s->getFriendlyName("Empty"), QStringLiteral("--UNDEFINED--"));
        StringsManager::uninit();
        QVERIFY(!stringsManager());
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
