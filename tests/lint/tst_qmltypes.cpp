// What the tools are told about the suite's C++ QML types is what the program
// registers. qmllint reads the modules' type information from the import
// path; the program registers the library's modules at start-up and each
// plug-in adds its documents to Velan. A type the tools know but the program
// lacks fails only in front of a user; a type of the program the tools do not
// know turns every screen that names it into warnings nobody can act on.

#include "services/qmlmodules.h"

#include "plugin/vdxplugininterface.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QPluginLoader>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <QtQml/qqml.h>

#include <memory>

namespace {

const QStringList kModules{QStringLiteral("Velan"),     QStringLiteral("ROIs"),       QStringLiteral("VideoUtilities"),
                           QStringLiteral("VDXCommon"), QStringLiteral("VDX_Tamsel"), QStringLiteral("VDX_Orlin")};

// The names a module exports at version 1.0, read as qmllint reads them: the
// first qmldir of the module along the import path, and the type
// information files it names.
QSet<QString> exportsSeenByTools(const QString &module, QString *error)
{
    const QStringList imports = QStringLiteral(VDX_QML_IMPORT_DIRS).split(QLatin1Char(','));
    for (const QString &import : imports) {
        const QDir dir(import + QLatin1Char('/') + module);
        QFile qmldir(dir.filePath(QStringLiteral("qmldir")));
        if (!qmldir.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QSet<QString> names;
        const QStringList lines = QString::fromUtf8(qmldir.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (!line.startsWith(QLatin1String("typeinfo ")))
                continue;
            QFile types(dir.filePath(line.mid(9).trimmed()));
            if (!types.open(QIODevice::ReadOnly | QIODevice::Text)) {
                *error = QStringLiteral("%1 names %2, which cannot be read").arg(qmldir.fileName(), types.fileName());
                return {};
            }
            static const QRegularExpression exported(QStringLiteral("\"([A-Za-z_.]+)/([A-Za-z_0-9]+) 1\\.0\""));
            auto it = exported.globalMatch(QString::fromUtf8(types.readAll()));
            while (it.hasNext()) {
                const QRegularExpressionMatch match = it.next();
                if (match.captured(1) == module)
                    names.insert(match.captured(2));
            }
        }
        return names;
    }
    *error = QStringLiteral("no qmldir of %1 along %2").arg(module, imports.join(QLatin1Char(',')));
    return {};
}

bool registered(const QString &module, const QString &name)
{
    return qmlTypeId(module.toUtf8().constData(), 1, 0, name.toUtf8().constData()) >= 0;
}

} // namespace

class TstQmlTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void toolsKnowOnlyWhatIsRegistered_data();
    void toolsKnowOnlyWhatIsRegistered();
    void toolsKnowEveryType_data();
    void toolsKnowEveryType();

private:
    QQmlEngine m_engine;
    QMap<QString, QSet<QString>> m_exports;
};

// The program's registrations: the library's modules, then the plug-ins, as
// the host loads them.
void TstQmlTypes::initTestCase()
{
    for (const QString &module : kModules) {
        QString error;
        m_exports.insert(module, exportsSeenByTools(module, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    vdx::registerQmlModules();
    // The component module registers the library's service singletons when a
    // screen first imports it.
    for (const QString &import : QStringLiteral(VDX_QML_IMPORT_DIRS).split(QLatin1Char(',')))
        m_engine.addImportPath(import);
    QQmlComponent screen(&m_engine);
    screen.setData("import QtQml\nimport VDXCommon\nQtObject {}\n", QUrl());
    std::unique_ptr<QObject> loaded(screen.create());
    QVERIFY2(loaded, qPrintable(screen.errorString()));
    for (const char *plugin : {"VDX_Tamsel.so", "VDX_Orlin.so"}) {
        QPluginLoader loader(QStringLiteral(VDX_BIN_DIR "/") + QLatin1String(plugin));
        auto *instance = qobject_cast<VDXPluginInterface *>(loader.instance());
        QVERIFY2(instance, qPrintable(loader.errorString()));
        instance->registerProperties(m_engine.rootContext());
    }
}

void TstQmlTypes::toolsKnowOnlyWhatIsRegistered_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("name");
    for (auto it = m_exports.cbegin(); it != m_exports.cend(); ++it) {
        QStringList names = it.value().values();
        names.sort();
        for (const QString &name : names)
            QTest::newRow(qPrintable(it.key() + QLatin1Char('/') + name)) << it.key() << name;
    }
}

void TstQmlTypes::toolsKnowOnlyWhatIsRegistered()
{
    QFETCH(QString, module);
    QFETCH(QString, name);
    QVERIFY(registered(module, name));
}

// The types the screens may name, module by module: the library's, those
// the plug-ins add to Velan, the service singletons of the component module
// and each plug-in object as its screens' singleton.
void TstQmlTypes::toolsKnowEveryType_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("name");
    const QMap<QString, QStringList> program{
        {QStringLiteral("Velan"),
         {"VDXQueryModel",
          "MdkEncoder",
          "ProbeProcessor",
          "MdkPlayer",
          "GraphItem",
          "GraphAreaPainter",
          "QwtGraphItem",
          "GraphValues",
          "TimedList",
          "StudyEntity",
          "FileSaveDialog",
          "FolderSelectDialog",
          "ImageDataItem",
          "User",
          "Patient",
          "Institute",
          "Protocol",
          "Tag",
          "InputCommandProcessor",
          "WheelOverPopups",
          "ProbeContainer",
          "ProbeManager",
          "DepthScale",
          "WifiManager",
          "VDXCarotidDocumentStiffnessAndIMT",
          "VDXCarotidDocumentIMT",
          "VDXCarotidDocumentPlaque",
          "VDXFMDDocumentFMD",
          "VDXFMDDocumentGTN"}},
        {QStringLiteral("ROIs"),
         {"AbstractROI", "ROI_Rectangle", "ROI_Ellipse", "ROI_Polygon", "Roi_PolygonEditor", "DataProcessor",
          "GraphicalElement", "CanvasManager"}},
        {QStringLiteral("VideoUtilities"), {"VideoUtilities"}},
        {QStringLiteral("VDXCommon"),
         {"AuthenticationManager", "PresetManager", "DicomManager", "SettingsManager", "ProfilingManager",
          "StringsManager", "GrabberManager", "Halvex", "ArchiveLists"}},
        {QStringLiteral("VDX_Tamsel"), {"CAR"}},
        {QStringLiteral("VDX_Orlin"), {"FMD"}},
    };
    for (auto it = program.cbegin(); it != program.cend(); ++it) {
        for (const QString &name : it.value())
            QTest::newRow(qPrintable(it.key() + QLatin1Char('/') + name)) << it.key() << name;
    }
}

void TstQmlTypes::toolsKnowEveryType()
{
    QFETCH(QString, module);
    QFETCH(QString, name);
    QVERIFY2(registered(module, name), "not registered by the program");
    QVERIFY2(m_exports.value(module).contains(name), "not in the type information the tools read");
}

QTEST_MAIN(TstQmlTypes)
#include "tst_qmltypes.moc"
