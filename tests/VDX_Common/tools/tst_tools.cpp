// Presets, the hand-off command file, profiling and the file dialogs.

#include "../storage/testsupport.h"
#include "services/filedialogs.h"
#include "services/inputcommandprocessor.h"
#include "services/presetmanager.h"
#include "services/profilingmanager.h"

#include <QGuiApplication>
#include <QApplication>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using vdxtest::FreshDataRoot;

class TestTools : public QObject
{
    Q_OBJECT
private slots:
    void presetsPerOwnerAndModality();
    void hostilePresetNames_data();
    void hostilePresetNames();
    void lastUsedPreset();
    void deleteFailureReported();
    void handOffFile_data();
    void handOffFile();
    void handOffWithoutFolder();
    void profileTimers();
    void deltaHistory();
    void dialogsFallBackOffscreen();
};

static QVariantMap preset(const QString &modality, const QString &name, int gain)
{
    return {{QStringLiteral("modalityType"), modality},
            {QStringLiteral("preset_name"), name},
            {QStringLiteral("gain"), gain}};
}

void TestTools::presetsPerOwnerAndModality()
{
    FreshDataRoot root;
    PresetManager m;
    QVERIFY(m.savePreset(preset("L12.car", "deep", 5), "deep", "CAR"));
    QVERIFY(m.savePreset(preset("L12.car", "default", 1), "default", "CAR"));
    QVERIFY(m.savePreset(preset("L12.car", "deep", 7), "deep", "PROBES"));
    QVERIFY(QFile::exists(PresetManager::presetsDirPath() + "/car/deep.L12.car"));
    QVERIFY(!m.isPresetPresent("L12.car", "deep"));
    m.refresh();
    QCOMPARE(m.getModalityPresets("L12.car").toStringList(), (QStringList{"deep", "deep"}));
    QVERIFY(m.isPresetPresent("L12.car", "default"));
    // "car" sorts before "probes".
    QCOMPARE(m.getModalityPreset("L12.car", "deep").value("gain").toInt(), 5);
    QVERIFY(m.getModalityPreset("other", "deep").isEmpty());
    QVERIFY(m.deletePreset("car", "L12.car", "deep"));
    QVERIFY(!m.deletePreset("CAR", "L12.car", "deep"));
    m.refresh();
    QCOMPARE(m.getModalityPreset("L12.car", "deep").value("gain").toInt(), 7);
}

void TestTools::hostilePresetNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("modality");
    QTest::newRow("parent in name") << "../../evil"
                                    << "CAR"
                                    << "m";
    QTest::newRow("separator in name") << "a/b"
                                       << "CAR"
                                       << "m";
    QTest::newRow("backslash") << "a\\b"
                               << "CAR"
                               << "m";
    QTest::newRow("control") << QString("a\nb") << "CAR"
                             << "m";
    QTest::newRow("owner parent") << "p"
                                  << ".."
                                  << "m";
    QTest::newRow("modality separator") << "p"
                                        << "CAR"
                                        << "/../../x";
}

void TestTools::hostilePresetNames()
{
    QFETCH(QString, name);
    QFETCH(QString, owner);
    QFETCH(QString, modality);
    FreshDataRoot root;
    PresetManager m;
    QVERIFY(!m.savePreset(preset(modality, name, 1), name, owner));
    QVERIFY(!m.deletePreset(owner, modality, name));
    // Nothing was written anywhere below the data root's parent.
    QDirIterator it(root.home(), QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(!it.hasNext());
}

void TestTools::lastUsedPreset()
{
    FreshDataRoot root;
    PresetManager m;
    QVERIFY(m.savePreset(preset("mod", "a", 1), "a", "FMD"));
    m.refresh();
    QCOMPARE(m.getLastUsedPreset("mod"), QString());
    m.updateLastUsedPreset("mod", "a");
    QCOMPARE(m.getLastUsedPreset("mod"), QString("a"));
    QVERIFY(m.deletePreset("FMD", "mod", "a"));
    m.refresh();
    QCOMPARE(m.getLastUsedPreset("mod"), QString());
}

// A preset that is there but cannot be removed (here a folder stands in
// its place, which no unlink removes, not even for root) is a failure.
void TestTools::deleteFailureReported()
{
    FreshDataRoot root;
    PresetManager m;
    QVERIFY(m.savePreset(preset("mod", "a", 1), "a", "FMD"));
    const QString path = PresetManager::presetsDirPath() + "/fmd/a.mod";
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path));
    QVERIFY(!m.deletePreset("FMD", "mod", "a"));
    QVERIFY(QFileInfo::exists(path));
}

void TestTools::handOffFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<bool>("removed");
    QTest::newRow("command") << QByteArray("Command,Patient\n Open , 1234 \n")
                             << QVariantMap{{"Command", "Open"}, {"Patient", "1234"}} << true;
    QTest::newRow("no command") << QByteArray("A\nx\n") << QVariantMap{{"Command", "ERROR"}, {"A", "x"}} << true;
    QTest::newRow("empty") << QByteArray() << QVariantMap{{"Command", "ERROR"}, {"", ""}} << true;
    QTest::newRow("mismatch") << QByteArray("a,b,c\n1,2\n")
                              << QVariantMap{{"Command", "ERROR"},
                                             {"ErrorString", "input file error, values do not match headers"}}
                              << false;
}

void TestTools::handOffFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QVariantMap, expected);
    QFETCH(bool, removed);
    FreshDataRoot root;
    QDir(root.root()).mkdir("UI_SHARE");
    const QString path = root.root() + "/UI_SHARE/input_command.txt";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    InputCommandProcessor p;
    QCOMPARE(p.processInputCommand(), expected);
    QCOMPARE(!QFile::exists(path), removed);
}

void TestTools::handOffWithoutFolder()
{
    FreshDataRoot root;
    InputCommandProcessor p;
    const QVariantMap answer = p.processInputCommand();
    QCOMPARE(answer.value("ErrorString").toString(), QString("cannot locate folder UI_SHARE"));
}

void TestTools::profileTimers()
{
    ProfilingManager m;
    QCOMPARE(m.getMeanProfileTime(), 0);
    QCOMPARE(m.getMinProfileTime(), std::numeric_limits<qint64>::max());
    for (int ms : {1, 2, 3}) {
        m.setStartProfileTime();
        QThread::msleep(ms);
        m.setEndProfileTime();
    }
    QCOMPARE(m.profileCount(), 3);
    QVERIFY(m.getMinProfileTime() <= m.getMeanProfileTime());
    QVERIFY(m.getMeanProfileTime() <= m.getMaxProfileTime());
    QVERIFY(m.getProfileTime() >= 3000000);
    QVERIFY(m.getMinProfileTime() >= 1000000);
    m.clearProfileTime();
    QCOMPARE(m.getMaxProfileTime(), 0);
    QSignalSpy slot(&m, &ProfilingManager::profileData1Changed);
    m.setProfileData1(2);
    m.setProfileData1(2);
    QCOMPARE(slot.count(), 2);
}

void TestTools::deltaHistory()
{
    ProfilingManager m;
    for (int i = 0; i < 12; ++i)
        m.getDeltaTime();
    QCOMPARE(m.deltaHistory().size(), 10);
    vdxtest::MessageCapture capture;
    m.consoleDeltaTimeHistory();
    QCOMPARE(capture.count("delta"), 10);
    QVERIFY(capture.contains("delta9[ns]: "));
    QVERIFY(m.deltaHistory().isEmpty());
    m.consoleDeltaTime(); // nothing measured: nothing written, no crash
}

// The offscreen platform offers no file dialog of its own: the items fall
// back on the toolkit's own, open it with their settings and pass on what
// the operator chose.
void TestTools::dialogsFallBackOffscreen()
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("only meaningful on the offscreen platform");
    vdxtest::MessageCapture log;
    FileSaveDialog save;
    FolderSelectDialog folder;
    QVERIFY(save.valid());
    QVERIFY(folder.valid());
    QVERIFY(!NativeFileDialog::platformDialogAvailable());
    // Said once, however many dialogs find out.
    QCOMPARE(log.count(QStringLiteral("The desktop offers no file dialog of its own")), 1);
    QVERIFY(!save.isShown());
    QSignalSpy accepted(&save, &FileSaveDialog::accepted);
    QSignalSpy filters(&save, &FileSaveDialog::nameFiltersChanged);
    save.setNameFilters({"*.csv"});
    save.setNameFilters({"*.csv"});
    QCOMPARE(filters.count(), 1);
    save.setTitle(QStringLiteral("Export as CSV file"));
    save.setFilename(QStringLiteral("S1_results"));
    save.open();
    QVERIFY(save.isShown());
    QFileDialog *shown = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
            shown = d;
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(shown->windowTitle(), QStringLiteral("Export as CSV file"));
    QCOMPARE(shown->acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(shown->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(accepted.count(), 0);
    QTemporaryDir dir;
    shown->selectFile(dir.filePath(QStringLiteral("chosen.csv")));
    QMetaObject::invokeMethod(shown, "accept");
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(save.fileUrl(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("chosen.csv"))));
    QCOMPARE(save.filename(), QStringLiteral("S1_results"));
    QVERIFY(!save.isShown());
}

QTEST_MAIN(TestTools)
#include "tst_tools.moc"
