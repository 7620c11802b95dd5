// The entity stream and the exchange format of every entity, built from the
// Qt properties of the object's class.

#include "model/vdxmodel.h"
#include "model/storedvalue.h"

#include <QDebug>
#include <QFile>
#include <QMetaProperty>
#include <QSaveFile>
#include <QTypeRevision>

namespace {

// The class version from which a property is stored (0: in every version).
int propertyRevision(const QMetaProperty &p)
{
    const int encoded = p.revision();
    if (encoded == 0)
        return 0;
    // The minor part is compared with the class version and the major part serves only when there
    // is no minor. REVISION(2, 5) gives 5, so a version 4 stream is read without that property.
    const QTypeRevision rev = QTypeRevision::fromEncodedVersion(encoded);
    if (rev.hasMinorVersion())
        return rev.minorVersion();
    return rev.hasMajorVersion() ? rev.majorVersion() : 0;
}

// Both name and type must match, so a "selected" of another type is still streamed. The exchange
// format does not apply this test.
bool isExcludedSelected(const QMetaProperty &p)
{
    return qstrcmp(p.name(), "selected") == 0 && qstrcmp(p.typeName(), "bool") == 0;
}

// Properties of the entity stream: stored, not final, not a bool "selected".
bool inEntityStream(const QMetaProperty &p)
{
    // The base class declares its id, identifier and dates FINAL, which keeps them out of this
    // stream; the exchange format carries them.
    return p.isStored() && !p.isFinal() && !isExcludedSelected(p);
}

QString className(const VDXModel &model)
{
    return QString::fromLatin1(model.metaObject()->className());
}

// The properties a reader takes from the stream, in stream order.
template<typename Select>
QList<QMetaProperty> selectProperties(const VDXModel &model, Select select)
{
    QList<QMetaProperty> selected;
    const QMetaObject *meta = model.metaObject();
    // Meta-object order, base class properties first, is the layout of the file, since the writers
    // walk the same way. Reordering properties, or adding one without a revision, makes existing
    // files unreadable or shifts their values.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (select(p))
            selected.append(p);
    }
    return selected;
}

// Reads every value before any is applied, so a refused or cut stream leaves
// the object as it was. Answers the index of the property that failed, or -1;
// a refusal (not a cut) is logged here, naming the property.
qsizetype readValues(QDataStream &in, const VDXModel &model, const QList<QMetaProperty> &properties,
                     QList<QVariant> &values)
{
    values.clear();
    values.reserve(properties.size());
    for (qsizetype i = 0; i < properties.size(); ++i) {
        QVariant value;
        QString why;
        // The property is handed along so that the stored value can be checked against it. The
        // caller reports a cut, because only it knows which wording fits its format.
        if (!vdx::readStoredValue(in, properties.at(i), value, &why)) {
            if (in.status() != QDataStream::ReadPastEnd)
                qDebug().noquote() << "Refused stream data for class " + className(model) + " at property "
                                          + QLatin1String(properties.at(i).name()) + ": " + why;
            values.clear();
            // This index counts within the filtered list, not within the meta-object.
            return i;
        }
        values.append(value);
    }
    return -1;
}

void applyValues(VDXModel &model, const QList<QMetaProperty> &properties, const QList<QVariant> &values)
{
    // Both lists must have the same length and order, which holds when readValues() answered -1.
    for (qsizetype i = 0; i < properties.size(); ++i)
        properties.at(i).write(&model, values.at(i));
}

bool isCut(const QDataStream &in)
{
    return in.status() == QDataStream::ReadPastEnd;
}

} // namespace

// Each property goes out as a QVariant, so its type is written along with its value. The class's
// own data follows last, where operator>> expects it.
QDataStream &operator<<(QDataStream &out, const VDXModel &model)
{
    out << model.getClassMagic() << model.getClassVersion();
    const QMetaObject *meta = model.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (inEntityStream(p))
            out << p.read(&model);
    }
    return model.CustomSave(out);
}

QDataStream &operator>>(QDataStream &in, VDXModel &model)
{
    // Failure is reported through hasValidData(), not through the stream: a wrong magic leaves the
    // stream status Ok, so callers have to ask the object. Setting the mark first clears the
    // result of an earlier read.
    model.setValidData(true);
    quint32 magic = 0;
    quint32 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok) {
        qDebug().noquote() << "Truncated stream data for class " + className(model);
        model.setValidData(false);
        return in;
    }
    if (magic != model.getClassMagic()) {
        qDebug().noquote() << "Invalid stream data for class " + className(model);
        model.setValidData(false);
        return in;
    }
    if (version > model.getClassVersion()) {
        qDebug() << "Error: input data was generated with a more recent version of the software";
        model.setValidData(false);
        return in;
    }
    // Older files were written in the Qt 5.12 stream format.
    if (version < model.getClassVersion())
        in.setVersion(QDataStream::Qt_5_12);
    // A version 3 stream read by a version 5 class yields the properties of revision 0 to 3; those
    // of 4 and 5 keep their present values. The stream format was switched after the header, which
    // is two plain integers laid out alike in both formats, and the setting stays on the stream
    // after this call.
    const QList<QMetaProperty> properties = selectProperties(
        model, [version](const QMetaProperty &p) { return inEntityStream(p) && propertyRevision(p) <= int(version); });
    QList<QVariant> values;
    const qsizetype failed = readValues(in, model, properties, values);
    if (failed >= 0) {
        // A cut or refused file must not pass for a sound one.
        if (isCut(in))
            qDebug().noquote() << "Truncated stream data for class " + className(model) + " at property "
                                      + QLatin1String(properties.at(failed).name());
        model.setValidData(false);
        return in;
    }
    applyValues(model, properties, values);
    // Runs only when every property was read, and finds them already applied, so an override may
    // rely on their values.
    return model.CustomLoad(in);
}

// An override must write exactly what the matching CustomLoad() reads, or whatever follows in the
// stream is misread.
QDataStream &VDXModel::CustomSave(QDataStream &out) const
{
    return out;
}

QDataStream &VDXModel::CustomLoad(QDataStream &in)
{
    return in;
}

bool VDXModel::exportObject(QDataStream &out, const VDXModel *model)
{
    if (!model)
        return false;
    // CustomSave() is not called, so data a class keeps outside its stored properties does not
    // reach this format.
    out << model->getClassMagic() << model->getClassVersion();
    const QMetaObject *meta = model->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.isStored())
            out << p.read(model);
    }
    return out.status() == QDataStream::Ok;
}

bool VDXModel::exportObject(const QString &path, const VDXModel *model)
{
    if (!model)
        return false;
    // Written aside and moved into place, so a failed write keeps the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug().noquote() << "exportObject: Error opening output file: " + file.errorString();
        return false;
    }
    QDataStream out(&file);
    // Pins the value encoding whatever Qt the program is built with. The importer that takes a
    // path sets the same number, and the two must change together.
    out.setVersion(QDataStream::Qt_6_0);
    if (!exportObject(out, model)) {
        file.cancelWriting();
        qDebug().noquote() << "exportObject: Error writing output file: " + file.errorString();
        return false;
    }
    // Buffered data may fail to reach the disk only now, so success is known from this result and
    // not from the writes before it.
    if (!file.commit()) {
        qDebug().noquote() << "exportObject: Error writing output file: " + file.errorString();
        return false;
    }
    return true;
}

// The magic and version found are handed back even on refusal, so the caller can tell a foreign
// file from one of another version.
bool VDXModel::importObject(QDataStream &in, VDXModel *model, quint32 &storedMagic, quint32 &storedVersion)
{
    if (!model)
        return false;
    in >> storedMagic >> storedVersion;
    if (in.status() != QDataStream::Ok) {
        qDebug().noquote() << "Truncated stream data for class " + className(*model);
        model->setValidData(false);
        return false;
    }
    if (storedMagic != model->getClassMagic()) {
        qDebug().noquote() << "Invalid stream data for class " + className(*model);
        model->setValidData(false);
        return false;
    }
    if (storedVersion == model->getClassVersion())
        return importObjectSameVersion(in, model);
    // A virtual call, so a class whose older layout differs by more than added properties can
    // supply its own reader.
    if (storedVersion < model->getClassVersion())
        return model->importVersion(in, int(storedVersion));
    return false;
}

bool VDXModel::importObject(const QString &path, VDXModel *model)
{
    if (!model)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "importObject: Error opening input file: " + file.errorString();
        model->setValidData(false);
        return false;
    }
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint32 version = 0;
    return importObject(in, model, magic, version);
}

// Expects a stream already past the magic and version.
bool VDXModel::importObjectSameVersion(QDataStream &in, VDXModel *model)
{
    if (!model)
        return false;
    // Final properties are included, so the object takes over the id from the file. A later save()
    // then updates that row unless the id is -1.
    const QList<QMetaProperty> properties =
        selectProperties(*model, [](const QMetaProperty &p) { return p.isStored(); });
    QList<QVariant> values;
    const qsizetype failed = readValues(in, *model, properties, values);
    if (failed >= 0) {
        if (isCut(in)) {
            qDebug() << "missing properties in imported object:";
            const QMetaObject *meta = model->metaObject();
            // Translates the list position back to a meta-object index: if the filter dropped
            // property 2, list position 2 is property 3.
            for (int j = properties.at(failed).propertyIndex(); j < meta->propertyCount(); ++j)
                qDebug().noquote() << "- " + QLatin1String(meta->property(j).name());
        }
        // A cut or refused exchange file is refused whole rather than imported half.
        model->setValidData(false);
        return false;
    }
    applyValues(*model, properties, values);
    return true;
}

bool VDXModel::importVersion(QDataStream &in, int storedVersion)
{
    // Properties newer than the stored version keep their present values. Unlike operator>>, this
    // leaves the stream format as the caller set it.
    const QList<QMetaProperty> properties = selectProperties(*this, [storedVersion](const QMetaProperty &p) {
        return p.isStored() && propertyRevision(p) <= storedVersion;
    });
    QList<QVariant> values;
    const qsizetype failed = readValues(in, *this, properties, values);
    if (failed >= 0) {
        if (isCut(in))
            qDebug().noquote() << "Truncated stream data for class " + className(*this) + " at property "
                                      + QLatin1String(properties.at(failed).name());
        return false;
    }
    applyValues(*this, properties, values);
    return true;
}

bool VDXModel::deserialize(QDataStream &in)
{
    quint32 magic = 0;
    quint32 version = 0;
    in >> magic >> version;
    // The handler gets the stream just behind the header together with both numbers, so an
    // override can go on to read another layout.
    if (magic != getClassMagic() || version != getClassVersion())
        return handleDeserializeMismatch(in, magic, version);
    // Here a stored bool "selected" counts as part of the layout, unlike in operator>>.
    const QList<QMetaProperty> properties =
        selectProperties(*this, [](const QMetaProperty &p) { return p.isStored() && !p.isFinal(); });
    QList<QVariant> values;
    if (readValues(in, *this, properties, values) >= 0)
        return false;
    for (qsizetype i = 0; i < properties.size(); ++i) {
        // Stops at the first value the property does not accept; those written before it stay
        // applied.
        if (!properties.at(i).write(this, values.at(i)))
            return false;
    }
    return in.status() == QDataStream::Ok;
}

bool VDXModel::handleDeserializeMismatch(QDataStream &, quint32, quint32)
{
    qDebug().noquote() << "Invalid stream data for class " + className(*this);
    return false;
}
