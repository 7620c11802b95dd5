// Qt Quick Test runner of the live-probe panel, its player and its pages.
// The panel drives the real probe manager over the simulated scanner (the
// Telemed SDK stand-in and the Clarius Cast stand-in on 127.0.0.1:5828);
// the Wi-Fi manager is a double that plays the system's WLAN tool, and the
// types of other work that are not in the library yet get small doubles.
// `probeTools` reaches the simulators, the captured log, a frame-noting
// plug-in and the presets folder of the suite's own data root.
#include "acquisition/acquisitionregistration.h"
#include "acquisition/frameclock.h"
#include "graphics/graphicstypes.h"
#include "services/presetmanager.h"
#include "video/videoregistration.h"

#include "../acquisition/logcapture.h"
#include "../fakes/frameplugin.h"
#include "../probes/probetesting.h"
#include "mediatools.h"
#include "clarius/castsim.h"
#include "telemed/telemedsim.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQml/qqml.h>
#include <QtQuick/QQuickItem>
#include <QtQuickTest/quicktest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

// The wireless join as the system's WLAN tool would answer it: networks in
// range, stored keys, the key that joins. It keeps what it was asked, with
// the key of a join only as "key given" or not.
class WifiDouble : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList directWifiNetworks READ directWifiNetworks NOTIFY wifiNetworksChanged)
public:
    explicit WifiDouble(QObject *parent = nullptr) : QObject(parent) { s_last = this; }
    ~WifiDouble() override
    {
        if (s_last == this)
            s_last = nullptr;
    }
    static WifiDouble *last() { return s_last; }

    QStringList directWifiNetworks() const { return m_networks; }

    Q_INVOKABLE bool isConnectedToProbe() const { return s_onProbeNetwork; }
    Q_INVOKABLE void autoScanNetworks()
    {
        m_calls << QStringLiteral("autoScanNetworks");
        m_autoScanning = true;
    }
    Q_INVOKABLE void stopAutoScanningNetworks()
    {
        m_calls << QStringLiteral("stopAutoScanningNetworks");
        m_autoScanning = false;
    }
    Q_INVOKABLE bool checkSavedPassword(const QString &network)
    {
        m_calls << QStringLiteral("checkSavedPassword ") + network;
        m_autoScanning = false;
        return m_storedKeys.contains(network);
    }
    Q_INVOKABLE bool connectToNetwork(const QString &network, const QString &password = QString())
    {
        m_calls << QStringLiteral("connectToNetwork %1 %2").arg(network, password.isEmpty() ? "stored" : "key given");
        if (password.isEmpty())
            return m_storedKeys.contains(network) && m_joinable.contains(network);
        return m_joinable.contains(network) && m_keys.value(network) == password;
    }

    // Test side.
    Q_INVOKABLE void publish(const QStringList &networks)
    {
        m_networks = networks;
        emit wifiNetworksChanged();
    }
    Q_INVOKABLE void storeKey(const QString &network) { m_storedKeys << network; }
    Q_INVOKABLE void acceptKey(const QString &network, const QString &key)
    {
        m_joinable << network;
        m_keys.insert(network, key);
    }
    Q_INVOKABLE QStringList calls() const { return m_calls; }
    Q_INVOKABLE bool autoScanning() const { return m_autoScanning; }
    static bool s_onProbeNetwork;

signals:
    void wifiNetworksChanged();

private:
    static WifiDouble *s_last;
    QStringList m_networks;
    QStringList m_storedKeys;
    QStringList m_joinable;
    QMap<QString, QString> m_keys;
    QStringList m_calls;
    bool m_autoScanning = false;
};
WifiDouble *WifiDouble::s_last = nullptr;
bool WifiDouble::s_onProbeNetwork = false;

class ProbeTools : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *plugin READ plugin CONSTANT)
public:
    explicit ProbeTools(QObject *parent) : QObject(parent) {}

    QObject *plugin() { return &m_plugin; }

    // The scanners behind the stand-ins are there (or not), as the
    // installation switch says.
    Q_INVOKABLE void setSimulator(bool on) { probetest::setSimulator(on); }
    Q_INVOKABLE void resetScanners()
    {
        clarius::sim::reset();
        telemed::sim::reset();
    }
    // The wireless scanner answers scan requests with no images.
    Q_INVOKABLE void setClariusStreaming(bool on)
    {
        clarius::sim::Profile p = clarius::sim::profile();
        p.streaming = on;
        clarius::sim::setProfile(p);
    }
    Q_INVOKABLE void dropClariusConnection() { clarius::sim::dropConnection(); }
    Q_INVOKABLE bool clariusConnected() const { return clarius::sim::connected(); }
    Q_INVOKABLE int clariusCalls(int code) const { return clarius::sim::userFunctionCalls(code); }
    Q_INVOKABLE double clariusLastValue(int code) const { return clarius::sim::lastUserFunctionValue(code); }
    Q_INVOKABLE int telemedObjects() const { return telemed::sim::liveObjects(); }
    Q_INVOKABLE bool deliverTelemedFrames(double seconds) { return telemed::sim::deliverFrames(seconds); }

    Q_INVOKABLE QObject *wifi() const { return WifiDouble::last(); }
    Q_INVOKABLE void setOnProbeNetwork(bool on) { WifiDouble::s_onProbeNetwork = on; }

    Q_INVOKABLE void clearLog() { logcapture::clear(); }
    Q_INVOKABLE bool logged(const QString &part) const { return logcapture::logged(part); }

    // The simulated Telemed delivers only what the test asks for.
    Q_INVOKABLE void setTelemedStreaming(bool on)
    {
        telemed::sim::Profile p = telemed::sim::profile();
        p.streaming = on;
        telemed::sim::setProfile(p);
    }
    // Frames arrive at the given times of the frame clock, from the
    // scanner's own thread, while the GUI thread waits for it to finish: a
    // screen held busy for as long as the probe delivers.
    Q_INVOKABLE bool deliverTelemedFramesWhileBusy(const QVariantList &arrivalsMs)
    {
        bool ok = true;
        std::thread scanner([&] {
            for (const QVariant &ms : arrivalsMs) {
                s_frameClockMs = ms.toDouble();
                ok = telemed::sim::deliverFrames(ms.toDouble() / 1000.0) && ok;
            }
        });
        scanner.join();
        return ok;
    }
    // The frame clock stands at `ms` until the next delivery moves it.
    Q_INVOKABLE void setFrameClock(double ms)
    {
        s_frameClockMs = ms;
        vdx::frameclock::setSource([] { return s_frameClockMs.load(); });
    }
    Q_INVOKABLE void restoreFrameClock() { vdx::frameclock::setSource({}); }

    Q_INVOKABLE int framesSeen() const { return m_plugin.count(); }
    // The times of the frames the plug-in was handed, seconds, in order.
    Q_INVOKABLE QVariantList frameTimes() const
    {
        QVariantList times;
        for (const SeenFrame &f : m_plugin.seen())
            times << f.seconds;
        return times;
    }
    Q_INVOKABLE void clearFrames() { m_plugin.clear(); }
    // The newest frame the plug-in was handed: size, OpenCV type, time.
    Q_INVOKABLE QVariantMap lastFrame() const
    {
        const SeenFrame f = m_plugin.last();
        return {
            {"width", f.width}, {"height", f.height}, {"type", f.type}, {"seconds", f.seconds}, {"number", f.number}};
    }
    Q_INVOKABLE int bgra8Type() const { return CV_8UC4; }
    // A plain picture of the given size and colour, in a format that is not ARGB32.
    Q_INVOKABLE QImage picture(int width, int height, const QString &color) const
    {
        QImage img(width, height, QImage::Format_RGB888);
        img.fill(QColor(color));
        return img;
    }
    Q_INVOKABLE QImage emptyPicture() const { return QImage(); }
    Q_INVOKABLE QVariantMap imageInfo(const QVariant &image) const
    {
        const QImage img = image.value<QImage>();
        return {{"width", img.width()},
                {"height", img.height()},
                {"null", img.isNull()},
                {"argb32", img.format() == QImage::Format_ARGB32}};
    }

    // The plug-in paints a red box into every frame it is handed, as the
    // analysis plug-ins draw their overlays (an empty box: nothing).
    Q_INVOKABLE void setPaintBox(int x, int y, int w, int h) { m_plugin.paintBox = QRect(x, y, w, h); }
    Q_INVOKABLE QString tempFile(const QString &name) const { return m_dir.filePath(name); }
    // The recording's first frame: its size, and the share of the pixels in
    // the top-left quarter whose grey lies within 8 of red's grey (76): near
    // 1 when the plug-in's box was recorded.
    Q_INVOKABLE QVariantMap recordedCorner(const QString &path) const
    {
        const mediatest::Probe p = mediatest::probe(path);
        const QByteArray grey = mediatest::firstFrameGrey(path);
        int red = 0, all = 0;
        for (int y = 0; p.ok && y < p.height / 2; ++y)
            for (int x = 0; x < p.width / 2 && y * p.width + x < grey.size(); ++x, ++all)
                red += std::abs(int(uchar(grey.at(y * p.width + x))) - 76) <= 8 ? 1 : 0;
        return {{"frames", p.frames}, {"width", p.width}, {"redShare", all ? double(red) / all : -1.0}};
    }
    // The times of a recording's frames, seconds.
    Q_INVOKABLE QVariantList recordedTimes(const QString &path) const
    {
        QVariantList times;
        for (double t : mediatest::probe(path).times)
            times << t;
        return times;
    }
    // A pixel of a shown image as "#rrggbb".
    Q_INVOKABLE QString pixelOf(const QVariant &image, int x, int y) const
    {
        const QImage img = image.value<QImage>();
        return img.valid(x, y) ? QColor(img.pixel(x, y)).name() : QString();
    }

    Q_INVOKABLE QString presetsDir() const { return PresetManager::presetsDirPath(); }
    Q_INVOKABLE void clearPresets() const
    {
        const QString path = PresetManager::presetsDirPath();
        QFile::remove(path);
        QDir(path).removeRecursively();
    }
    // A plain file where the presets folder belongs: every save fails.
    Q_INVOKABLE bool blockPresets() const
    {
        clearPresets();
        QDir().mkpath(QFileInfo(PresetManager::presetsDirPath()).absolutePath());
        QFile f(PresetManager::presetsDirPath());
        return f.open(QIODevice::WriteOnly) && f.write("not a folder") > 0;
    }
    Q_INVOKABLE QString dataRoot() const { return QFileInfo(PresetManager::presetsDirPath()).absolutePath(); }
    // Every file under the data root's parent folder, relative to it: a file
    // written outside the presets folder shows here.
    Q_INVOKABLE QStringList filesUnder(const QString &root) const
    {
        QStringList out;
        const QDir base(root);
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << base.relativeFilePath(it.next());
        out.sort();
        return out;
    }

private:
    static inline std::atomic<double> s_frameClockMs{0.0};
    QTemporaryDir m_dir;
    FramePlugin m_plugin;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
        static bool once = false;
        if (!once) {
            once = true;
            logcapture::install(qEnvironmentVariableIntValue("VDX_TEST_LOG") == 1);
            vdx::registerGraphicsTypes();
            vdx::registerVideoTypes();
            vdx::registerAcquisitionTypes();
            qmlRegisterType<WifiDouble>("Velan", 1, 0, "WifiManager");
        }
        auto *ctx = engine->rootContext();
        auto *tools = new ProbeTools(engine);
        tools->setSimulator(true);
        ctx->setContextProperty(QStringLiteral("probeTools"), tools);
        PresetManager::setQmlInstance(new PresetManager(engine));
        ctx->setContextProperty(QStringLiteral("vdxShotPath"), QString::fromLocal8Bit(qgetenv("VDX_SCREENSHOT_OUT")));
    }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(vdx_probepanel, Setup)

#include "tst_probepanel.moc"
