#pragma once

#include "model/vdxmodel.h"

#include <QtQml/qqmlregistration.h>

class VDXQueryModel;

// The institute where a study was made; its logo is the row's picture.
class VDX_COMMON_EXPORT Institute : public VDXModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name MEMBER m_name NOTIFY nameChanged)
    Q_PROPERTY(QString address_street MEMBER m_addressStreet NOTIFY addressStreetChanged)
    Q_PROPERTY(QString address_number MEMBER m_addressNumber NOTIFY addressNumberChanged)
    Q_PROPERTY(QString address_city MEMBER m_addressCity NOTIFY addressCityChanged)
    Q_PROPERTY(QString address_zip MEMBER m_addressZip NOTIFY addressZipChanged)
    Q_PROPERTY(QString address_region MEMBER m_addressRegion NOTIFY addressRegionChanged)
    Q_PROPERTY(QString address_country MEMBER m_addressCountry NOTIFY addressCountryChanged)
    Q_PROPERTY(QString telephone_number MEMBER m_telephone NOTIFY telephoneNumberChanged)
    Q_PROPERTY(QString fax_number MEMBER m_fax NOTIFY faxNumberChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY emailChanged)

public:
    explicit Institute(QObject *parent = nullptr);

    Q_INVOKABLE bool save(bool preserveDates = false) override;
    Q_INVOKABLE bool saveImage(QUrl url) override;
    quint32 getClassMagic() const override { return 0xEFFBC850; }
    quint32 getClassVersion() const override { return 2; }
    bool importVersion(QDataStream &in, int storedVersion) override;

    Q_INVOKABLE int countStudies() const;
    Q_INVOKABLE static int searchByName(const QString &institute_name);
    static int search(const Institute *institute);
    bool import();
    static VDXQueryModel *getDataModel(QObject *parent);

signals:
    void nameChanged();
    void addressStreetChanged();
    void addressNumberChanged();
    void addressCityChanged();
    void addressZipChanged();
    void addressRegionChanged();
    void addressCountryChanged();
    void telephoneNumberChanged();
    void faxNumberChanged();
    void emailChanged();

protected:
    const QString getTable() const override { return QStringLiteral("institutes"); }
    const QString getInsertQuery() const override;
    const QString getUpdateQuery() const override;
    const QString getSelectQuery() const override;
    const QString getDeleteQuery() const override;
    void bindObjectValues(QSqlQuery &query) const override;
    void fillObjectValues(QSqlQuery &query) override;

private:
    QString m_name, m_addressStreet, m_addressNumber, m_addressCity, m_addressZip, m_addressRegion, m_addressCountry,
        m_telephone, m_fax, m_email;
};
