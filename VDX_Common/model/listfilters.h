#pragma once

#include "model/vdxquerymodel.h"

// The study, document, patient and last-import lists of the archive screens.

class VDX_COMMON_EXPORT DocumentQueryFilter : public VDXQueryModel
{
    Q_OBJECT
public:
    explicit DocumentQueryFilter(QObject *parent = nullptr);
    Q_INVOKABLE QVariantMap getSingleDocument(const QString &vdx_doc);

protected:
    QString getInnerClause() override;
    // Counted, the list takes the other list's rows at once.
    QString getCountInnerClause(bool byKeys) override;
    QString getPatternClause(const QString &placeholder) override;
    ListStatement listStatement(const QList<ConditionTerm> &terms, const QString &tail) const override;

private:
    QString m_allTags; // the all_tags item, as the configuration made it
};

class VDX_COMMON_EXPORT StudyQueryFilter : public VDXQueryModel
{
    Q_OBJECT
public:
    explicit StudyQueryFilter(QObject *parent = nullptr);
    Q_INVOKABLE QVariantMap getSingleStudy(const QString &id);

protected:
    QString getInnerClause() override;
    // Counted, the list takes the other list's rows at once.
    QString getCountInnerClause(bool byKeys) override;
    QString getPatternClause(const QString &placeholder) override;
    ListStatement listStatement(const QList<ConditionTerm> &terms, const QString &tail) const override;
};

class VDX_COMMON_EXPORT PatientQueryFilter : public VDXQueryModel
{
    Q_OBJECT
public:
    explicit PatientQueryFilter(QObject *parent = nullptr);
    Q_INVOKABLE QVariantMap getSinglePatient(const QString &vdx_pat);

protected:
    QString getPatternClause(const QString &placeholder) override;
};

class VDX_COMMON_EXPORT LastImportQueryFilter : public VDXQueryModel
{
    Q_OBJECT
public:
    explicit LastImportQueryFilter(QObject *parent = nullptr);
    Q_INVOKABLE QString getImport() const;
    Q_INVOKABLE bool addStudy(int study_id);
    Q_INVOKABLE bool clearImport();
};
