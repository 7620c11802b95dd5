// Frame rates as exact fractions. DICOM gives a clip's rate as decimal text
// (FrameTime 33.3667 ms, CineRate 30); a frame plan worked out in floating
// point puts a delivered frame just below the source frame it should show
// whenever the two rates are not whole numbers, and so loses one source
// frame and doubles its neighbour.

#include "dicom/qdicomdecoder_p.h"

#include "dcmtk/dcmdata/dcvrat.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>

#include <cmath>
#include <limits>
#include <climits>

namespace vdx::dicom {

namespace {

using Wide = __int128;

// Numerator and denominator stay below this, so that a frame position times
// two of them stays far inside 128 bits.
constexpr Wide kLimit = Wide(1) << 40;

Wide gcd(Wide a, Wide b)
{
    while (b != 0) {
        const Wide t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// The convergents h / k of a continued fraction, term by term.
struct Convergents
{
    Wide h0 = 0, h = 1, k0 = 1, k = 0;
    // False, leaving the last convergent, when the next leaves the limit.
    bool add(Wide a)
    {
        const Wide h2 = a * h + h0;
        const Wide k2 = a * k + k0;
        if (h2 >= kLimit || k2 >= kLimit)
            return false;
        h0 = h;
        h = h2;
        k0 = k;
        k = k2;
        return true;
    }
};

FrameRate fraction(Wide num, Wide den)
{
    return num > 0 && den > 0 && num < kLimit && den < kLimit ? FrameRate{qint64(num), qint64(den)} : FrameRate{};
}

// num / den in lowest terms; beyond the limit, the closest fraction within
// it (the last continued-fraction convergent that fits).
FrameRate make(Wide num, Wide den)
{
    if (num <= 0 || den <= 0)
        return {};
    const Wide g = gcd(num, den);
    num /= g;
    den /= g;
    if (num < kLimit && den < kLimit)
        return {qint64(num), qint64(den)};
    Convergents c;
    for (Wide n = num, d = den; d != 0 && c.add(n / d);) {
        const Wide r = n % d;
        n = d;
        d = r;
    }
    return fraction(c.h, c.k);
}

} // namespace

FrameRate decimalValue(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\+?([0-9]*)(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]{1,4}))?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const QString whole = m.captured(1);
    const QString fraction = m.captured(2);
    if (whole.isEmpty() && fraction.isEmpty())
        return {};
    QString digits = whole + fraction;
    int exponent = m.captured(3).toInt() - int(fraction.size());
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // Digits beyond what 128 bits hold change nothing a frame plan can show.
    while (digits.size() > 30) {
        digits.chop(1);
        ++exponent;
    }
    Wide num = 0;
    for (const QChar c : digits)
        num = num * 10 + (c.unicode() - '0');
    Wide den = 1;
    while (exponent > 0) {
        if (num > (Wide(1) << 100))
            return {};
        num *= 10;
        --exponent;
    }
    while (exponent < 0) {
        if (den > (Wide(1) << 100))
            return {};
        den *= 10;
        ++exponent;
    }
    return make(num, den);
}

FrameRate fromDouble(double value)
{
    if (!std::isfinite(value) || value <= 0 || value >= double(kLimit))
        return {};
    // The first continued-fraction convergent that is the double to within
    // its own precision: 1000 / 33.3 as a double gives back 10000 / 333, not
    // a fraction of huge terms a hair away from it.
    Convergents c;
    double x = value;
    for (int step = 0; step < 64; ++step) {
        const double a = std::floor(x);
        if (a >= double(kLimit) || !c.add(Wide(a)))
            break;
        if (std::abs(double(c.h) / double(c.k) - value) <= 4 * std::numeric_limits<double>::epsilon() * value)
            break;
        const double rest = x - a;
        if (rest <= 0)
            break;
        x = 1.0 / rest;
    }
    return make(c.h, c.k);
}

FrameRate sum(FrameRate a, FrameRate b)
{
    if (!a.isValid())
        return b;
    if (!b.isValid())
        return a;
    return make(Wide(a.num) * b.den + Wide(b.num) * a.den, Wide(a.den) * b.den);
}

FrameRate quotient(FrameRate a, FrameRate b)
{
    if (!a.isValid() || !b.isValid())
        return {};
    return make(Wide(a.num) * b.den, Wide(a.den) * b.num);
}

FrameRate scaled(FrameRate r, qint64 times, qint64 over)
{
    if (!r.isValid() || times <= 0 || over <= 0)
        return {};
    return make(Wide(r.num) * times, Wide(r.den) * over);
}

int compare(FrameRate a, FrameRate b)
{
    const Wide l = Wide(a.num) * b.den;
    const Wide r = Wide(b.num) * a.den;
    return l < r ? -1 : l > r ? 1 : 0;
}

qint64 ceilOf(FrameRate r)
{
    if (!r.isValid())
        return 0;
    return (r.num + r.den - 1) / r.den;
}

qint64 floorOfProduct(qint64 i, FrameRate a, FrameRate b)
{
    // i * (a.num / a.den) / (b.num / b.den)
    const Wide n = Wide(i) * a.num * b.den;
    const Wide d = Wide(a.den) * b.num;
    if (d <= 0)
        return 0;
    const Wide q = n / d;
    return q > Wide(LLONG_MAX) ? LLONG_MAX : qint64(q);
}

qint64 roundOfProduct(qint64 i, FrameRate a, FrameRate b)
{
    const Wide n = Wide(i) * a.num * b.den;
    const Wide d = Wide(a.den) * b.num;
    if (d <= 0)
        return 0;
    const Wide q = (2 * n + d) / (2 * d); // half away from zero, n >= 0
    return q > Wide(LLONG_MAX) ? LLONG_MAX : qint64(q);
}

FrameRate frameTimeVectorRate(DcmDataset *dataset, unsigned long frames)
{
    // Only a vector the frame increment pointer names times the frames.
    DcmElement *element = nullptr;
    if (!dataset || dataset->findAndGetElement(DCM_FrameIncrementPointer, element).bad() || !element
        || element->ident() != EVR_AT)
        return {};
    auto *pointer = static_cast<DcmAttributeTag *>(element);
    bool named = false;
    for (unsigned long i = 0; i < pointer->getVM() && !named; ++i) {
        DcmTagKey key;
        named = pointer->getTagVal(key, i).good() && key == DCM_FrameTimeVector;
    }
    if (!named || dataset->findAndGetElement(DCM_FrameTimeVector, element).bad() || !element)
        return {};
    // One time a frame, each a number of at most 16 characters: a vector
    // longer than the frames can use is not read (its entries are counted
    // one by one, from the start each time).
    const Uint64 bound = (Uint64(frames) + 1) * (4 * 16 + 1);
    if (element->getLengthField() > bound) {
        qDebug().noquote() << QStringLiteral("The frame-time vector holds %1 bytes, more than %2 frame(s) can use "
                                             "(%3): it is not used")
                                  .arg(element->getLengthField())
                                  .arg(frames)
                                  .arg(bound);
        return {};
    }
    const unsigned long entries = element->getVM();
    if (entries < 2)
        return {};
    // The first entry is the first frame's own (0); each later one the time
    // since the frame before, in milliseconds.
    FrameRate total;
    double shortest = 0;
    double longest = 0;
    for (unsigned long i = 1; i < entries; ++i) {
        OFString value;
        if (element->getOFString(value, i).bad())
            return {};
        const QString text = QString::fromLatin1(value.c_str()).trimmed();
        bool ok = false;
        const double ms = text.toDouble(&ok);
        if (!ok || !std::isfinite(ms) || ms < 0)
            return {};
        const FrameRate exact = decimalValue(text);
        total = sum(total, exact.isValid() || ms == 0 ? exact : fromDouble(ms));
        shortest = i == 1 ? ms : std::min(shortest, ms);
        longest = i == 1 ? ms : std::max(longest, ms);
    }
    const FrameRate rate = quotient(FrameRate{1000 * qint64(entries - 1), 1}, total);
    const double value = rate.value();
    if (value < 0.1 || value > kMaxFrameRate)
        return {};
    const double mean = 1000.0 / value;
    if (longest - shortest > 0.01 * mean)
        qDebug().noquote() << QStringLiteral("The frame times run from %1 to %2 ms: the clip is resampled to its mean "
                                             "rate of %3 frames per second")
                                  .arg(shortest)
                                  .arg(longest)
                                  .arg(value, 0, 'f', 3);
    return rate;
}

} // namespace vdx::dicom
