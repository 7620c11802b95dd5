#pragma once

// The image callback the driver registers with the SDK's scan-converter
// plug-in, one per stream. Shared by the driver's sources only.

#include "acquisition/telemedprobe.h"

#include "telemed/telemed.h"

#include <QtCore/QMutex>

#include <atomic>

// The values of an SDK collection, in order; releases the collection.
QList<int> collectionValues(telemed::IUsgCollection *list);
// Minimum, maximum and step of a value list; false (nothing written) with
// fewer than two values.
bool writeRange(const QList<int> &values, int &min, int &max, int &step);

class ScanConverterCallback : public telemed::IUsgfwScanConverterPluginCB
{
public:
    ScanConverterCallback() = default;
    virtual ~ScanConverterCallback() = default;

    telemed::HRESULT QueryInterface(const telemed::IID &iid, void **out) override;
    telemed::ULONG AddRef() override;
    telemed::ULONG Release() override;

    telemed::HRESULT OnStart(telemed::LONG) override { return telemed::S_OK; }
    telemed::HRESULT OnImage(void *sample, std::int64_t time, std::uint8_t *buffer, telemed::LONG length) override;
    telemed::HRESULT OnStop() override { return telemed::S_OK; }
    telemed::HRESULT OnParametersChanged(telemed::LONG) override { return telemed::S_OK; }
    telemed::HRESULT OnProbeChanged() override { return telemed::S_OK; }
    telemed::HRESULT OnStateChanged(telemed::LONG) override { return telemed::S_OK; }
    telemed::HRESULT OnError(telemed::LONG) override { return telemed::S_OK; }

    // Set after creation; cleared by the driver's destructor under the lock,
    // so that a late delivery finds no driver.
    void setOwner(TelemedProbe *owner);
    void setPlugin(telemed::IUsgScanConverterPlugin *plugin, int mode);

private:
    TelemedProbe *m_owner = nullptr;
    std::atomic<telemed::IUsgScanConverterPlugin *> m_plugin{nullptr};
    std::atomic<int> m_mode{0};
    std::atomic<telemed::ULONG> m_refs{0};
    QMutex m_lock;
};
