/*
 * Declares the patient record: fifteen texts and a birth date, exposed as properties under their
 * column names. The queries, the change signals and the stream reading work through these
 * properties, so a property's name and place are part of the stored format. The overrides supply
 * VDXModel with the table, the SQL texts, the binding and the fill, and put a rights check before
 * load and save.
 */
#pragma once

#include "model/vdxmodel.h"

#include <QtQml/qqmlregistration.h>

class VDXQueryModel;

// The examined patient; `id_vdx` is the patient identifier by which a
// patient is recognised across installations.
class VDX_COMMON_EXPORT Patient : public VDXModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString first_name MEMBER m_firstName NOTIFY firstNameChanged)
    Q_PROPERTY(QString middle_name MEMBER m_middleName NOTIFY middleNameChanged)
    Q_PROPERTY(QString last_name MEMBER m_lastName NOTIFY lastNameChanged)
    Q_PROPERTY(QString sex MEMBER m_sex NOTIFY sexChanged)
    Q_PROPERTY(QDateTime birthdate READ birthdatetime WRITE setBirthdatetime NOTIFY birthdateChanged)
    Q_PROPERTY(QString address_street MEMBER m_addressStreet NOTIFY addressStreetChanged)
    Q_PROPERTY(QString address_number MEMBER m_addressNumber NOTIFY addressNumberChanged)
    Q_PROPERTY(QString address_city MEMBER m_addressCity NOTIFY addressCityChanged)
    Q_PROPERTY(QString address_zip MEMBER m_addressZip NOTIFY addressZipChanged)
    Q_PROPERTY(QString address_region MEMBER m_addressRegion NOTIFY addressRegionChanged)
    Q_PROPERTY(QString address_country MEMBER m_addressCountry NOTIFY addressCountryChanged)
    Q_PROPERTY(QString telephone_number MEMBER m_telephone NOTIFY telephoneNumberChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY emailChanged)
    Q_PROPERTY(QString fiscal_code MEMBER m_fiscalCode NOTIFY fiscalCodeChanged)
    Q_PROPERTY(QString keywords MEMBER m_keywords NOTIFY keywordsChanged)
    Q_PROPERTY(QString notes MEMBER m_notes NOTIFY notesChanged)

public:
    explicit Patient(QObject *parent = nullptr);

    Q_INVOKABLE bool load(int id) override;
    Q_INVOKABLE bool save(bool preserveDates = false) override;
    quint32 getClassMagic() const override { return 0xDE5C57FF; }
    // importVersion reads layout 1. Streams follow the declaration order of the stored properties,
    // so adding, removing or moving one changes the layout and calls for a new number and a
    // matching step there.
    quint32 getClassVersion() const override { return 2; }
    bool importVersion(QDataStream &in, int storedVersion) override;

    Q_INVOKABLE bool checkPatientId() const;
    // Gives -1 without the read right, which is distinct from 0 for a patient without studies.
    Q_INVOKABLE int countStudies() const;
    static int findPatientByPatientId(const QString &idVdx);
    // True both when the patient was stored already and when a new row was saved; id() then names
    // that row.
    bool import();
    static VDXQueryModel *getDataModel(QObject *parent);

    QString getFirstName() const { return m_firstName; }
    QString getMiddleName() const { return m_middleName; }
    QString getLastName() const { return m_lastName; }
    QString getSex() const { return m_sex; }
    QDate getBirthDate() const { return m_birthdate; }
    // The start of the day in local time, so 1980-05-03 becomes 1980-05-03 00:00. No birth date
    // gives an invalid QDateTime.
    QDateTime birthdatetime() const { return m_birthdate.startOfDay(); }
    // Drops the time: 1980-05-03 14:30 is kept as 1980-05-03. An invalid value clears the date.
    void setBirthdatetime(const QDateTime &value) { m_birthdate = value.date(); }

signals:
    // These are raised through the property system, by MEMBER writes and by emitChanged, so a
    // search for direct emits finds nothing in the class.
    void firstNameChanged();
    void middleNameChanged();
    void lastNameChanged();
    void sexChanged();
    void birthdateChanged();
    void addressStreetChanged();
    void addressNumberChanged();
    void addressCityChanged();
    void addressZipChanged();
    void addressRegionChanged();
    void addressCountryChanged();
    void telephoneNumberChanged();
    void emailChanged();
    void fiscalCodeChanged();
    void keywordsChanged();
    void notesChanged();

protected:
    QString computeIdDate() const override;
    const QString getTable() const override { return QStringLiteral("patients"); }
    const QString getInsertQuery() const override;
    const QString getUpdateQuery() const override;
    const QString getSelectQuery() const override;
    const QString getDeleteQuery() const override;
    void bindObjectValues(QSqlQuery &query) const override;
    void fillObjectValues(QSqlQuery &query) override;

private:
    QString m_firstName, m_middleName, m_lastName, m_sex;
    // A plain day without time or zone; invalid means unknown and is stored as NULL.
    QDate m_birthdate;
    QString m_addressStreet, m_addressNumber, m_addressCity, m_addressZip, m_addressRegion, m_addressCountry;
    QString m_telephone, m_email, m_fiscalCode, m_keywords, m_notes;
};
