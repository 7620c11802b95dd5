#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// `vendrix` started with a fresh home makes its data root, log and archive
// and shuts down in order.
class TestVendrixStartup : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    QString dataRoot() const { return m_home.path() + QStringLiteral("/.local/share/Vendrix5"); }

    int runVendrix(QString *output)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.remove(QStringLiteral("VDX_ARCHIVE_PASSPHRASE"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(VDX_BIN_DIR "/vendrix"), {});
        if (!p.waitForFinished(60000))
            return -1;
        *output = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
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

private slots:
    void firstStartCreatesEverything()
    {
        QString output;
        QCOMPARE(runVendrix(&output), 0);
        for (const char *folder : {"log", "storage", "backup", "faulty", "dicom"})
            QVERIFY2(QFileInfo(dataRoot() + QLatin1Char('/') + QLatin1String(folder)).isDir(), folder);
        const QStringList logs = QDir(dataRoot() + QStringLiteral("/log")).entryList({QStringLiteral("*_log.txt")});
        QCOMPARE(logs.size(), 1);
        QFile log(dataRoot() + QStringLiteral("/log/") + logs.first());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLocal8Bit(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.first().startsWith(QStringLiteral("Software starter at: ")));
        QVERIFY(lines.last().contains(QStringLiteral("D-> Closing log file")));
        QVERIFY(output.contains(QStringLiteral("D-> Log file closed")));

        QFile keyFile(dataRoot() + QStringLiteral("/archive.key"));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        QCOMPARE(keyFile.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        const QString key = QString::fromUtf8(keyFile.readAll()).trimmed();
        const QString probe = QStringLiteral("PRAGMA user_version;\nSELECT count(*) FROM sqlite_master "
                                             "WHERE type = 'table' AND name NOT LIKE 'sqlite_%';\n");
        QCOMPARE(sqlcipher(QStringLiteral("PRAGMA key = '%1';\n").arg(key) + probe)
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({"501", "20"}));
        QVERIFY(sqlcipher(probe).contains(QStringLiteral("file is encrypted or is not a database")));
        QCOMPARE(QDir(dataRoot() + QStringLiteral("/backup")).entryList({QStringLiteral("*_vdx5.db")}).size(), 1);
    }

    void secondStartKeepsTheArchive()
    {
        QFile keyFile(dataRoot() + QStringLiteral("/archive.key"));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        const QString key = QString::fromUtf8(keyFile.readAll()).trimmed();
        QCOMPARE(sqlcipher(QStringLiteral("PRAGMA key = '%1';\nINSERT INTO plugins VALUES ('u', 'n', 'v');\n").arg(key)),
                 QString());
        QTest::qWait(1100);  // a new second, so the second run gets its own log and backup
        QString output;
        QCOMPARE(runVendrix(&output), 0);
        QVERIFY(output.contains(QStringLiteral("Database file is consistent")));
        QCOMPARE(sqlcipher(QStringLiteral("PRAGMA key = '%1';\nSELECT count(*) FROM plugins;\n").arg(key)).trimmed(),
                 QStringLiteral("1"));
        QCOMPARE(QDir(dataRoot() + QStringLiteral("/log")).entryList({QStringLiteral("*_log.txt")}).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestVendrixStartup)
#include "tst_vendrix_startup.moc"
