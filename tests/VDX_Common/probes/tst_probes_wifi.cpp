#include "acquisition/acquisitionregistration.h"
#include "acquisition/clariuswifimanager.h"
#include "acquisition/probecontainer.h"

#include "../acquisition/logcapture.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace {

// Gives the lower-case hex digest of the key's UTF-8 bytes. State files carry this digest in place
// of the key, so tests compare digests and never find the plain text there.
QString sha(const QString &key)
{
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// An empty key leaves the "keySha256" field out altogether instead of storing the digest of an
// empty string.
QJsonObject network(const QString &ssid, const QString &key = QString())
{
    QJsonObject n{{"ssid", ssid}};
    if (!key.isEmpty())
        n["keySha256"] = sha(key);
    return n;
}

} // namespace

// The Wi-Fi join through the WLAN tool stand-in, which answers from a state
// file of the test's own and notes every call it gets.
class TestProbesWifi : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Both paths are set in initTestCase and handed to the tool through the environment, so test
    // and tool work on the same two files.
    QString m_state;
    QString m_calls;

    // Replaces the whole state. The file is closed when f goes out of scope, so the content is
    // written out before the test goes on to start a command that reads it.
    void writeState(const QJsonObject &state)
    {
        QFile f(m_state);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(state).toJson());
    }

    // An unreadable file gives an empty object, in which a missing "connected" reads as an empty
    // string, the same as no connection.
    QJsonObject state() const
    {
        QFile f(m_state);
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }

    // One entry per logged line, with the arguments joined by " | ". A log that does not exist
    // gives an empty list, which is how tests recognise that no command was sent.
    QStringList calls() const
    {
        QFile f(m_calls);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // An empty connected name stands for no connection. The profiles map a network name to an
    // object that may hold "keySha256"; the adapter is fixed here, and a test that needs another
    // one overwrites the field.
    static QJsonObject world(const QString &connected, const QJsonArray &networks, const QJsonObject &profiles = {})
    {
        return QJsonObject{
            {"adapter", "Wi-Fi"}, {"connected", connected}, {"networks", networks}, {"profiles", profiles}};
    }

    // No profile file and no private folder of ours left in the temporary folder.
    static QStringList leftovers()
    {
        // QDir::temp() follows TMPDIR, which initTestCase points into the test's own folder, so
        // files of other programs cannot match these patterns.
        return QDir::temp().entryList({QStringLiteral("WiFiProfile.xml"), QStringLiteral("vdx-wlan-*")},
                                      QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        logcapture::install(false);
        // The stand-in lies beside the program in the build; put it first on PATH.
        qputenv("PATH", QByteArray(VDX_BIN_DIR) + ':' + qgetenv("PATH"));
        // Child processes inherit the environment, so setting these variables once reaches each
        // command the manager starts later.
        m_state = m_dir.filePath(QStringLiteral("netsh.json"));
        m_calls = m_dir.filePath(QStringLiteral("calls.txt"));
        qputenv("VDX_NETSH_STATE", m_state.toLocal8Bit());
        qputenv("VDX_NETSH_LOG", m_calls.toLocal8Bit());
        qputenv("TMPDIR", m_dir.filePath(QStringLiteral("tmp")).toLocal8Bit());
        // Setting TMPDIR does not create the folder, and temporary files could not be made in a
        // missing one.
        QDir().mkpath(m_dir.filePath(QStringLiteral("tmp")));
    }

    // Runs before each data row as well as each plain test. Removing the log lets a test compare
    // the complete call list instead of searching in it.
    void init()
    {
        QFile::remove(m_calls);
        logcapture::clear();
        writeState(world(QString(), {}));
    }

    // Scan cycles run on the global thread pool. One still running here could write its calls into
    // the log of the next row.
    void cleanup() { QVERIFY(QThreadPool::globalInstance()->waitForDone(10000)); }

    void probeNetworkNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("probe");
        // The rows fix a case-sensitive match in a given order: "DIRECT-" at the start and "HD3"
        // after it, with or without a number behind.
        QTest::newRow("numbered") << "DIRECT-7a-HD3-1234" << true;
        QTest::newRow("short") << "DIRECT-xy-HD3" << true;
        QTest::newRow("lower prefix") << "direct-7a-HD3" << false;
        QTest::newRow("lower model") << "DIRECT-7a-hd3" << false;
        QTest::newRow("model first") << "HD3-DIRECT-7a" << false;
        QTest::newRow("office") << "Office" << false;
    }
    void probeNetworkNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, probe);
        QCOMPARE(ClariusWifiManager::isProbeNetwork(name), probe);
    }

    void listingsParsed_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("adapter");
        // Blanks and a carriage return at the line's end do not belong to the name, and a network
        // with an empty name is left out: of SSID 4 and SSID 5 only "Office" remains.
        QTest::newRow("trailing blanks") << "SSID 3 : DIRECT-ab-HD3  \n" << QStringList{"DIRECT-ab-HD3"} << QString();
        QTest::newRow("empty name") << "SSID 4 : \nSSID 5 : Office\r\n" << QStringList{"Office"} << QString();
        // The disconnected Ethernet line is passed over and the connected one supplies the name,
        // of which the expected value is the part before the blank, "Wi-Fi".
        QTest::newRow("adapter with a number") << "Admin State    State          Type             Interface Name\n"
                                                  "Enabled        Disconnected   Dedicated        Ethernet\n"
                                                  "Enabled        Connected      Dedicated        Wi-Fi 2\n"
                                               << QStringList() << "Wi-Fi";
        // The line says Connected but has three columns instead of four, so no adapter name may be
        // taken from it.
        QTest::newRow("too few columns") << "Connected Dedicated Wi-Fi\n" << QStringList() << QString();
    }
    void listingsParsed()
    {
        QFETCH(QString, listing);
        QFETCH(QStringList, names);
        QFETCH(QString, adapter);
        QCOMPARE(ClariusWifiManager::networkNames(listing), names);
        QCOMPARE(ClariusWifiManager::adapterName(listing), adapter);
    }

    void profileDocumentShape()
    {
        // The comparison is byte for byte, so element order counts too. The key holds the five
        // characters XML reserves, and each must come out as its entity: k&<>"' becomes
        // k&amp;&lt;&gt;&quot;&apos;.
        QCOMPARE(
            ClariusWifiManager::profileDocument(QStringLiteral("DIRECT-a-HD3"), QStringLiteral("k&<>\"'")),
            QByteArrayLiteral(
                "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
                "<name>DIRECT-a-HD3</name><SSIDConfig><SSID><name>DIRECT-a-HD3</name></SSID></SSIDConfig>"
                "<connectionType>ESS</connectionType><connectionMode>manual</connectionMode><MSM><security>"
                "<authEncryption><authentication>WPA2PSK</authentication><encryption>AES</encryption>"
                "<useOneX>false</useOneX></authEncryption><sharedKey><keyType>passPhrase</keyType>"
                "<protected>false</protected><keyMaterial>k&amp;&lt;&gt;&quot;&apos;</keyMaterial></sharedKey>"
                "</security></MSM></WLANProfile>"));
    }

    // A cycle drops the current connection, then lists the probe networks
    // (duplicates kept, others left out) and publishes them; the next cycle
    // follows 3000 ms later and signals also an unchanged list; a call while
    // a cycle runs starts none.
    void scanCycles()
    {
        // The state starts with a connection so that the disconnect has a visible effect, and
        // lists one probe network twice around an office network to show that order and duplicates
        // survive the filter.
        writeState(world("DIRECT-old-HD3", {network("DIRECT-a-HD3-1"), network("Office"), network("DIRECT-a-HD3-1"),
                                            network("DIRECT-b-HD3")}));
        ClariusWifiManager wifi;
        QSignalSpy published(&wifi, &ClariusWifiManager::wifiNetworksChanged);
        wifi.autoScanNetworks();
        // Falls into the running cycle. Had it started a second one, the exact three-call list
        // compared below would not hold.
        wifi.autoScanNetworks();
        QVERIFY(published.wait(60000));
        const QStringList expected{"DIRECT-a-HD3-1", "DIRECT-a-HD3-1", "DIRECT-b-HD3"};
        QCOMPARE(wifi.directWifiNetworks(), expected);
        QCOMPARE(state().value("connected").toString(), QString());
        // The order matters: the adapter's name comes from the first call and is needed by the
        // disconnect, and the listing follows once the connection is dropped.
        QCOMPARE(calls(),
                 (QStringList{"interface | show | interface", "wlan | disconnect | Wi-Fi", "wlan | show | networks"}));
        QElapsedTimer gap;
        // Started only after the first signal has been handled, when part of the 3000 ms may
        // already have passed; hence the bound of 2900 below.
        gap.start();
        QVERIFY(published.wait(60000));
        QVERIFY2(gap.elapsed() >= 2900, qPrintable(QString::number(gap.elapsed())));
        QCOMPARE(published.size(), 2);
        QCOMPARE(wifi.directWifiNetworks(), expected);
        QCOMPARE(calls().filter("show | networks").size(), 2);

        // Changing the state between two cycles shows that each listing is read anew. With no
        // probe network left the signal still comes, with an empty list.
        writeState(world(QString(), {network("Office")}));
        QVERIFY(published.wait(60000));
        QCOMPARE(wifi.directWifiNetworks(), QStringList());
        wifi.stopAutoScanningNetworks();
    }

    // Stopping, or asking for a saved key, while a cycle runs lets it
    // publish once more but starts no timer; a call while it still runs
    // changes nothing.
    void stopWhileScanning_data()
    {
        QTest::addColumn<bool>("askForKey");
        QTest::newRow("stop") << false;
        QTest::newRow("saved key asked") << true;
    }
    void stopWhileScanning()
    {
        QFETCH(bool, askForKey);
        writeState(world(QString(), {network("DIRECT-a-HD3")}));
        ClariusWifiManager wifi;
        QSignalSpy published(&wifi, &ClariusWifiManager::wifiNetworksChanged);
        wifi.autoScanNetworks();
        // No profile is stored in this state, so the answer is false; what matters here is that
        // asking ends the repetition just as the stop does.
        if (askForKey)
            QVERIFY(!wifi.checkSavedPassword(QStringLiteral("DIRECT-a-HD3")));
        else
            wifi.stopAutoScanningNetworks();
        // Must not undo the stop: the running cycle swallows this call, so scanning does not
        // resume afterwards.
        wifi.autoScanNetworks();
        QVERIFY(published.wait(60000));
        QCOMPARE(wifi.directWifiNetworks(), QStringList{"DIRECT-a-HD3"});
        // Longer than the 3000 ms between cycles, so a timer started by mistake would fire within
        // this wait.
        QTest::qWait(3500);
        QCOMPARE(published.size(), 1);
    }

    void currentConnection_data()
    {
        QTest::addColumn<QString>("adapter");
        QTest::addColumn<QString>("connected");
        QTest::addColumn<bool>("probe");
        QTest::addColumn<QString>("name");
        QTest::newRow("probe network") << "Wi-Fi"
                                       << "DIRECT-a-HD3-1" << true << "Wi-Fi";
        // The interface name depends on there being a connection, not on its kind: "Office" still
        // gives "Wi-Fi", while the row without a connection gives an empty name although the
        // adapter exists.
        QTest::newRow("other network") << "Wi-Fi"
                                       << "Office" << false << "Wi-Fi";
        QTest::newRow("none") << "Wi-Fi" << QString() << false << QString();
        QTest::newRow("no adapter") << QString() << QString() << false << QString();
    }
    void currentConnection()
    {
        QFETCH(QString, adapter);
        QFETCH(QString, connected);
        QFETCH(bool, probe);
        QFETCH(QString, name);
        QJsonObject s = world(connected, {network("DIRECT-a-HD3-1"), network("Office")});
        s["adapter"] = adapter;
        writeState(s);
        ClariusWifiManager wifi;
        QCOMPARE(wifi.isConnectedToProbe(), probe);
        QCOMPARE(wifi.getWiFiInterfaceName(), name);
    }

    void savedKey_data()
    {
        QTest::addColumn<QJsonObject>("profiles");
        QTest::addColumn<bool>("present");
        QTest::newRow("with key") << QJsonObject{{"DIRECT-a-HD3", QJsonObject{{"keySha256", sha("secret12")}}}} << true;
        // A profile alone is not enough; without a stored key it counts the same as no profile.
        QTest::newRow("without key") << QJsonObject{{"DIRECT-a-HD3", QJsonObject{}}} << false;
        QTest::newRow("no profile") << QJsonObject{} << false;
    }
    void savedKey()
    {
        QFETCH(QJsonObject, profiles);
        QFETCH(bool, present);
        writeState(world(QString(), {network("DIRECT-a-HD3")}, profiles));
        ClariusWifiManager wifi;
        QCOMPARE(wifi.checkSavedPassword(QStringLiteral("DIRECT-a-HD3")), present);
        // The whole answer comes from one command, and the name is passed in quotes.
        QCOMPARE(calls(), QStringList{"wlan | show | profile | name=\"DIRECT-a-HD3\""});
    }

    // A key with XML's special characters reaches the tool unchanged; the
    // profile file is the user's alone and gone after the add, whatever the
    // outcome; the key shows in no log line and on no command line.
    void joinWithKey_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("addFails");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<QString>("message");
        const QString key = QStringLiteral("p&ss<wo>rd\"'");
        QTest::newRow("right key") << key << false << true << "Successfully connected to network:";
        // The wrong key is the right one without its two closing quote characters. If the quotes
        // got lost on the way to the tool, the row before would fail just as this one does.
        QTest::newRow("wrong key") << QStringLiteral("p&ss<wo>rd") << false << false << "Failed to connect to network:";
        // Uses the right key, so the failure can come only from the refused add.
        QTest::newRow("add refused") << key << true << false << "Failed to add profile:";
    }
    void joinWithKey()
    {
        QFETCH(QString, typed);
        QFETCH(bool, addFails);
        QFETCH(bool, joined);
        QFETCH(QString, message);
        QJsonObject s = world(QString(), {network("DIRECT-a-HD3", QStringLiteral("p&ss<wo>rd\"'"))});
        s["addFails"] = addFails;
        writeState(s);
        ClariusWifiManager wifi;
        QCOMPARE(wifi.connectToNetwork(QStringLiteral("DIRECT-a-HD3"), typed), joined);
        QVERIFY2(logcapture::logged(message), qPrintable(logcapture::all()));
        QCOMPARE(state().value("connected").toString(), joined ? QStringLiteral("DIRECT-a-HD3") : QString());
        // Holds for the wrong key as well: the add succeeds and stores the digest of what was
        // typed, and only the connection fails afterwards.
        if (!addFails)
            QCOMPARE(
                state().value("profiles").toObject().value("DIRECT-a-HD3").toObject().value("keySha256").toString(),
                sha(typed));
        // The tool notes the permissions while it handles the add, since the file is gone by the
        // time the test could look. 0600 and 0700 give access to the owner alone.
        QVERIFY(calls().contains("profile file 0600 folder 0700"));
        QCOMPARE(leftovers(), QStringList());
        // Searches for the key as typed, so the wrong key is covered in its own row too.
        QVERIFY(!logcapture::all().contains(typed));
        QVERIFY(!calls().join('\n').contains(typed));
        wifi.stopAutoScanningNetworks();
    }

    // With a profile the system holds, a join needs no key and writes no file.
    void joinWithSavedProfile()
    {
        // The stored digest equals the network's own, so the profile holds the right key.
        writeState(world(QString(), {network("DIRECT-a-HD3", "secret12")},
                         {{"DIRECT-a-HD3", QJsonObject{{"keySha256", sha("secret12")}}}}));
        ClariusWifiManager wifi;
        QVERIFY(wifi.connectToNetwork(QStringLiteral("DIRECT-a-HD3")));
        // Comparing the full list proves that neither an add nor a note about a profile file came
        // before the connect.
        QCOMPARE(calls(), QStringList{"wlan | connect | name=\"DIRECT-a-HD3\""});
        // Asked only after the call list was compared, so that a command sent for this query
        // cannot upset it.
        QVERIFY(wifi.isConnectedToProbe());
    }

    void hostileNamesRefused_data()
    {
        QTest::addColumn<QString>("name");
        // The first three names have both the probe prefix and the model, so they are refused for
        // the character inside. A quote, for example, would end the quoted name="..." argument
        // early.
        QTest::newRow("quote") << "DIRECT-a\" & x-HD3";
        QTest::newRow("line break") << "DIRECT-a\n-HD3";
        // A hex escape takes in as many hex digits as follow; the hyphen ends it here, so the
        // character is 0x01.
        QTest::newRow("control") << QString("DIRECT-\x01-HD3");
        QTest::newRow("not a probe") << "Office";
        QTest::newRow("empty") << QString();
    }
    void hostileNamesRefused()
    {
        QFETCH(QString, name);
        ClariusWifiManager wifi;
        QVERIFY(!wifi.checkSavedPassword(name));
        QVERIFY(!wifi.connectToNetwork(name, QStringLiteral("secret12")));
        QVERIFY(!wifi.connectToNetwork(name));
        // One check covers the three requests above: each is refused before the tool is started.
        QCOMPARE(calls(), QStringList());
        QCOMPARE(leftovers(), QStringList());
    }

    // The manager goes while its cycle waits for the GUI thread or pauses:
    // nothing waits forever and the cycle sends no further command.
    void destroyedMidScan_data()
    {
        QTest::addColumn<int>("afterMs");
        // With 0 ms the event loop never runs before the delete, so the disconnect, which needs
        // the GUI thread, is not sent. After 400 ms it has been sent once and the listing is still
        // to come.
        QTest::newRow("before the disconnect ran") << 0;
        QTest::newRow("during the pause") << 400;
    }
    void destroyedMidScan()
    {
        QFETCH(int, afterMs);
        writeState(world("DIRECT-a-HD3", {network("DIRECT-a-HD3")}));
        QPointer<ClariusWifiManager> wifi = new ClariusWifiManager;
        wifi->autoScanNetworks();
        if (afterMs > 0)
            QTest::qWait(afterMs);
        delete wifi;
        // Blocks the GUI thread without handling events. A cycle still waiting for that thread
        // must therefore be released by the manager's destruction, or this times out.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(3000));
        // Lets events that are still queued be delivered, so a late command would show up in the
        // log before it is read.
        QTest::qWait(50);
        QCOMPARE(calls().filter("show | networks"), QStringList());
        QCOMPARE(calls().filter("disconnect").size(), afterMs > 0 ? 1 : 0);
    }

    // The panel's QML reaches both types; its root finds its hidden window.
    void qmlTypes()
    {
        vdx::registerAcquisitionTypes();
        QQmlEngine engine;
        QQmlComponent c(&engine);
        // The window named "other" is a decoy: the lookup has to pick by object name and not take
        // the first window it meets.
        c.setData("import QtQuick\nimport QtQuick.Window\nimport Velan 1.0\n"
                  "ProbeContainer { property var wifi: WifiManager {}\n"
                  "  Window { objectName: \"other\" }\n"
                  "  Window { objectName: \"hiddenWindow\"; opacity: 0 } }",
                  QUrl());
        // Declared after the engine and the component, so the root object is destroyed before
        // them.
        std::unique_ptr<QObject> root(c.create());
        QVERIFY2(root, qPrintable(c.errorString()));
        auto *container = qobject_cast<ProbeContainer *>(root.get());
        QVERIFY(container);
        QVERIFY(qobject_cast<ClariusWifiManager *>(root->property("wifi").value<QObject *>()));
        // Cleared first, so that a value found later can come only from findWinID.
        Globals::g_hwnd = 0;
        container->findWinID();
        QWindow *hidden = nullptr;
        for (QObject *o : root->children())
            if (o->objectName() == QLatin1String("hiddenWindow"))
                hidden = qobject_cast<QWindow *>(o);
        QVERIFY(hidden);
        // Asking for winId() makes the native window if there is none yet, without showing it; the
        // check below confirms that it stays hidden.
        QCOMPARE(Globals::g_hwnd.load(), static_cast<quintptr>(hidden->winId()));
        QVERIFY(!hidden->isVisible());

        ProbeContainer bare;
        // 7 is just a marker: a container without a hidden window must leave the stored handle as
        // it was instead of clearing it.
        Globals::g_hwnd = 7;
        bare.findWinID();
        QCOMPARE(Globals::g_hwnd.load(), quintptr(7));
    }
};

// Supplies the application object and event loop that the signals and waits rely on. The moc
// include follows because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestProbesWifi)
#include "tst_probes_wifi.moc"
