#pragma once

// Small fixtures shared by the library's storage, model and service tests.

#include "storage/configmap.h"
#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/pendingwrites.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

namespace vdxtest {

// A data root of its own for one test case: XDG_DATA_HOME points into a
// temporary folder that is removed afterwards.
class FreshDataRoot
{
public:
    FreshDataRoot()
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
        QDir().mkpath(storage::getDataDirPath());
    }
    ~FreshDataRoot() { qunsetenv("XDG_DATA_HOME"); }
    QString home() const { return m_dir.path(); }
    QString root() const { return storage::getDataDirPath(); }

private:
    QTemporaryDir m_dir;
};

// Collects every message text while alive (the previous handler is restored).
class MessageCapture
{
public:
    MessageCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(handler);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker l(&m_mutex);
        return m_lines;
    }
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &line : lines())
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }
    bool contains(const QString &part) const
    {
        for (const QString &line : lines())
            if (line.contains(part))
                return true;
        return false;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg)
    {
        if (s_current) {
            QMutexLocker l(&s_current->m_mutex);
            s_current->m_lines << msg;
        }
    }
    inline static MessageCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// A note of the write of `path` as a run killed during that write leaves it:
// the bytes the writer noted, under the name it gave them, held by nobody.
// (This process's own writer holds its note for as long as it lives, so a
// note that it merely never forgets is one of a run that is still at work.)
inline void leaveNote(storage::PendingKind kind, const QString &path)
{
    const QDir dir(storage::pendingWritesDirPath());
    const QStringList before = dir.entryList(QDir::Files | QDir::Hidden);
    QString name;
    QByteArray bytes;
    {
        const storage::PendingWrite writer(kind, path);
        QVERIFY(writer.isNoted());
        for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden))
            if (!before.contains(entry))
                name = entry;
        QFile note(dir.filePath(name));
        QVERIFY(note.open(QIODevice::ReadOnly));
        bytes = note.readAll();
    }
    QFile note(dir.filePath(name));
    QVERIFY(note.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    QCOMPARE(note.write(bytes), bytes.size());
}

// Runs the `sqlcipher` command-line tool on `file` with `script` on its input.
inline QString runSqlcipher(const QString &file, const QString &script, int *exitCode = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), file});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAll());
}

// Drops the schema entries of the archive open on `q` that `condition` (on
// the columns of sqlite_master) names; false at the first that fails.
inline bool dropSchemaEntries(QSqlQuery &q, const QString &condition)
{
    QStringList drops;
    if (!q.exec(QStringLiteral("SELECT 'DROP ' || type || ' \"' || name || '\"' FROM sqlite_master WHERE ")
                + condition))
        return false;
    while (q.next())
        drops << q.value(0).toString();
    for (const QString &drop : std::as_const(drops))
        if (!q.exec(drop))
            return false;
    return true;
}

// The condition on sqlite_master that names the lists' search tables, the
// triggers and views that keep them and the indexes of identifiers of
// another form than the suite's: an archive without them is one as the
// programs before them left it.
inline QString listSearchEntries()
{
    return QStringLiteral("type IN ('trigger', 'view') OR name IN ('patient_name_grams', 'search_positions', "
                          "'studies_other_id_index', 'documents_other_id_index')");
}

inline QString quotedKey(const QString &phrase)
{
    QString q = phrase;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("PRAGMA key = '%1';\n").arg(q);
}

} // namespace vdxtest
