#pragma once

#include "vdxcommon_global.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QSharedPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QFileDialog;
class QFileDialogOptions;
class QPlatformFileDialogHelper;
class QQuickWindow;

// The file dialog behind a QML item: the platform's own where the desktop
// offers one, else the toolkit's own, so that a plain or locked-down session
// can still save and open: the widget dialog in a program with widgets (a
// QApplication), else Qt Quick's dialog drawn in the item's window. Only an
// item outside any QML engine in a program without widgets has none.
class VDX_COMMON_EXPORT NativeFileDialog
{
public:
    NativeFileDialog();
    ~NativeFileDialog();
    NativeFileDialog(const NativeFileDialog &) = delete;
    NativeFileDialog &operator=(const NativeFileDialog &) = delete;

    QPlatformFileDialogHelper *helper() const { return m_helper; }
    // The toolkit's dialog once the first open() made it; null before and
    // where the platform's own is used.
    QFileDialog *fallback() const;
    // Qt Quick's dialog once the first open() made it, where there are no widgets.
    QObject *quickFallback() const { return m_quick; }
    bool isValid() const;
    bool isShown() const { return m_shown; }
    // What the operator's confirmation and cancellation call, for either dialog.
    void setHandlers(QObject *context, std::function<void()> accepted, std::function<void()> rejected);
    void show(QQuickItem *item, bool save, const QString &title, const QStringList &filters, const QString &filename);
    void hide();
    QList<QUrl> selectedFiles() const;

    // True when the desktop offers its own file dialog. The first answer
    // false is written to the log, once per program run.
    static bool platformDialogAvailable();

private:
    QFileDialog *ensureFallback();
    void showFallback(QQuickWindow *window, bool save, const QString &title, const QStringList &filters,
                      const QString &filename);
    QObject *ensureQuickFallback(bool save);
    void showQuickFallback(QQuickWindow *window, bool save, const QString &title, const QStringList &filters,
                           const QString &filename);

    QPlatformFileDialogHelper *m_helper = nullptr;
    QPointer<QObject> m_fallback;
    QPointer<QObject> m_quick;
    bool m_quickSave = false;
    bool m_canFallBack = false;
    QSharedPointer<QFileDialogOptions> m_options;
    QPointer<QQuickWindow> m_window;
    QPointer<QObject> m_context;
    std::function<void()> m_accepted;
    std::function<void()> m_rejected;
    bool m_shown = false;
};

class VDX_COMMON_EXPORT FileSaveDialog : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool valid READ valid NOTIFY validChanged)
    Q_PROPERTY(QUrl fileUrl READ fileUrl NOTIFY fileUrlChanged)
    Q_PROPERTY(QString filename READ filename WRITE setFilename NOTIFY filenameChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)

public:
    explicit FileSaveDialog(QQuickItem *parent = nullptr);
    ~FileSaveDialog() override;

    bool valid() const { return m_dialog.isValid(); }
    QUrl fileUrl() const { return m_fileUrl; }
    QString filename() const { return m_filename; }
    QString title() const { return m_title; }
    QStringList nameFilters() const { return m_nameFilters; }
    void setFilename(const QString &v);
    void setTitle(const QString &v);
    void setNameFilters(const QStringList &v);
    bool isShown() const { return m_dialog.isShown(); }

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

signals:
    void fileUrlChanged();
    void filenameChanged();
    void titleChanged();
    void nameFiltersChanged();
    void accepted();
    void rejected();
    void validChanged();

protected slots:
    virtual void accept();
    virtual void reject();

private:
    NativeFileDialog m_dialog;
    QUrl m_fileUrl;
    QString m_filename;
    QString m_title;
    QStringList m_nameFilters;
};

class VDX_COMMON_EXPORT FolderSelectDialog : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool valid READ valid NOTIFY validChanged)
    Q_PROPERTY(QUrl fileUrl READ fileUrl NOTIFY fileUrlChanged)
    Q_PROPERTY(QList<QUrl> fileUrls READ fileUrls NOTIFY fileUrlsChanged)
    Q_PROPERTY(QString filename READ filename WRITE setFilename NOTIFY filenameChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)
    Q_PROPERTY(bool selectMultiple READ selectMultiple WRITE setSelectMultiple NOTIFY selectMultipleChanged)
    Q_PROPERTY(bool selectFolder READ selectFolder WRITE setSelectFolder NOTIFY selectFolderChanged)

public:
    explicit FolderSelectDialog(QQuickItem *parent = nullptr);
    ~FolderSelectDialog() override;

    bool valid() const { return m_dialog.isValid(); }
    QUrl fileUrl() const { return m_fileUrl; }
    QList<QUrl> fileUrls() const { return m_fileUrls; }
    QString filename() const { return m_filename; }
    QString title() const { return m_title; }
    QStringList nameFilters() const { return m_nameFilters; }
    bool selectMultiple() const { return m_selectMultiple; }
    bool selectFolder() const { return m_selectFolder; }
    void setFilename(const QString &v);
    void setTitle(const QString &v);
    void setNameFilters(const QStringList &v);
    void setSelectMultiple(bool v);
    void setSelectFolder(bool v);
    bool isShown() const { return m_dialog.isShown(); }

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

signals:
    void fileUrlChanged();
    void fileUrlsChanged();
    void filenameChanged();
    void titleChanged();
    void nameFiltersChanged();
    void accepted();
    void rejected();
    void selectMultipleChanged();
    void selectFolderChanged();
    void validChanged();

protected slots:
    virtual void accept();
    virtual void reject();

private:
    NativeFileDialog m_dialog;
    QUrl m_fileUrl;
    QList<QUrl> m_fileUrls;
    QString m_filename;
    QString m_title;
    QStringList m_nameFilters;
    bool m_selectMultiple = false;
    bool m_selectFolder = false;
};
