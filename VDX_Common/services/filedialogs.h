#pragma once

#include "vdxcommon_global.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QSharedPointer>
#include <QStringList>
#include <QUrl>

class QFileDialogOptions;
class QPlatformFileDialogHelper;
class QQuickWindow;

// The platform's own file dialog behind a QML item; without one the item is
// not valid and does nothing.
class VDX_COMMON_EXPORT NativeFileDialog
{
public:
    NativeFileDialog();
    ~NativeFileDialog();
    NativeFileDialog(const NativeFileDialog &) = delete;
    NativeFileDialog &operator=(const NativeFileDialog &) = delete;

    QPlatformFileDialogHelper *helper() const { return m_helper; }
    bool isValid() const { return m_helper != nullptr; }
    bool isShown() const { return m_shown; }
    void show(QQuickItem *item, bool save, const QString &title, const QStringList &filters, const QString &filename);
    void hide();
    QList<QUrl> selectedFiles() const;

private:
    QPlatformFileDialogHelper *m_helper = nullptr;
    QSharedPointer<QFileDialogOptions> m_options;
    QPointer<QQuickWindow> m_window;
    bool m_shown = false;
};

class VDX_COMMON_EXPORT FileSaveDialog : public QQuickItem
{
    Q_OBJECT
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
