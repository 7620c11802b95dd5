#pragma once

// What the archive-backed QML suites of the dialogs need from C++: a fresh
// archive with its lists and singletons published under the names the
// components reach by scope, the model types in "Velan", and a helper object
// `testArchive` to log operators in, to seed and read rows and to set the
// installation's switches.

#include "../archivefixture/archivefixture.h"
#include "../fakes/configfile.h"

#include <QObject>
#include <QVariant>

class QQmlEngine;

class ArchiveHelper : public QObject
{
    Q_OBJECT
public:
    explicit ArchiveHelper(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE void logAs(int permissions, int id = 1) { vdxtest::Archive::logAs(quint32(permissions), id); }
    Q_INVOKABLE void logReadWrite() { vdxtest::Archive::logReadWrite(); }
    Q_INVOKABLE void logReadOnly() { vdxtest::Archive::logAs(AuthenticationManager::CanReadArchives); }
    Q_INVOKABLE bool exec(const QString &sql, const QVariantList &values = {})
    {
        return vdxtest::Archive::exec(sql, values);
    }
    Q_INVOKABLE int insert(const QString &sql, const QVariantList &values = {})
    {
        return vdxtest::Archive::insert(sql, values);
    }
    Q_INVOKABLE QVariant scalar(const QString &sql) { return vdxtest::Archive::scalar(sql); }
    // Every row of a one-column statement, in the statement's order.
    Q_INVOKABLE QVariantList column(const QString &sql);

    Q_INVOKABLE int addOperator(const QString &username, const QString &first, const QString &last)
    {
        return vdxtest::Archive::addOperator(username, first, last);
    }
    Q_INVOKABLE int addPatient(const QString &idVdx, const QString &first, const QString &last,
                               const QString &birthIso = {})
    {
        return vdxtest::Archive::addPatient(idVdx, first, last, QDate::fromString(birthIso, Qt::ISODate));
    }
    Q_INVOKABLE int addStudy(const QString &idVdx, int patient, int op)
    {
        return vdxtest::Archive::addStudy(idVdx, patient, op, -1);
    }
    Q_INVOKABLE int addDocument(const QString &idVdx, int study, int op, const QString &type)
    {
        return vdxtest::Archive::addDocument(idVdx, study, op, type);
    }
    Q_INVOKABLE int addTag(const QString &name);
    Q_INVOKABLE int addProtocol(const QString &name);
    // Empties what the suites write: links, custom tags, protocols, patients.
    Q_INVOKABLE void clear();
    // The installation's switches the components read from now on: `values`
    // over the defaults.
    Q_INVOKABLE bool setConfig(const QVariantMap &values) { return vdxtest::replaceConfig(values); }

    // The archive of the run and the names of the main window's context.
    static bool setUp(QQmlEngine *engine);
    // Closes and removes the archive while the application still runs.
    static void tearDown();
};
