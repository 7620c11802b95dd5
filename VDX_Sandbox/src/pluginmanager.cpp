#include "pluginmanager.h"

#include "shellsingletons.h"

#include "model/storedvalue.h"
#include "model/stringsmanager.h"
#include "model/studyentity.h"
#include "plugin/exchangeentry.h"
#include "plugin/vdxplugininterface.h"
#include "storage/database.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QPainter>
#include <QPluginLoader>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSqlQuery>
#include <QUuid>

namespace {

// The managers made for an engine's screens, oldest first.
QList<QPointer<PluginManager>> &managers()
{
    static QList<QPointer<PluginManager>> list;
    return list;
}

} // namespace

PluginManager::PluginManager(QQmlContext *context, const QString &pluginsDir, Loading loading)
    : QQuickImageProvider(QQuickImageProvider::Image), m_dir(pluginsDir.isEmpty() ? pluginsDirPath() : pluginsDir)
{
    registerShellQmlTypes();
    if (context) {
        m_engine = context->engine();
        managers().append(this);
        // The library's document tools (DocumentUtils), which cannot name
        // the program's module, look plug-ins up under this name.
        context->setContextProperty(QStringLiteral("pluginManager"), this);
    }
    if (loading == Loading::Now)
        loadPlugins(context);
}

PluginManager *PluginManager::publishedTo(const QQmlEngine *engine)
{
    QList<QPointer<PluginManager>> &list = managers();
    list.removeAll(nullptr);
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if ((*it)->m_engine == engine)
            return *it;
    }
    return nullptr;
}

PluginManager::~PluginManager() = default;

void PluginManager::unloadPlugins()
{
    m_plugins.clear();
    emit pluginsChanged();
    qDebug() << "unloadPlugins DONE";
}

VDXPluginInterface *PluginManager::getPlugin(const QString &uuid) const
{
    if (uuid.isNull())
        return nullptr;
    const QUuid wanted = QUuid::fromString(uuid.trimmed());
    if (wanted.isNull())
        return nullptr;
    for (VDXPluginInterface *plugin : m_plugins) {
        if (plugin->getPluginUUID() == wanted)
            return plugin;
    }
    return nullptr;
}

VDXPluginInterface *PluginManager::getPluginByType(const QString &type) const
{
    for (VDXPluginInterface *plugin : m_plugins) {
        if (plugin->getPluginType() == type)
            return plugin;
    }
    return nullptr;
}

QVariantList PluginManager::plugins() const
{
    QVariantList list;
    list.reserve(m_plugins.size());
    for (VDXPluginInterface *plugin : m_plugins)
        list.append(QVariant::fromValue(plugin));
    return list;
}

QString PluginManager::pluginsDirPath()
{
    return QDir(QCoreApplication::applicationDirPath()).absolutePath();
}

QString PluginManager::pluginFilePattern()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("VDX_*.dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("VDX_*.dylib");
#else
    return QStringLiteral("VDX_*.so");
#endif
}

void PluginManager::loadPlugins(QQmlContext *context)
{
    qDebug().noquote() << "plugins dir:" << m_dir;
    const QFileInfoList files =
        QDir(m_dir).entryInfoList({pluginFilePattern()}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files) {
        QPluginLoader loader(file.absoluteFilePath());
        QObject *object = loader.instance();
        if (!object) {
            qDebug().noquote() << "QPluginLoader failed for " + file.fileName() + ": " + loader.errorString();
            continue;
        }
        auto *plugin = qobject_cast<VDXPluginInterface *>(object);
        if (!plugin) {
            qDebug().noquote() << "Plugin interface does not match: " + file.fileName();
            continue;
        }
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        if (registerPlugin(plugin, context))
            qDebug().noquote() << "loaded plugin:" << file.fileName();
        if (StringsManager *strings = stringsManager()) {
            strings->addConversionEntry(plugin->getPluginType(), plugin->getPluginName());
            const QList<QString> types = plugin->getPluginDocumentTypes();
            const QList<QString> friendly = plugin->getPluginDocumentFriendlyTypes();
            for (qsizetype i = 0; i < types.size() && i < friendly.size(); ++i)
                strings->addConversionEntry(types.at(i), friendly.at(i));
        }
        m_plugins.append(plugin);
        emit pluginsChanged();
    }
    if (!m_ready) {
        m_ready = true;
        emit readyChanged();
    }
}

bool PluginManager::registerPlugin(VDXPluginInterface *plugin, QQmlContext *context)
{
    const QString uuid = plugin->getPluginUUID().toString(QUuid::WithBraces);
    QSqlQuery select(storage::db());
    select.prepare(QStringLiteral("SELECT uuid FROM plugins WHERE uuid = :uuid"));
    select.bindValue(QStringLiteral(":uuid"), uuid);
    if (!select.exec()) {
        storage::queryFailed(QStringLiteral("loadPlugin (SELECT)"), select);
        return false;
    }
    if (!select.next()) {
        QSqlQuery insert(storage::db());
        insert.prepare(QStringLiteral("INSERT INTO plugins (uuid, name, version) VALUES (:uuid, :name, :version)"));
        insert.bindValue(QStringLiteral(":uuid"), uuid);
        insert.bindValue(QStringLiteral(":name"), plugin->getPluginCode());
        insert.bindValue(QStringLiteral(":version"), plugin->getPluginVersionNumber());
        // A busy archive may refuse the first attempt; one retry.
        if (!insert.exec() && !insert.exec()) {
            storage::queryFailed(QStringLiteral("loadPlugin (INSERT)"), insert);
            return false;
        }
    }
    if (context)
        plugin->registerProperties(context);
    return true;
}

QVariant PluginManager::pluginForStudyImport(const QUrl &studyUrl) const
{
    VDXPluginInterface *none = nullptr;
    const QString header = QDir(studyUrl.toLocalFile()).filePath(QStringLiteral("study"));
    QFile file;
    QString why;
    if (!vdx::exchange::openFolderEntry(studyUrl.toLocalFile(), QStringLiteral("study"), file, &why)) {
        qDebug().noquote() << "No study record read from " + QDir::toNativeSeparators(header) + ": " + why;
        return QVariant::fromValue(none);
    }
    QDataStream in(&file);
    // The exchange folder's writer uses this stream version.
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint32 version = 0;
    in >> magic >> version;
    const StudyEntity probe;
    if (in.status() != QDataStream::Ok || magic != probe.getClassMagic())
        return QVariant::fromValue(none);
    const QMetaObject &meta = StudyEntity::staticMetaObject;
    for (int i = 0; i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        if (version == 1 && qstrcmp(p.name(), "id_vdx") == 0)
            continue;
        if (!p.isStored())
            continue;
        QVariant value;
        if (!vdx::readStoredValue(in, QMetaType::fromType<QVariant>(), value, &why)) {
            qDebug().noquote() << "Refused " + QDir::toNativeSeparators(header) + " at " + QLatin1String(p.name())
                                      + ": " + why;
            break;
        }
        if (qstrcmp(p.name(), "plugin_uuid") == 0)
            return QVariant::fromValue(getPlugin(value.toString()));
    }
    return QVariant::fromValue(none);
}

QImage PluginManager::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    Q_UNUSED(size)
    bool isNumber = false;
    const int index = id.toInt(&isNumber);
    QImage icon;
    if (!isNumber) {
        if (VDXPluginInterface *plugin = getPlugin(QUrl::fromPercentEncoding(id.toUtf8())))
            icon = plugin->getPluginDashboardIcon();
    } else if (index >= 0 && index < m_plugins.size()) {
        icon = m_plugins.at(index)->getPluginDashboardIcon();
    }
    if (icon.isNull())
        return QImage();
    return scaleIconToSize(icon, requestedSize);
}

QImage PluginManager::scaleIconToSize(const QImage &icon, const QSize &requestedSize)
{
    if (!requestedSize.isValid() || requestedSize.isNull())
        return icon;
    QSize target = requestedSize;
    QImage scaled;
    if (requestedSize.width() > 0 && requestedSize.height() > 0) {
        scaled = icon.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (scaled.size() == requestedSize)
            return scaled;
    } else if (requestedSize.width() > 0) {
        scaled = icon.scaledToWidth(requestedSize.width(), Qt::SmoothTransformation);
        target = scaled.size();
    } else {
        scaled = icon.scaledToHeight(requestedSize.height(), Qt::SmoothTransformation);
        target = scaled.size();
    }
    QImage canvas(target, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    QRect where(QPoint(0, 0), scaled.size());
    where.moveCenter(canvas.rect().center());
    painter.drawImage(where, scaled);
    return canvas;
}
