#include "memoryrelease.h"

#include "../../VDX_Common/fakes/qmlsingleton.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJSValue>
#include <QProcess>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <QtQuick/private/qquickwindow_p.h>
#include <QtQuick/private/qsgrenderer_p.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

#if defined(__GLIBC__)
// The compiler may drop a block nobody reads, with its malloc and free.
void touch(char *block, size_t size)
{
    memset(block, 1, size);
    asm volatile("" : : "g"(block) : "memory");
}

// What the allocator keeps free, not handed back, once frame-sized blocks
// are freed while the last one made stays: a frame cut from the heap leaves
// its hole there. A larger block freed first, as a screen's first frames
// are, tempts the allocator to cut all later ones from the heap.
qint64 keptAfterFrames(size_t frame, int frames)
{
    const qint64 before = qint64(mallinfo2().fordblks);
    auto *larger = static_cast<char *>(std::malloc(8 * frame));
    touch(larger, 8 * frame);
    std::free(larger);
    std::vector<char *> blocks;
    for (int i = 0; i < frames; ++i) {
        blocks.push_back(static_cast<char *>(std::malloc(frame)));
        touch(blocks.back(), frame);
    }
    for (int i = 0; i + 1 < frames; ++i)
        std::free(blocks[i]);
    const qint64 kept = qint64(mallinfo2().fordblks) - before;
    std::free(blocks.back());
    return kept;
}
#endif

} // namespace

// A screen change asks for a release: what only the replaced screen's
// scripts held is collected and deleted, and the allocator's free pages go
// back to the system instead of staying in the program.
class TestMemoryRelease : public QObject
{
    Q_OBJECT
private slots:
    void collectsWhatOnlyScriptsHeld();
    void callsBackOnceDeleted();
    void unusedGoAtRest_data();
    void unusedGoAtRest();
    void handsBackAfterShownWindowsDrew();
    void rebuildsSceneGraphAtRest();
    void handsFreePagesBack();
    void framesGoBackWhenFreed_data();
    void framesGoBackWhenFreed();
};

void TestMemoryRelease::collectsWhatOnlyScriptsHeld()
{
    QQmlEngine engine;
    auto *release = new MemoryRelease(&engine);
    QString error;
    QCOMPARE(vdxtest::readSingleton(&engine, QStringLiteral("VendrixShell"), QStringLiteral("MemoryRelease"), &error),
             release);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QPointer<QObject> scriptOnly = new QObject;
    // Handed to the scripts without a parent: theirs to collect.
    engine.newQObject(scriptOnly.data());
    QVERIFY(scriptOnly);
    release->releaseSoon();
    QTRY_VERIFY(scriptOnly.isNull());
}

// The dashboard is made once the screen it replaces is deleted: the call
// comes after the deletion, never before it or inside it; without an object
// it comes once the events queued so far ran. A script's error is told.
void TestMemoryRelease::callsBackOnceDeleted()
{
    QQmlEngine engine;
    auto *release = new MemoryRelease(&engine);
    engine.globalObject().setProperty(QStringLiteral("calls"), 0);
    const QJSValue count = engine.evaluate(QStringLiteral("(function() { calls += 1 })"));
    const auto calls = [&engine]() { return engine.globalObject().property(QStringLiteral("calls")).toInt(); };

    auto *screen = new QObject;
    release->whenDeleted(screen, count);
    QCoreApplication::processEvents();
    QCOMPARE(calls(), 0);
    delete screen;
    QCOMPARE(calls(), 0);
    QTRY_COMPARE(calls(), 1);

    release->whenDeleted(nullptr, count);
    QCOMPARE(calls(), 1);
    QTRY_COMPARE(calls(), 2);

    QTest::ignoreMessage(QtWarningMsg, "MemoryRelease.whenDeleted: nothing to call");
    release->whenDeleted(nullptr, QJSValue(3));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("whenDeleted: Error: no room"));
    release->whenDeleted(nullptr, engine.evaluate(QStringLiteral("(function() { throw new Error('no room') })")));
    release->whenDeleted(nullptr, count);
    QTRY_COMPARE(calls(), 3);
}

// What a closed screen used stays cached after the screen is gone: its
// file's compiled component in the engine, its pictures in the image cache.
// At rest both go, so that the next use reads the file again (here: its
// changed contents), while a screen change on the way keeps them. A
// component may also be held by a function connected to the signal of an
// object nothing else holds (a closed popup's connection): it goes once the
// object's deletion has let go of the function, at the next collection.
void TestMemoryRelease::unusedGoAtRest_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("atRest");
    QTest::addColumn<int>("valueAfter");
    for (const QString &file : {QStringLiteral("Screen.qml"), QStringLiteral("picture.png")}) {
        QTest::addRow("%s, screen change on the way", qPrintable(file)) << file << false << false << 1;
        QTest::addRow("%s, at rest", qPrintable(file)) << file << false << true << 2;
    }
    QTest::addRow("Screen.qml held by a dropped object's connection, on the way")
        << QStringLiteral("Screen.qml") << true << false << 1;
    QTest::addRow("Screen.qml held by a dropped object's connection, at rest")
        << QStringLiteral("Screen.qml") << true << true << 2;
}

void TestMemoryRelease::unusedGoAtRest()
{
    QFETCH(QString, file);
    QFETCH(bool, connected);
    QFETCH(bool, atRest);
    QFETCH(int, valueAfter);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(file);
    const bool picture = file.endsWith(QLatin1String(".png"));
    // A screen holds the value as a property, a picture as its width.
    const auto write = [&path, picture](int value) {
        if (picture) {
            QImage image(value, value, QImage::Format_RGB32);
            image.fill(Qt::darkRed);
            return image.save(path);
        }
        QFile screen(path);
        if (!screen.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        return screen.write(QStringLiteral("import QtQml\nQtObject { property int value: %1 }\n").arg(value).toUtf8())
               > 0;
    };
    const auto read = [&path, picture](QQmlEngine &engine) {
        QQmlComponent component(&engine);
        if (picture)
            component.setData(QStringLiteral("import QtQuick\nImage { source: \"%1\" }\n")
                                  .arg(QUrl::fromLocalFile(path).toString())
                                  .toUtf8(),
                              QUrl());
        else
            component.loadUrl(QUrl::fromLocalFile(path));
        std::unique_ptr<QObject> used(component.create());
        return used ? used->property(picture ? "implicitWidth" : "value").toInt() : -1;
    };
    // The screen read by the scripts, its component kept by a function
    // connected to a signal of an object that only the scripts own and
    // that nothing holds once the read is done. The function is made apart
    // from the object: a function that saw it would keep it too.
    const auto readConnected = [&path](QQmlEngine &engine) {
        QQmlComponent holderType(&engine);
        holderType.setData("import QtQml\nQtObject { signal closed }\n", QUrl());
        QObject *holder = holderType.create();
        if (!holder)
            return -1;
        QQmlEngine::setObjectOwnership(holder, QQmlEngine::JavaScriptOwnership);
        QJSValue keeper = engine.evaluate(QStringLiteral(
            "(function(url) { var component = Qt.createComponent(url); return function() { return component } })"));
        QJSValue kept = keeper.call({QUrl::fromLocalFile(path).toString()});
        QJSValue use = engine.evaluate(QStringLiteral(
            "(function(holder, kept) { holder.closed.connect(kept); return kept().createObject(null).value })"));
        return use.call({engine.newQObject(holder), kept}).toInt();
    };
    QQmlEngine engine;
    auto *release = new MemoryRelease(&engine);
    // A window, as the program has one: the image cache goes through it.
    // The cache is all windows' own, so this one needs no showing.
    QQuickWindow window;
    QVERIFY(write(1));
    QCOMPARE(connected ? readConnected(engine) : read(engine), 1);
    QVERIFY(write(2));
    // The engine's disk cache of compiled files tells a changed file by its
    // time stamp in milliseconds, and both writes can fall in one: the
    // second is dated a second later, as a file changed by hand would be.
    {
        QFile changed(path);
        QVERIFY(changed.open(QIODevice::ReadWrite));
        QVERIFY(changed.setFileTime(QFileInfo(path).lastModified().addSecs(1), QFileDevice::FileModificationTime));
    }
    QSignalSpy released(release, &MemoryRelease::released);
    release->releaseSoon(atRest);
    QVERIFY(released.wait());
    QCOMPARE(read(engine), valueAfter);
}

// The textures of the images the caches let go of are deleted at a shown
// window's next frame, which an idle window does not draw by itself: at
// rest the window draws one, and the free pages go back after it.
void TestMemoryRelease::handsBackAfterShownWindowsDrew()
{
    QQmlEngine engine;
    auto *release = new MemoryRelease(&engine);
    QQuickWindow window;
    window.resize(64, 64);
    QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(frames.count() > 0);
    // The frames its showing asked for are drawn once the one asked for
    // after them is: from then on the window is idle.
    frames.clear();
    window.update();
    QTRY_VERIFY(frames.count() > 0);
    frames.clear();
    qsizetype framesAtRelease = -1;
    connect(release, &MemoryRelease::released, this, [&]() { framesAtRelease = frames.count(); });
    QSignalSpy released(release, &MemoryRelease::released);
    release->releaseSoon(true);
    QVERIFY(released.wait());
    QVERIFY2(framesAtRelease > 0, "handed back before the window drew");
}

// The renderer keeps a pool of every batch it made, with their buffers, for
// as long as it lives: at rest it goes, and the window draws the same
// picture with a new one in the frame the release waits for.
void TestMemoryRelease::rebuildsSceneGraphAtRest()
{
    QQmlEngine engine;
    auto *release = new MemoryRelease(&engine);
    QQuickWindow window;
    window.resize(96, 64);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "Rectangle { anchors.fill: parent; color: 'white'\n"
                      "    Rectangle { x: 8; y: 8; width: 30; height: 20; color: 'navy' }\n"
                      "    Rectangle { x: 50; y: 30; width: 20; height: 20; radius: 6; color: 'orange' }\n"
                      "    Text { x: 8; y: 40; text: 'CCA'; color: 'black' } }",
                      QUrl());
    std::unique_ptr<QObject> scene(component.create());
    QVERIFY2(scene, qPrintable(component.errorString()));
    qobject_cast<QQuickItem *>(scene.get())->setParentItem(window.contentItem());
    QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(frames.count() > 0);
    if (!QSGRendererInterface::isApiRhiBased(window.rendererInterface()->graphicsApi()))
        QSKIP("only the accelerated scene graph pools its batches");
    const QImage shown = window.grabWindow();
    QPointer<QSGRenderer> renderer = QQuickWindowPrivate::get(&window)->renderer;
    QVERIFY(renderer);

    QSignalSpy released(release, &MemoryRelease::released);
    release->releaseSoon(true);
    QVERIFY(released.wait());
    QVERIFY2(renderer.isNull(), "the renderer and its batches stayed");
    QVERIFY(QQuickWindowPrivate::get(&window)->renderer);
    QCOMPARE(window.grabWindow(), shown);

    // Away from rest the renderer stays.
    renderer = QQuickWindowPrivate::get(&window)->renderer;
    release->releaseSoon(false);
    QVERIFY(released.wait());
    window.update();
    frames.clear();
    QTRY_VERIFY(frames.count() > 0);
    QVERIFY(renderer);
}

void TestMemoryRelease::handsFreePagesBack()
{
#if !defined(__GLIBC__)
    QSKIP("the free pages are handed back on glibc only");
#else
    // Blocks below the allocator's mapping threshold; every other one is
    // freed, so that each freed one lies between two in use and none of
    // them can go back by itself.
    constexpr size_t kBlock = 64 * 1024;
    constexpr int kBlocks = 1024;
    std::vector<char *> blocks;
    for (int i = 0; i < kBlocks; ++i) {
        auto *b = static_cast<char *>(std::malloc(kBlock));
        QVERIFY(b);
        memset(b, 1, kBlock);
        blocks.push_back(b);
    }
    for (int i = 0; i < kBlocks; i += 2)
        std::free(blocks[i]);
    const qint64 held = residentKb();
    MemoryRelease::handBack();
    const qint64 after = residentKb();
    for (int i = 1; i < kBlocks; i += 2)
        std::free(blocks[i]);
    QVERIFY2(held - after > 16 * 1024, qPrintable(QStringLiteral("%1 kB -> %2 kB").arg(held).arg(after)));
#endif
}

// At the program's start the allocator is set so that freed frames go back
// to the system, unless the user set its threshold in the environment. Each
// case runs in a child process of its own: the allocator reads the
// environment when the process starts, and its state is the process's.
void TestMemoryRelease::framesGoBackWhenFreed_data()
{
    QTest::addColumn<QString>("tunables");
    QTest::addColumn<bool>("handedBack");
    QTest::newRow("as the program sets it") << QString() << true;
    QTest::newRow("the user's threshold") << QStringLiteral("glibc.malloc.mmap_threshold=16777216") << false;
}

void TestMemoryRelease::framesGoBackWhenFreed()
{
#if !defined(__GLIBC__)
    QSKIP("the allocator is tuned on glibc only");
#else
    QFETCH(QString, tunables);
    QFETCH(bool, handedBack);
    constexpr size_t kFrame = 640 * 480 * 4;
    constexpr int kFrames = 8;
    if (qEnvironmentVariableIsSet("VDX_TUNING_CHILD")) {
        MemoryRelease::tuneAllocator();
        const qint64 kept = keptAfterFrames(kFrame, kFrames);
        const QByteArray shown = QByteArray::number(kept / 1024) + " kB kept";
        if (handedBack)
            QVERIFY2(kept < qint64(kFrame), shown.constData());
        else
            QVERIFY2(kept >= qint64(kFrames / 2 * kFrame), shown.constData());
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VDX_TUNING_CHILD"), QStringLiteral("1"));
    env.remove(QStringLiteral("GLIBC_TUNABLES"));
    if (!tunables.isEmpty())
        env.insert(QStringLiteral("GLIBC_TUNABLES"), tunables);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(QTest::currentTestFunction()) + u':'
                                                          + QString::fromLatin1(QTest::currentDataTag())});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
#endif
}

QTEST_MAIN(TestMemoryRelease)
#include "tst_vendrix_memory.moc"
