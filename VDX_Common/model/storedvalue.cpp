/*
 * Reads Qt's stream format for variants, strings, lists, maps, polygons and object properties,
 * checking lengths and types before it allocates or decodes. readStoredValue is the centre: it
 * reads the header, compares the stored type with the declared one and then reads the body, and
 * lists and maps call it again for their items. Thread-local state carries the nesting depth and
 * the innermost reason out to the outermost call. A failure also sets the stream's status, which
 * the readers without a return value use to report it. User types have to be registered through
 * acceptStoredType before a stream that holds them is read.
 */
#include "model/storedvalue.h"

#include <QColor>
#include <QDateTime>
#include <QDebug>
#include <QImage>
#include <QImageReader>
#include <QIODevice>
#include <QLineF>
#include <QList>
#include <QMetaProperty>
#include <QMutex>
#include <QMutexLocker>
#include <QRectF>
#include <QSizeF>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Ids of the Qt 5 stream format that differ from this toolkit's.
constexpr quint32 kQt5UserType = 1024;
// Qt 5 numbers its GUI types from 64 and Qt 6 from FirstGuiType. readHeader moves the whole range
// by the difference, so 67, a colour, becomes FirstGuiType + 3.
constexpr quint32 kQt5FirstGuiType = 64;
constexpr quint32 kQt5LastGuiType = 87;

// Nested lists and maps deeper than this are refused: every level costs stack.
constexpr int kMaxDepth = 32;
// The longest type name a stored variant may carry.
constexpr quint32 kMaxTypeNameBytes = 256;
// Strings and byte arrays are read in blocks, so a length is only ever backed
// by bytes that actually arrived, also on a device whose size is unknown.
constexpr quint32 kBlockBytes = 1u << 20;
// A stored variant takes at least its type id and null flag.
constexpr quint64 kMinVariantBytes = 5;

// Kept per thread, so that streams read in parallel do not add to each other's depth.
thread_local int t_depth = 0;
// The first reason a nested reader gave, reported by the outermost value.
thread_local QString t_nestedWhy;

// Lowers the depth again on whichever path readStoredValue is left. Copying is disabled because a
// copy would lower it twice.
struct DepthGuard
{
    DepthGuard() { ++t_depth; }
    ~DepthGuard() { --t_depth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;
};

QMutex &acceptedLock()
{
    // A local static is built at its first use, so a type can be registered while other static
    // objects are still being set up.
    static QMutex lock;
    return lock;
}

QList<QMetaType> &acceptedTypes()
{
    // To be used while holding acceptedLock(), as both users of this list do.
    static QList<QMetaType> types;
    return types;
}

bool isAcceptedUserType(QMetaType type)
{
    QMutexLocker locker(&acceptedLock());
    return acceptedTypes().contains(type);
}

bool isNumber(int id)
{
    // Used twice: to admit these types in a header and to let one of them stand for another in
    // compatible().
    switch (id) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// The built-in types entities hold, directly or inside their lists and maps.
bool isHeldBuiltin(quint32 id)
{
    if (isNumber(int(id)))
        return true;
    // A built-in type missing here is refused by readHeader, so an entity property of a new
    // built-in type needs its line here too.
    switch (id) {
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QLine:
    case QMetaType::QLineF:
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QColor:
    case QMetaType::QPolygonF:
    case QMetaType::QImage:
    // What a script's null becomes when a screen hands it to a list.
    case QMetaType::Nullptr: return true;
    default: return false;
    }
}

void refuse(QDataStream &in)
{
    // QDataStream keeps its first error, so a status of ReadPastEnd set earlier is not replaced by
    // this one.
    in.setStatus(QDataStream::ReadCorruptData);
}

void refuse(QDataStream &in, const QString &why)
{
    // The first reason is kept because it comes from the place nearest to the bad bytes.
    if (t_nestedWhy.isEmpty())
        t_nestedWhy = why;
    refuse(in);
}

quint64 bytesLeft(const QDataStream &in);

QString tooMany(quint64 count, const char *what, const QDataStream &in)
{
    return QStringLiteral("%1 %2 where %3 bytes are left").arg(count).arg(QLatin1String(what)).arg(bytesLeft(in));
}

quint64 bytesLeft(const QDataStream &in)
{
    const QIODevice *device = in.device();
    if (!device)
        return 0;
    // A negative answer from the device counts as 0, since the cast would turn it into a huge
    // number.
    return quint64(std::max<qint64>(0, device->bytesAvailable()));
}

QString typeText(QMetaType type)
{
    return type.isValid() ? QString::fromLatin1(type.name()) : QStringLiteral("(none)");
}

// Reads the variant header: type id, null flag and, for a user type, its name.
bool readHeader(QDataStream &in, QMetaType &type, QString &why)
{
    // Formats before Qt 5.0 number their types differently, so their ids would be misread below.
    if (in.version() < QDataStream::Qt_5_0) {
        why = QStringLiteral("stream format %1 is not read").arg(in.version());
        refuse(in);
        return false;
    }
    quint32 id = 0;
    // The flag is read to get past it. It does not change the result, as the body follows whether
    // or not the value was null.
    qint8 isNull = 0;
    in >> id >> isNull;
    if (in.status() != QDataStream::Ok) {
        why = QStringLiteral("the stream ends inside a value");
        return false;
    }
    if (in.version() < QDataStream::Qt_6_0) {
        // Formats before Qt 6 are brought to the present numbering here, so the code below
        // compares one set of ids.
        if (id == kQt5UserType)
            id = QMetaType::User;
        else if (id >= kQt5FirstGuiType && id <= kQt5LastGuiType)
            id += QMetaType::FirstGuiType - kQt5FirstGuiType;
    }
    if (id == QMetaType::User) {
        quint32 length = 0;
        in >> length;
        if (in.status() != QDataStream::Ok) {
            why = QStringLiteral("the stream ends inside a type name");
            return false;
        }
        // The length is checked before the buffer is made. 0 is refused as well, because a user
        // type needs a name.
        if (length == 0 || length > kMaxTypeNameBytes || !vdx::countFits(in, length, 1)) {
            why = QStringLiteral("a type name of %1 bytes").arg(length);
            refuse(in);
            return false;
        }
        QByteArray name(qsizetype(length), Qt::Uninitialized);
        if (in.readRawData(name.data(), int(length)) != int(length)) {
            in.setStatus(QDataStream::ReadPastEnd);
            why = QStringLiteral("the stream ends inside a type name");
            return false;
        }
        // Qt streams the name with its closing zero and counts it: a six-letter type arrives as 7
        // bytes. fromName needs it without the zero.
        if (name.endsWith('\0'))
            name.chop(1);
        type = QMetaType::fromName(name);
        // Being known to Qt is not enough; the type must also have been passed to
        // acceptStoredType.
        if (!type.isValid() || !isAcceptedUserType(type)) {
            // Shortened to 64 bytes and percent-encoded, so unprintable bytes from the stream do
            // not reach the log as they are.
            why = QStringLiteral("type %1 is not one an entity holds")
                      .arg(QString::fromLatin1(name.left(64).toPercentEncoding(" <>:*,_")));
            refuse(in);
            return false;
        }
        return true;
    }
    // UnknownType passes, since it stands for an empty variant. Whether one is welcome is decided
    // by compatible().
    if (id != QMetaType::UnknownType && !isHeldBuiltin(id)) {
        why = QStringLiteral("type id %1 is not one an entity holds").arg(id);
        refuse(in);
        return false;
    }
    type = QMetaType(int(id));
    return true;
}

// Fills `out` (a string or a byte array) with `units` units of `unitBytes`
// bytes each, one block at a time.
template<typename Buffer>
bool readInBlocks(QDataStream &in, Buffer &out, quint32 units, quint32 unitBytes)
{
    // A block is 1 MiB: 1048576 units for bytes, 524288 for the two-byte units of a string.
    const quint32 blockUnits = kBlockBytes / unitBytes;
    quint32 done = 0;
    while (done < units) {
        // A byte array of 3000000 bytes is read as 1048576, 1048576 and 902848. If the data stops
        // early, the buffer has grown by no more than one block beyond what arrived.
        const quint32 block = std::min(units - done, blockUnits);
        // Has to come before data(), because growing may move the buffer.
        out.resize(qsizetype(done) + block);
        char *target = reinterpret_cast<char *>(out.data() + done);
        if (in.readRawData(target, int(block * unitBytes)) != int(block * unitBytes)) {
            in.setStatus(QDataStream::ReadPastEnd);
            return false;
        }
        done += block;
    }
    return true;
}

// Decides whether a stored type may fill a declared one. A declared QVariant takes whatever
// readHeader let through, even an empty value; otherwise the types must be equal or both be
// numbers, so an int is accepted for a double but a string is not.
bool compatible(QMetaType declared, QMetaType stored)
{
    if (declared == QMetaType::fromType<QVariant>())
        return true;
    if (!stored.isValid())
        return false;
    if (stored == declared)
        return true;
    return isNumber(declared.id()) && isNumber(stored.id());
}

void readStringList(QDataStream &in, QStringList &list)
{
    list.clear();
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok)
        return;
    // A string takes at least its 4-byte length. With 100 bytes left, 25 items may fit and 26 are
    // refused before the loop starts.
    if (!vdx::countFits(in, count, 4)) {
        refuse(in, tooMany(count, "items", in));
        return;
    }
    for (quint32 i = 0; i < count; ++i) {
        QString s;
        vdx::readString(in, s);
        if (in.status() != QDataStream::Ok) {
            // A list cut short is emptied, so the caller does not take the first items for the
            // whole.
            list.clear();
            return;
        }
        list.append(s);
    }
}

// Serves both QVariantMap and QVariantHash, which differ here just in their type.
template<typename Map>
void readVariantMap(QDataStream &in, Map &map)
{
    map.clear();
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok)
        return;
    // An entry takes at least 9 bytes: 4 for the key's length and 5 for the smallest variant.
    if (!vdx::countFits(in, count, 4 + kMinVariantBytes)) {
        refuse(in, tooMany(count, "items", in));
        return;
    }
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        QVariant value;
        // The value is read just when the key was, and one test afterwards covers both steps.
        vdx::readString(in, key);
        if (in.status() == QDataStream::Ok)
            vdx::readStoredValue(in, QMetaType::fromType<QVariant>(), value);
        if (in.status() != QDataStream::Ok) {
            map.clear();
            return;
        }
        // When a key comes twice, the later value replaces the earlier one.
        map.insert(key, value);
    }
}

// As the toolkit stores it: a null marker, then a PNG. The image reader's own
// allocation limit bounds what a crafted header can ask for.
void readImage(QDataStream &in, QImage &image)
{
    image = QImage();
    qint32 marker = 0;
    in >> marker;
    // A marker of 0 is a null image and no error; no PNG follows it.
    if (in.status() != QDataStream::Ok || marker == 0)
        return;
    if (!in.device()) {
        refuse(in);
        return;
    }
    // The format is named, so the content is read as PNG and not matched against the other image
    // formats.
    QImageReader reader(in.device(), "png");
    image = reader.read();
    if (image.isNull())
        in.setStatus(QDataStream::ReadPastEnd);
}

// Reads the bytes after the header into `value`. It relies on readHeader having admitted the type
// and on compatible() having accepted it. The readers called here return nothing, so the stream's
// status at the end decides the result.
bool readBody(QDataStream &in, QMetaType type, QVariant &value)
{
    switch (type.id()) {
    // An empty variant has no body in these formats, so nothing is read.
    case QMetaType::UnknownType: value = QVariant(); return true;
    case QMetaType::Nullptr:
        // The toolkit writes no body for it.
        value = QVariant::fromValue(nullptr);
        return true;
    case QMetaType::QString: {
        QString s;
        vdx::readString(in, s);
        value = s;
        break;
    }
    case QMetaType::QByteArray: {
        QByteArray b;
        vdx::readBytes(in, b);
        value = b;
        break;
    }
    case QMetaType::QStringList: {
        QStringList list;
        readStringList(in, list);
        value = list;
        break;
    }
    case QMetaType::QPolygonF: {
        QPolygonF polygon;
        vdx::readPolygon(in, polygon);
        value = QVariant::fromValue(polygon);
        break;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        vdx::readVariantList(in, list);
        value = list;
        break;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        readVariantMap(in, map);
        value = map;
        break;
    }
    case QMetaType::QVariantHash: {
        QVariantHash hash;
        readVariantMap(in, hash);
        value = hash;
        break;
    }
    case QMetaType::QImage: {
        QImage image;
        readImage(in, image);
        value = image;
        break;
    }
    default:
        // Numbers, dates, points, sizes, rectangles, lines and colours have a
        // fixed size; the accepted user types read through the readers here.
        value = QVariant(type);
        // load() needs an existing object of the type to write into, which the line above creates.
        // It returns false for a type without a stream operator, and that is treated as a bad
        // value.
        if (!type.load(in, value.data())) {
            refuse(in);
            return false;
        }
        break;
    }
    return in.status() == QDataStream::Ok;
}

} // namespace

namespace vdx {

// Allows a user type in stored variants. It may be called again for the same type, which is then
// listed once.
void acceptStoredType(QMetaType type)
{
    // Registers the name too, so that a stored name finds the type.
    type.id();
    QMutexLocker locker(&acceptedLock());
    if (!acceptedTypes().contains(type))
        acceptedTypes().append(type);
}

// Tells whether `count` items of at least `itemBytes` bytes can still be in the stream. It is a
// lower bound: true does not promise that the items are complete, so the readers go on checking
// the status.
bool countFits(const QDataStream &in, quint64 count, quint64 itemBytes)
{
    const QIODevice *device = in.device();
    // Without a device nothing can be read, so just an empty count fits.
    if (!device)
        return count == 0;
    // A sequential device cannot tell how much is still to come. The count is let through, and
    // reading in blocks or item by item finds the end.
    if (device->isSequential())
        return true;
    // Dividing avoids the overflow that count * itemBytes could have. With 800 bytes left and 8
    // per item, 100 fits and 101 does not.
    return itemBytes == 0 || count <= bytesLeft(in) / itemBytes;
}

// QDataStream writes a double in 8 bytes or, when set to single precision, in 4. A point therefore
// takes 16 or 8.
int streamedRealSize(const QDataStream &in)
{
    return in.floatingPointPrecision() == QDataStream::DoublePrecision ? 8 : 4;
}

// Reads one variant and returns true when it is complete and of a fitting type. On failure `value`
// is empty, the stream's status is set and `reason`, if given, tells why; on success `reason` is
// empty.
bool readStoredValue(QDataStream &in, QMetaType declared, QVariant &value, QString *reason)
{
    QString why;
    value = QVariant();
    DepthGuard guard;
    // The guard has counted this call already, so depth 1 is the outermost. A reason left from an
    // earlier read on this thread is cleared there.
    const bool outermost = t_depth == 1;
    if (outermost)
        t_nestedWhy.clear();
    QMetaType stored;
    bool ok = false;
    // The steps form one chain, so the first failure ends it: 32 levels are read, and the 33rd is
    // refused before its header.
    if (in.status() != QDataStream::Ok) {
        why = QStringLiteral("the stream has already failed");
    } else if (t_depth > kMaxDepth) {
        why = QStringLiteral("values nested more than %1 deep").arg(kMaxDepth);
        refuse(in);
    } else if (readHeader(in, stored, why)) {
        // Compared before the body is read, so a value of the wrong type is not decoded at all.
        if (!compatible(declared, stored)) {
            why = QStringLiteral("a value of type %1 where %2 is declared")
                      .arg(typeText(stored), QString::fromLatin1(declared.name()));
            refuse(in);
        } else if (readBody(in, stored, value)) {
            ok = true;
        } else if (!t_nestedWhy.isEmpty()) {
            // Each level puts its type in front, which gives a path to the bad spot, such as
            // "QVariantList: QString: a string of an odd 3 bytes".
            why = typeText(stored) + QLatin1String(": ") + t_nestedWhy;
        } else {
            // No reader left a reason, so the status has to tell data that ended early from data
            // that is wrong.
            why = in.status() == QDataStream::ReadPastEnd
                      ? QStringLiteral("the stream ends inside a value of type %1").arg(typeText(stored))
                      : QStringLiteral("a malformed value of type %1").arg(typeText(stored));
            if (in.status() == QDataStream::Ok)
                refuse(in);
        }
    }
    if (!ok) {
        // Drops a partly read value, as readBody may have assigned one before it failed.
        value = QVariant();
        // The outer value reports what went wrong in here.
        if (!outermost)
            t_nestedWhy = why;
    }
    if (outermost)
        t_nestedWhy.clear();
    if (reason)
        *reason = why;
    return ok;
}

bool readStoredValue(QDataStream &in, const QMetaProperty &property, QVariant &value, QString *reason)
{
    return readStoredValue(in, property.metaType(), value, reason);
}

// Takes the QJSValue wrapping out of stream bytes in place, so that the variant inside it stands
// where the wrapper stood. Each wrapper found loses 22 bytes, and the rest closes up.
void unwrapScriptValues(QByteArray &bytes)
{
    // One pass over the bytes, the output never overtaking the input: a
    // document file may be large.
    static const QByteArray marker("QJSValue");
    const qsizetype n = bytes.size();
    char *d = bytes.data();
    qsizetype read = 0;
    qsizetype written = 0;
    while (read < n) {
        const qsizetype at = bytes.indexOf(marker, read);
        const qsizetype plain = (at < 0 ? n : at) - read;
        // Source and target may overlap once something was removed, which memmove allows and
        // memcpy does not.
        std::memmove(d + written, d + read, size_t(plain));
        written += plain;
        read += plain;
        if (at < 0)
            break;
        // With the name at offset 9, the 9 bytes copied before it are taken back and reading goes
        // on at 22, where the inner variant begins.
        if (read >= 9 && written >= 9) {
            // 9 bytes before the name: type number, null flag, name length;
            // 13 from it: the name, its zero and the script value's flag.
            written -= 9;
            read += 13;
        } else {
            // Too few bytes stand before the name for a header. One byte is copied as it is and
            // the search starts again behind it, so the loop moves on.
            d[written++] = d[read++];
        }
    }
    bytes.truncate(written);
}

// Reads one field of an older layout whatever admitted type it has; fitting it to the property is
// left to the caller's conversion. A failure is logged with the class and field name.
bool readOlderValue(QDataStream &in, QVariant &value, const QMetaObject &meta, const char *field)
{
    QString why;
    if (readStoredValue(in, QMetaType::fromType<QVariant>(), value, &why))
        return true;
    // Data that ends early is logged as truncated. For the rest the reason is added, since there
    // the content is at fault.
    const bool cut = in.status() == QDataStream::ReadPastEnd;
    qDebug().noquote() << QLatin1String(cut ? "Truncated" : "Refused") + QStringLiteral(" older stream data for class ")
                              + QLatin1String(meta.className()) + QStringLiteral(" at ") + QLatin1String(field)
                              + (cut ? QString() : QStringLiteral(": ") + why);
    return false;
}

// Reads a byte count and then UTF-16 units. The count 0xFFFFFFFF is a null string and 0 an empty
// one, and the two stay distinct. `s` is set at the end, so it is null after a failure.
void readString(QDataStream &in, QString &s)
{
    s = QString();
    quint32 bytes = 0;
    in >> bytes;
    if (in.status() != QDataStream::Ok || bytes == 0xFFFFFFFFu)
        return;
    // A unit takes two bytes, so an odd count cannot come from a string.
    if (bytes & 1u) {
        refuse(in, QStringLiteral("a string of an odd %1 bytes").arg(bytes));
        return;
    }
    if (!countFits(in, bytes, 1)) {
        refuse(in, tooMany(bytes, "string bytes", in));
        return;
    }
    // Starts as empty but not null, so a count of 0, for which no block is read, gives an empty
    // string.
    QString out(QLatin1String(""));
    if (!readInBlocks(in, out, bytes / 2, 2))
        return;
    // The units arrived as raw bytes. They are swapped when the stream's byte order and the
    // machine's differ, as with a big-endian stream on a little-endian processor.
    if ((in.byteOrder() == QDataStream::BigEndian) != (QSysInfo::ByteOrder == QSysInfo::BigEndian)) {
        auto *data = reinterpret_cast<char16_t *>(out.data());
        qbswap<sizeof(char16_t)>(data, out.size(), data);
    }
    s = out;
}

// Like readString, with single bytes and no swapping: 0xFFFFFFFF gives a null array and 0 an empty
// one.
void readBytes(QDataStream &in, QByteArray &b)
{
    b = QByteArray();
    quint32 length = 0;
    in >> length;
    if (in.status() != QDataStream::Ok || length == 0xFFFFFFFFu)
        return;
    if (!countFits(in, length, 1)) {
        refuse(in, tooMany(length, "bytes", in));
        return;
    }
    // Not null from the start, which keeps a stored empty array apart from a null one.
    QByteArray out("");
    if (!readInBlocks(in, out, length, 1))
        return;
    b = out;
}

void readPolygon(QDataStream &in, QPolygonF &polygon)
{
    polygon.clear();
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok)
        return;
    // Two coordinates per point: with double precision and 1600 bytes left, 100 points fit and 101
    // are refused.
    if (!countFits(in, count, 2 * quint64(streamedRealSize(in)))) {
        refuse(in, tooMany(count, "points", in));
        return;
    }
    if (!in.device()->isSequential())
        polygon.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        // Read as doubles in either precision; the stream widens a 4-byte value itself.
        double x = 0;
        double y = 0;
        in >> x >> y;
        if (in.status() != QDataStream::Ok) {
            polygon.clear();
            return;
        }
        polygon.append(QPointF(x, y));
    }
}

void readVariantList(QDataStream &in, QVariantList &list)
{
    list.clear();
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok)
        return;
    // Five bytes is the smallest variant, so 100 bytes left allow 20 values at most.
    if (!countFits(in, count, kMinVariantBytes)) {
        refuse(in, tooMany(count, "values", in));
        return;
    }
    if (!in.device()->isSequential())
        list.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        QVariant value;
        // Calls back into readStoredValue, which counts the depth, so lists within lists meet the
        // nesting limit. Items are declared as QVariant, so their types may differ and may be
        // empty.
        if (!readStoredValue(in, QMetaType::fromType<QVariant>(), value)) {
            list.clear();
            return;
        }
        list.append(value);
    }
}

// Reads the stored properties of `object` in the order of its meta-object, inherited ones first,
// which must be the order of the stream. Those named in `absent` are taken as not in the stream
// and keep their present value.
bool readStoredProperties(QDataStream &in, QObject *object, const QSet<QByteArray> &absent)
{
    const QMetaObject *meta = object->metaObject();
    // Collects the values first, so a failure halfway leaves the object as it was.
    QList<QPair<QMetaProperty, QVariant>> read;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (!p.isStored() || absent.contains(QByteArray(p.name())))
            continue;
        // Qt's own reader trusts the stream's counts; a crafted file must
        // not reach it.
        QVariant value;
        QString why;
        // The declared type is checked here, unlike in readOlderValue, so a text stored where a
        // date is declared fails at that property.
        if (!readStoredValue(in, p, value, &why)) {
            const bool cut = in.status() == QDataStream::ReadPastEnd;
            qDebug().noquote() << QLatin1String(cut ? "Truncated" : "Refused")
                                      + QStringLiteral(" stream data for class ") + QLatin1String(meta->className())
                                      + QStringLiteral(" at property ") + QLatin1String(p.name())
                                      + (cut ? QString() : QStringLiteral(": ") + why);
            return false;
        }
        read.append({p, value});
    }
    // Nothing is applied unless every property was read.
    for (const auto &[property, value] : read)
        property.write(object, value);
    return true;
}

} // namespace vdx
