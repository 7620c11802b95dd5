#include "services/filedialogs.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformdialoghelper.h>
#include <qpa/qplatformtheme.h>

NativeFileDialog::NativeFileDialog() : m_options(QFileDialogOptions::create())
{
    if (QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme())
        m_helper = static_cast<QPlatformFileDialogHelper *>(
            theme->createPlatformDialogHelper(QPlatformTheme::FileDialog));
}

NativeFileDialog::~NativeFileDialog()
{
    if (m_helper) {
        m_helper->hide();
        delete m_helper;
    }
}

void NativeFileDialog::show(QQuickItem *item, bool save, const QString &title, const QStringList &filters,
                            const QString &filename)
{
    if (!m_helper)
        return;
    m_window = item->parentItem() ? item->parentItem()->window() : nullptr;
    m_options->setFileMode(save ? QFileDialogOptions::AnyFile : QFileDialogOptions::DirectoryOnly);
    m_options->setAcceptMode(save ? QFileDialogOptions::AcceptSave : QFileDialogOptions::AcceptOpen);
    m_options->setWindowTitle(title);
    m_options->setNameFilters(filters);
    m_options->setInitiallySelectedFiles({QUrl::fromLocalFile(filename)});
    m_helper->setOptions(m_options);
    m_helper->setFilter();
    Qt::WindowFlags flags = Qt::Dialog;
    if (!title.isEmpty())
        flags |= Qt::WindowTitleHint;
    m_shown = m_helper->show(flags, Qt::WindowModal, m_window);
}

void NativeFileDialog::hide()
{
    if (!m_helper)
        return;
    m_helper->hide();
    m_shown = false;
}

QList<QUrl> NativeFileDialog::selectedFiles() const
{
    return m_helper ? m_helper->selectedFiles() : QList<QUrl>();
}

namespace {
template<typename T, typename Signal>
void assign(QObject *owner, T &member, const T &value, Signal signal)
{
    if (member == value)
        return;
    member = value;
    (static_cast<typename QtPrivate::FunctionPointer<Signal>::Object *>(owner)->*signal)();
}
} // namespace

FileSaveDialog::FileSaveDialog(QQuickItem *parent) : QQuickItem(parent)
{
    if (QPlatformFileDialogHelper *h = m_dialog.helper()) {
        connect(h, &QPlatformDialogHelper::accept, this, &FileSaveDialog::accept);
        connect(h, &QPlatformDialogHelper::reject, this, &FileSaveDialog::reject);
    }
}

FileSaveDialog::~FileSaveDialog() = default;

void FileSaveDialog::setFilename(const QString &v) { assign(this, m_filename, v, &FileSaveDialog::filenameChanged); }
void FileSaveDialog::setTitle(const QString &v) { assign(this, m_title, v, &FileSaveDialog::titleChanged); }
void FileSaveDialog::setNameFilters(const QStringList &v) { assign(this, m_nameFilters, v, &FileSaveDialog::nameFiltersChanged); }

void FileSaveDialog::open()
{
    m_dialog.show(this, true, m_title, m_nameFilters, m_filename);
}

void FileSaveDialog::close()
{
    m_dialog.hide();
}

void FileSaveDialog::accept()
{
    if (!m_dialog.isValid())
        return;
    m_dialog.hide();
    const QList<QUrl> files = m_dialog.selectedFiles();
    if (!files.isEmpty() && files.first() != m_fileUrl) {
        m_fileUrl = files.first();
        emit fileUrlChanged();
    }
    emit accepted();
}

void FileSaveDialog::reject()
{
    if (!m_dialog.isValid())
        return;
    m_dialog.hide();
    emit rejected();
}

FolderSelectDialog::FolderSelectDialog(QQuickItem *parent) : QQuickItem(parent)
{
    if (QPlatformFileDialogHelper *h = m_dialog.helper()) {
        connect(h, &QPlatformDialogHelper::accept, this, &FolderSelectDialog::accept);
        connect(h, &QPlatformDialogHelper::reject, this, &FolderSelectDialog::reject);
    }
}

FolderSelectDialog::~FolderSelectDialog() = default;

void FolderSelectDialog::setFilename(const QString &v) { assign(this, m_filename, v, &FolderSelectDialog::filenameChanged); }
void FolderSelectDialog::setTitle(const QString &v) { assign(this, m_title, v, &FolderSelectDialog::titleChanged); }
void FolderSelectDialog::setNameFilters(const QStringList &v) { assign(this, m_nameFilters, v, &FolderSelectDialog::nameFiltersChanged); }
void FolderSelectDialog::setSelectMultiple(bool v) { assign(this, m_selectMultiple, v, &FolderSelectDialog::selectMultipleChanged); }
void FolderSelectDialog::setSelectFolder(bool v) { assign(this, m_selectFolder, v, &FolderSelectDialog::selectFolderChanged); }

void FolderSelectDialog::open()
{
    m_dialog.show(this, false, m_title, m_nameFilters, m_filename);
}

void FolderSelectDialog::close()
{
    m_dialog.hide();
}

void FolderSelectDialog::accept()
{
    if (!m_dialog.isValid())
        return;
    m_dialog.hide();
    const QList<QUrl> files = m_dialog.selectedFiles();
    if (!files.isEmpty()) {
        const QUrl single = files.size() == 1 ? files.first() : QUrl();
        if (single != m_fileUrl) {
            m_fileUrl = single;
            emit fileUrlChanged();
        }
        if (files != m_fileUrls) {
            m_fileUrls = files;
            emit fileUrlsChanged();
        }
    }
    emit accepted();
}

void FolderSelectDialog::reject()
{
    if (!m_dialog.isValid())
        return;
    m_dialog.hide();
    emit rejected();
}
