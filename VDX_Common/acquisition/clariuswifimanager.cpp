#include "acquisition/clariuswifimanager.h"

#include "video/videopaths.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QWaitCondition>
#include <QtCore/QFileInfo>

namespace vdx::wifi {

// What a scan task shares with its manager. The manager clears `manager` when
// it goes away; a task never posts to a manager that is gone and never makes
// the GUI thread wait for it.
struct ScanGate
{
    QMutex lock;
    QWaitCondition wake;
    ClariusWifiManager *manager = nullptr;
};

} // namespace vdx::wifi

namespace {

using vdx::wifi::ScanGate;

constexpr int kCommandMs = 30000;
constexpr int kAutoScanMs = 3000;
constexpr int kPauseAfterDisconnectMs = 1000;
const QString kJoined = QStringLiteral("Connection request was completed successfully.");
const QString kKeyPresent = QStringLiteral("Security key           : Present");

// Releases the waiting task when the queued call is done with, whether it
// ran or was thrown away with its receiver.
struct Release
{
    explicit Release(std::shared_ptr<QSemaphore> s) : sem(std::move(s)) {}
    ~Release() { sem->release(); }
    std::shared_ptr<QSemaphore> sem;
};

// Runs `slot` of the manager on its thread and waits for it; false when the
// manager is gone.
bool callManager(const std::shared_ptr<ScanGate> &gate, void (ClariusWifiManager::*slot)())
{
    auto done = std::make_shared<QSemaphore>();
    {
        QMutexLocker lock(&gate->lock);
        ClariusWifiManager *manager = gate->manager;
        if (!manager)
            return false;
        auto release = std::make_shared<Release>(done);
        QMetaObject::invokeMethod(
            manager, [manager, slot, release] { (manager->*slot)(); }, Qt::QueuedConnection);
    }
    done->acquire();
    QMutexLocker lock(&gate->lock);
    return gate->manager != nullptr;
}

void scanTask(const std::shared_ptr<ScanGate> &gate)
{
    if (!callManager(gate, &ClariusWifiManager::disconnectFromNetwork))
        return;
    {
        QMutexLocker lock(&gate->lock);
        const QDeadlineTimer pause(kPauseAfterDisconnectMs);
        while (gate->manager && !pause.hasExpired())
            gate->wake.wait(&gate->lock, pause);
        if (!gate->manager)
            return;
    }
    callManager(gate, &ClariusWifiManager::scanNetworks);
}

QString quoted(const QString &key, const QString &value)
{
    return key + QStringLiteral("=\"") + value + QLatin1Char('"');
}

} // namespace

ClariusWifiManager::ClariusWifiManager(QObject *parent)
    : QObject(parent), m_scanWatcher(new QFutureWatcher<void>(this)), m_gate(std::make_shared<ScanGate>())
{
    m_gate->manager = this;
    m_autoScanTimer.setInterval(kAutoScanMs);
    connect(&m_autoScanTimer, &QTimer::timeout, this, &ClariusWifiManager::autoScanNetworks);
    connect(m_scanWatcher, &QFutureWatcher<void>::finished, this, &ClariusWifiManager::published);
}

ClariusWifiManager::~ClariusWifiManager()
{
    // A running scan task is not waited for: it may itself be waiting for
    // this thread. It sees the gate closed and ends; a call it queued is
    // dropped with this object, which lets it go on.
    QMutexLocker lock(&m_gate->lock);
    m_gate->manager = nullptr;
    m_gate->wake.wakeAll();
}

bool ClariusWifiManager::isProbeNetwork(const QString &name)
{
    return name.startsWith(QLatin1String("DIRECT-")) && name.contains(QLatin1String("HD3"));
}

QStringList ClariusWifiManager::networkNames(const QString &listing)
{
    static const QRegularExpression ssid(QStringLiteral("SSID \\d+ : (.+)"));
    QStringList names;
    auto it = ssid.globalMatch(listing);
    while (it.hasNext()) {
        const QString name = it.next().captured(1).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QString ClariusWifiManager::adapterName(const QString &listing)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList lines = listing.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.contains(QLatin1String("Connected")) || !line.contains(QLatin1String("Dedicated")))
            continue;
        const QStringList parts = line.split(blanks, Qt::SkipEmptyParts);
        return parts.size() > 3 ? parts.at(3) : QString();
    }
    return QString();
}

QByteArray ClariusWifiManager::profileDocument(const QString &network, const QString &key)
{
    // Every XML special character becomes its entity, so that the document
    // keeps its shape whatever the name or the key hold.
    const auto text = [](const QString &value) {
        QString out;
        out.reserve(value.size());
        for (const QChar c : value) {
            switch (c.unicode()) {
            case '&': out += QLatin1String("&amp;"); break;
            case '<': out += QLatin1String("&lt;"); break;
            case '>': out += QLatin1String("&gt;"); break;
            case '"': out += QLatin1String("&quot;"); break;
            case '\'': out += QLatin1String("&apos;"); break;
            default: out += c;
            }
        }
        return out;
    };
    const QString name = text(network);
    const QString doc = QStringLiteral("<?xml version=\"1.0\"?>"
                                       "<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
                                       "<name>%1</name><SSIDConfig><SSID><name>%1</name></SSID></SSIDConfig>"
                                       "<connectionType>ESS</connectionType><connectionMode>manual</connectionMode>"
                                       "<MSM><security><authEncryption><authentication>WPA2PSK</authentication>"
                                       "<encryption>AES</encryption><useOneX>false</useOneX></authEncryption>"
                                       "<sharedKey><keyType>passPhrase</keyType><protected>false</protected>"
                                       "<keyMaterial>%2</keyMaterial></sharedKey></security></MSM></WLANProfile>")
                            .arg(name, text(key));
    return doc.toUtf8();
}

ClariusWifiManager::Output ClariusWifiManager::run(QProcess &process, const QStringList &arguments)
{
    // A command left running past its time limit would keep the next one
    // from starting and leave its stale output to be judged: end it first.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(kCommandMs);
    }
    QString program = vdx::toolPath(QStringLiteral("netsh"));
    if (program.isEmpty())
        program = QStringLiteral("netsh");
    process.start(program, arguments, QIODevice::ReadOnly);
    Output result;
    if (!process.waitForStarted(kCommandMs)) {
        qDebug().noquote() << "netsh could not be started:" << process.errorString();
        return result;
    }
    process.waitForFinished(kCommandMs);
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    if (process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

bool ClariusWifiManager::safeNetworkName(const QString &network) const
{
    // The name goes into a command argument and a profile: a quote would end
    // the argument's value early, a control character has no place in a
    // network name, and only a probe's network is ever joined.
    bool plain = isProbeNetwork(network);
    for (const QChar c : network)
        plain = plain && c != QLatin1Char('"') && !c.isNonCharacter() && c.category() != QChar::Other_Control
                && c.category() != QChar::Other_Format;
    if (!plain)
        qDebug() << "Refused a network name that is not a probe network:" << network;
    return plain;
}

bool ClariusWifiManager::isConnectedToProbe()
{
    static const QRegularExpression ssid(QStringLiteral("SSID *: (.+)"));
    const Output o =
        run(m_queryProcess, {QStringLiteral("wlan"), QStringLiteral("show"), QStringLiteral("interfaces")});
    const QRegularExpressionMatch m = ssid.match(o.out);
    return m.hasMatch() && isProbeNetwork(m.captured(1).trimmed());
}

QString ClariusWifiManager::getWiFiInterfaceName()
{
    return adapterName(
        run(m_queryProcess, {QStringLiteral("interface"), QStringLiteral("show"), QStringLiteral("interface")}).out);
}

void ClariusWifiManager::autoScanNetworks()
{
    if (m_scanWatcher->isRunning())
        return;
    m_autoScanning = true;
    const std::shared_ptr<ScanGate> gate = m_gate;
    m_scanWatcher->setFuture(QtConcurrent::run([gate] { scanTask(gate); }));
}

void ClariusWifiManager::stopAutoScanningNetworks()
{
    m_autoScanning = false;
    if (m_autoScanTimer.isActive())
        m_autoScanTimer.stop();
}

void ClariusWifiManager::disconnectFromNetwork()
{
    const QString adapter = getWiFiInterfaceName();
    run(m_scanProcess, {QStringLiteral("wlan"), QStringLiteral("disconnect"), adapter});
}

void ClariusWifiManager::scanNetworks()
{
    m_scanResult.clear();
    m_directWifiNetworks.clear();
    const Output o = run(m_scanProcess, {QStringLiteral("wlan"), QStringLiteral("show"), QStringLiteral("networks")});
    const QStringList names = networkNames(o.out);
    for (const QString &name : names)
        if (isProbeNetwork(name))
            m_scanResult << name;
}

void ClariusWifiManager::published()
{
    if (!m_autoScanTimer.isActive() && m_autoScanning)
        m_autoScanTimer.start();
    m_directWifiNetworks = m_scanResult;
    emit wifiNetworksChanged();
}

bool ClariusWifiManager::checkSavedPassword(const QString &network)
{
    stopAutoScanningNetworks();
    if (!safeNetworkName(network))
        return false;
    const Output o = run(m_queryProcess, {QStringLiteral("wlan"), QStringLiteral("show"), QStringLiteral("profile"),
                                          quoted(QStringLiteral("name"), network)});
    const QString err = o.err.trimmed();
    if (!err.isEmpty()) {
        qDebug().noquote() << "Error output:" << err;
        return false;
    }
    return o.out.trimmed().contains(kKeyPresent);
}

bool ClariusWifiManager::addProfile(const QString &network, const QString &key)
{
    // A folder of our own under the temporary folder (only we may enter it)
    // and a file only we may read; both go whatever the tool answered.
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("vdx-wlan-XXXXXX")));
    const QString path = folder.isValid() ? folder.filePath(QStringLiteral("WiFiProfile.xml"))
                                          : QDir::temp().filePath(QStringLiteral("WiFiProfile.xml"));
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            f.write(profileDocument(network, key));
        }
    }
    const Output o = run(m_queryProcess, {QStringLiteral("wlan"), QStringLiteral("add"), QStringLiteral("profile"),
                                          quoted(QStringLiteral("filename"), QFileInfo(path).absoluteFilePath())});
    QFile::remove(path);
    if (o.exitCode != 0) {
        qDebug().noquote() << "Failed to add profile:" << o.err.trimmed();
        return false;
    }
    qDebug() << "Profile added successfully.";
    return true;
}

bool ClariusWifiManager::connectToNetwork(const QString &network, const QString &password)
{
    if (!safeNetworkName(network))
        return false;
    if (!password.isEmpty() && !addProfile(network, password)) {
        autoScanNetworks();
        return false;
    }
    const Output o = run(m_queryProcess,
                         {QStringLiteral("wlan"), QStringLiteral("connect"), quoted(QStringLiteral("name"), network)});
    if (o.out.trimmed() == kJoined && o.err.trimmed().isEmpty()) {
        qDebug().noquote() << "Successfully connected to network:" << network;
        return true;
    }
    qDebug().noquote() << "Failed to connect to network:" << network;
    autoScanNetworks();
    return false;
}
