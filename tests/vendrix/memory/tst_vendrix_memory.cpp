#include "memoryrelease.h"

#include <QFile>
#include <QJSValue>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <vector>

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

} // namespace

// A screen change asks for a release: what only the replaced screen's
// scripts held is collected and deleted, and the allocator's free pages go
// back to the system instead of staying in the program.
class TestMemoryRelease : public QObject
{
    Q_OBJECT
private slots:
    void collectsWhatOnlyScriptsHeld();
    void handsFreePagesBack();
};

void TestMemoryRelease::collectsWhatOnlyScriptsHeld()
{
    QQmlEngine engine;
    auto *release = new MemoryRelease(&engine);
    QCOMPARE(engine.rootContext()->contextProperty(QStringLiteral("memoryRelease")).value<QObject *>(), release);
    QPointer<QObject> scriptOnly = new QObject;
    // Handed to the scripts without a parent: theirs to collect.
    engine.newQObject(scriptOnly.data());
    QVERIFY(scriptOnly);
    release->releaseSoon();
    QTRY_VERIFY(scriptOnly.isNull());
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

QTEST_GUILESS_MAIN(TestMemoryRelease)
#include "tst_vendrix_memory.moc"
