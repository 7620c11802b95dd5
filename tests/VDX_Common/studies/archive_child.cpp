// A second run of the program on the test's data root, for the tests that
// kill it or that need a restart:
//   save-loop <study> <operator>           saves documents until it is killed
//   die <step> <first|resave> <study> <operator>
//                                          the same, but kills itself (SIGKILL)
//                                          at that step of the first such save
//   reset <operator> <code>                one support reset; prints
//                                          "accepted" or "refused"
//   record <study> <operator> <row 0|1> <frames>
//                                          records a new media file of the study
//                                          at 30 frames a second as the player
//                                          does (with its row written first when
//                                          1), prints "path <file>", then
//                                          "handed <frames>", and goes on until
//                                          it is killed, or until it reads the
//                                          line "stop": it then stops as the
//                                          screen does, stores the file's row
//                                          and prints "stored <result>"
//   create <study|-1> <operator> <source> [<step>|-<bytes>] [hold]
//                                          adds the source to the study (-1: a
//                                          new study); dies (SIGKILL) at the
//                                          step, or when it writes beyond the
//                                          bytes; prints "done <result>"
//   export <study> <operator> <folder> <bytes> [hold]
//                                          exports the study, dying when it
//                                          writes beyond the bytes
//   resave <study> <document> <operator> <value>
//                                          saves the document with the new
//                                          value, held between its seal and its
//                                          commit: prints "sealed", goes on
//                                          once it reads a line, and prints
//                                          "saved <result>"
// With "hold", the child does not die where it would: it prints "held" and
// waits there, still writing, until it is killed (or its input closed).
// It prints "ready" once the archive is open, and the document and value of
// every save just before the save.

#include "../fakes/testplugin.h"
#include "model/studyentity.h"
#include "model/studyfile.h"
#include "model/user.h"
#include "plugin/studycreation_p.h"
#include "services/authenticationmanager.h"
#include "services/settingsmanager.h"
#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/documentfiles.h"
#include "video/mdkencoder.h"
#include "video/videoregistration.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>

#include <opencv2/imgproc.hpp>

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

enum class Kind { First, Resave };
Kind g_current = Kind::First;

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int saveLoop(int studyId, const QString &dieAt, const QString &dieKind)
{
    if (!dieAt.isEmpty()) {
        const storage::DocumentWriteStep step = dieAt == QLatin1String("Sealed") ? storage::DocumentWriteStep::Sealed
                                                : dieAt == QLatin1String("Publishing")
                                                    ? storage::DocumentWriteStep::Publishing
                                                    : storage::DocumentWriteStep::Published;
        const Kind kind = dieKind == QLatin1String("first") ? Kind::First : Kind::Resave;
        storage::setDocumentWriteObserver([step, kind](storage::DocumentWriteStep now) {
            if (now == step && g_current == kind)
                std::raise(SIGKILL);
        });
    }
    TestPlugin plugin;
    StudyEntity study;
    if (!study.loadWithFactory(&plugin, studyId))
        return 5;
    say(QStringLiteral("ready"));
    for (int round = 1;; ++round) {
        g_current = Kind::First;
        auto *fresh = new AlphaDocument();
        // Unique over every run of the child, so a value names one save.
        fresh->m_value = double(QCoreApplication::applicationPid()) * 1000 + round;
        study.addDocument(fresh);
        say(QStringLiteral("first ") + QString::number(fresh->m_value, 'f', 1));
        fresh->save();

        const QList<StudyDocument *> docs = study.documentList();
        auto *doc = qobject_cast<AlphaDocument *>(docs.at(QRandomGenerator::global()->bounded(int(docs.size()))));
        if (!doc || doc->id() == -1 || !doc->load(doc->id()))
            continue;
        g_current = Kind::Resave;
        doc->m_value += 0.5;
        say(QStringLiteral("resave %1 ").arg(doc->id()) + QString::number(doc->m_value, 'f', 1));
        doc->save();
    }
}

// Waits, in the middle of its write, until its input is closed.
void holdUntilClosed()
{
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
}

// The line "stop" has arrived on the input; never waits.
bool stopAsked()
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0)
        return false;
    char line[64];
    return std::fgets(line, sizeof line, stdin) && qstrncmp(line, "stop", 4) == 0;
}

int resave(int studyId, int documentId, double value)
{
    TestPlugin plugin;
    StudyEntity study;
    if (!study.loadWithFactory(&plugin, studyId))
        return 5;
    AlphaDocument *doc = nullptr;
    for (StudyDocument *d : study.documentList())
        if (d->id() == documentId)
            doc = qobject_cast<AlphaDocument *>(d);
    if (!doc || !doc->load(documentId))
        return 6;
    storage::setDocumentWriteObserver([](storage::DocumentWriteStep step) {
        if (step != storage::DocumentWriteStep::Sealed)
            return;
        say(QStringLiteral("sealed"));
        char line[64];
        if (!std::fgets(line, sizeof line, stdin))
            std::raise(SIGKILL);
    });
    doc->m_value = value;
    say(QStringLiteral("saved %1").arg(doc->save() ? 1 : 0));
    return 0;
}

int reset(int operatorId, const QString &code)
{
    User user;
    if (!user.loadInternal(operatorId))
        return 5;
    say(user.resetPassword(code, QStringLiteral("After1!restart")) ? QStringLiteral("accepted")
                                                                   : QStringLiteral("refused"));
    return 0;
}

void holdAtLimit(int)
{
    const char held[] = "held\n";
    if (::write(STDOUT_FILENO, held, sizeof held - 1) < 0) {
        // The caller waits for the line, and times out.
    }
    holdUntilClosed();
}

// Writing beyond `bytes` ends the process (SIGXFSZ) in the middle of that
// write, as a kill would; with `hold`, the process waits there instead.
void dieBeyond(qint64 bytes, bool hold = false)
{
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (hold)
        std::signal(SIGXFSZ, holdAtLimit);
    const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
    setrlimit(RLIMIT_FSIZE, &limit);
}

cv::Mat movingBar(int index)
{
    cv::Mat frame(240, 320, CV_8UC4, cv::Scalar(40, 80, 120, 255));
    cv::rectangle(frame, cv::Rect((index * 5) % 300, 60, 20, 120), cv::Scalar(250, 250, 250, 255), cv::FILLED);
    return frame;
}

int record(int studyId, bool rowFirst, int frames)
{
    TestPlugin plugin;
    StudyEntity study;
    if (!study.loadWithFactory(&plugin, studyId))
        return 5;
    StudyFile *file = study.addStudyFile(QStringLiteral("data.mp4"));
    if (rowFirst && !file->save())
        return 6;
    const QString path = study.filePath(file->computePath());
    MdkEncoder recorder;
    recorder.setFrameRate(30.0);
    recorder.setOutputFile(QUrl::fromLocalFile(path));
    recorder.initializeEncoder();
    recorder.startRecording();
    say(QStringLiteral("path ") + path);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; !stopAsked(); ++i) {
        // At the source's pace, as a grabber delivers them.
        const qint64 due = i * 1000 / 30;
        if (clock.elapsed() < due)
            QThread::msleep(due - clock.elapsed());
        cv::Mat frame = movingBar(i);
        recorder.receiveFrame(frame, 30.0, i * 1000.0 / 30.0);
        if (i + 1 == frames)
            say(QStringLiteral("handed %1").arg(frames));
    }
    // As the screen does: the file's row once the recording is whole.
    QEventLoop closed;
    QObject::connect(&recorder, &MdkEncoder::fileClosed, &closed, &QEventLoop::quit);
    recorder.stopRecording();
    closed.exec();
    say(QStringLiteral("stored %1").arg(rowFirst || file->save() ? 1 : 0));
    return 0;
}

int create(int studyId, int operatorId, const QString &source, const QString &dieAt, bool hold)
{
    using vdx::creation::CreationStep;
    if (dieAt.startsWith(QLatin1Char('-'))) {
        dieBeyond(dieAt.mid(1).toLongLong(), hold);
    } else if (!dieAt.isEmpty()) {
        const CreationStep step = dieAt == QLatin1String("MediumWritten")   ? CreationStep::MediumWritten
                                  : dieAt == QLatin1String("MediumInPlace") ? CreationStep::MediumInPlace
                                                                            : CreationStep::RowCommitted;
        vdx::creation::setCreationObserver([step, hold](CreationStep now) {
            if (now != step)
                return;
            if (!hold)
                std::raise(SIGKILL);
            say(QStringLiteral("held"));
            holdUntilClosed();
        });
    }
    TestPlugin plugin;
    StudyEntity study;
    const bool fresh = studyId < 0;
    if (fresh) {
        study.setPluginUUID(plugin.getPluginUUID().toString());
        study.setStudyType(plugin.getPluginType());
        study.setCreatorId(operatorId);
    } else if (!study.loadWithFactory(&plugin, studyId)) {
        return 5;
    }
    QEventLoop loop;
    bool result = false;
    QObject::connect(&plugin, &VDXPluginInterface::studyCreateComplete, &loop, [&](bool ok) {
        result = ok;
        loop.quit();
    });
    say(QStringLiteral("ready"));
    if (!plugin.createStudy(&study, {QUrl::fromLocalFile(source).toString()}, fresh, false))
        return 6;
    loop.exec();
    say(QStringLiteral("done %1").arg(result ? 1 : 0));
    return 0;
}

int exportTo(int studyId, const QString &folder, qint64 bytes, bool hold)
{
    TestPlugin plugin;
    StudyEntity study;
    if (!study.loadWithFactory(&plugin, studyId))
        return 5;
    QEventLoop loop;
    QObject::connect(&plugin, &VDXPluginInterface::studyExportComplete, &loop, &QEventLoop::quit);
    say(QStringLiteral("ready"));
    dieBeyond(bytes, hold);
    plugin.exportStudy(QUrl::fromLocalFile(folder), &study);
    loop.exec();
    say(QStringLiteral("done"));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    SettingsManager::init(nullptr);
    AuthenticationManager::init(nullptr);
    if (!storage::createDataDirs() || !storage::initDatabase())
        return 4;
    int rc = 2;
    const QString mode = args.first();
    if (mode == QLatin1String("save-loop") && args.size() == 3) {
        AuthenticationManager::instance()->setLoggedOperator(args.at(2).toInt(), QStringLiteral("child"), 15);
        rc = saveLoop(args.at(1).toInt(), QString(), QString());
    } else if (mode == QLatin1String("die") && args.size() == 5) {
        AuthenticationManager::instance()->setLoggedOperator(args.at(4).toInt(), QStringLiteral("child"), 15);
        rc = saveLoop(args.at(3).toInt(), args.at(1), args.at(2));
    } else if (mode == QLatin1String("reset") && args.size() == 3) {
        rc = reset(args.at(1).toInt(), args.at(2));
    } else if (mode == QLatin1String("record") && args.size() == 5) {
        vdx::registerVideoTypes();
        AuthenticationManager::instance()->setLoggedOperator(args.at(2).toInt(), QStringLiteral("child"), 15);
        rc = record(args.at(1).toInt(), args.at(3) == QLatin1String("1"), args.at(4).toInt());
    } else if (mode == QLatin1String("create") && args.size() >= 4 && args.size() <= 6) {
        AuthenticationManager::instance()->setLoggedOperator(args.at(2).toInt(), QStringLiteral("child"), 15);
        rc = create(args.at(1).toInt(), args.at(2).toInt(), args.at(3), args.value(4),
                    args.value(5) == QLatin1String("hold"));
    } else if (mode == QLatin1String("export") && (args.size() == 5 || args.size() == 6)) {
        AuthenticationManager::instance()->setLoggedOperator(args.at(2).toInt(), QStringLiteral("child"), 15);
        rc = exportTo(args.at(1).toInt(), args.at(3), args.at(4).toLongLong(), args.value(5) == QLatin1String("hold"));
    } else if (mode == QLatin1String("resave") && args.size() == 5) {
        AuthenticationManager::instance()->setLoggedOperator(args.at(3).toInt(), QStringLiteral("child"), 15);
        rc = resave(args.at(1).toInt(), args.at(2).toInt(), args.at(4).toDouble());
    }
    AuthenticationManager::uninit();
    storage::closeDatabase();
    SettingsManager::uninit();
    return rc;
}
