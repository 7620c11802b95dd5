#include "../archivefixture/archivefixture.h"
#include "model/passwordhash.h"
#include "model/user.h"
#include "model/vdxquerymodel.h"

// Operators, their rights and every login path.
class TestAuth : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<vdxtest::Archive> m_archive;
    using A = vdxtest::Archive;

    static AuthenticationManager *auth() { return AuthenticationManager::instance(); }

    static void configure(const QJsonObject &config)
    {
        QFile f(SettingsManager::configFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(config).toJson());
        f.close();
        settingsManager()->loadSettingsFromJson();
    }

    static QString storedPassword(int id)
    {
        return A::scalar(QStringLiteral("SELECT password FROM operators WHERE id = %1").arg(id)).toString();
    }

    // An operator with a password, made by a logged administrator.
    static int makeOperator(const QString &name, const QString &password, quint32 permissions, bool active = true)
    {
        const int id = A::addOperator(name, name, QStringLiteral("Last"), permissions, active);
        A::exec(QStringLiteral("UPDATE operators SET password = ?, password_hint = ? WHERE id = ?"),
                {vdx::password::hash(password), QStringLiteral("hint of ") + name, id});
        return id;
    }

    // One support reset in a second run of the program on the same data root.
    static QString resetInNewRun(int operatorId, const QString &code)
    {
        QProcess child;
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vdx_archive_child"),
                    {QStringLiteral("reset"), QString::number(operatorId), code});
        if (!child.waitForFinished(30000) || child.exitCode() != 0)
            return QStringLiteral("child failed: ") + QString::fromLocal8Bit(child.readAllStandardError());
        return QString::fromLatin1(child.readAllStandardOutput()).trimmed();
    }

private slots:
    void initTestCase()
    {
        m_archive = std::make_unique<vdxtest::Archive>(QJsonObject{{"PASSWORD_RESET_SECRET", "#"}});
        QVERIFY(m_archive->ok);
    }
    void cleanupTestCase() { m_archive.reset(); }
    void init() { auth()->logout(); }

    void passwordForms()
    {
        const QString stored = vdx::password::hash(QStringLiteral("Pässwörd1!"));
        QVERIFY(stored.startsWith(QStringLiteral("pbkdf2-sha256$")));
        QVERIFY(stored != vdx::password::hash(QStringLiteral("Pässwörd1!")));
        bool legacy = true;
        QVERIFY(vdx::password::verify(QStringLiteral("Pässwörd1!"), stored, &legacy));
        QVERIFY(!legacy);
        // Characters outside Latin-1 are kept apart, unlike the old digest.
        QVERIFY(!vdx::password::verify(QStringLiteral("P\u0101sswörd1!"), stored));
        QVERIFY(!vdx::password::verify(QStringLiteral("x"), QStringLiteral("pbkdf2-sha256$1$00$00")));
        QVERIFY(!vdx::password::verify(QString(), QString()));
        const QString md5 = vdx::password::md5Hex(QStringLiteral("old"));
        QCOMPARE(md5.size(), 32);
        QVERIFY(vdx::password::verify(QStringLiteral("old"), md5, &legacy));
        QVERIFY(legacy);
    }

    void firstAdministrator()
    {
        QVERIFY(!auth()->isUserAccountPresent());
        QVERIFY(auth()->isFirstLogin());
        // A failing password step leaves no operator behind.
        QVERIFY(A::exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF password ON operators BEGIN SELECT "
                                       "RAISE(ABORT, 'refused'); END")));
        User failed;
        QVERIFY(!failed.createFirstAdminUser("Ada", "Admin", "admin", "Secret1!", "the hint"));
        QCOMPARE(failed.id(), -1);
        QCOMPARE(A::scalar(QStringLiteral("SELECT COUNT(*) FROM operators")).toInt(), 0);
        QVERIFY(A::exec(QStringLiteral("DROP TRIGGER refuse")));

        User admin;
        QVERIFY(admin.createFirstAdminUser("Ada", "Admin", "admin", "Secret1!", "the hint"));
        QVERIFY(admin.id() > 0);
        QCOMPARE(A::scalar(QStringLiteral("SELECT permissions FROM operators")).toInt(), 15);
        QVERIFY(storedPassword(admin.id()).startsWith(QStringLiteral("pbkdf2-sha256$")));
        User second;
        QVERIFY(!second.createFirstAdminUser("B", "B", "bbbbb", "Secret1!", ""));
        QVERIFY(auth()->isUserAccountPresent());
    }

    void loginAndHint()
    {
        QVERIFY(!auth()->login(QStringLiteral("admin"), QStringLiteral("wrong")));
        QVERIFY(!auth()->isLoggedIn());
        QCOMPARE(auth()->username(), QStringLiteral("anonymous"));
        QCOMPARE(auth()->getPasswordHint(QStringLiteral("admin")), QStringLiteral("the hint"));
        QVERIFY(auth()->isLoginUserAdmin(QStringLiteral("admin")));
        QVERIFY(!auth()->isLoginUserAdmin(QStringLiteral("nobody")));
        QVERIFY(auth()->login(QStringLiteral("admin"), QStringLiteral("Secret1!")));
        QVERIFY(auth()->isAdmin() && auth()->canReadArchives() && auth()->canWriteArchives()
                && auth()->canEditSettings());
        QCOMPARE(auth()->getLoggedUser()->username(), QStringLiteral("admin"));
        QVERIFY(!auth()->isFirstLogin());
        // A failed login leaves the operator logged in before.
        QVERIFY(!auth()->login(QStringLiteral("admin"), QStringLiteral("nope")));
        QVERIFY(auth()->isLoggedIn());
        auth()->logout();
        QVERIFY(!auth()->getLoggedUser());
        QVERIFY(!auth()->canReadArchives());
        QVERIFY(auth()->isCurrentLogged(-1));
    }

    void legacyDigestUpgradedOnce()
    {
        const int id = A::addOperator(QStringLiteral("veteran"), "Old", "Timer", 4);
        A::exec(QStringLiteral("UPDATE operators SET password = ? WHERE id = ?"),
                {vdx::password::md5Hex("OldPass1!"), id});
        QVERIFY(!auth()->login(QStringLiteral("veteran"), QStringLiteral("oldpass1!")));
        QVERIFY(auth()->login(QStringLiteral("veteran"), QStringLiteral("OldPass1!")));
        QVERIFY(storedPassword(id).startsWith(QStringLiteral("pbkdf2-sha256$")));
        auth()->logout();
        QVERIFY(auth()->login(QStringLiteral("veteran"), QStringLiteral("OldPass1!")));
    }

    void inactiveOperatorRefusedEverywhere()
    {
        const int id = makeOperator(QStringLiteral("sleeper"), QStringLiteral("Sleep1!x"), 15, false);
        QVERIFY(!auth()->login(QStringLiteral("sleeper"), QStringLiteral("Sleep1!x")));
        A::logAs(AuthenticationManager::IsAdmin);
        QVERIFY(settingsManager()->setAdvancedSettings({{"require_login_password", false}}));
        auth()->logout();
        QVERIFY(!auth()->loginWithoutPassword(QStringLiteral("sleeper")));
        configure({{"PASSWORD_RESET_SECRET", "#"}, {"AUTO_LOGIN", true}});
        QVERIFY(!auth()->login(id));
        QVERIFY(!auth()->isLoggedIn());
        QVERIFY(auth()->loginWithoutPassword(QStringLiteral("admin")));
        QVERIFY(!auth()->usersList().toStringList().contains(QStringLiteral("sleeper")));
        settingsManager()->resetAdvancedSettings();
        configure({{"PASSWORD_RESET_SECRET", "#"}});
    }

    void passwordlessAndIdLoginNeedTheirSetting()
    {
        QVERIFY(!auth()->loginWithoutPassword(QStringLiteral("admin")));
        QVERIFY(!auth()->login(1));
        configure({{"PASSWORD_RESET_SECRET", "#"}, {"AUTO_LOGIN", true}});
        QVERIFY(auth()->login(1));
        QCOMPARE(auth()->username(), QStringLiteral("admin"));
        QVERIFY(!auth()->login(9999));
        QVERIFY(!auth()->isLoggedIn());
        configure({{"PASSWORD_RESET_SECRET", "#"}});
    }

    void resetWithSupportCode()
    {
        User admin;
        QVERIFY(admin.loadInternal(1));
        const QString userCode = admin.getUserCode();
        QCOMPARE(userCode.size(), 6);
        QVERIFY(!storedPassword(1).contains(userCode));
        // What support computes from the user code and the shared secret.
        const QString code = vdx::password::md5Hex(userCode + QStringLiteral("#")).right(4);
        QCOMPARE(admin.getResetCode(), code);
        QVERIFY(User::staticMetaObject.indexOfMethod("getResetCode()") < 0);

        QVERIFY(!admin.resetPassword(QStringLiteral("zzzz"), QStringLiteral("New1!pass")));
        QCOMPARE(admin.remainingResetTries(), User::kResetTries - 1);
        QVERIFY(admin.resetPassword(code.toUpper(), QStringLiteral("New1!pass")));
        QVERIFY(auth()->getPasswordHint(QStringLiteral("admin")).isEmpty());
        QVERIFY(admin.getUserCode() != userCode);
        QVERIFY(auth()->login(QStringLiteral("admin"), QStringLiteral("New1!pass")));
        QCOMPARE(admin.remainingResetTries(), User::kResetTries);

        // After the limit even the right code is refused, and a restart of
        // the program gives no new tries: the count is stored.
        const QString next = admin.getResetCode();
        const QString wrong = QStringLiteral("0000") == next ? QStringLiteral("1111") : QStringLiteral("0000");
        QCOMPARE(resetInNewRun(1, wrong), QStringLiteral("refused"));
        QCOMPARE(admin.remainingResetTries(), User::kResetTries - 1);
        for (int i = 1; i < User::kResetTries; ++i)
            QVERIFY(!admin.resetPassword(wrong, QStringLiteral("X1!xxxxx")));
        QCOMPARE(admin.remainingResetTries(), 0);
        QVERIFY(!admin.resetPassword(next, QStringLiteral("X1!xxxxx")));
        QCOMPARE(resetInNewRun(1, next), QStringLiteral("refused"));
        QVERIFY(auth()->login(QStringLiteral("admin"), QStringLiteral("New1!pass")));

        // Only administrators, and only while a secret is configured.
        const int plainId = makeOperator(QStringLiteral("plainop"), QStringLiteral("Plain1!x"), 4);
        User plain;
        QVERIFY(plain.loadInternal(plainId));
        QVERIFY(!plain.resetPassword(plain.getResetCode(), QStringLiteral("Other1!x")));
        configure({});
        QVERIFY(admin.getResetCode().isEmpty());
        configure({{"PASSWORD_RESET_SECRET", "#"}});
    }

    void resetSecretNeverLogged()
    {
        vdxtest::MessageCapture capture;
        configure({{"PASSWORD_RESET_SECRET", "s3cr3t-value"}});
        QVERIFY(capture.contains(QStringLiteral("PASSWORD_RESET_SECRET")));
        QVERIFY(!capture.contains(QStringLiteral("s3cr3t-value")));
        configure({{"PASSWORD_RESET_SECRET", "#"}});
    }

    void operatorRules()
    {
        QVERIFY(auth()->login(QStringLiteral("admin"), QStringLiteral("New1!pass")));
        User *me = auth()->getLoggedUser();
        QVERIFY(!me->setPermissions(User::CAN_READ_ARCHIVES));
        QVERIFY(!me->remove());

        User clerk;
        clerk.setUsername(QStringLiteral("clerk1"));
        clerk.setFirst_name(QStringLiteral("Cle"));
        QVERIFY(clerk.save());
        QVERIFY(clerk.setPassword(QStringLiteral("Clerk1!x"), QStringLiteral("h")));
        QVERIFY(clerk.setPermissions(User::CAN_READ_ARCHIVES));
        QCOMPARE(clerk.getPermissions(), 0u);
        QVERIFY(clerk.loadInternal(clerk.id()));
        QCOMPARE(clerk.getPermissions(), 4u);
        QVERIFY(clerk.usernameExists(QStringLiteral("clerk1")));

        QVERIFY(auth()->login(QStringLiteral("clerk1"), QStringLiteral("Clerk1!x")));
        User other;
        QVERIFY(other.loadInternal(1));
        QVERIFY(!other.save());
        QVERIFY(!other.setPassword(QStringLiteral("Hack1!xx"), QString()));
        User fresh;
        fresh.setUsername(QStringLiteral("fresh1"));
        QVERIFY(!fresh.save());
        QVERIFY(auth()->getLoggedUser()->save());
        // Permission bits gate the archive.
        QVERIFY(auth()->canReadArchives());
        QVERIFY(!auth()->canWriteArchives());
        QVERIFY(!other.remove());

        User self;
        QVERIFY(self.loadInternal(clerk.id()));
        QVERIFY(!self.setPassword(QStringLiteral("wrong"), QStringLiteral("Clerk2!x"), QStringLiteral("h2")));
        QVERIFY(self.setPassword(QStringLiteral("Clerk1!x"), QStringLiteral("Clerk2!x"), QStringLiteral("h2")));
        QCOMPARE(auth()->getPasswordHint(QStringLiteral("clerk1")), QStringLiteral("h2"));

        QVERIFY(auth()->login(QStringLiteral("admin"), QStringLiteral("New1!pass")));
        QVERIFY(self.remove());
        QCOMPARE(self.id(), -1);
        QVERIFY(!auth()->lastLogins().contains(QStringLiteral("clerk1")));
    }

    void updateOfMissingRowFails()
    {
        QVERIFY(auth()->login(QStringLiteral("admin"), QStringLiteral("New1!pass")));
        User ghost;
        QVERIFY(ghost.loadInternal(1));
        ghost.setProperty("id", 424242);
        QVERIFY(!ghost.save());
    }

    void usersListOrder()
    {
        A::exec(QStringLiteral("DELETE FROM lastlog"));
        A::exec(QStringLiteral("DELETE FROM operators WHERE username <> 'admin'"));
        makeOperator(QStringLiteral("aaaaa"), QStringLiteral("Aaaa1!aa"), 4);
        makeOperator(QStringLiteral("bbbbb"), QStringLiteral("Bbbb1!bb"), 4);
        A::exec(QStringLiteral("INSERT INTO lastlog (username, lastlog) VALUES ('aaaaa', '2024-01-01 10:00:00'), "
                               "('bbbbb', '2024-01-02 10:00:00'), ('gone', '2024-01-03 10:00:00')"));
        QCOMPARE(auth()->usersList().toStringList(), (QStringList{"bbbbb", "aaaaa", "admin"}));
        A::exec(QStringLiteral("UPDATE operators SET active = 0 WHERE username = 'bbbbb'"));
        QCOMPARE(auth()->usersList().toStringList(), (QStringList{"aaaaa", "admin"}));
    }

    void adminLookupAndOperatorList()
    {
        QScopedPointer<User> admin(auth()->getAdminUser(QStringLiteral("admin")));
        QVERIFY(admin);
        QVERIFY(!auth()->getAdminUser(QStringLiteral("aaaaa")));
        A::logReadWrite();
        QScopedPointer<VDXQueryModel> list(User::getDataModel(nullptr));
        QVERIFY(list);
        QVERIFY(!list->roleNames().values().contains("password"));
        QVERIFY(list->roleNames().values().contains("operator_fullname"));
    }

    void searchAndImport()
    {
        A::exec(
            QStringLiteral("INSERT INTO operators (id_vdx, username, first_name, middle_name, last_name, "
                           "creation_date, modification_date) VALUES ('X', 'twin1', 'Tom', 'A', 'Twin', '2024-01-01', "
                           "'2024-01-01'), ('X', 'twin2', 'Tom', 'B', 'Twin', '2024-01-01', '2024-01-01')"));
        User probe;
        probe.setFirst_name("Tom");
        probe.setLast_name("Twin");
        probe.setMiddle_name("B");
        const int second = A::scalar("SELECT id FROM operators WHERE username = 'twin2'").toInt();
        QCOMPARE(User::search(&probe), second);
        probe.setMiddle_name("Z");
        QCOMPARE(User::search(&probe), second - 1);
        User stranger;
        stranger.setFirst_name("New");
        stranger.setLast_name("Comer");
        stranger.setUsername("newcomer");
        A::logAs(AuthenticationManager::CanReadArchives | AuthenticationManager::CanWriteArchives, second);
        QVERIFY(!stranger.import());
        QCOMPARE(A::scalar("SELECT COUNT(*) FROM operators WHERE username = 'newcomer'").toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAuth)
#include "tst_auth.moc"
