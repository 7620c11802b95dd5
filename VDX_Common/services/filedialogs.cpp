/*
 * Backs the save-file and choose-folder items of QML with whichever dialog the session can offer.
 * NativeFileDialog picks the route: the platform's helper if the theme makes one, else a widget
 * dialog under a QApplication, else a Qt Quick dialog built in the item's engine. An item's open()
 * passes its title, filters and proposal to show(); the outcome comes back to its accept() or
 * reject(), which hide the dialog and emit signals. setHandlers() must run before the first
 * show(), or no outcome reaches the item. A fallback dialog is kept between openings.
 */
#include "services/filedialogs.h"

#include <QApplication>
#include <QCompleter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QQuickWindow>
#include <QScreen>
#include <QWindow>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformdialoghelper.h>
#include <qpa/qplatformtheme.h>

#include <algorithm>
#include <atomic>

namespace {

// QFileDialog is a widget and needs a QApplication; under a plain QGuiApplication the cast gives
// null and the widget route stays closed.
bool widgetsAvailable()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// Said once per run, whichever dialog finds out first.
void noteNoPlatformDialog()
{
    static std::atomic_bool said{false};
    // exchange() returns the earlier value in one atomic step, so of several callers, even on
    // different threads, just the first sees false and logs.
    if (said.exchange(true))
        return;
    qInfo() << "The desktop offers no file dialog of its own: file and folder dialogs are the toolkit's own";
}

// The name field's completion follows the folder listings the field asked
// for, and a listing that comes after its dialog has gone reopens the list
// over the program's window, where it takes the next click. The completion
// goes with its dialog and comes back with it.
QLineEdit *nameFieldOf(QFileDialog *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

void detachCompletion(QFileDialog *dialog)
{
    if (QLineEdit *edit = nameFieldOf(dialog); edit && edit->completer())
        edit->completer()->setWidget(nullptr);
}

// Undoes detachCompletion() before a dialog is shown again; on a first opening the completer still
// has its widget and nothing changes.
void attachCompletion(QFileDialog *dialog)
{
    QLineEdit *edit = nameFieldOf(dialog);
    QCompleter *completion = edit ? edit->completer() : nullptr;
    if (completion && !completion->widget()) {
        // Clearing the field first makes the second call a real change, which gives the completer
        // its widget back. This relies on the completer not being a child of the field, as
        // QLineEdit deletes one that is.
        edit->setCompleter(nullptr);
        edit->setCompleter(completion);
    }
}

} // namespace

bool NativeFileDialog::platformDialogAvailable()
{
    const QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
    const bool available = theme && theme->usePlatformNativeDialog(QPlatformTheme::FileDialog);
    if (!available)
        noteNoPlatformDialog();
    return available;
}

// Settles the route for the object's whole life: m_canFallBack can become true only when the theme
// gave no helper, so the widget dialog is never made beside the platform's. With neither, the Qt
// Quick route remains, which waits for a context.
NativeFileDialog::NativeFileDialog() : m_options(QFileDialogOptions::create())
{
    if (QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme())
        m_helper =
            static_cast<QPlatformFileDialogHelper *>(theme->createPlatformDialogHelper(QPlatformTheme::FileDialog));
    if (!m_helper) {
        noteNoPlatformDialog();
        m_canFallBack = widgetsAvailable();
    }
}

NativeFileDialog::~NativeFileDialog()
{
    if (m_helper) {
        m_helper->hide();
        delete m_helper;
    }
    // The dialog may be the sender of the outcome whose handler destroys the
    // item: it goes when its own signal has returned.
    if (QFileDialog *dialog = fallback()) {
        // The finished handler captures this object, while the dialog lives on until the event
        // loop deletes it, so the connection is cut first.
        dialog->disconnect();
        dialog->hide();
        dialog->deleteLater();
    }
}

// The answer can change: without a helper or widgets it turns true once the context item belongs
// to a QML engine, so ask at the time of use.
bool NativeFileDialog::isValid() const
{
    return m_helper != nullptr || m_canFallBack || (m_context && qmlEngine(m_context));
}

// Only ensureFallback() fills m_fallback, with a QFileDialog, which is what makes the static cast
// hold; it reads null once the dialog is deleted.
QFileDialog *NativeFileDialog::fallback() const
{
    return static_cast<QFileDialog *>(m_fallback.data());
}

// Keeps the handlers for the widget dialog and connects them to the helper if there is one. The Qt
// Quick route uses only the context and reaches its slots by name. Call this once: a second call
// would connect the helper again and run the handlers twice per outcome.
void NativeFileDialog::setHandlers(QObject *context, std::function<void()> accepted, std::function<void()> rejected)
{
    m_context = context;
    m_accepted = std::move(accepted);
    m_rejected = std::move(rejected);
    if (m_helper) {
        QObject::connect(m_helper, &QPlatformDialogHelper::accept, context, [this] { m_accepted(); });
        QObject::connect(m_helper, &QPlatformDialogHelper::reject, context, [this] { m_rejected(); });
    }
}

QFileDialog *NativeFileDialog::ensureFallback()
{
    if (!m_canFallBack)
        return nullptr;
    if (QFileDialog *dialog = fallback())
        return dialog;
    auto *dialog = new QFileDialog;
    // Keeps QFileDialog in its widget form, which has the child name field that nameFieldOf()
    // looks up.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setObjectName(QStringLiteral("toolkitFileDialog"));
    // A proposed bare name is saved in the operator's own folder, not in
    // wherever the program was started; later openings keep the last folder.
    dialog->setDirectory(QDir::homePath());
    m_fallback = dialog;
    // QDialog sends finished after a choice or a cancellation but not after a plain hide(), so the
    // hide() made inside accept() does not start this handler again.
    QObject::connect(dialog, &QDialog::finished, m_context ? m_context.data() : dialog, [this, dialog](int result) {
        m_shown = false;
        detachCompletion(dialog);
        // The dialog had the keys. Without a window manager nobody hands
        // them back to the program's window when it goes, and a popup left
        // open there (the export choice behind its completion message) would
        // hear no key, Escape included: the window asks for them itself.
        if (m_window)
            m_window->requestActivate();
        // The handler may destroy the item and this object with it, so it runs last, after m_shown
        // and the completion are settled; no member may be touched after it.
        if (result == QDialog::Accepted) {
            if (m_accepted)
                m_accepted();
        } else if (m_rejected) {
            m_rejected();
        }
    });
    return dialog;
}

void NativeFileDialog::show(QQuickItem *item, bool save, const QString &title, const QStringList &filters,
                            const QString &filename)
{
    if (!isValid())
        return;
    // The window comes from the parent item; without a parent it is null and the dialog has no
    // window to belong to.
    m_window = item->parentItem() ? item->parentItem()->window() : nullptr;
    if (!m_helper) {
        if (m_canFallBack)
            showFallback(m_window, save, title, filters, filename);
        else
            showQuickFallback(m_window, save, title, filters, filename);
        return;
    }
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
    // The helper may decline to show, so its own answer is kept.
    m_shown = m_helper->show(flags, Qt::WindowModal, m_window);
}

// The same choices as the platform's dialog is given: a name to save to, or
// one existing folder; the proposal preselected.
void NativeFileDialog::showFallback(QQuickWindow *window, bool save, const QString &title, const QStringList &filters,
                                    const QString &filename)
{
    QFileDialog *dialog = ensureFallback();
    if (!dialog)
        return;
    dialog->setWindowTitle(title);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, !save);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    const QFileInfo proposal(filename);
    // When saving, "/data/out/a.txt" opens /data/out with a.txt proposed, while a bare "a.txt"
    // stays in the dialog's current folder. For a folder choice the proposal counts only if it
    // names an existing folder.
    if (save) {
        if (proposal.isAbsolute())
            dialog->setDirectory(proposal.absolutePath());
        dialog->selectFile(proposal.fileName());
    } else if (!filename.isEmpty() && proposal.isDir()) {
        dialog->setDirectory(proposal.absoluteFilePath());
    }
    attachCompletion(dialog);
    dialog->setWindowModality(Qt::WindowModal);
    // winId() forces the native window into being; until then windowHandle() is null and the
    // transient parent could not be set ahead of show().
    dialog->winId();
    if (QWindow *handle = dialog->windowHandle())
        handle->setTransientParent(window);
    // Without a window manager nobody places the dialog: it goes over the
    // middle of the program's window, inside the screen.
    const QRect area = window ? window->geometry() : dialog->screen()->availableGeometry();
    // The size is the area less 40 pixels, held to 400..760 by 300..480: a 1000 x 700 window gives
    // 760 x 480, a 500 x 360 one gives 460 x 320, and a 300 x 200 one still gives 400 x 300.
    dialog->resize(std::min(760, std::max(400, area.width() - 40)), std::min(480, std::max(300, area.height() - 40)));
    dialog->move(area.center() - dialog->rect().center());
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    m_shown = true;
}

// Qt Quick's own dialogs, made in the item's engine on first use; their
// outcome reaches the item's accept() and reject() as the platform's does.
QObject *NativeFileDialog::ensureQuickFallback(bool save)
{
    // File and folder dialogs are different QML types, so a kept dialog serves only requests of
    // its own kind; the other kind replaces it.
    if (m_quick && m_quickSave == save)
        return m_quick;
    if (m_quick)
        m_quick->deleteLater();
    QQmlEngine *engine = m_context ? qmlEngine(m_context) : nullptr;
    if (!engine)
        return nullptr;
    QQmlComponent component(engine);
    // The QML module is looked up at run time, so an installation without it fails in create()
    // below, not when the program is built or started.
    component.setData(save ? QByteArrayLiteral("import QtQuick.Dialogs\nFileDialog { fileMode: FileDialog.SaveFile; "
                                               "options: FileDialog.DontUseNativeDialog }\n")
                           : QByteArrayLiteral("import QtQuick.Dialogs\nFolderDialog { "
                                               "options: FolderDialog.DontUseNativeDialog }\n"),
                      QUrl());
    QObject *dialog = component.create(qmlContext(m_context));
    if (!dialog) {
        qWarning().noquote() << "The toolkit's file dialog cannot be made: " + component.errorString();
        return nullptr;
    }
    // The item owns the dialog as its QObject parent; CppOwnership keeps the QML garbage collector
    // from deleting it as well.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    dialog->setParent(m_context);
    dialog->setObjectName(QStringLiteral("toolkitFileDialog"));
    // These connections go by name and bypass m_accepted and m_rejected. accept() and reject()
    // must stay slots of the context class with these signatures: a mismatch gives only a run-time
    // warning and the outcome is lost.
    QObject::connect(dialog, SIGNAL(accepted()), m_context, SLOT(accept()));
    QObject::connect(dialog, SIGNAL(rejected()), m_context, SLOT(reject()));
    m_quick = dialog;
    m_quickSave = save;
    return dialog;
}

void NativeFileDialog::showQuickFallback(QQuickWindow *window, bool save, const QString &title,
                                         const QStringList &filters, const QString &filename)
{
    QObject *dialog = ensureQuickFallback(save);
    if (!dialog)
        return;
    // setProperty() with a name the dialog lacks merely adds a dynamic property, without an error,
    // so these names must match the QML types exactly.
    dialog->setProperty("parentWindow", QVariant::fromValue<QWindow *>(window));
    dialog->setProperty("title", title);
    const QFileInfo proposal(filename);
    if (save) {
        if (!filters.isEmpty())
            dialog->setProperty("nameFilters", filters);
        if (proposal.isAbsolute())
            dialog->setProperty("currentFolder", QUrl::fromLocalFile(proposal.absolutePath()));
        if (!filename.isEmpty())
            dialog->setProperty("selectedFile", QUrl::fromLocalFile(proposal.absoluteFilePath()));
    } else if (!filename.isEmpty() && proposal.isDir()) {
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(proposal.absoluteFilePath()));
    }
    QMetaObject::invokeMethod(dialog, "open");
    m_shown = true;
}

// Follows the same route order as show(). Before a fallback has been made there is nothing to
// close, and m_shown is already false.
void NativeFileDialog::hide()
{
    if (m_helper)
        m_helper->hide();
    else if (QFileDialog *dialog = fallback()) {
        dialog->hide();
        detachCompletion(dialog);
    } else if (m_quick)
        QMetaObject::invokeMethod(m_quick, "close");
    else
        return;
    m_shown = false;
}

// The items' accept() calls this after hide(), so it has to answer from a hidden dialog. Qt
// Quick's dialog yields at most one URL, from the property that fits its kind; an empty URL
// becomes an empty list.
QList<QUrl> NativeFileDialog::selectedFiles() const
{
    if (m_helper)
        return m_helper->selectedFiles();
    if (const QFileDialog *dialog = fallback())
        return dialog->selectedUrls();
    if (m_quick) {
        const QUrl chosen = m_quick->property(m_quickSave ? "selectedFile" : "selectedFolder").toUrl();
        return chosen.isEmpty() ? QList<QUrl>() : QList<QUrl>{chosen};
    }
    return {};
}

namespace {
// The value is stored before the signal goes out, so a binding that reads the property back sees
// the new one; an equal value is silent, which stops two-way bindings from looping. The cast
// target is the class named in the signal's own pointer type.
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
    // The lambdas call the virtual slots when an outcome arrives, so an override in a derived
    // class is reached.
    m_dialog.setHandlers(
        this, [this] { accept(); }, [this] { reject(); });
}

FileSaveDialog::~FileSaveDialog() = default;

void FileSaveDialog::setFilename(const QString &v)
{
    assign(this, m_filename, v, &FileSaveDialog::filenameChanged);
}
void FileSaveDialog::setTitle(const QString &v)
{
    assign(this, m_title, v, &FileSaveDialog::titleChanged);
}
void FileSaveDialog::setNameFilters(const QStringList &v)
{
    assign(this, m_nameFilters, v, &FileSaveDialog::nameFiltersChanged);
}

// Hands over the properties as they are now; a change made while the dialog is up counts from the
// next open().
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
    // The URL is updated before accepted() goes out, so its handler reads the new choice. Picking
    // the same file again emits accepted() alone, and an empty selection keeps the former URL.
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
    m_dialog.setHandlers(
        this, [this] { accept(); }, [this] { reject(); });
}

FolderSelectDialog::~FolderSelectDialog() = default;

void FolderSelectDialog::setFilename(const QString &v)
{
    assign(this, m_filename, v, &FolderSelectDialog::filenameChanged);
}
void FolderSelectDialog::setTitle(const QString &v)
{
    assign(this, m_title, v, &FolderSelectDialog::titleChanged);
}
void FolderSelectDialog::setNameFilters(const QStringList &v)
{
    assign(this, m_nameFilters, v, &FolderSelectDialog::nameFiltersChanged);
}
void FolderSelectDialog::setSelectMultiple(bool v)
{
    assign(this, m_selectMultiple, v, &FolderSelectDialog::selectMultipleChanged);
}
void FolderSelectDialog::setSelectFolder(bool v)
{
    assign(this, m_selectFolder, v, &FolderSelectDialog::selectFolderChanged);
}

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
        // fileUrl is filled only for an unambiguous choice: one folder sets both properties, while
        // two leave fileUrl empty and appear in fileUrls alone.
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

// Cancelling leaves fileUrl and fileUrls at the last confirmed choice.
void FolderSelectDialog::reject()
{
    if (!m_dialog.isValid())
        return;
    m_dialog.hide();
    emit rejected();
}
