#pragma once

#include "vdxcommon_global.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vdx::wifi {
struct ScanGate;
}

// Finds a wireless probe's Wi-Fi Direct networks and joins one through the
// system's WLAN tool "netsh", each command a child process started without a
// shell. A typed key travels only inside a profile file that only the user
// can read and that is removed as soon as the tool has read it; it is never
// logged and never on a command line.
class VDX_COMMON_EXPORT ClariusWifiManager : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WifiManager)
    Q_PROPERTY(QStringList directWifiNetworks READ directWifiNetworks NOTIFY wifiNetworksChanged)

public:
    explicit ClariusWifiManager(QObject *parent = nullptr);
    ~ClariusWifiManager() override;

    QStringList directWifiNetworks() const { return m_directWifiNetworks; }

    // A wireless probe's network: its name starts with "DIRECT-" and holds
    // "HD3" (both as written).
    static bool isProbeNetwork(const QString &name);
    // Network names of a listing of the visible networks, in order, probe
    // networks or not.
    static QStringList networkNames(const QString &listing);
    // The adapter of a listing of the interfaces: the fourth column of the
    // first line that is connected and dedicated, else empty.
    static QString adapterName(const QString &listing);
    // The WLAN profile document for joining `network` with `key`.
    static QByteArray profileDocument(const QString &network, const QString &key);

public slots:
    bool isConnectedToProbe();
    QString getWiFiInterfaceName();
    void autoScanNetworks();
    void stopAutoScanningNetworks();
    void disconnectFromNetwork();
    void scanNetworks();
    bool checkSavedPassword(const QString &network);
    bool connectToNetwork(const QString &network, const QString &password = QString());

signals:
    void wifiNetworksChanged();

private:
    struct Output
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Output run(QProcess &process, const QStringList &arguments);
    bool safeNetworkName(const QString &network) const;
    bool addProfile(const QString &network, const QString &key);
    void published();

    QTimer m_autoScanTimer;
    QFutureWatcher<void> *m_scanWatcher = nullptr;
    QStringList m_scanResult;
    QStringList m_directWifiNetworks;
    QProcess m_queryProcess;
    QProcess m_scanProcess;
    bool m_autoScanning = false;
    std::shared_ptr<vdx::wifi::ScanGate> m_gate;
};
