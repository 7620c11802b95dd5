#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QQuickImageProvider>
#include <QString>
#include <QUrl>
#include <QVariant>

class QQmlContext;
class QQmlEngine;
class VDXPluginInterface;

// Finds, loads and keeps the analysis plug-ins of the program's folder,
// records each in the archive's plugins table, lets each publish its own QML
// names, and serves their dashboard icons as the image provider "plugins"
// (image://plugins/<index> or image://plugins/<uuid>). Plug-in objects and
// libraries are never deleted or unloaded: they live until the process ends.
class PluginManager : public QQuickImageProvider
{
    Q_OBJECT
    Q_PROPERTY(QVariantList plugins READ plugins NOTIFY pluginsChanged)
    // True once the folder's plug-ins have been loaded: what needs all of
    // them (the dashboard's tiles) waits for it.
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)

public:
    // Now: the plug-ins are loaded by the constructor. Later: by the owner's
    // call of loadPlugins(), at a moment of its choosing.
    enum class Loading { Now, Later };

    // Becomes what the screens of `context`'s engine read as the singleton
    // PluginManager (module VendrixShell), then loads the plug-ins of
    // `pluginsDir` (default: the program's folder), unless told to wait.
    explicit PluginManager(QQmlContext *context, const QString &pluginsDir = QString(), Loading loading = Loading::Now);
    ~PluginManager() override;

signals:
    void pluginsChanged();
    void readyChanged();

public slots:
    // Forgets the plug-ins; none is deleted or unloaded.
    void unloadPlugins();

public:
    Q_INVOKABLE VDXPluginInterface *getPlugin(const QString &uuid) const;
    Q_INVOKABLE VDXPluginInterface *getPluginByType(const QString &type) const;
    // The plug-in that owns the study exchange folder `studyUrl`; a variant
    // holding null when its "study" file is missing, foreign or names no
    // loaded plug-in.
    Q_INVOKABLE QVariant pluginForStudyImport(const QUrl &studyUrl) const;

    QVariantList plugins() const;
    const QList<VDXPluginInterface *> &pluginList() const { return m_plugins; }
    bool isReady() const { return m_ready; }
    // The manager made last for a context of `engine`; null when none was.
    static PluginManager *publishedTo(const QQmlEngine *engine);

    // Loads every plug-in of the folder, then is ready.
    void loadPlugins(QQmlContext *context);
    // The archive row and the plug-in's own QML names; false when the archive
    // refused the row (the plug-in then publishes nothing).
    bool registerPlugin(VDXPluginInterface *plugin, QQmlContext *context);

    // The program's own folder.
    static QString pluginsDirPath();
    // The file names the loader looks at: "VDX_*" with the platform's module suffix.
    static QString pluginFilePattern();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
    static QImage scaleIconToSize(const QImage &icon, const QSize &requestedSize);

private:
    QString m_dir;
    QPointer<QQmlEngine> m_engine;
    QList<VDXPluginInterface *> m_plugins;
    bool m_ready = false;
};
