#pragma once

#include "vdxcommon_global.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

class QSqlQuery;
class VDXModel;

// Entities are recognisable by this interface identifier, also through the
// classes that list it among their own interfaces.
#define VDXModel_iid "VendrixSuite.VDXModel"
Q_DECLARE_INTERFACE(VDXModel, VDXModel_iid)

VDX_COMMON_EXPORT QDataStream &operator<<(QDataStream &out, const VDXModel &model);
VDX_COMMON_EXPORT QDataStream &operator>>(QDataStream &in, VDXModel &model);

// Base of every persisted entity: the row id, the text identifier and the two
// dates, the generic archive operations driven by each entity's SQL texts,
// and the two stream formats built from the Qt properties.
class VDX_COMMON_EXPORT VDXModel : public QObject
{
    Q_OBJECT
    Q_INTERFACES(VDXModel)
    Q_PROPERTY(int id READ id WRITE setId NOTIFY idChanged STORED true FINAL)
    Q_PROPERTY(QString id_vdx READ idVdx WRITE setIdVdx NOTIFY idVdxChanged STORED true FINAL)
    Q_PROPERTY(
        QDateTime creation_date READ creation_date WRITE set_creation_date NOTIFY creationDateChanged STORED true FINAL)
    Q_PROPERTY(QDateTime modification_date READ modification_date WRITE set_modification_date NOTIFY
                   modificationDateChanged STORED true FINAL)

public:
    explicit VDXModel(QObject *parent = nullptr, int id = -1);
    ~VDXModel() override;

    // The largest single-precision float, held as a double, marks a number that
    // was not measured. NaN counts as valid on purpose.
    static constexpr double kNullValue = 3.4028234663852886e38;
    Q_INVOKABLE static double nullValue() { return kNullValue; }
    Q_INVOKABLE static bool isValid(double value) { return value != kNullValue; }

    Q_INVOKABLE virtual bool load(int id);
    Q_INVOKABLE virtual void unload();
    // Reads one row without the permission check (used before anyone logs in).
    virtual bool loadInternal(int id);
    Q_INVOKABLE virtual bool save(bool preserveDates = false);
    Q_INVOKABLE virtual bool saveImage(QUrl url);
    Q_INVOKABLE virtual bool remove();
    virtual quint32 getClassMagic() const = 0;
    virtual quint32 getClassVersion() const = 0;
    // Exchange-format reader of an older stored version.
    virtual bool importVersion(QDataStream &in, int storedVersion);

    int id() const { return m_id; }
    QDateTime creation_date() const { return m_creationDate; }
    QDateTime modification_date() const { return m_modificationDate; }
    void set_creation_date(QDateTime value);
    void set_modification_date(QDateTime value);

    Q_INVOKABLE QString getIdDate();
    Q_INVOKABLE static QDate getInvalidDate() { return QDate(); }
    Q_INVOKABLE bool hasValidData() const { return m_validData; }

    // Exchange format: a whole entity, database fields included.
    static bool exportObject(QDataStream &out, const VDXModel *model);
    static bool exportObject(const QString &path, const VDXModel *model);
    static bool importObject(QDataStream &in, VDXModel *model, quint32 &storedMagic, quint32 &storedVersion);
    static bool importObject(const QString &path, VDXModel *model);
    static bool importObjectSameVersion(QDataStream &in, VDXModel *model);

    // Rewrites a serialised variant map whose values were stored as script
    // values into one holding the plain variants.
    static QByteArray convertJSValueToQVariantMap(const QByteArray &bytes);

    // An id_vdx with `id`'s prefix whose number is not yet used in `table`.
    static QString getAvailableID(const QString &table, const QString &id);

signals:
    void idChanged();
    void idVdxChanged();
    void creationDateChanged();
    void modificationDateChanged();

protected:
    virtual QString computeIdDate() const;
    virtual const QString getTable() const;
    virtual const QString getInsertQuery() const = 0;
    virtual const QString getUpdateQuery() const = 0;
    virtual const QString getSelectQuery() const = 0;
    virtual const QString getDeleteQuery() const = 0;
    virtual void bindObjectValues(QSqlQuery &query) const = 0;
    virtual void fillObjectValues(QSqlQuery &query) = 0;
    // Strict entity-stream reader for exactly this class and version.
    virtual bool deserialize(QDataStream &in);
    virtual bool handleDeserializeMismatch(QDataStream &in, quint32 magic, quint32 version);
    // The class's own data after the properties of the entity stream.
    virtual QDataStream &CustomSave(QDataStream &out) const;
    virtual QDataStream &CustomLoad(QDataStream &in);

    QString idVdx() const { return m_idVdx; }
    void setId(int id);
    void setIdVdx(const QString &idVdx);
    QString getIdDateNumericPart() const;
    void setValidData(bool valid) { m_validData = valid; }

private:
    bool insertRow(bool preserveDates);
    bool updateRow(bool preserveDates);

    friend VDX_COMMON_EXPORT QDataStream &operator<<(QDataStream &out, const VDXModel &model);
    friend VDX_COMMON_EXPORT QDataStream &operator>>(QDataStream &in, VDXModel &model);

    int m_id = -1;
    QString m_idVdx;
    QDateTime m_creationDate;
    QDateTime m_modificationDate;
    bool m_validData = true;
};
