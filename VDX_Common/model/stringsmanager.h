#pragma once

#include "vdxcommon_global.h"

#include <QMap>
#include <QObject>
#include <QString>

// Internal names (plug-in types, document types, system tag names) to the
// friendly names the screens show. Filled by the host at start-up, read-only
// afterwards.
class VDX_COMMON_EXPORT StringsManager : public QObject
{
    Q_OBJECT
public:
    // Creates the singleton under `parent`; the screens read it as
    // `StringsManager` (module VDXCommon).
    static void init(QObject *parent);
    static void uninit();

    Q_INVOKABLE void addConversionEntry(const QString &name0, const QString &name1);
    // "--UNDEFINED--" for a name without entry or with an empty one.
    Q_INVOKABLE QString getFriendlyName(const QString &name) const;

private:
    explicit StringsManager(QObject *parent);
    ~StringsManager() override;

    QMap<QString, QString> m_table;
};

// The singleton; null before init() and after uninit().
VDX_COMMON_EXPORT StringsManager *stringsManager();
