/*
 * Makes the inputs of the road tests, works out the values expected from them, and drives and
 * observes the running program. Clips and their truths come from the same parameter builders, so a
 * measured value can be held against the one that was drawn. grab() keeps the last picture of a
 * window with counters of what was rendered since, and settle() and shot() use these to avoid
 * drawing again. The kill methods end their own process by a signal, and runChild() starts this
 * executable again and reports such an end.
 */
#include "roadfixture.h"

#include "brachialphantom.h"
#include "dicomfixtures.h"
#include "halvexlink.h"
#include "phantomclip.h"

#include "archivefixture/archivefixture.h"
#include "solverclient/halvexclient.h"
#include "solverclient/halvexserver.h"

#include <QDebug>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTest>
#include <QtQuick/private/qquickwindow_p.h>
#include <QtQuick/private/qsgrenderer_p.h>

#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/documentfiles.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace {

// One clock for the whole process, shared by markStart() and elapsedMs(). It has no meaningful
// reading until markStart() has run, and a second call starts it from zero.
QElapsedTimer &processClock()
{
    static QElapsedTimer clock;
    return clock;
}

// Used for both the clip and its truth: a parameter changed here changes the two together, one
// changed in only one of the callers would make them disagree.
phantom::CarotidClip carotid()
{
    phantom::CarotidClip c;
    c.speckle = 0.1;
    return c;
}

// The peak lies halfway through the vasodilation time: 120 gives a peakAt of 60.
orlintest::FmdProtocol fmdProtocol(double baseline, double ischemia, double vasodilation)
{
    orlintest::FmdProtocol p;
    p.baseline = baseline;
    p.ischemia = ischemia;
    p.vasodilation = vasodilation;
    p.peakAt = vasodilation / 2;
    return p;
}

// Where a brachial clip of these inputs is kept for the next walk that writes
// it: a hash of the inputs, of the sources that draw and write it and of the
// libraries they draw and compress with, so that a change of any of them
// makes another clip and never finds a stale one.
QString storedBrachialDicom(const QVariantList &inputs)
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    // Pins the stream format, so that the same inputs give the same key bytes whatever format the
    // Qt in use would choose by default.
    out.setVersion(QDataStream::Qt_6_0);
    out << inputs;
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(key);
    // The line breaks keep the parts apart, so that characters moving from one to the next cannot
    // give the same text.
    h.addData(QByteArrayLiteral(VDX_BRACHIAL_DICOM_SOURCES_HASH "\n" CV_VERSION "\n" VDX_DCMTK_VERSION));
    return QStringLiteral(VDX_CLIP_STORE_DIR "/") + QString::fromLatin1(h.result().toHex()) + QStringLiteral(".dcm");
}

} // namespace

void RoadFixture::markStart()
{
    processClock().start();
}

// The context is the parent and so owns the fixture, which goes when the context goes.
RoadFixture::RoadFixture(QQmlContext *context, QString workDir)
    : QObject(context), m_context(context), m_work(std::move(workDir))
{
    QDir().mkpath(m_work);
}

// Returns a file URL, or an empty string if the clip could not be written. The length is rounded
// to whole frames in the same way as in carotidTruth().
QString RoadFixture::carotidClip(const QString &name, double seconds)
{
    const QString path = m_work + QLatin1Char('/') + name;
    const phantom::CarotidClip c = carotid();
    return phantom::writeClip(path, c, int(std::lround(seconds * c.fps))) ? QUrl::fromLocalFile(path).toString()
                                                                          : QString();
}

QVariantMap RoadFixture::carotidTruth(double seconds) const
{
    const phantom::CarotidClip c = carotid();
    // The mean is taken over the frame times of a clip of this length, not over whole heartbeats,
    // so it fits only a clip made with the same number of seconds.
    const int frames = int(std::lround(seconds * c.fps));
    double sum = 0;
    for (int i = 0; i < frames; ++i)
        sum += phantom::diameterAt(c, i / c.fps);
    return {{"diastolic", c.diastolic},
            {"systolic", c.systolic},
            {"meanDiameter", frames > 0 ? sum / frames : 0.0},
            {"distension", c.systolic - c.diastolic},
            {"imt", c.imtFar},
            {"heartRate", c.heartRate},
            {"pxPerMm", c.pixelsPerMm},
            {"frames", frames}};
}

QString RoadFixture::brachialDicom(const QString &name, double baseline, double ischemia, double vasodilation,
                                   const QString &patientId, const QString &patientName, const QString &birth,
                                   const QString &sex, double deltaX)
{
    const QString path = m_work + QLatin1Char('/') + name;
    // The FMD roads and the memory walk import the same clip: drawing and
    // compressing its frames takes seconds, copying it none, so it is written
    // once per build tree.
    QFile::remove(path);
    // Every argument that shapes the clip belongs in this list; one left out would let a clip
    // drawn for another value be found. The name is missing on purpose, as it only says where the
    // copy goes.
    const QString stored =
        storedBrachialDicom({baseline, ischemia, vasodilation, patientId, patientName, birth, sex, deltaX});
    if (QFile::exists(stored))
        return QFile::copy(stored, path) ? QUrl::fromLocalFile(path).toString() : QString();
    const orlintest::FmdProtocol protocol = fmdProtocol(baseline, ischemia, vasodilation);
    const orlintest::BrachialPhantom phantom;
    constexpr double fps = 25;
    dicomtest::Spec spec;
    spec.width = phantom.width;
    spec.height = phantom.height;
    spec.frames = int(std::lround(protocol.end() * fps));
    spec.codec = dicomtest::Codec::Jpeg;
    // Milliseconds per frame, 1000 / 25; it has to change together with fps, or the file would
    // play at another speed than the protocol was drawn for.
    spec.frameTime = QStringLiteral("40");
    spec.patientId = patientId.toLatin1();
    spec.patientName = patientName.toLatin1();
    spec.birthDate = birth.toLatin1();
    spec.sex = sex.toLatin1();
    // An empty patient id asks for a clip without the patient's data.
    spec.writePatient = !patientId.isEmpty();
    spec.manufacturer = QStringLiteral("Road Phantoms");
    // 0.01 cm per pixel down the picture: 10 pixels per mm, the phantom's
    // own scale, and the one the diameters are measured along.
    dicomtest::Region region = dicomtest::bmode(deltaX, 0.01);
    // The region covers the whole picture, and its far corner is the last pixel, not one beyond
    // it.
    region.x0 = 0;
    region.y0 = 0;
    region.x1 = phantom.width - 1;
    region.y1 = phantom.height - 1;
    spec.regions = {region};
    // The writer asks pixel by pixel, but a picture is rendered only when the frame number
    // changes. Starting at -1 makes frame 0 render too; frame 50 is drawn for 50 / 25 = 2 s.
    int shown = -1;
    cv::Mat frame;
    spec.pixel = [&](int k, int x, int y) {
        if (k != shown) {
            phantom.render(protocol.diameterAt(k / fps), frame);
            shown = k;
        }
        // The rendered picture has four bytes per pixel; the first one serves as the grey value.
        const int g = frame.ptr<uchar>(y)[4 * x];
        return qRgb(g, g, g);
    };
    // Returns before anything is stored, so a failed write is not handed to later walks.
    if (!dicomtest::write(path, spec))
        return QString();
    // Walks running side by side may write the same clip: each puts its own
    // copy in whole under a name of its own and renames it in, so that no
    // walk ever copies a clip half written.
    QDir().mkpath(QFileInfo(stored).path());
    // The part file lies in the folder of the stored clip, because a rename replaces its target in
    // one step only within one file system. If storing fails, the caller still gets its own clip.
    const QString part = stored + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    if (QFile::copy(path, part)
        && std::rename(QFile::encodeName(part).constData(), QFile::encodeName(stored).constData()) != 0)
        QFile::remove(part);
    return QUrl::fromLocalFile(path).toString();
}

// Steps through the protocol by 0.04 s, one frame at 25 per second, so the peak is the widest
// diameter a frame can show. The result is in percent: a base of 4.0 mm and a peak of 4.4 mm give
// 10. As the search starts at the base, it is never negative.
QVariantMap RoadFixture::fmdTruth(double baseline, double ischemia, double vasodilation) const
{
    const orlintest::FmdProtocol p = fmdProtocol(baseline, ischemia, vasodilation);
    double peak = p.baseMm;
    for (double t = 0; t <= p.end(); t += 0.04)
        peak = std::max(peak, p.diameterAt(t));
    return {{"baselineDiameter", p.baseMm}, {"peakDiameter", peak}, {"fmd", (peak - p.baseMm) / p.baseMm * 100}};
}

QVariant RoadFixture::scalar(const QString &sql) const
{
    return vdxtest::Archive::scalar(sql);
}

// Searches the descendants at any depth but not the root itself; a null root gives null.
QObject *RoadFixture::findObject(QObject *root, const QString &name) const
{
    return root ? root->findChild<QObject *>(name) : nullptr;
}

// Points the client at a solver of its own on a free local port. False means that there is no
// client or that the script could not be written.
bool RoadFixture::useLocalSolver()
{
    HalvexClient *client = HalvexClient::qmlInstance();
    if (!client)
        return false;
    // Chosen once and then kept, so repeated calls leave the client and the script on the same
    // port.
    if (m_solverPort == 0)
        m_solverPort = halvextest::freeLocalPort();
    // The program is started without arguments; a small script in a "Halvex"
    // folder hands the solver the free port.
    const QString folder = m_work + QStringLiteral("/solver/Halvex");
    QDir().mkpath(folder);
    const QString program = QDir(folder).absoluteFilePath(QStringLiteral("halvex"));
    QFile f(program);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // With exec the solver replaces the shell and keeps its pid, so stopping the started process
    // stops the solver and not just a shell around it.
    f.write(
        QStringLiteral("#!/bin/sh\nexec '%1' %2\n").arg(QStringLiteral(VDX_HALVEX_PROGRAM)).arg(m_solverPort).toUtf8());
    // Closing writes out the buffered text and has to come before the start: the system does not
    // run a file that is still open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    client->server()->setProgram(program);
    client->setPort(m_solverPort);
    HalvexClient::TlsSettings tls;
    tls.keyPassPhrase = QStringLiteral(VDX_SOLVER_CLIENT_KEY_PASSPHRASE);
    client->setTlsSettings(tls);
    return true;
}

bool RoadFixture::fileExists(const QString &path) const
{
    return QFile::exists(path);
}

// Lists folders as well as files, sorted by name and without hidden ones; a missing folder gives
// an empty list, like an empty one.
QStringList RoadFixture::files(const QString &dir) const
{
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Whatever an earlier call left under this name is deleted, so paths kept from that call are no
// longer valid.
QString RoadFixture::freshDir(const QString &name) const
{
    QDir dir(m_work + QLatin1Char('/') + name);
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir.path();
}

// Answers the first visible dialog with the expected object name, and returns false if none is
// open. True says that accept() was called, not that the dialog took the choice. That slot is
// protected in QFileDialog, hence the call by name.
bool RoadFixture::answerFileDialog(const QString &path) const
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *dialog = qobject_cast<QFileDialog *>(window);
        if (!dialog || !dialog->isVisible() || dialog->objectName() != QLatin1String("toolkitFileDialog"))
            continue;
        // The operator works in the dialog's own window: it has the keys,
        // the program's window has not.
        dialog->activateWindow();
        // After five seconds without the focus it only warns and goes on, since the steps below do
        // not depend on key presses.
        if (!QTest::qWaitFor([dialog] { return QGuiApplication::focusWindow() == dialog->windowHandle(); }, 5000))
            qWarning() << "the file dialog does not get the keys";
        // A folder is chosen by going into it, a file by its path typed
        // into the name field.
        if (dialog->fileMode() == QFileDialog::Directory) {
            dialog->setDirectory(path);
        } else if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
            name->setText(path);
        } else {
            return false;
        }
        // Its button's own slot: the dialog checks the choice as for a click.
        return QMetaObject::invokeMethod(dialog, "accept");
    }
    return false;
}

bool RoadFixture::copyDir(const QString &from, const QString &to) const
{
    std::error_code ec;
    // Links are copied as links, not as what they point to. No overwrite option is given, so a
    // file that already exists in the target is an error.
    std::filesystem::copy(from.toStdString(), to.toStdString(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks, ec);
    if (ec)
        qWarning().noquote()
            << QStringLiteral("%1 not copied to %2: %3").arg(from, to, QString::fromStdString(ec.message()));
    return !ec;
}

bool RoadFixture::replaceDir(const QString &from, const QString &to) const
{
    // The rename needs the target's name to be free. If it then fails, the old target is already
    // gone.
    QDir(to).removeRecursively();
    return QDir().rename(from, to);
}

QString RoadFixture::exchangeDir() const
{
    // The variable lets separate processes with different work folders meet in one folder; without
    // it each has its own.
    const QString dir = qEnvironmentVariable("VDX_ROAD_EXCHANGE", m_work + QStringLiteral("/exchange"));
    QDir().mkpath(dir);
    return dir;
}

bool RoadFixture::writeText(const QString &path, const QString &text) const
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// A file that cannot be read gives an empty string just as an empty file does; fileExists() tells
// the two apart.
QString RoadFixture::readText(const QString &path) const
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString RoadFixture::pdfText(const QString &path) const
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Waits without a time limit, so false means the tool could not be started. That and a failing
    // exit code both end in an empty string.
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Has the frames counted by decoding the stream instead of trusting the number in the file's
// header. The map is empty if the tool fails or finds no video stream.
QVariantMap RoadFixture::videoFacts(const QString &path) const
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
             QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_name,width,height,nb_read_frames"), QStringLiteral("-of"),
             QStringLiteral("json"), path});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return {};
    const QJsonArray streams =
        QJsonDocument::fromJson(p.readAllStandardOutput()).object().value(QStringLiteral("streams")).toArray();
    if (streams.isEmpty())
        return {};
    const QJsonObject s = streams.first().toObject();
    // ffprobe writes this count as a JSON string, but width and height as numbers; toInt() on the
    // string value itself would give 0.
    return {{"frames", s.value(QStringLiteral("nb_read_frames")).toString().toInt()},
            {"width", s.value(QStringLiteral("width")).toInt()},
            {"height", s.value(QStringLiteral("height")).toInt()},
            {"codec", s.value(QStringLiteral("codec_name")).toString()}};
}

// Draws the pages into the picture folder and counts the files found there, so each document needs
// a stem of its own. The result is also 0 when no picture folder is set.
int RoadFixture::pdfPages(const QString &path, const QString &stem) const
{
    const QString out = shotsDir();
    if (out.isEmpty())
        return 0;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("70"), QStringLiteral("-png"), path, QDir(out).filePath(stem)});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return 0;
    return int(QDir(out).entryList({stem + QStringLiteral("-*.png")}, QDir::Files).size());
}

// An empty result means that pictures are switched off; callers have to check for it before
// building a path.
QString RoadFixture::shotsDir() const
{
    const QString dir = qEnvironmentVariable("VDX_ROAD_SHOTS");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    return dir;
}

namespace {

// Takes a window or any item in one; null, another kind of object or an item not yet in a window
// gives null.
QQuickWindow *windowOf(QObject *object)
{
    if (auto *w = qobject_cast<QQuickWindow *>(object))
        return w;
    auto *item = qobject_cast<QQuickItem *>(object);
    return item ? item->window() : nullptr;
}

} // namespace

// Takes the picture and notes the counters as they stand after it, which unchangedSinceGrab()
// later compares. Only one window is followed at a time: a grab of another one drops the old
// connections. They are direct because the signals come from the render thread, and a queued call
// would count only once the GUI thread got round to it.
QImage RoadFixture::grab(QQuickWindow *window)
{
    if (window != m_grabbedWindow) {
        for (const QMetaObject::Connection &c : std::as_const(m_frames))
            QObject::disconnect(c);
        m_grabbedWindow = window;
        m_frames = {
            connect(
                window, &QQuickWindow::frameSwapped, this, [this] { m_drawnSince = true; }, Qt::DirectConnection),
            connect(
                window, &QQuickWindow::beforeRendering, this, [this] { ++m_renders; }, Qt::DirectConnection),
            connect(
                window, &QQuickWindow::beforeSynchronizing, this, [this] { ++m_syncs; }, Qt::DirectConnection)};
    }
    // The grab synchronises and draws once itself; a frame the render thread
    // begins of its own the moment it is done counts as drawn since.
    const int renders = m_renders;
    // Read before the grab and raised by one for the grab's own frame: with 7 before, 8 is noted.
    // Reading afterwards could swallow a further frame that the render thread had already begun.
    const int syncs = m_syncs;
    m_grabbed = window->grabWindow();
    // Cleared after the grab, so that only frames finished later make shot() look closer.
    m_drawnSince = false;
    m_rendersAtGrab = renders + 1;
    m_syncsAtGrab = syncs + 1;
    // The renderer is made on the render thread with the window's first
    // frame, and made again when its scene graph is.
    QSGAbstractRenderer *renderer = QQuickWindowPrivate::get(window)->renderer;
    if (renderer != m_renderer.data()) {
        QObject::disconnect(m_rendererChanges);
        m_renderer = renderer;
        if (renderer)
            m_rendererChanges = connect(
                renderer, &QSGAbstractRenderer::sceneGraphChanged, this, [this] { ++m_sceneChanges; },
                Qt::DirectConnection);
    }
    // Without a renderer there is nothing to watch, and -1 makes unchangedSinceGrab() answer
    // false.
    m_sceneChangesAtGrab = m_renderer ? int(m_sceneChanges) : -1;
    return m_grabbed;
}

bool RoadFixture::unchangedSinceGrab(QQuickWindow *window) const
{
    // Read while the GUI thread takes no part in a frame: the render thread
    // synchronises only while the GUI thread waits for it.
    const QQuickWindowPrivate *d = QQuickWindowPrivate::get(window);
    const QObject *renderer = d->renderer;
    // A frame that follows a synchronisation is covered by the scene change count, one drawn
    // without it may be an animation on the render thread. From 8 and 8 at the grab, 9 renders and
    // 9 syncs pass (1 <= 1), 9 renders and 8 syncs do not (1 > 0). Items still waiting to be
    // synchronised or polished count as a change to come.
    return window == m_grabbedWindow && m_sceneChangesAtGrab >= 0 && renderer == m_renderer
           && m_sceneChanges == m_sceneChangesAtGrab && m_renders - m_rendersAtGrab <= m_syncs - m_syncsAtGrab
           && !d->dirtyItemList && d->itemsToPolish.isEmpty();
}

// True once the picture stands still, by the counters or by two equal grabs in a row; false if
// there is no window or the time runs out first. The time is checked only between rounds, so the
// last one may run past it.
bool RoadFixture::settle(QObject *window, int timeoutMs)
{
    QQuickWindow *w = windowOf(window);
    if (!w)
        return false;
    QElapsedTimer clock;
    clock.start();
    QImage last = grab(w);
    while (clock.elapsed() < timeoutMs) {
        // One turn of the event loop and a frame between the grabs.
        QTest::qWait(20);
        // No item has changed since the grab, and what the render thread drew
        // since was the scene grabbed: grabbing it again, which draws the
        // whole window once more, would show the same picture.
        if (unchangedSinceGrab(w))
            return true;
        const QImage next = grab(w);
        if (next == last)
            return true;
        last = next;
    }
    return false;
}

bool RoadFixture::shot(QObject *window, const QString &name)
{
    const QString out = shotsDir();
    // Success, not failure, so that a walk runs the same with pictures switched off.
    if (out.isEmpty())
        return true;
    QQuickWindow *w = windowOf(window);
    if (!w)
        return false;
    // After a settle() the picture in hand is normally still the right one and is saved without
    // another drawing. The window check comes first, as the kept picture and its counters belong
    // to one window only.
    const QImage picture = (w == m_grabbedWindow && (!m_drawnSince || unchangedSinceGrab(w))) ? m_grabbed : grab(w);
    // One of zlib's quickest levels (Qt's 0-100 scale; 0 stores the pixels
    // unpacked): a walk saves dozens of pictures of the whole window, read by
    // a person, never compared byte for byte. A third of the default's time,
    // a fifth more bytes.
    QImageWriter writer(QDir(out).filePath(name + QStringLiteral(".png")), "png");
    writer.setCompression(20);
    return writer.write(picture);
}

// The standard deviation of the grey values in the item's area: 0 for an even surface, higher the
// more there is to see. Half the pixels at 0 and half at 200 give a mean of 100 and sqrt(20000 -
// 10000) = 100. A negative result means that nothing could be measured.
double RoadFixture::imageSpread(QObject *window, QObject *item) const
{
    auto *w = qobject_cast<QQuickWindow *>(window);
    auto *i = qobject_cast<QQuickItem *>(item);
    if (!w || !i)
        return -1;
    const QRectF area = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
    const QImage shown = w->grabWindow().copy(area.toAlignedRect()).convertToFormat(QImage::Format_Grayscale8);
    if (shown.isNull())
        return -1;
    double sum = 0, squares = 0;
    const double n = double(shown.width()) * shown.height();
    for (int y = 0; y < shown.height(); ++y) {
        const uchar *row = shown.constScanLine(y);
        for (int x = 0; x < shown.width(); ++x) {
            sum += row[x];
            squares += double(row[x]) * row[x];
        }
    }
    const double mean = sum / n;
    // For an even surface, rounding can bring the difference just below zero, and the root of that
    // would not be a number.
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

double RoadFixture::elapsedMs() const
{
    return double(processClock().nsecsElapsed()) / 1e6;
}

void RoadFixture::timing(const QString &what, double ms) const
{
    qInfo().noquote() << QStringLiteral("road timing: %1: %2 ms").arg(what).arg(ms, 0, 'f', 0);
}

namespace {

// Compares the end of the whole path and takes folders as well as files. An error, such as a
// missing folder, ends the walk and leaves what was found up to then.
std::set<std::string> entriesEndingWith(const std::filesystem::path &dir, const std::string &suffix)
{
    std::set<std::string> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().string();
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.insert(name);
    }
    return found;
}

} // namespace

// Arms the kill and returns at once; true does not mean that anything has appeared. SIGKILL cannot
// be caught, so no destructor or clean-up runs, just as in a sudden loss of the program.
bool RoadFixture::killWhenAppears(const QString &dir, const QString &suffix) const
{
    const std::filesystem::path root(dir.toStdString());
    const std::string tail = suffix.toStdString();
    // Taken before the thread starts, so that files already there do not set it off. The thread
    // gets copies of its own, because it outlives this call and runs until the process ends.
    const std::set<std::string> before = entriesEndingWith(root, tail);
    // Its own thread, so that the GUI thread's save runs on while it watches.
    std::thread([root, tail, before] {
        for (;;) {
            for (const std::string &name : entriesEndingWith(root, tail)) {
                if (!before.count(name))
                    ::kill(::getpid(), SIGKILL);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }).detach();
    return true;
}

// Ends the process at a named step of the document write instead of watching the folder, so the
// moment does not depend on how fast a poll is.
bool RoadFixture::killWhenDocumentSealed() const
{
    storage::setDocumentWriteObserver([](storage::DocumentWriteStep step) {
        if (step == storage::DocumentWriteStep::Sealed)
            ::kill(::getpid(), SIGKILL);
    });
    return true;
}

// Runs one suite in a second process with a home of its own, and blocks until it ends. The kill
// methods belong in such a child, since they would end the calling process too.
QVariantMap RoadFixture::runChild(const QString &suite, const QString &home, const QVariantMap &env) const
{
    QDir().mkpath(home + QStringLiteral("/runtime"));
    // Qt expects the runtime folder to be open to its owner alone.
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("HOME"), home);
    e.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    e.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    e.insert(QStringLiteral("VDX_ROAD_WORK"), home + QStringLiteral("/work"));
    // Comes last, so the caller's values win over the ones set above.
    for (auto it = env.begin(); it != env.end(); ++it)
        e.insert(it.key(), it.value().toString());
    QProcess child;
    child.setProcessEnvironment(e);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-input"), suite});
    const bool ended = child.waitForFinished(-1);
    if (!ended)
        child.kill();
    const QString output = QString::fromUtf8(child.readAll());
    // For a process ended by a signal, QProcess gives the signal's number as the exit code on
    // Unix: SIGKILL shows as 9. A child that never started counts as not ended, not as killed.
    const bool crashed = ended && child.exitStatus() == QProcess::CrashExit;
    return {{"killed", crashed},
            {"signal", crashed ? child.exitCode() : 0},
            {"exitCode", child.exitCode()},
            {"ended", ended},
            {"output", output.right(4000)}};
}

QString RoadFixture::dataRoot() const
{
    return storage::getDataDirPath();
}

QString RoadFixture::studyStorageDir(int studyId) const
{
    return storage::getStudyStorageDir(studyId).path();
}

// SQLite answers "ok" in a single row for a sound database and otherwise lists problems, of which
// the first is returned. The fixed text stands for a check that could not be run.
QString RoadFixture::integrityCheck() const
{
    QSqlQuery q(storage::db());
    return q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() ? q.value(0).toString()
                                                                        : QStringLiteral("<failed>");
}
