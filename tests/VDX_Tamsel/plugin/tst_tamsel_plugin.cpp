// The carotid plug-in as the program meets it: the module loaded by
// QPluginLoader, its identity, document types, factories, settings file and
// what it publishes to QML.

#include "model/studydocument.h"
#include "plugin/vdxplugininterface.h"
#include "storage/datadirs.h"

#include "../../VDX_Common/fakes/qmlsingleton.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Qt Test runs the slots in declaration order against one plug-in instance, which initTestCase
// loads and the rest reach through the interface pointer. Slots ending in _data fill the table for
// the slot of the same name, which then runs once per row. The settings tests also share one file
// in the data directory, and cleanup removes it after each run so that the next starts from
// defaults. A failed load stops the whole run, because nothing else works without the pointer.
class TestTamselPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void identity();
    void documentTypes_data();
    void documentTypes();
    void reviewFiles_data();
    void reviewFiles();
    void factories_data();
    void factories();
    void factoryRefusals();
    void settingsRoundTrip();
    void settingsPartialFile();
    void settingsDamagedFile();
    void settingsUnwritable();
    void registerProperties();

private:
    // Belongs to the plug-in loader, so no test deletes it. Whatever state a test leaves in the
    // object is seen by the tests after it.
    VDXPluginInterface *m_plugin = nullptr;
    QString m_file;
};

void TestTamselPlugin::initTestCase()
{
    // The loader is local, but its destructor does not unload the library, so the instance stays
    // valid after this function returns.
    QPluginLoader loader(QStringLiteral(VDX_BIN_DIR "/VDX_Tamsel.so"));
    QVERIFY2(loader.load(), qPrintable(loader.errorString()));
    QCOMPARE(loader.metaData().value(QStringLiteral("className")).toString(), QStringLiteral("VDXTamsel"));
    m_plugin = qobject_cast<VDXPluginInterface *>(loader.instance());
    QVERIFY(m_plugin);
    m_file = storage::getDataDirPath() + QStringLiteral("/Tamsel_5.cfg");
}

// Runs after each test function and each data row, also after a failure or skip. Permissions come
// first because deleting a file needs write access to its folder, which settingsUnwritable takes
// away. Both calls may fail harmlessly when no file or folder was made, so their results are
// ignored.
void TestTamselPlugin::cleanup()
{
    QFile::setPermissions(QFileInfo(m_file).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::remove(m_file);
}

void TestTamselPlugin::identity()
{
    QCOMPARE(m_plugin->getPluginUUID(), QUuid(QStringLiteral("{fc1c7cd3-9d41-489d-bd4e-428a33620fe5}")));
    QCOMPARE(m_plugin->getPluginCode(), QStringLiteral("Tamsel_5"));
    QCOMPARE(m_plugin->getPluginName(), QStringLiteral("Tamsel"));
    QCOMPARE(m_plugin->getPluginType(), QStringLiteral("Tamsel"));
    QCOMPARE(m_plugin->getPluginStudyExtension(), QStringLiteral("car"));
    QVERIFY(!m_plugin->getPluginDashboardIcon().isNull());
    // Comparing lists checks the order too, so an entry here and the one at the same position in
    // the friendly names below describe the same type.
    QCOMPARE(m_plugin->getPluginDocumentTypes(), QList<QString>({"StiffnessAndIMT", "IMT", "Plaque"}));
    QCOMPARE(m_plugin->getPluginDocumentFriendlyTypes(), QList<QString>({"Stiffness and IMT", "IMT", "Plaque"}));
    QVERIFY(m_plugin->pluginSupportsImages());
    // Asks for the interface by its literal id string, so changing that id fails here even if the
    // cast in initTestCase still works.
    QVERIFY(m_plugin->qt_metacast("VendrixSuite.VDXPlugin"));
}

void TestTamselPlugin::documentTypes_data()
{
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QList<QString>>("types");
    const QList<QString> still = {"IMT", "Plaque"};
    const QList<QString> video = {"StiffnessAndIMT"};
    QTest::newRow("png") << "png" << still;
    // The three spellings of png must give the same list: extensions match without regard to case.
    QTest::newRow("PNG") << "PNG" << still;
    QTest::newRow("Png") << "Png" << still;
    QTest::newRow("tiff") << "tiff" << still;
    QTest::newRow("mp4") << "mp4" << video;
    QTest::newRow("dcm") << "dcm" << video;
    // An empty extension counts as video, whereas an unknown one such as gif gives an empty list.
    QTest::newRow("no extension") << "" << video;
    QTest::newRow("gif") << "gif" << QList<QString>();
    QTest::newRow("txt") << "txt" << QList<QString>();
}

void TestTamselPlugin::documentTypes()
{
    QFETCH(QString, ext);
    QFETCH(QList<QString>, types);
    QCOMPARE(m_plugin->getPluginDocumentTypes(ext), types);
}

void TestTamselPlugin::reviewFiles_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("file");
    QTest::newRow("Plaque") << "Plaque"
                            << "qrc:/VDX_Tamsel/qml/CAR_Review_Plaque.qml";
    QTest::newRow("IMT") << "IMT"
                         << "qrc:/VDX_Tamsel/qml/CAR_Review_IMT.qml";
    QTest::newRow("StiffnessAndIMT") << "StiffnessAndIMT"
                                     << "qrc:/VDX_Tamsel/qml/CAR_Review_StiffnessAndIMT.qml";
    // A type read from an imported study never makes a path of its own.
    QTest::newRow("path in the type") << "../../etc/x"
                                      << "";
    // Type names, unlike extensions, match by exact case. An unmatched type gives an empty string,
    // not a guessed path.
    QTest::newRow("lower case") << "imt"
                                << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTamselPlugin::reviewFiles()
{
    QFETCH(QString, type);
    QFETCH(QString, file);
    QCOMPARE(m_plugin->getPluginReviewQMLFile(type), file);
}

void TestTamselPlugin::factories_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<quint32>("magic");
    QTest::addColumn<QString>("className");
    QTest::newRow("StiffnessAndIMT") << "StiffnessAndIMT" << quint32(0x1502BA35) << "VDXCarotidDocumentStiffnessAndIMT";
    QTest::newRow("IMT") << "IMT" << quint32(0x1502BA36) << "VDXCarotidDocumentIMT";
    QTest::newRow("Plaque") << "Plaque" << quint32(0x1502BA40) << "VDXCarotidDocumentPlaque";
}

void TestTamselPlugin::factories()
{
    QFETCH(QString, type);
    QFETCH(quint32, magic);
    QFETCH(QString, className);
    // Both overloads, by type name and by magic number, must build the same class. The document
    // has to come back without a parent, since the caller owns it; here the unique_ptr deletes it,
    // even when a check returns early.
    for (const bool byType : {true, false}) {
        std::unique_ptr<StudyDocument> doc(byType ? m_plugin->createPluginStudyDocument(type)
                                                  : m_plugin->createPluginStudyDocument(magic));
        QVERIFY(doc);
        QCOMPARE(QString::fromLatin1(doc->metaObject()->className()), className);
        QCOMPARE(doc->getDocumentType(), type);
        QCOMPARE(doc->getClassMagic(), magic);
        QVERIFY(!doc->parent());
    }
}

void TestTamselPlugin::factoryRefusals()
{
    // Must be set up before the call. The test fails if this exact text is not logged, so
    // rewording the message in the plug-in means changing it here.
    QTest::ignoreMessage(QtDebugMsg, "VDXTamsel::createPluginStudyDocument()\nERROR: unrecognized document type: imt");
    QVERIFY(!m_plugin->createPluginStudyDocument(QStringLiteral("imt")));
    QVERIFY(!m_plugin->createPluginStudyDocument(quint32(0x12345678)));
}

void TestTamselPlugin::settingsRoundTrip()
{
    // The spy finds the signal by its text at run time, so a renamed signal shows up as a failing
    // count and not as a build error.
    QSignalSpy changed(m_plugin, SIGNAL(settingsChanged()));
    QVariantMap settings = m_plugin->getPluginSettings();
    QCOMPARE(settings.size(), 6);
    QCOMPARE(settings.value(QStringLiteral("version")), QVariant(QStringLiteral("5.0")));
    QCOMPARE(settings.value(QStringLiteral("plugin")), QVariant(QStringLiteral("Tamsel_5")));
    QCOMPARE(settings.value(QStringLiteral("grayLevelNormalization")), QVariant(true));
    QCOMPARE(settings.value(QStringLiteral("bmodeRoiWidth")), QVariant(10));
    QCOMPARE(settings.value(QStringLiteral("bmodeRoiHeight")), QVariant(10));
    QCOMPARE(settings.value(QStringLiteral("recordingTime")), QVariant(10));
    const QVariantMap defaults = settings;

    settings.insert(QStringLiteral("recordingTime"), 25);
    settings.insert(QStringLiteral("extra"), QStringLiteral("kept"));
    QVERIFY(m_plugin->setPluginSettings(settings));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_plugin->getPluginSettings(), settings);

    // Going back to defaults deletes the file and emits nothing: the count stays at 1 from the
    // save above.
    m_plugin->resetPluginSettings();
    QVERIFY(!QFile::exists(m_file));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_plugin->getPluginSettings(), defaults);
}

void TestTamselPlugin::settingsPartialFile()
{
    // A file of an older build: the missing keys get their defaults and the
    // version becomes the current one; unknown keys stay.
    QVERIFY(QDir().mkpath(QFileInfo(m_file).absolutePath()));
    QFile f(m_file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QDataStream out(&f);
    out << QVariantMap{{QStringLiteral("bmodeRoiWidth"), 15},
                       {QStringLiteral("version"), QStringLiteral("4.1")},
                       {QStringLiteral("old"), 1}};
    // Closing flushes the buffered bytes; without it the plug-in could read an empty or partial
    // file.
    f.close();
    const QVariantMap settings = m_plugin->getPluginSettings();
    QCOMPARE(settings.value(QStringLiteral("bmodeRoiWidth")), QVariant(15));
    QCOMPARE(settings.value(QStringLiteral("bmodeRoiHeight")), QVariant(10));
    QCOMPARE(settings.value(QStringLiteral("version")), QVariant(QStringLiteral("5.0")));
    QCOMPARE(settings.value(QStringLiteral("old")), QVariant(1));
    // Six standard keys plus "old" make 7; bmodeRoiWidth and version from the file are already
    // among the six.
    QCOMPARE(settings.size(), 7);
}

void TestTamselPlugin::settingsDamagedFile()
{
    QVERIFY(QDir().mkpath(QFileInfo(m_file).absolutePath()));
    QFile f(m_file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The length is given because the text starts with null bytes, and the overload without a
    // length would stop at the first and write nothing. It is 4 escaped bytes plus the 7 letters
    // of "garbage".
    f.write("\x00\x00\x00\x05garbage", 11);
    f.close();
    QCOMPARE(m_plugin->getPluginSettings().size(), 6);
}

// A failed save must change nothing: no signal, the same bytes on disk and the old value, 30,
// still returned. On Unix a read-only folder blocks new entries but not writing to an existing
// file, so a plug-in that rewrote its file in place would succeed here and fail the test.
void TestTamselPlugin::settingsUnwritable()
{
    QVariantMap settings = m_plugin->getPluginSettings();
    settings.insert(QStringLiteral("recordingTime"), 30);
    QVERIFY(m_plugin->setPluginSettings(settings));
    // Taken while the first save is the only one, as the reference for the byte comparison at the
    // end.
    const QByteArray before = [&]() {
        QFile f(m_file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QString folder = QFileInfo(m_file).absolutePath();
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // Root ignores permission bits, so the folder is tried for real before relying on the refusal.
    QFile probe(folder + QStringLiteral("/probe"));
    if (probe.open(QIODevice::WriteOnly))
        QSKIP("the folder stays writable (running as root)");

    // Created after the first, successful save, so that only the refused one could be counted.
    QSignalSpy changed(m_plugin, SIGNAL(settingsChanged()));
    settings.insert(QStringLiteral("recordingTime"), 40);
    QVERIFY(!m_plugin->setPluginSettings(settings));
    QCOMPARE(changed.count(), 0);
    QFile f(m_file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    QCOMPARE(m_plugin->getPluginSettings().value(QStringLiteral("recordingTime")), QVariant(30));
}

void TestTamselPlugin::registerProperties()
{
    QQmlEngine engine;
    m_plugin->registerProperties(engine.rootContext());
    QString error;
    // QML must hand out the very object the loader returned, not a second instance with its own
    // state.
    QCOMPARE(vdxtest::readSingleton(&engine, QStringLiteral("VDX_Tamsel"), QStringLiteral("CAR"), &error), m_plugin);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A lookup by name finds only types already registered at run time, so this checks the
    // registration and not just that the class exists.
    QVERIFY(QMetaType::fromName("VDXAlgoImt*").isValid());
    QCOMPARE(m_plugin->property("diameterRoiMaxWidth").toInt(), 400);
    QCOMPARE(m_plugin->property("dopplerRoiMaxWidth").toInt(), 1100);
    QCOMPARE(m_plugin->property("systolicPressureMinValue").toInt(), 70);
    QCOMPARE(m_plugin->property("imtThreshold").toInt(), 50);
    QVERIFY(m_plugin->property("carotidResults").value<QObject *>());
    QVERIFY(m_plugin->property("dopplerResults").value<QObject *>());

    // The conversion gives null if the property is missing or holds another kind of object, which
    // the next check catches.
    const auto *review = m_plugin->property("reviewDoc").value<StudyDocument *>();
    QVERIFY(review);
    QCOMPARE(review->getDocumentType(), QStringLiteral("StiffnessAndIMT"));

    // The documents as the screens declare them.
    for (const char *type :
         {"VDXCarotidDocumentStiffnessAndIMT", "VDXCarotidDocumentIMT", "VDXCarotidDocumentPlaque"}) {
        QQmlComponent component(&engine);
        // For the second type the source reads "import Velan 1.0", a line break, then
        // "VDXCarotidDocumentIMT {}". If the type is not registered under that module, create()
        // returns null and the error string says why.
        component.setData(QByteArray("import Velan 1.0\n") + type + " {}", QUrl());
        std::unique_ptr<QObject> doc(component.create());
        QVERIFY2(doc, qPrintable(component.errorString()));
        QCOMPARE(QByteArray(doc->metaObject()->className()), QByteArray(type));
    }
}

// Creates the application object that the icon and the QML engine need, then runs the slots. The
// moc include after it is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestTamselPlugin)
#include "tst_tamsel_plugin.moc"
