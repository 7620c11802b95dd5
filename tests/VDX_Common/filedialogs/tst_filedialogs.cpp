// Qt Quick Test runner of the file and folder dialogs in a real window. The
// helper `toolkit` works the toolkit's own dialog as an operator does: it
// types the path into the file name field and presses Return, or Escape.
#include "services/filedialogs.h"

#include <QtQuickTest/quicktest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScreen>
#include <QTest>

namespace {

class Toolkit : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE bool platformDialog() const { return NativeFileDialog::platformDialogAvailable(); }
    Q_INVOKABLE bool shown() const { return visibleDialog() != nullptr; }
    Q_INVOKABLE QString shownTitle() const
    {
        const QFileDialog *d = visibleDialog();
        return d ? d->windowTitle() : QString();
    }
    Q_INVOKABLE bool shownForSaving() const
    {
        const QFileDialog *d = visibleDialog();
        return d && d->acceptMode() == QFileDialog::AcceptSave;
    }
    Q_INVOKABLE bool shownForFolders() const
    {
        const QFileDialog *d = visibleDialog();
        return d && d->fileMode() == QFileDialog::Directory;
    }
    Q_INVOKABLE QString shownName() const
    {
        const QLineEdit *edit = nameField(visibleDialog());
        return edit ? edit->text() : QString();
    }
    // The middle of the dialog, in screen coordinates.
    Q_INVOKABLE QPoint shownCentre() const
    {
        const QFileDialog *d = visibleDialog();
        return d ? d->frameGeometry().center() : QPoint(-1, -1);
    }

    // Puts `path` into the shown dialog's file name field as the operator
    // pastes it there (typed key by key, the dialog's name completion walks
    // every folder on the way and picks them all), then presses Return.
    Q_INVOKABLE bool choose(const QString &path)
    {
        QFileDialog *d = dialogWithKeys();
        QLineEdit *edit = nameField(d);
        if (!edit)
            return false;
        QGuiApplication::clipboard()->setText(path);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        if (edit->completer() && edit->completer()->popup())
            edit->completer()->popup()->hide();
        QTest::keyClick(edit, Qt::Key_Return);
        return true;
    }
    // Types `path` into the shown dialog's file name field key by key, as
    // an operator does, the field's completion listing every folder on
    // the way; with `deleteFirst`, presses Delete at the end of the text
    // before Return, as some do to close the completion's list.
    Q_INVOKABLE bool type(const QString &path, bool deleteFirst)
    {
        QFileDialog *d = dialogWithKeys();
        QLineEdit *edit = nameField(d);
        if (!edit)
            return false;
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, path);
        if (deleteFirst)
            QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClick(edit, Qt::Key_Return);
        return true;
    }
    // From now on, the folders the shown dialog's listings have read.
    Q_INVOKABLE bool watchListings()
    {
        m_listed.clear();
        QFileDialog *d = visibleDialog();
        if (!d)
            return false;
        const auto models = d->findChildren<QFileSystemModel *>();
        for (QFileSystemModel *model : models)
            connect(model, &QFileSystemModel::directoryLoaded, this,
                    [this](const QString &path) { m_listed << QDir::cleanPath(path); });
        return !models.isEmpty();
    }
    Q_INVOKABLE bool listed(const QString &path) const { return m_listed.contains(QDir::cleanPath(path)); }
    // A completion list open anywhere on the screen.
    Q_INVOKABLE bool completionShown() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QAbstractItemView *>(w) && w->isVisible())
                return true;
        return false;
    }
    Q_INVOKABLE bool cancel()
    {
        QFileDialog *d = dialogWithKeys();
        if (!d)
            return false;
        QTest::keyClick(d, Qt::Key_Escape);
        return true;
    }

    Q_INVOKABLE QString shotsDir() const { return qEnvironmentVariable("VDX_DIALOG_SHOTS"); }

    // The whole screen, the program's window and the dialog over it.
    Q_INVOKABLE bool shot(const QString &name) const
    {
        const QString dir = qEnvironmentVariable("VDX_DIALOG_SHOTS");
        if (dir.isEmpty() || !QDir().mkpath(dir))
            return false;
        if (QFileDialog *d = visibleDialog(); d && !QTest::qWaitForWindowExposed(d))
            return false;
        return QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QLatin1Char('/') + name + ".png");
    }

    Q_INVOKABLE QString freshDir(const QString &name) const
    {
        QDir dir(QDir::temp().filePath(QStringLiteral("vdx-filedialogs/") + name));
        dir.removeRecursively();
        return QDir().mkpath(dir.path()) ? dir.path() : QString();
    }
    Q_INVOKABLE bool writeFile(const QUrl &url, const QString &text) const
    {
        QFile f(url.isLocalFile() ? url.toLocalFile() : url.toString());
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
    }
    Q_INVOKABLE bool exists(const QString &path) const { return QFile::exists(path); }

private:
    QStringList m_listed;

    static QFileDialog *visibleDialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                return d;
        return nullptr;
    }
    // The shown dialog once the window system has given it the keys, as an
    // operator's keys reach it only then. Keys sent before reach a dialog the
    // program does not yet take for active: its name field is never told it
    // lost the keys when the dialog goes, so its completion, waiting for the
    // folder's listing, opens its list once that comes, after the dialog has
    // gone, and the list takes the keyboard from the program's window.
    // (QWindow::isActive() will not do: a dialog counts as active while the
    // window it belongs to is.)
    static QFileDialog *dialogWithKeys()
    {
        QFileDialog *d = visibleDialog();
        if (d && !QTest::qWaitFor([d] { return QGuiApplication::focusWindow() == d->windowHandle(); })) {
            qWarning() << "The dialog" << d->windowTitle() << "does not get the keys";
            return nullptr;
        }
        return d;
    }
    static QLineEdit *nameField(QFileDialog *d)
    {
        return d ? d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
    }
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
        qmlRegisterType<FileSaveDialog>("Velan", 1, 0, "FileSaveDialog");
        qmlRegisterType<FolderSelectDialog>("Velan", 1, 0, "FolderSelectDialog");
        engine->rootContext()->setContextProperty(QStringLiteral("toolkit"), new Toolkit(engine));
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "vdx_filedialogs", nullptr, &setup);
}

#include "tst_filedialogs.moc"
