// Qt Quick Test runner of the solver's two popups. It publishes the real
// solver client as `halvex`, wired to the real halvex in a temporary
// "Halvex/" folder on a free local port (each suite starts it in its
// initTestCase; the runner stops it at the end), registers the plot item and
// doubles of the two file dialogs (the platform's dialogs cannot be driven
// here), and a `popupFixture` with waves and temporary folders.
#include "solverclientfixture.h"
#include "solverclient/qwtgraphitem.h"

#include <QApplication>
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <QtQuickTest/quicktest.h>

#include <memory>

namespace {

// Stand-in for the file dialogs: open() only records the call; a test sets
// fileUrl and calls accept() as the user's choice would.
class DialogDouble : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString title MEMBER m_title NOTIFY changed)
    Q_PROPERTY(QString filename MEMBER m_filename NOTIFY changed)
    Q_PROPERTY(QStringList nameFilters MEMBER m_nameFilters NOTIFY changed)
    Q_PROPERTY(bool selectFolder MEMBER m_selectFolder NOTIFY changed)
    Q_PROPERTY(QUrl fileUrl MEMBER m_fileUrl NOTIFY changed)
    Q_PROPERTY(int openCount MEMBER m_openCount NOTIFY changed)
    Q_PROPERTY(bool valid MEMBER m_valid NOTIFY changed)
public:
    using QQuickItem::QQuickItem;
    Q_INVOKABLE void open()
    {
        ++m_openCount;
        emit changed();
    }
    Q_INVOKABLE void accept() { emit accepted(); }
signals:
    void changed();
    void accepted();
    void rejected();

private:
    QString m_title, m_filename;
    QStringList m_nameFilters;
    bool m_selectFolder = false;
    QUrl m_fileUrl;
    int m_openCount = 0;
    bool m_valid = true;
};

class FileSaveDialogDouble : public DialogDouble
{
    Q_OBJECT
public:
    using DialogDouble::DialogDouble;
};

class FolderSelectDialogDouble : public DialogDouble
{
    Q_OBJECT
public:
    using DialogDouble::DialogDouble;
};

class PopupFixture : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A synthetic diameter wave: {"diameter": [mm], "times": [ms]}.
    Q_INVOKABLE QVariantMap wave(double heartRate, double seconds) const
    {
        const diametertest::Wave w = diametertest::syntheticDiameter(heartRate, seconds);
        QVariantList d, t;
        for (size_t i = 0; i < w.diameter.size(); ++i) {
            d.append(w.diameter[i]);
            t.append(w.timesMs[i]);
        }
        return {{"diameter", d}, {"times", t}};
    }
    // A new empty folder that lives until the runner ends.
    Q_INVOKABLE QUrl newFolder()
    {
        auto dir = std::make_unique<QTemporaryDir>();
        const QUrl url = QUrl::fromLocalFile(dir->path());
        m_dirs.push_back(std::move(dir));
        return url;
    }
    Q_INVOKABLE QStringList entries(const QUrl &folder) const
    {
        return QDir(folder.toLocalFile()).entryList(QDir::Files, QDir::Name);
    }
    Q_INVOKABLE QString readText(const QUrl &file) const
    {
        QFile f(file.toLocalFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The plot's curves as drawn: per curve a list of [x, y].
    Q_INVOKABLE QVariantList curves(QObject *plot) const
    {
        QVariantList out;
        if (auto *item = qobject_cast<QwtGraphItem *>(plot)) {
            for (const QwtGraphItem::Curve &c : item->curves()) {
                QVariantList samples;
                for (const QPointF &p : c.samples)
                    samples.append(QVariant(QVariantList{p.x(), p.y()}));
                out.append(QVariant(QVariantMap{{"title", c.title}, {"samples", samples}}));
            }
        }
        return out;
    }
    // The item pixel whose hover maps nearest to the plot position (X, Y).
    Q_INVOKABLE QPointF pixelOf(QObject *plot, double X, double Y) const
    {
        auto *item = qobject_cast<QwtGraphItem *>(plot);
        if (!item)
            return {};
        item->plotPosition(0, 0);
        const QRectF c = item->canvasRect();
        const QRectF r = item->axisRanges();
        return {c.left() + (X - r.left()) / r.width() * c.width() + 0.5,
                c.top() + (r.bottom() - Y) / r.height() * c.height() + 0.5};
    }
    // Where the screenshot suite writes its picture (empty: it writes none).
    Q_INVOKABLE QString screenshotPath() const { return QString::fromLocal8Bit(qgetenv("VDX_SCREENSHOT_OUT")); }

private:
    std::vector<std::unique_ptr<QTemporaryDir>> m_dirs;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
        qmlRegisterType<QwtGraphItem>("Velan", 1, 0, "QwtGraphItem");
        qmlRegisterType<FileSaveDialogDouble>("Velan", 1, 0, "FileSaveDialog");
        qmlRegisterType<FolderSelectDialogDouble>("Velan", 1, 0, "FolderSelectDialog");
        m_solver = std::make_unique<solverclienttest::ClientFixture>();
        HalvexClient::setQmlInstance(m_solver->client.get());
        engine->rootContext()->setContextProperty(QStringLiteral("popupFixture"), new PopupFixture(engine));
    }
    void cleanupTestCase()
    {
        if (m_solver)
            m_solver->client->stop();
    }

private:
    std::unique_ptr<solverclienttest::ClientFixture> m_solver;
};

} // namespace

int main(int argc, char **argv)
{
    // The plot item draws with Qt Charts, which needs the widgets application.
    QApplication app(argc, argv);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "vdx_solverpopups", nullptr, &setup);
}

#include "tst_solverpopups.moc"
