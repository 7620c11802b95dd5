// A second run of the program on the test's data root, for the tests that
// kill it or that need a restart:
//   save-loop <study> <operator>           saves documents until it is killed
//   die <step> <first|resave> <study> <operator>
//                                          the same, but kills itself (SIGKILL)
//                                          at that step of the first such save
//   reset <operator> <code>                one support reset; prints
//                                          "accepted" or "refused"
// It prints "ready" once the archive is open, and the document and value of
// every save just before the save.

#include "../fakes/testplugin.h"
#include "model/studyentity.h"
#include "model/user.h"
#include "services/authenticationmanager.h"
#include "services/settingsmanager.h"
#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/documentfiles.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <csignal>
#include <cstdio>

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
            : dieAt == QLatin1String("Publishing")                             ? storage::DocumentWriteStep::Publishing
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

int reset(int operatorId, const QString &code)
{
    User user;
    if (!user.loadInternal(operatorId))
        return 5;
    say(user.resetPassword(code, QStringLiteral("After1!restart")) ? QStringLiteral("accepted")
                                                                    : QStringLiteral("refused"));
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
    SettingsManager::init(nullptr, nullptr);
    AuthenticationManager::init(nullptr, nullptr);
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
    }
    AuthenticationManager::uninit();
    storage::closeDatabase();
    SettingsManager::uninit();
    return rc;
}
