#pragma once

// A fresh archive with the settings and login singletons, and a few helpers to
// seed rows directly, for the tests of the lists, records and operators.

#include "../storage/testsupport.h"
#include "plugin/leftoverkinds.h"
#include "services/authenticationmanager.h"
#include "services/settingsmanager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace vdxtest {

class Archive
{
public:
    // `config` is written as "config.json" before the settings start.
    explicit Archive(const QJsonObject &config = {})
    {
        QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
        m_root = std::make_unique<FreshDataRoot>();
        if (!config.isEmpty()) {
            QFile f(SettingsManager::configFilePath());
            if (f.open(QIODevice::WriteOnly))
                f.write(QJsonDocument(config).toJson());
        }
        SettingsManager::init(nullptr);
        AuthenticationManager::init(nullptr);
        // As the library's start-up: the opening removes what earlier runs left.
        vdx::registerLeftoverKinds();
        ok = storage::createDataDirs() && storage::initDatabase();
    }
    ~Archive()
    {
        AuthenticationManager::uninit();
        storage::closeDatabase();
        SettingsManager::uninit();
        m_root.reset();
    }

    static void logAs(quint32 permissions, int id = 1)
    {
        AuthenticationManager::instance()->setLoggedOperator(id, QStringLiteral("tester"), permissions);
    }
    static void logReadWrite()
    {
        logAs(AuthenticationManager::CanReadArchives | AuthenticationManager::CanWriteArchives);
    }

    // Runs one statement with positional values; false on failure.
    static bool exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(storage::db());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        const bool done = q.exec();
        if (!done)
            qWarning() << sql << q.lastError().text();
        return done;
    }
    static int insert(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(storage::db());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        return q.exec() ? q.lastInsertId().toInt() : -1;
    }
    static QVariant scalar(const QString &sql)
    {
        QSqlQuery q(storage::db());
        return q.exec(sql) && q.next() ? q.value(0) : QVariant(QStringLiteral("<failed>"));
    }

    static int addOperator(const QString &username, const QString &first, const QString &last, quint32 permissions = 15,
                           bool active = true)
    {
        return insert(
            QStringLiteral("INSERT INTO operators (id_vdx, username, first_name, last_name, permissions, active, "
                           "creation_date, modification_date) VALUES ('X1', ?, ?, ?, ?, ?, '2024-01-01', "
                           "'2024-01-01')"),
            {username, first, last, permissions, active});
    }
    static int addPatient(const QString &idVdx, const QString &first, const QString &last, const QDate &birth = {})
    {
        return insert(QStringLiteral("INSERT INTO patients (id_vdx, first_name, last_name, birthdate, creation_date, "
                                     "modification_date) VALUES (?, ?, ?, ?, '2024-01-01', '2024-01-01')"),
                      {idVdx, first, last, birth.isValid() ? QVariant(birth.toString(Qt::ISODate)) : QVariant()});
    }
    static int addInstitute(const QString &name)
    {
        return insert(QStringLiteral("INSERT INTO institutes (id_vdx, name, creation_date, modification_date) VALUES "
                                     "('X2', ?, '2024-01-01', '2024-01-01')"),
                      {name});
    }
    static void addPlugin(const QString &uuid = QStringLiteral("uuid-car"))
    {
        exec(QStringLiteral("INSERT INTO plugins (uuid, name, version) VALUES (?, 'Carotid', '1')"), {uuid});
    }
    static int addStudy(const QString &idVdx, int patient, int op, int institute,
                        const QString &created = QStringLiteral("2024-03-01"))
    {
        return insert(QStringLiteral("INSERT INTO studies (id_vdx, plugin_uuid, study_type, patient_id, institute_id, "
                                     "creator_id, last_modifier_id, creation_date, modification_date) VALUES (?, "
                                     "'uuid-car', 'CAR', ?, ?, ?, ?, ?, ?)"),
                      {idVdx, patient, institute, op, op, created, created});
    }
    static int addDocument(const QString &idVdx, int study, int op, const QString &type = QStringLiteral("IMT"))
    {
        return insert(QStringLiteral("INSERT INTO documents (id_vdx, study_id, document_type, creator_id, "
                                     "last_modifier_id, creation_date, modification_date) VALUES (?, ?, ?, ?, ?, "
                                     "'2024-03-01', '2024-03-01')"),
                      {idVdx, study, type, op, op});
    }

    bool ok = false;

private:
    std::unique_ptr<FreshDataRoot> m_root;
};

} // namespace vdxtest
