#pragma once

#include "model/vdxmodel.h"

#include <QtQml/qqmlregistration.h>

class VDXQueryModel;

// An operator: login name, names and contact data, permission bits, password
// digest and hint, and the active flag. It also owns every operation on
// passwords and rights, and the rules by which one operator may change
// another.
class VDX_COMMON_EXPORT User : public VDXModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString username READ username WRITE setUsernameProperty NOTIFY usernameChanged)
    Q_PROPERTY(QString first_name READ getFirst_name WRITE setFirstNameProperty NOTIFY firstNameChanged)
    Q_PROPERTY(QString middle_name READ getMiddle_name WRITE setMiddleNameProperty NOTIFY middleNameChanged)
    Q_PROPERTY(QString last_name READ getLast_name WRITE setLastNameProperty NOTIFY lastNameChanged)
    Q_PROPERTY(quint32 permissions READ getPermissions WRITE setPermissionsProperty NOTIFY permissionChanged)
    Q_PROPERTY(QString password_hint READ passwordHint WRITE setPasswordHintProperty NOTIFY passwordHintChanged)
    Q_PROPERTY(QDateTime birthdate READ birthdatetime WRITE setBirthdatetime NOTIFY birthdateChanged)
    Q_PROPERTY(
        QString telephone_number READ getTelephone_number WRITE setTelephoneProperty NOTIFY telephoneNumberChanged)
    Q_PROPERTY(QString email READ getEmail WRITE setEmailProperty NOTIFY emailChanged)

public:
    enum Permissions : quint32 {
        IS_ADMIN = 1,
        CAN_EDIT_SETTINGS = 2,
        CAN_READ_ARCHIVES = 4,
        CAN_WRITE_ARCHIVES = 8,
    };
    Q_ENUM(Permissions)

    // Failed reset codes accepted per operator before the reset is refused
    // outright; the count is stored, so restarting the program gives none back.
    static constexpr int kResetTries = 3;

    explicit User(QObject *parent = nullptr);

    quint32 getClassMagic() const override { return 0xD0E687B0; }
    quint32 getClassVersion() const override { return 2; }
    bool importVersion(QDataStream &in, int storedVersion) override;

    Q_INVOKABLE bool save(bool preserveDates = false) override;
    Q_INVOKABLE bool saveImage(QUrl url) override;
    Q_INVOKABLE bool remove() override;

    Q_INVOKABLE void deleteFromLastLog(const QString &username);
    Q_INVOKABLE QString username() const { return m_username; }
    Q_INVOKABLE bool isActive() const { return m_active; }
    Q_INVOKABLE void setActive(bool bActivate);
    Q_INVOKABLE bool isAdmin() const { return m_permissions & IS_ADMIN; }
    Q_INVOKABLE bool canEditSettings() const { return m_permissions & CAN_EDIT_SETTINGS; }
    Q_INVOKABLE bool canReadArchives() const { return m_permissions & CAN_READ_ARCHIVES; }
    Q_INVOKABLE bool canWriteArchives() const { return m_permissions & CAN_WRITE_ARCHIVES; }
    Q_INVOKABLE bool isCurrentLogged() const;
    Q_INVOKABLE QString getUserCode() const;
    Q_INVOKABLE bool usernameExists(const QString &username) const;
    Q_INVOKABLE bool setPassword(const QString &password, const QString &passwordhint);
    Q_INVOKABLE bool setPassword(const QString &oldpassword, const QString &password, const QString &passwordhint);
    // Verifies the support's reset code itself; after kResetTries wrong codes
    // the operator's reset stays refused, also after a restart.
    Q_INVOKABLE bool resetPassword(const QString &resetCode, const QString &password);
    Q_INVOKABLE bool setPermissions(User::Permissions permissions);
    Q_INVOKABLE int countStudies() const;
    Q_INVOKABLE int countDocuments() const;
    // Creates the operator with all rights and its password in one
    // transaction, and only while the archive holds no operator.
    Q_INVOKABLE bool createFirstAdminUser(const QString &firstName, const QString &lastName, const QString &username,
                                          const QString &password, const QString &hint);

    // The code support expects for the current user code; never offered to
    // the screens. Empty while no reset secret is configured.
    QString getResetCode() const;
    // The reset popup tells a refused code from a failed write by it.
    Q_INVOKABLE int remainingResetTries() const;

    bool import();
    static int search(const User *user);
    static VDXQueryModel *getDataModel(QObject *parent);

    QString getFirst_name() const { return m_firstName; }
    QString getMiddle_name() const { return m_middleName; }
    QString getLast_name() const { return m_lastName; }
    QString getEmail() const { return m_email; }
    QString getTelephone_number() const { return m_telephone; }
    QString passwordHint() const { return m_passwordHint; }
    QDate getBirthDate() const { return m_birthdate; }
    quint32 getPermissions() const { return m_permissions; }
    QDateTime birthdatetime() const { return m_birthdate.startOfDay(); }
    void setUsername(const QString &v) { m_username = v; }
    void setFirst_name(const QString &v) { m_firstName = v; }
    void setMiddle_name(const QString &v) { m_middleName = v; }
    void setLast_name(const QString &v) { m_lastName = v; }
    void setPassword_hint(const QString &v) { m_passwordHint = v; }
    void setPermissions(quint32 v) { m_permissions = v; }
    void setBirthDate(const QDate &v) { m_birthdate = v; }
    void setBirthdatetime(const QDateTime &v) { m_birthdate = v.date(); }
    void setTelephone_number(const QString &v) { m_telephone = v; }
    void setEmail(const QString &v) { m_email = v; }

signals:
    void usernameChanged();
    void firstNameChanged();
    void middleNameChanged();
    void lastNameChanged();
    void permissionChanged();
    void passwordHintChanged();
    void birthdateChanged();
    void telephoneNumberChanged();
    void emailChanged();
    void activeStateChanged();

protected:
    const QString getTable() const override { return QStringLiteral("operators"); }
    const QString getInsertQuery() const override;
    const QString getUpdateQuery() const override;
    const QString getSelectQuery() const override;
    const QString getDeleteQuery() const override;
    void bindObjectValues(QSqlQuery &query) const override;
    void fillObjectValues(QSqlQuery &query) override;

private:
    friend class AuthenticationManager;
    bool mayEditThis() const;
    bool writePassword(const QString &stored, const QVariant &hint, const QString &context);
    QString storedPassword(bool *found) const;

    void setUsernameProperty(const QString &v);
    void setFirstNameProperty(const QString &v);
    void setMiddleNameProperty(const QString &v);
    void setLastNameProperty(const QString &v);
    void setPermissionsProperty(quint32 v);
    void setPasswordHintProperty(const QString &v);
    void setTelephoneProperty(const QString &v);
    void setEmailProperty(const QString &v);

    QString m_username;
    QString m_firstName;
    QString m_middleName;
    QString m_lastName;
    quint32 m_permissions = 0;
    QString m_passwordHint;
    QDate m_birthdate;
    QString m_telephone;
    QString m_email;
    bool m_active = true;
};
