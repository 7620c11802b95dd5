#pragma once

// The lists a search of the DICOM archive server fills: its instances,
// filtered and sorted in memory, and the distinct patients for the picker.
// GUI thread only.

#include "vdxcommon_global.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

struct DicomInstance
{
    QString instanceId;
    QString patientName;
    QString patientId;
    QString patientKey;
    qint32 studyDate = 0;
    qint32 studyTime = 0;
    QString studyDescription;
    QString studyInstanceUID;
    QString referringPhysician;
    QString modality;
    QString sopInstanceUID;
    QString fileUrl;
    QString searchableText;
    // The size of the instance's file as the server stores it ("FileSize"),
    // -1 when the server does not say: a download of another size is no
    // whole copy.
    qint64 fileSize = -1;

    // Builds `searchableText` from the other fields; call once the record is complete.
    void buildSearchableText();
};

struct DicomPatient
{
    QString first_name;
    QString last_name;
    QString id_vdx;
    QString key;
};

class VDX_COMMON_EXPORT DicomInstanceModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        InstanceIdRole = Qt::UserRole + 1,
        PatientNameRole,
        PatientIdRole,
        PatientKeyRole,
        StudyDateRole,
        StudyTimeRole,
        StudyDescriptionRole,
        StudyInstanceUIDRole,
        ReferringPhysicianRole,
        ModalityRole,
        SopInstanceUIDRole,
        FileUrlRole,
    };

    explicit DicomInstanceModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // The shown row of the instance with this SOP instance UID, -1 when it
    // is not shown: a selection follows its instance through every refilter.
    Q_INVOKABLE int rowOf(const QString &sopInstanceUID) const;

    void clear();
    void appendInstances(const QList<DicomInstance> &batch);
    void setFilters(const QSet<QString> &patientKeys, bool usOnly, int dateFrom, int dateTo, const QString &searchText);
    void setAscending(bool ascending);
    // The caller keeps `row` within 0 .. rowCount() - 1.
    const DicomInstance &instanceAt(int row) const { return m_records.at(m_shown.at(row)); }

private:
    void applyFilters();

    QList<DicomInstance> m_records;
    QList<int> m_shown;
    QSet<QString> m_patientKeys;
    bool m_usOnly = false;
    int m_dateFrom = 0;
    int m_dateTo = 0;
    QString m_searchText;
    bool m_ascending = false;
};

class VDX_COMMON_EXPORT DicomPatientModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { FirstNameRole = Qt::UserRole + 1, LastNameRole, IdVdxRole, KeyRole };

    explicit DicomPatientModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    Q_INVOKABLE QVariantMap get(int index) const;

    void clear();
    // Not announced to views: the caller runs applyFilter() after a batch.
    void addPatient(const QString &firstName, const QString &lastName, const QString &patientId, const QString &key);
    void selectPatient(const QString &key);
    void deselectPatient(const QString &key);
    void clearSelection();
    void setFilterText(const QString &text);
    QSet<QString> selectedKeys() const { return m_selected; }
    void applyFilter();

private:
    QList<DicomPatient> m_patients;
    QSet<QString> m_known;
    QSet<QString> m_selected;
    QString m_filterText;
    QList<int> m_shown;
};
