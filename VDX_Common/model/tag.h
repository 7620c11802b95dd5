/*
 * Describes a tag as a stored record. The overrides supply the table name and the SQL, while
 * bindObjectValues() and fillObjectValues() carry values from the object to a query and back.
 */
#pragma once

#include "model/vdxmodel.h"

#include <QtQml/qqmlregistration.h>

class VDXQueryModel;

// A tag attached to analysis documents; tags with negative ids are the
// system tags made with the schema.
class VDX_COMMON_EXPORT Tag : public VDXModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name MEMBER m_name NOTIFY nameChanged)
    Q_PROPERTY(QString description MEMBER m_description NOTIFY descriptionChanged)
    Q_PROPERTY(bool system MEMBER m_system)

public:
    explicit Tag(QObject *parent = nullptr);

    Q_INVOKABLE bool save(bool preserveDates = false) override;
    Q_INVOKABLE bool saveImage(QUrl url) override;
    quint32 getClassMagic() const override { return 0xEFFBC850; }
    quint32 getClassVersion() const override { return 1; }

    Q_INVOKABLE int countDocuments() const;
    static int search(const Tag *tag);
    bool import();
    static VDXQueryModel *getDataModel(QObject *parent);
    bool isSystem() const { return m_system; }

signals:
    // The MEMBER properties need no setters of their own: the code moc generates for them writes
    // the member and emits these signals when the value differs.
    void nameChanged();
    void descriptionChanged();

protected:
    const QString getTable() const override { return QStringLiteral("tags"); }
    const QString getInsertQuery() const override;
    const QString getUpdateQuery() const override;
    const QString getSelectQuery() const override;
    const QString getDeleteQuery() const override;
    void bindObjectValues(QSqlQuery &query) const override;
    void fillObjectValues(QSqlQuery &query) override;

private:
    QString m_name;
    QString m_description;
    // The property over this flag has no NOTIFY signal, so a QML binding does not follow a later
    // change.
    bool m_system = false;
};
