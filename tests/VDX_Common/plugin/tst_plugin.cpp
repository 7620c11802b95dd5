/*
 * Tests the plug-in base class through the TestPlugin fake: running jobs, viewing OpenCV matrices
 * as BGRA images, owning the current study and file, keeping the last frame and letting go of
 * closed work. Each test that needs a plug-in builds its own, so no state passes from one test to
 * the next. Signals are counted with QSignalSpy, and whatever comes back through the event loop is
 * awaited before it is compared. Several tests delete studies and files themselves, because who
 * owns them at each step is part of what is checked.
 */
#include "../fakes/testplugin.h"

#include "model/studyentity.h"
#include "model/studyfile.h"

#include <QPromise>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

// QtTest runs these private slots in the order declared; a slot ending in _data only fills the
// table of rows for the slot it is named after.
class TestPluginBase : public QObject
{
    Q_OBJECT
private slots:
    void jobsRunOneAfterTheOther();
    void videoConversionReportsFailure();
    void cvMatView_data();
    void cvMatView();
    void roiKeepsItsOwnColumnsAndStride();
    void currentStudyOwnership();
    void deletedStudyAndFileReadNull();
    void reviewDocAndFileSignals();
    void workerWithoutPlugin();
    void lastFrame();
    void closedWorkReleased_data();
    void closedWorkReleased();
};

void TestPluginBase::jobsRunOneAfterTheOther()
{
    TestPlugin plugin;
    QList<int> order;
    QList<bool> results;
    // A job adds one to running on entry and takes it off on exit. overlap is set once and never
    // cleared, so even a brief meeting of the two jobs is still seen at the end.
    QAtomicInt running = 0;
    QAtomicInt overlap = 0;
    const auto body = [&](int n, bool result) {
        return [&, n, result]() {
            // The call returns the value before the addition: 0 for a job alone, 1 if the other is
            // still inside.
            if (running.fetchAndAddOrdered(1) != 0)
                overlap.storeRelaxed(1);
            // Keeps each job inside long enough for a second one started too early to meet it.
            QThread::msleep(30);
            // The list has no lock of its own; it relies on the jobs not overlapping, and is read
            // only after both results are in.
            order.append(n);
            running.fetchAndAddOrdered(-1);
            return result;
        };
    };
    plugin.runBoolJob(body(1, true), [&](bool r) { results.append(r); });
    plugin.runBoolJob(body(2, false), [&](bool r) { results.append(r); });
    // The second start waited for the first job and reported it.
    QCOMPARE(results, QList<bool>{true});
    QTRY_COMPARE(results.size(), 2);
    QCOMPARE(results, (QList<bool>{true, false}));
    QCOMPARE(order, (QList<int>{1, 2}));
    QCOMPARE(overlap.loadRelaxed(), 0);
    // Lets the event loop run on, so that a result reported twice would show up as a third entry.
    QTest::qWait(50);
    QCOMPARE(results.size(), 2);
}

void TestPluginBase::videoConversionReportsFailure()
{
    TestPlugin plugin;
    QSignalSpy done(&plugin, &VDXPluginInterface::videoConversionComplete);
    // The call itself succeeds although the input does not exist: the failure is reported later,
    // as false in the signal's first argument.
    QVERIFY(plugin.videoConvert({QStringLiteral("/nonexistent/in.mp4")},
                                QDir::temp().filePath(QStringLiteral("vdx_out.mp4"))));
    QVERIFY(done.wait(10000));
    QCOMPARE(done.first().first().toBool(), false);
}

// Only a non-empty matrix of four 8-bit channels can be viewed. The float4 row has the right
// number of channels but the wrong depth, so a check of the channels alone would not pass. With 0
// rows the test uses a default-made matrix and the type plays no part.
void TestPluginBase::cvMatView_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("viewed");
    QTest::newRow("empty") << int(CV_8UC4) << 0 << false;
    QTest::newRow("bgra") << int(CV_8UC4) << 3 << true;
    QTest::newRow("bgr") << int(CV_8UC3) << 3 << false;
    QTest::newRow("grey") << int(CV_8UC1) << 3 << false;
    QTest::newRow("float4") << int(CV_32FC4) << 3 << false;
}

void TestPluginBase::cvMatView()
{
    QFETCH(int, type);
    QFETCH(int, rows);
    QFETCH(bool, viewed);
    const cv::Mat mat = rows ? cv::Mat(rows, 5, type, cv::Scalar::all(1)) : cv::Mat();
    const ImageBGRA view = VDXPluginInterface::cvMatToImageBGRA(mat);
    // A refused matrix must give null data and a size of 0 by 0, not its real size without data.
    QCOMPARE(view.data != nullptr, viewed);
    QCOMPARE(view.size.width, viewed ? 5 : 0);
    QCOMPARE(view.size.height, viewed ? rows : 0);
}

void TestPluginBase::roiKeepsItsOwnColumnsAndStride()
{
    cv::Mat whole(4, 10, CV_8UC4, cv::Scalar(1, 2, 3, 4));
    const cv::Mat roi = whole(cv::Rect(2, 1, 3, 2));
    const ImageBGRA view = VDXPluginInterface::cvMatToImageBGRA(roi);
    QCOMPARE(view.size.width, 3);
    QCOMPARE(view.size.height, 2);
    // The stride stays that of the whole matrix: 10 columns of 4 bytes are 40, not the 12 bytes of
    // the region's own 3 columns. With 12, the second row would be read from the wrong place.
    QCOMPARE(view.stride, 40);
    // The view points into the region's own memory, 1 * 40 + 2 * 4 = 48 bytes into the whole
    // matrix; nothing is copied.
    QCOMPARE(reinterpret_cast<uchar *>(view.data), roi.data);
}

void TestPluginBase::currentStudyOwnership()
{
    TestPlugin plugin;
    QObject holder;
    // Starts with another parent, to show that the plug-in takes over a study that already belongs
    // to someone.
    auto *study = new StudyEntity(&holder);
    QSignalSpy changed(&plugin, &VDXPluginInterface::currentStudyChanged);
    plugin.setCurrentStudy(study);
    QCOMPARE(study->parent(), &plugin);
    // Setting the same study again must not signal a change, so the count stays at 1.
    plugin.setCurrentStudy(study);
    QCOMPARE(changed.count(), 1);
    plugin.setCurrentStudy(nullptr);
    QCOMPARE(study->parent(), nullptr);
    QCOMPARE(changed.count(), 2);
    // No parent is left to delete the study, so the test has to.
    delete study;
}

// A study the plug-in let go of is the QML side's to collect, its files with
// it; the plug-in must then read null, not a freed object, and tell its
// watchers. The same when its current study itself is destroyed.
void TestPluginBase::deletedStudyAndFileReadNull()
{
    TestPlugin plugin;
    auto *former = new StudyEntity;
    plugin.setCurrentStudy(former);
    plugin.setCurrentStudyFile(former->createStudyFile(QStringLiteral("clip.mp4")));
    QVERIFY(plugin.currentStudyFile());
    auto *next = new StudyEntity;
    // The file of the former study stays current here; only the deletion below clears it. The spy
    // is made after this call so that it counts that one signal alone.
    plugin.setCurrentStudy(next);
    QSignalSpy fileChanged(&plugin, &VDXPluginInterface::currentStudyFileChanged);
    delete former;
    QCOMPARE(plugin.currentStudyFile(), nullptr);
    QCOMPARE(fileChanged.count(), 1);

    QSignalSpy studyChanged(&plugin, &VDXPluginInterface::currentStudyChanged);
    delete next;
    QCOMPARE(plugin.currentStudy(), nullptr);
    QCOMPARE(studyChanged.count(), 1);
    // A study set after that is taken as usual, and an earlier file set
    // again is no longer watched once replaced.
    auto *third = new StudyEntity;
    plugin.setCurrentStudy(third);
    StudyFile *kept = third->createStudyFile(QStringLiteral("kept.mp4"));
    plugin.setCurrentStudyFile(kept);
    plugin.setCurrentStudyFile(nullptr);
    // Drops the signals of the two calls above; only one caused by the deletion would count now.
    fileChanged.clear();
    delete kept;
    QCOMPARE(fileChanged.count(), 0);
    // The study still belongs to the plug-in and is destroyed with it, so it is not deleted here.
    QCOMPARE(third->parent(), &plugin);
}

void TestPluginBase::reviewDocAndFileSignals()
{
    TestPlugin plugin;
    QSignalSpy doc(&plugin, &VDXPluginInterface::currentReviewDocIdChanged);
    QSignalSpy file(&plugin, &VDXPluginInterface::currentStudyFileChanged);
    plugin.setCurrentReviewDocId(-1);
    // The id is -1 from the start, so setting -1 changes nothing and stays silent.
    QCOMPARE(doc.count(), 0);
    plugin.setCurrentReviewDocId(3);
    QCOMPARE(doc.count(), 1);
    plugin.setCurrentStudyFile(nullptr);
    plugin.setCurrentStudyFile(nullptr);
    // Unlike the review document id, the file setter signals on each call, even from null to null.
    QCOMPARE(file.count(), 2);
}

void TestPluginBase::workerWithoutPlugin()
{
    // A worker with no plug-in must take a frame without failing; once it has one, the same call
    // reaches it and is counted once.
    ComputationWorker worker(nullptr);
    worker.analyzeFrame(cv::Mat(2, 2, CV_8UC4), 1.0, true);
    TestPlugin plugin;
    worker.plugin = &plugin;
    worker.analyzeFrame(cv::Mat(2, 2, CV_8UC4), 1.0, true);
    QCOMPARE(plugin.frames, 1);
}

void TestPluginBase::lastFrame()
{
    TestPlugin plugin;
    QVERIFY(!plugin.lastFrameCopy().isValid());
    cv::Mat frame(3, 4, CV_8UC4, cv::Scalar(9, 8, 7, 6));
    plugin.onFrameReceived(frame, 2.5, true);
    // Overwrites the caller's pixels, so that a stored frame sharing their memory would read 0
    // below instead of 9.
    frame.setTo(cv::Scalar::all(0));
    const VideoFrameBGRA last = plugin.lastFrameCopy();
    QVERIFY(last.isValid());
    QCOMPARE(last.timestamp(), 2.5);
    QCOMPARE(last.image.size.width, 4);
    // A deep copy: the caller's later change does not reach it.
    QCOMPARE(reinterpret_cast<uchar *>(last.image.data)[0], uchar(9));
    plugin.setLastFrameInvalid();
    QVERIFY(!plugin.lastFrameCopy().isValid());
}

// On the dashboard the plug-in lets go of the last screen's study, file and
// frame, so that they do not stay for the rest of the day; never while a job
// of its own or a document save of the study still writes into them.
void TestPluginBase::closedWorkReleased_data()
{
    QTest::addColumn<QString>("busy");
    QTest::addColumn<bool>("released");
    QTest::newRow("nothing under way") << QString() << true;
    QTest::newRow("a save of the study finished") << QStringLiteral("finished save") << true;
    QTest::newRow("a save of the study under way") << QStringLiteral("save") << false;
    QTest::newRow("a job of the plug-in under way") << QStringLiteral("job") << false;
}

void TestPluginBase::closedWorkReleased()
{
    QFETCH(QString, busy);
    QFETCH(bool, released);
    TestPlugin plugin;
    QPointer<StudyEntity> study = new StudyEntity;
    plugin.setCurrentStudy(study);
    plugin.setCurrentStudyFile(study->createStudyFile(QStringLiteral("clip.mp4")));
    plugin.onFrameReceived(cv::Mat(480, 640, CV_8UC4, cv::Scalar::all(7)), 1.0, true);

    // A document save watched by the study, as storeDocumentAsync makes it.
    QPromise<bool> save;
    QFutureWatcher<bool> *watcher = nullptr;
    if (busy.endsWith(QLatin1String("save"))) {
        // The watcher is a child of the study, which ties the save to this study.
        watcher = new QFutureWatcher<bool>(study);
        watcher->setFuture(save.future());
        save.start();
    }
    if (busy == QLatin1String("finished save")) {
        save.finish();
        QTRY_VERIFY(watcher->isFinished());
    }
    // Holds the job under way until the test releases the semaphore; the 10 second limit ends the
    // job even if that never happens.
    QSemaphore jobGoes;
    bool jobDone = false;
    if (busy == QLatin1String("job"))
        plugin.runBoolJob([&jobGoes]() { return jobGoes.tryAcquire(1, 10000); }, [&jobDone](bool) { jobDone = true; });

    // The release is all or nothing: when refused, the study, its file and the frame all stay.
    QCOMPARE(plugin.releaseClosedWork(), released);
    QCOMPARE(plugin.currentStudy() == nullptr, released);
    QCOMPARE(plugin.currentStudyFile() == nullptr, released);
    QCOMPARE(plugin.lastFrameCopy().isValid(), !released);
    if (released) {
        // The study is the QML side's again, to collect.
        QCOMPARE(study->parent(), nullptr);
        delete study;
        return;
    }
    QCOMPARE(study->parent(), &plugin);
    // Once the work is over, the next release takes it all.
    save.finish();
    jobGoes.release();
    // Waits for the job's callback in the job row only; the other rows pass at once, as they do
    // below when there is no watcher.
    QTRY_VERIFY(busy != QLatin1String("job") || jobDone);
    QTRY_VERIFY(!watcher || watcher->isFinished());
    QVERIFY(plugin.releaseClosedWork());
    QCOMPARE(plugin.currentStudy(), nullptr);
    QVERIFY(!plugin.lastFrameCopy().isValid());
    delete study;
}

QTEST_GUILESS_MAIN(TestPluginBase)
#include "tst_plugin.moc"
