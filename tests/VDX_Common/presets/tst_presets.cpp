// Qt Quick Test runner of the preset popups. Each suite runs in a home of its
// own, so the data root (and its "presets" folder) starts empty. The runner
// hands the real preset service to the singleton `PresetManager`, and `presetFixture`
// to look at and spoil the data root and to drive a real probe manager.
#include "acquisition/probemanager.h"
#include "probetesting.h"
#include "services/presetmanager.h"
#include "storage/datadirs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

namespace {

class PresetFixture : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE QString dataRoot() const { return storage::getDataDirPath(); }

    // Every file under the data root's parent folder, relative to the data
    // root ("presets/probes/x.m.car", "../stray"), sorted.
    Q_INVOKABLE QStringList files() const
    {
        const QDir root(dataRoot());
        QStringList out;
        QDirIterator it(QFileInfo(dataRoot()).absolutePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << root.relativeFilePath(it.next());
        out.sort();
        return out;
    }

    // Removes the whole presets folder (the service's memory stays as it was).
    Q_INVOKABLE bool clearPresets() const
    {
        QDir dir(PresetManager::presetsDirPath());
        return !dir.exists() || dir.removeRecursively();
    }

    // Puts a folder where a preset file goes, so that storing that preset
    // fails while the other presets stay.
    Q_INVOKABLE bool blockFile(const QString &relativePath) const
    {
        return QDir().mkpath(QDir(dataRoot()).filePath(relativePath));
    }

    Q_INVOKABLE bool removeFile(const QString &relativePath) const
    {
        return QFile::remove(QDir(dataRoot()).filePath(relativePath));
    }

    Q_INVOKABLE QString readFile(const QString &relativePath) const
    {
        QFile f(QDir(dataRoot()).filePath(relativePath));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // A real probe manager driving the simulated Telemed probe (scanning, so
    // that depth changes are taken), or null when it does not open.
    Q_INVOKABLE QObject *telemedManager()
    {
        if (!m_manager) {
            probetest::setSimulator(true);
            m_manager = new ProbeManager(this);
            m_manager->initialize(QStringLiteral("TELEMED"));
            m_manager->scan();
        }
        return m_manager->getProbeName().isEmpty() ? nullptr : m_manager;
    }
    Q_INVOKABLE void releaseProbe()
    {
        if (m_manager)
            m_manager->release();
    }

    Q_INVOKABLE QString screenshotDir() const { return QString::fromLocal8Bit(qgetenv("VDX_SCREENSHOT_OUT")); }

private:
    ProbeManager *m_manager = nullptr;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
        QString error;
        if (!storage::createDataRoot(&error))
            qFatal("the test data root could not be made: %s", qPrintable(error));
        auto *presets = new PresetManager(engine);
        presets->refresh();
        PresetManager::setQmlInstance(presets);
        engine->rootContext()->setContextProperty(QStringLiteral("presetFixture"), new PresetFixture(engine));
    }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(vdx_presets, Setup)

#include "tst_presets.moc"
