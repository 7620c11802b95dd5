/*
 * Declares the protocol record, a name and a description on top of VDXModel, which gets its table,
 * SQL texts, binding and fill from the overrides. Saving the record or its image needs the write
 * right. An import recognises a stored protocol by its name.
 */
#pragma once

#include "model/vdxmodel.h"

#include <QtQml/qqmlregistration.h>

class VDXQueryModel;

// An examination protocol attached to studies.
class VDX_COMMON_EXPORT Protocol : public VDXModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name MEMBER m_name NOTIFY nameChanged)
    Q_PROPERTY(QString description MEMBER m_description NOTIFY descriptionChanged)

public:
    explicit Protocol(QObject *parent = nullptr);

    Q_INVOKABLE bool save(bool preserveDates = false) override;
    Q_INVOKABLE bool saveImage(QUrl url) override;
    quint32 getClassMagic() const override { return 0xEFFBC850; }
    quint32 getClassVersion() const override { return 1; }

    // Counts links to studies; -1 without the read right.
    Q_INVOKABLE int countStudies() const;
    // Compares the name alone and returns the stored row's id, or -1.
    static int search(const Protocol *protocol);
    bool import();
    static VDXQueryModel *getDataModel(QObject *parent);

signals:
    void nameChanged();
    void descriptionChanged();

protected:
    const QString getTable() const override { return QStringLiteral("protocols"); }
    const QString getInsertQuery() const override;
    const QString getUpdateQuery() const override;
    const QString getSelectQuery() const override;
    const QString getDeleteQuery() const override;
    void bindObjectValues(QSqlQuery &query) const override;
    void fillObjectValues(QSqlQuery &query) override;

private:
    QString m_name;
    QString m_description;
};
