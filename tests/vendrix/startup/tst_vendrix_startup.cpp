#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

#include <unistd.h>

// `vendrix` started as a child with a fresh home: it brings the suite up in
// order (data root, log, archive, the login screen, then the plug-ins; with
// an automatic login the plug-ins before the dashboard), and a quit request
// by signal runs the whole shut-down (lock gone, archive backed up, log
// closed, exit code 0). A start that stops before its window ends with its
// message and its own exit status, never by a signal.
class TestVendrixStartup : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QTemporaryDir m_lock;

    QString dataRoot() const { return m_home.path() + QStringLiteral("/.local/share/Vendrix5"); }
    QString lockFile() const { return m_lock.path() + QStringLiteral("/.vendrix/vendrix.lock"); }

    QProcessEnvironment environment(const QString &home) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.remove(QStringLiteral("VDX_ARCHIVE_PASSPHRASE"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Drawn by the software scene graph, which logs each frame it renders.
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop=true"));
        env.insert(QStringLiteral("VDX_LOCK_DIR"), m_lock.path() + QStringLiteral("/.vendrix"));
        return env;
    }

    // Starts the program, waits for its first screen and its plug-ins (the
    // carotid one is loaded last), checks the lock it holds, then asks it to
    // quit with SIGTERM. The exit code, or -1 / -2.
    int runVendrix(QString *output, const QString &home = QString())
    {
        QProcess p;
        p.setProcessEnvironment(environment(home.isEmpty() ? m_home.path() : home));
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(VDX_BIN_DIR "/vendrix"), {});
        if (!p.waitForStarted(10000))
            return -3;
        QByteArray seen;
        QElapsedTimer clock;
        clock.start();
        while (!(seen.contains("Screen loaded: ") && seen.contains("loaded plugin: VDX_Tamsel.so"))
               && p.state() == QProcess::Running && clock.elapsed() < 60000) {
            p.waitForReadyRead(200);
            seen += p.readAll();
        }
        if (p.state() == QProcess::Running) {
            m_lockSeen = QFileInfo::exists(lockFile());
            ::kill(pid_t(p.processId()), SIGTERM);
        }
        if (p.state() != QProcess::NotRunning && !p.waitForFinished(60000))
            return -1;
        *output = QString::fromLocal8Bit(seen + p.readAll());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }
    bool m_lockSeen = false;

    std::unique_ptr<QTemporaryDir> m_installation;

    static bool canUseMountNamespace()
    {
        return ::geteuid() == 0
               && QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("true")})
                      == 0;
    }

    static bool copyTree(const QString &from, const QString &to)
    {
        QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
            if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(path, target))
                return false;
        }
        return true;
    }

    static QString keyOf(const QString &root)
    {
        QFile keyFile(root + QStringLiteral("/archive.key"));
        return keyFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(keyFile.readAll()).trimmed() : QString();
    }

    static QString sqlcipherOn(const QString &root, const QString &script)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), root + QStringLiteral("/vdx5.db")});
        p.write(script.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAll());
    }

    QString sqlcipher(const QString &script)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), dataRoot() + QStringLiteral("/vdx5.db")});
        p.write(script.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAll());
    }

    QString key()
    {
        QFile keyFile(dataRoot() + QStringLiteral("/archive.key"));
        return keyFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(keyFile.readAll()).trimmed() : QString();
    }

    // Whether each of `expected` starts a line of `lines`, in this order.
    static bool inOrder(const QStringList &lines, const QStringList &expected)
    {
        qsizetype at = 0;
        for (const QString &want : expected) {
            while (at < lines.size() && !lines.at(at).startsWith(want))
                ++at;
            if (at == lines.size()) {
                qWarning().noquote() << "missing or out of order:" << want;
                return false;
            }
        }
        return true;
    }

    static QStringList messages(const QString &logText)
    {
        // Each line: time, level letter and "->", the message, [file:line].
        static const QRegularExpression line(QStringLiteral("^\\S+  \\S+ [DWICF]-> (.*?)( \\[[^\\]]*\\])?$"));
        QStringList out;
        for (const QString &l : logText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = line.match(l);
            if (m.hasMatch())
                out << m.captured(1);
        }
        return out;
    }

private slots:
    void firstStartCreatesEverything()
    {
        QString output;
        QCOMPARE(runVendrix(&output), 0);
        QVERIFY(m_lockSeen);
        QVERIFY(!QFileInfo::exists(lockFile()));
        for (const char *folder : {"log", "storage", "backup", "faulty", "dicom"})
            QVERIFY2(QFileInfo(dataRoot() + QLatin1Char('/') + QLatin1String(folder)).isDir(), folder);
        const QStringList logs = QDir(dataRoot() + QStringLiteral("/log")).entryList({QStringLiteral("*_log.txt")});
        QCOMPARE(logs.size(), 1);
        QFile log(dataRoot() + QStringLiteral("/log/") + logs.first());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromLocal8Bit(log.readAll());
        QVERIFY(text.startsWith(QStringLiteral("Software starter at: ")));
        QVERIFY(!text.contains(QStringLiteral("Initializing application data..."))); // before the log existed
        QVERIFY(output.contains(QStringLiteral("Initializing application data...")));

        // The start-up and shut-down lines, in this order: the login screen
        // needs none of the plug-ins, which come after its first frame.
        const QStringList lines = messages(text);
        QVERIFY(inOrder(lines,
                        {QStringLiteral("VENDRIX VERSION "), QStringLiteral("Running on"), QStringLiteral("UDI:"),
                         QStringLiteral("VDXCommon::init()"), QStringLiteral("Screen loaded: Login.qml"),
                         QStringLiteral("Frame rendered"), QStringLiteral("plugins dir: " VDX_BIN_DIR),
                         QStringLiteral("loaded plugin: VDX_Orlin.so"), QStringLiteral("loaded plugin: VDX_Tamsel.so"),
                         QStringLiteral("Quit requested by a signal"), QStringLiteral("VDXCommon::uninit()"),
                         QStringLiteral("Closing log file")}));
        QVERIFY(lines.last().startsWith(QStringLiteral("Closing log file")));
        // Issued after the log was closed: only on standard error.
        QVERIFY(output.contains(QStringLiteral("uninitAllModules DONE")));
        QVERIFY(!text.contains(QStringLiteral("uninitAllModules DONE")));
        QVERIFY(!output.contains(QStringLiteral("unloadPlugins DONE")));

        const QString k = key();
        QVERIFY(!k.isEmpty());
        const QString probe = QStringLiteral("PRAGMA user_version;\nSELECT count(*) FROM sqlite_master "
                                             "WHERE type = 'table' AND name NOT LIKE 'sqlite_%';\n"
                                             "SELECT name FROM plugins ORDER BY name;\n");
        // The twenty tables of the schema and the lists' two search tables.
        QCOMPARE(sqlcipher(QStringLiteral("PRAGMA key = '%1';\n").arg(k) + probe)
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({"501", "22", "Orlin_5", "Tamsel_5"}));
        QVERIFY(sqlcipher(probe).contains(QStringLiteral("file is encrypted or is not a database")));
        QCOMPARE(QDir(dataRoot() + QStringLiteral("/backup")).entryList({QStringLiteral("*_vdx5.db")}).size(), 1);
    }

    void secondStartKeepsTheArchive()
    {
        QCOMPARE(
            sqlcipher(QStringLiteral("PRAGMA key = '%1';\nINSERT INTO plugins VALUES ('u', 'n', 'v');\n").arg(key())),
            QString());
        QTest::qWait(1100); // a new second, so the second run gets its own log and backup
        QString output;
        QCOMPARE(runVendrix(&output), 0);
        QVERIFY(output.contains(QStringLiteral("Database file is consistent")));
        // The plug-ins found their rows; nothing was added.
        QCOMPARE(sqlcipher(QStringLiteral("PRAGMA key = '%1';\nSELECT count(*) FROM plugins;\n").arg(key())).trimmed(),
                 QStringLiteral("3"));
        QCOMPARE(QDir(dataRoot() + QStringLiteral("/log")).entryList({QStringLiteral("*_log.txt")}).size(), 2);
        QCOMPARE(QDir(dataRoot() + QStringLiteral("/backup")).entryList({QStringLiteral("*_vdx5.db")}).size(), 2);
    }

    // What a killed run left: a recording of a study that has no row yet,
    // the note of a folder it was writing beside the user's, a report folder
    // and a study storage folder moved aside. The next start keeps the
    // recording with its study and removes the rest, with their notes.
    void nextStartTidiesWhatAKilledRunLeft()
    {
        QCOMPARE(sqlcipher(QStringLiteral("PRAGMA key = '%1';\nINSERT INTO studies (id, id_vdx, plugin_uuid, "
                                          "study_type, creation_date, modification_date) VALUES (41, 'S41', 'u', 't', "
                                          "'2024-01-01T12:00:00', '2024-01-01T12:00:00');\n")
                               .arg(key())),
                 QString());
        const QDir root(dataRoot());
        QVERIFY(root.mkpath(QStringLiteral("storage/41")) && root.mkpath(QStringLiteral("pending")));
        const QString recording = root.filePath(QStringLiteral("storage/41/data_240101120000000.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=30", "-frames:v", "10",
                      "-c:v", "libx264", "-pix_fmt", "yuv420p", recording});
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        QTemporaryDir users;
        const QString staging = users.filePath(QStringLiteral("study.partial-ab12cd"));
        QVERIFY(QDir().mkpath(staging + QStringLiteral("/files")));
        const QString report = root.filePath(QStringLiteral("report_temp/vdx_report_ab12"));
        const QString aside = root.filePath(QStringLiteral("storage/9_20240101120000"));
        for (const QString &folder : {report, aside})
            QVERIFY(QDir().mkpath(folder));
        const auto leaveNote = [&](const QString &name, const QString &kind, const QString &path) {
            QFile note(root.filePath(QStringLiteral("pending/") + name));
            return note.open(QIODevice::WriteOnly)
                   && note.write(QStringLiteral("{\"kind\":\"%1\",\"path\":\"%2\"}").arg(kind, path).toUtf8()) > 0;
        };
        QVERIFY(leaveNote(QStringLiteral("00000000000001-1-0.note"), QStringLiteral("recording"), recording));
        QVERIFY(leaveNote(QStringLiteral("00000000000001-1-1.note"), QStringLiteral("remove"), staging));

        QString output;
        QCOMPARE(runVendrix(&output), 0);
        QCOMPARE(sqlcipher(QStringLiteral("PRAGMA key = '%1';\nSELECT name_prefix || '_' || id_vdx || '.' || ext FROM "
                                          "files WHERE study_id = 41;\n")
                               .arg(key()))
                     .trimmed(),
                 QStringLiteral("data_240101120000000.mp4"));
        QVERIFY(QFileInfo::exists(recording));
        for (const QString &gone : {staging, report, aside})
            QVERIFY2(!QFileInfo::exists(gone), qPrintable(gone));
        QVERIFY(QFileInfo::exists(users.path()));
        QCOMPARE(QDir(root.filePath(QStringLiteral("pending"))).entryList(QDir::Files), QStringList());
    }

    // Logged in by itself, the program shows the dashboard first: the
    // plug-ins are loaded before it, so that it shows their tiles.
    void automaticLoginLoadsThePluginsFirst()
    {
        QCOMPARE(sqlcipher(QStringLiteral("PRAGMA key = '%1';\nINSERT INTO operators (id, id_vdx, username, "
                                          "first_name, last_name, password, password_hint, permissions, active, "
                                          "creation_date, modification_date) VALUES (1, 'X1', 'first', 'F', 'L', "
                                          "'-', '', 15, 1, '2024-01-01', '2024-01-01');\n")
                               .arg(key())),
                 QString());
        QFile config(dataRoot() + QStringLiteral("/config.json"));
        QVERIFY(config.open(QIODevice::WriteOnly) && config.write("{\"AUTO_LOGIN\": true}") > 0);
        config.close();
        QString output;
        const int code = runVendrix(&output);
        QVERIFY(config.remove());
        QCOMPARE(code, 0);
        // Its first frame is the dashboard's: none showed an empty window
        // waiting for the plug-ins before.
        const QStringList lines = messages(output);
        QVERIFY(inOrder(lines,
                        {QStringLiteral("VDXCommon::init()"), QStringLiteral("plugins dir: "),
                         QStringLiteral("loaded plugin: VDX_Orlin.so"), QStringLiteral("loaded plugin: VDX_Tamsel.so"),
                         QStringLiteral("Screen loaded: Dashboard.qml"), QStringLiteral("Frame rendered")}));
        const auto firstAt = [&lines](const QString &prefix) {
            return std::find_if(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.startsWith(prefix); })
                   - lines.cbegin();
        };
        QVERIFY(firstAt(QStringLiteral("Frame rendered")) > firstAt(QStringLiteral("Screen loaded: Dashboard.qml")));
        QVERIFY(!output.contains(QStringLiteral("Screen loaded: Login.qml")));
    }

    // Every way a start stops before its window, each run ten times side by
    // side: the message and the stop's own exit status, never a signal, also
    // while the first screens' types are still being loaded ahead.
    void stopsAtStartUp_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message"); // part of what the start says
        QTest::newRow("damaged archive, no backup") << "damaged" << 1 << "is damaged and there is no backup";
        QTest::newRow("wrong pass phrase") << "wrong phrase" << 1 << "the pass phrase is wrong";
        QTest::newRow("empty pass phrase") << "empty phrase" << 1 << "archive.key is empty";
        QTest::newRow("newer archive refused") << "newer" << 0 << "ARCHIVE VERSION WARNING";
        QTest::newRow("read-only data root") << "read-only" << 1 << "cannot be written";
        QTest::newRow("full data root") << "full" << 1 << "No space left on device";
    }

    void stopsAtStartUp()
    {
        QFETCH(QString, fault);
        QFETCH(int, status);
        QFETCH(QString, message);
        const bool mounted = fault == QLatin1String("read-only") || fault == QLatin1String("full");
        if (mounted && !canUseMountNamespace())
            QSKIP("a read-only or full data root needs a mount namespace, which needs root");
        if (!m_installation) {
            // One installation, as a first start leaves it: its archive, its
            // pass phrase and one backup.
            m_installation = std::make_unique<QTemporaryDir>();
            QString output;
            QCOMPARE(runVendrix(&output, m_installation->path()), 0);
        }
        constexpr int kRuns = 10;
        std::vector<std::unique_ptr<QTemporaryDir>> homes;
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < kRuns; ++i) {
            homes.push_back(std::make_unique<QTemporaryDir>());
            const QString home = homes.back()->path();
            QVERIFY(copyTree(m_installation->path(), home));
            const QString root = home + QStringLiteral("/.local/share/Vendrix5");
            QProcessEnvironment env = environment(home);
            if (fault == QLatin1String("damaged")) {
                QVERIFY(QDir(root + QStringLiteral("/backup")).removeRecursively());
                QFile archive(root + QStringLiteral("/vdx5.db"));
                QVERIFY(archive.open(QIODevice::ReadWrite) && archive.seek(archive.size() - 4096));
                QCOMPARE(archive.write(QByteArray(4096, char(0xa5))), 4096);
            } else if (fault == QLatin1String("wrong phrase")) {
                env.insert(QStringLiteral("VDX_ARCHIVE_PASSPHRASE"), QStringLiteral("not the pass phrase"));
            } else if (fault == QLatin1String("empty phrase")) {
                QFile key(root + QStringLiteral("/archive.key"));
                QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
            } else if (fault == QLatin1String("newer")) {
                QCOMPARE(sqlcipherOn(
                             root, QStringLiteral("PRAGMA key = '%1';\nPRAGMA user_version = 502;\n").arg(keyOf(root))),
                         QString());
                QFile config(root + QStringLiteral("/config.json"));
                QVERIFY(config.open(QIODevice::WriteOnly) && config.write("{\"CHECK_DATABASE_VERSION\": true}") > 0);
                // The operator answers the warning with Cancel.
                env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VDX_ANSWER_BOX_LIBRARY));
            }
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->setProcessEnvironment(env);
            if (mounted) {
                // In a mount namespace of its own: the data root read-only,
                // or a copy of it on a small file system filled up.
                const QString prepare =
                    fault == QLatin1String("read-only")
                        ? QStringLiteral("mount --bind \"$ROOT\" \"$ROOT\" && mount -o remount,bind,ro \"$ROOT\"")
                        : QStringLiteral("cp -a \"$ROOT\" \"$ROOT.copy\" && mount -t tmpfs -o size=4m tmpfs "
                                         "\"$ROOT\" && cp -a \"$ROOT.copy/.\" \"$ROOT/\" && "
                                         "{ dd if=/dev/zero of=\"$ROOT/fill\" bs=4k 2>/dev/null; true; }");
                QProcessEnvironment inside = env;
                inside.insert(QStringLiteral("ROOT"), root);
                inside.insert(QStringLiteral("VENDRIX"), QStringLiteral(VDX_BIN_DIR "/vendrix"));
                p->setProcessEnvironment(inside);
                p->start(QStringLiteral("unshare"),
                         {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                          QStringLiteral("sh"), QStringLiteral("-c"),
                          prepare + QStringLiteral(" || exit 90; \"$VENDRIX\"; echo \"exit=$?\"")});
            } else {
                p->start(QStringLiteral(VDX_BIN_DIR "/vendrix"), {});
            }
            runs.push_back(std::move(p));
        }
        for (int i = 0; i < kRuns; ++i) {
            QProcess &p = *runs[size_t(i)];
            const bool ended = p.waitForFinished(120000);
            if (!ended)
                p.kill();
            p.waitForFinished(5000);
            const QString out = QString::fromLocal8Bit(p.readAll());
            int code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
            QString how = p.exitStatus() == QProcess::NormalExit ? QStringLiteral("exit status %1").arg(p.exitCode())
                                                                 : QStringLiteral("signal %1").arg(p.exitCode());
            if (mounted) {
                // The shell's own status for the program: above 128 for a signal.
                const qsizetype at = out.lastIndexOf(QLatin1String("exit="));
                code = at < 0 ? -1 : out.mid(at + 5).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
                how = code > 128 ? QStringLiteral("signal %1").arg(code - 128)
                                 : QStringLiteral("exit status %1").arg(code);
            }
            const QString story =
                QStringLiteral("run %1 of %2: %3%4\n%5")
                    .arg(i + 1)
                    .arg(kRuns)
                    .arg(how, ended ? QString() : QStringLiteral(" (still running after 120 s)"), out.right(3000));
            QVERIFY2(ended && code == status, qPrintable(story));
            QVERIFY2(out.contains(message), qPrintable(story));
        }
    }

    void uncreatableDataRootEndsWithMinusOne()
    {
        // A home below a plain file: no folder can be made there.
        QTemporaryDir base;
        QFile blocker(base.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString output;
        QCOMPARE(runVendrix(&output, blocker.fileName() + QStringLiteral("/home")), 255);
        QVERIFY(output.contains(QStringLiteral("Unable to access application data directory: ")));
    }
};

QTEST_GUILESS_MAIN(TestVendrixStartup)
#include "tst_vendrix_startup.moc"
