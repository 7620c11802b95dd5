/*
 * Exercises the settings and authentication singletons through their static init, accessor and
 * uninit calls. The config tests first set up a fresh data root, plant config.json there or leave
 * it out, start capturing messages and only then call init, because that is when the file is read
 * and the messages are logged. Values read back afterwards show the built-in defaults overlaid by
 * the file. The permission test logs in with a bit mask and checks the rights derived from it.
 */
#include "../storage/testsupport.h"
#include "services/authenticationmanager.h"
#include "services/settingsmanager.h"
#include "storage/configmap.h"

#include <QtTest>

class TestServices : public QObject
{
    Q_OBJECT

private:
    static void writeConfig(const QByteArray &content)
    {
        // The file is closed, and so flushed, when f goes out of scope, so the content is on disk
        // before the caller runs init.
        QFile f(SettingsManager::configFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vendrix")); }
    // Runs after every test function and data row, even when a check failed half-way, so no test
    // inherits loaded settings. permissionBits never creates the settings singleton, so uninit
    // must also cope when there is none.
    void cleanup() { SettingsManager::uninit(); }

    void defaultsWithoutConfigFile()
    {
        vdxtest::FreshDataRoot root;
        vdxtest::MessageCapture capture;
        SettingsManager::init(nullptr);
        QVERIFY(settingsManager());
        QCOMPARE(settingsManager()->getConfigSettingValue(QStringLiteral("ENABLE_ACCESSIBILITY")), QVariant(true));
        QCOMPARE(settingsManager()->getConfigSettingValue(QStringLiteral("ENABLE_PROBES")), QVariant(false));
        QCOMPARE(settingsManager()->getConfigSettingValue(QStringLiteral("GRAB_MAGEWELL_SIZE_X")), QVariant(1024));
        QCOMPARE(settingsManager()->getConfigSettingValue(QStringLiteral("GRAB_HDMIVC_PFORMAT")),
                 QVariant(QStringLiteral("nv12")));
        // An unknown key gives an invalid QVariant rather than false or 0, so callers can tell a
        // missing setting from one that is switched off.
        QVERIFY(!settingsManager()->getConfigSettingValue(QStringLiteral("NEVER_DEFINED")).isValid());
        // Adding or removing a built-in default means changing this number too.
        QCOMPARE(vdx::defaultConfigMap().size(), 47);
        QVERIFY(capture.contains(QStringLiteral("Config file not found: \"") + SettingsManager::configFilePath()));
    }

    void configFileOverridesKeyByKey()
    {
        vdxtest::FreshDataRoot root;
        // One key changes a default, one is new, and the other two must leave no trace in the log.
        writeConfig(
            "{\"ENABLE_PROBES\": true, \"EXTRA_NUMBER\": 5, \"DOPPLER_PEAKS\": true, \"GRAB_MAGEWELL_FPS\": 30}");
        // Capturing has to begin before init, or the messages counted below would be missed.
        vdxtest::MessageCapture capture;
        SettingsManager::init(nullptr);
        QCOMPARE(settingsManager()->getConfigSettingValue(QStringLiteral("ENABLE_PROBES")), QVariant(true));
        // Compared after toInt because a number read from JSON need not be held as an int in the
        // QVariant.
        QCOMPARE(settingsManager()->getConfigSettingValue(QStringLiteral("EXTRA_NUMBER")).toInt(), 5);
        QCOMPARE(capture.count(QStringLiteral("Updating config setting: \"ENABLE_PROBES\" -> QVariant(bool, true)")),
                 1);
        QCOMPARE(capture.count(QStringLiteral("Adding new config setting: \"EXTRA_NUMBER\" -> ")), 1);
        // The counts by prefix alone prove that nothing else was logged: four keys in the file,
        // but one update and one addition. DOPPLER_PEAKS and GRAB_MAGEWELL_FPS must produce
        // neither message.
        QCOMPARE(capture.count(QStringLiteral("Updating config setting:")), 1);
        QCOMPARE(capture.count(QStringLiteral("Adding new config setting:")), 1);
        // A fresh start begins again from the built-in defaults.
        SettingsManager::uninit();
        // Without removing the file the second init would read it again and ENABLE_PROBES would
        // still be true.
        QFile::remove(SettingsManager::configFilePath());
        SettingsManager::init(nullptr);
        QCOMPARE(settingsManager()->getConfigSettingValue(QStringLiteral("ENABLE_PROBES")), QVariant(false));
        QVERIFY(!settingsManager()->getConfigSettingValue(QStringLiteral("EXTRA_NUMBER")).isValid());
    }

    void malformedConfigKeepsDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Valid JSON, but the top level is an array and not an object, so it is rejected just like
        // text that does not parse.
        QTest::newRow("array") << QByteArray("[1, 2]");
        QTest::newRow("not JSON") << QByteArray("ENABLE_PROBES=true");
    }

    void malformedConfigKeepsDefaults()
    {
        QFETCH(QByteArray, content);
        vdxtest::FreshDataRoot root;
        writeConfig(content);
        vdxtest::MessageCapture capture;
        SettingsManager::init(nullptr);
        QCOMPARE(capture.count(QStringLiteral("Invalid JSON format in \"config.json\"")), 1);
        // The second row's text asks for ENABLE_PROBES=true, yet the default false must stand: a
        // malformed file is dropped as a whole.
        QCOMPARE(settingsManager()->getConfigSettingValue(QStringLiteral("ENABLE_PROBES")), QVariant(false));
    }

    void singletonLifecycle()
    {
        vdxtest::FreshDataRoot root;
        QObject parent;
        SettingsManager::init(&parent);
        QCOMPARE(settingsManager()->parent(), &parent);
        // The manager is a child of parent, so uninit must delete it and clear the accessor while
        // parent is still alive.
        SettingsManager::uninit();
        QVERIFY(!settingsManager());
        AuthenticationManager::init(&parent);
        QVERIFY(AuthenticationManager::instance());
        AuthenticationManager::uninit();
        QVERIFY(!AuthenticationManager::instance());
    }

    void permissionBits_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<uint>("bits");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("write");
        // An id of -1 means nobody is logged in, and it outranks the mask: even with all four bits
        // set (15 = 1 + 2 + 4 + 8) no right is granted.
        QTest::newRow("nobody, all bits") << -1 << 15u << false << false << false << false;
        // The rights are independent. Bit 1 makes an administrator but does not bring along
        // editing settings or reading and writing archives.
        QTest::newRow("admin bit only") << 1 << 1u << true << false << false << false;
        QTest::newRow("read only") << 2 << 4u << false << false << true << false;
        QTest::newRow("write only") << 2 << 8u << false << false << false << true;
        QTest::newRow("all") << 3 << 15u << true << true << true << true;
    }

    void permissionBits()
    {
        QFETCH(int, id);
        QFETCH(uint, bits);
        QFETCH(bool, admin);
        QFETCH(bool, settings);
        QFETCH(bool, read);
        QFETCH(bool, write);
        AuthenticationManager::init(nullptr);
        AuthenticationManager *auth = AuthenticationManager::instance();
        QVERIFY(!auth->isLoggedIn());
        QCOMPARE(auth->username(), QStringLiteral("anonymous"));
        auth->setLoggedOperator(id, QStringLiteral("op"), bits);
        QCOMPARE(auth->isLoggedIn(), id != -1);
        QCOMPARE(auth->isAdmin(), admin);
        QCOMPARE(auth->canEditSettings(), settings);
        QCOMPARE(auth->canReadArchives(), read);
        QCOMPARE(auth->canWriteArchives(), write);
        // Holds for the -1 row as well, where the current id is still that of nobody.
        QVERIFY(auth->isCurrentLogged(id));
        auth->logout();
        // Logging out must drop the rights along with the id; in the rows with bit 4 set and a
        // real id, reading was allowed just before.
        QVERIFY(!auth->canReadArchives());
        QVERIFY(auth->isCurrentLogged(-1));
        AuthenticationManager::uninit();
    }
};

// No window is needed, so a plain core application is enough. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
