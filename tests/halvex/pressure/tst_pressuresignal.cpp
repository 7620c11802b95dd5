// Signal stages of the pressure analysis: unscrambling, 128-point transforms,
// resampling, detrending and rescaling, heart-rate estimate.
#include "pressure/fft128.h"
#include "pressure/heartrate.h"
#include "pressure/signalprep.h"
#include "pressure/unscramble.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using namespace halvex;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double kPi = 3.14159265358979323846;

QByteArray sha256Of(const QByteArray &data)
{
    Sha256State s;
    sha256Init(&s);
    sha256Update(&s, reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
    uint8_t d[32];
    sha256Final(&s, d);
    return QByteArray(reinterpret_cast<const char *>(d), 32).toHex();
}

// Direct DFT for comparison.
void dft(const double *x, int n, double *out)
{
    // Gives interleaved real and imaginary parts, 256 values in all. The period stays 128 whatever
    // n is, so a smaller n treats the remaining samples as zero.
    for (int k = 0; k < 128; ++k) {
        double re = 0, im = 0;
        for (int t = 0; t < n; ++t) {
            re += x[t] * std::cos(2 * kPi * k * t / 128);
            im -= x[t] * std::sin(2 * kPi * k * t / 128);
        }
        out[2 * k] = re;
        out[2 * k + 1] = im;
    }
}

// A signal of 1-based onsets every `interval` samples: a sharp rise over 8
// samples, then a slow linear fall, used as the prepared signal and as raw.
void sawBeats(double *x, int interval)
{
    for (int j = 0; j < kGridSamples; ++j) {
        // Feet lie at index 20 and every interval after it, peaks 8 samples later. Adding the
        // interval before subtracting 20 keeps the remainder from going negative, which needs an
        // interval of at least 20: for 70, j = 0 gives phase 50.
        const int p = (j + interval - 20) % interval;
        x[j] = p < 8 ? p / 8.0 * 100.0 : 100.0 - (p - 8) * 100.0 / (interval - 8);
    }
}

} // namespace

class TstPressureSignal : public QObject
{
    Q_OBJECT
private slots:
    void sha256_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("abc") << QByteArray("abc")
                             << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        QTest::newRow("empty") << QByteArray()
                               << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        // This message has 56 bytes. Padding needs at least 9 more, which no longer fit into 64,
        // so a second block is needed.
        QTest::newRow("two blocks") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                    << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
        // A message that fills its block exactly needs another block for the padding alone. This
        // is the length hashed to make the scrambling mask.
        QTest::newRow("64 bytes (salt and key)")
            << QByteArray(64, 'a') << QByteArray("ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb");
    }
    void sha256()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, digest);
        QCOMPARE(sha256Of(message), digest);
    }

    void unscrambleRoundTrip()
    {
        uint8_t key[32], salt[32];
        for (int i = 0; i < 32; ++i) {
            key[i] = uint8_t(7 * i + 3);
            salt[i] = uint8_t(200 - 5 * i);
        }
        double samples[1000];
        uint8_t plain[2000];
        for (int i = 0; i < 1000; ++i) {
            // The values are spread over the whole 16-bit range, so both bytes of a sample matter.
            // The first is 12345, stored as 57 and then 48.
            const int v = (i * 977 + 12345) % 65536;
            samples[i] = v;
            plain[2 * i] = uint8_t(v & 0xFF);
            plain[2 * i + 1] = uint8_t(v >> 8);
        }
        uint8_t msg[64];
        // Salt first, then key: the order is part of the format, and swapping them gives another
        // digest.
        std::memcpy(msg, salt, 32);
        std::memcpy(msg + 32, key, 32);
        Sha256State st;
        sha256Init(&st);
        sha256Update(&st, msg, 64);
        uint8_t pad[32];
        sha256Final(&st, pad);
        double scrambled[2033];
        for (int j = 0; j < 2000; ++j)
            scrambled[j] = plain[j] ^ pad[j & 31];
        for (int j = 0; j < 32; ++j)
            scrambled[2000 + j] = salt[j];
        scrambled[2032] = 987654.0; // not interpreted
        // 256 reads as byte 0 and 3.9 as byte 3: scrambled bytes written that way
        // unscramble the same.
        const int j256 = [&] {
            for (int j = 0; j < 2000; ++j)
                if (scrambled[j] == 0)
                    return j;
            // Whether such a byte occurs at all depends on the mask, so a missing one skips the
            // substitution and does not fail the test.
            return -1;
        }();
        if (j256 >= 0)
            scrambled[j256] = 256.0;
        const int j3 = [&] {
            for (int j = 0; j < 2000; ++j)
                if (scrambled[j] == 3)
                    return j;
            return -1;
        }();
        if (j3 >= 0)
            scrambled[j3] = 3.9;
        double out[1000];
        decryptPressureSignal(scrambled, 2033, out, key);
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(out[i], samples[i]);

        uint8_t wrong[32];
        std::memcpy(wrong, key, 32);
        wrong[0] ^= 1;
        decryptPressureSignal(scrambled, 2033, out, wrong);
        int equal = 0;
        for (int i = 0; i < 1000; ++i)
            equal += out[i] == samples[i];
        // The mask repeats every 16 samples, so a single pair of mask bytes that agreed under both
        // keys would give 62 or 63 equal samples. Fewer than 10 therefore means that no pair
        // agrees.
        QVERIFY(equal < 10);
    }

    void fftOfOnes125()
    {
        double x[128];
        for (double &v : x)
            v = 1.0;
        double X[256], ref[256];
        fftReal128(x, X);
        dft(x, 125, ref);
        // All 128 inputs are 1, yet the zero-frequency term is 125: this transform leaves out the
        // last three samples, and the reference is told to do the same.
        QCOMPARE(X[0], 125.0);
        for (int i = 0; i < 256; ++i)
            QVERIFY2(std::fabs(X[i] - ref[i]) < 1e-11, qPrintable(QString::number(i)));
    }

    void fftFull_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("impulse") << 0;
        QTest::newRow("constant") << 1;
        QTest::newRow("mixed") << 2;
    }
    void fftFull()
    {
        QFETCH(int, kind);
        double x[128];
        // The impulse has a spectrum of 1 in every bin, the constant puts everything into bin 0,
        // and the third signal is neither even nor periodic, so it exercises real and imaginary
        // parts alike.
        for (int n = 0; n < 128; ++n)
            x[n] = kind == 0 ? (n == 0 ? 1.0 : 0.0) : kind == 1 ? 2.5 : std::sin(0.3 * n) + 0.01 * n * n;
        double X[256], ref[256];
        fftReal128Full(x, X);
        dft(x, 128, ref);
        for (int i = 0; i < 256; ++i)
            QVERIFY2(std::fabs(X[i] - ref[i]) < 1e-9 * (1 + std::fabs(ref[i])), qPrintable(QString::number(i)));
        if (kind == 0)
            for (int k = 0; k < 128; ++k)
                QCOMPARE(X[2 * k], 1.0);
        // 128 * 2.5 = 320: the forward transform is not scaled, and all 128 samples count, unlike
        // in the 125-sample version.
        if (kind == 1)
            QCOMPARE(X[0], 320.0);
        double y[256];
        // Getting x back without a further factor shows that the inverse contains the division by
        // 128. Its output is interleaved too, and the imaginary parts must vanish since the input
        // was real.
        ifft128(X, y);
        for (int n = 0; n < 128; ++n) {
            QVERIFY(std::fabs(y[2 * n] - x[n]) < 1e-12 * (1 + std::fabs(x[n])));
            // The bound is scaled by 200 because the third signal climbs to about 160, and
            // rounding errors grow with the size of the samples.
            QVERIFY(std::fabs(y[2 * n + 1]) < 1e-12 * 200);
        }
    }

    void fftNaNSpreads()
    {
        double x[128] = {};
        x[17] = NaN;
        double X[256];
        fftReal128Full(x, X);
        // Every bin sums over all the inputs, so one bad sample must reach each of them. Either
        // part may carry the NaN, hence the alternative.
        for (int k = 0; k < 128; ++k)
            QVERIFY(std::isnan(X[2 * k]) || std::isnan(X[2 * k + 1]));
    }

    void resampling()
    {
        double in[1000], out[830];
        for (int i = 0; i < 1000; ++i)
            in[i] = std::sin(i * 0.37) * 50 + i;
        resampleTo12ms(in, out);
        QCOMPARE(out[0], in[0]);
        // One 12 ms step is 1.2 input samples, so every fifth output falls on an input sample: 5 *
        // 1.2 = 6 and 825 * 1.2 = 990. Output 1 lies at 1.2, which weights inputs 1 and 2 with 0.8
        // and 0.2.
        QCOMPARE(out[5], in[6]);
        QCOMPARE(out[10], in[12]);
        QCOMPARE(out[825], in[990]);
        QVERIFY(std::fabs(out[1] - (0.8 * in[1] + 0.2 * in[2])) < 1e-9);
    }

    void detrendLine()
    {
        double in[830], out[830];
        for (int j = 0; j < 830; ++j)
            in[j] = 3.5 + 0.25 * j;
        removeLinearTrend(in, out);
        // The offset has to vanish along with the slope, so a pure line leaves nothing but
        // rounding errors.
        for (double v : out)
            QVERIFY(std::fabs(v) < 1e-9);
    }

    void detrendRemovesRamp()
    {
        double wave[830], ramp[830], a[830], b[830], ra[830], rb[830];
        for (int j = 0; j < 830; ++j) {
            wave[j] = 40 * std::sin(2 * kPi * j / 70.0) + 10 * std::sin(2 * kPi * j / 23.0);
            // The added line climbs from 500 to 2158, far beyond the wave's swing of at most 50
            // either way. After detrending and rescaling, both inputs must still give the same
            // curve.
            ramp[j] = wave[j] + 500 + 2.0 * j;
        }
        removeLinearTrend(wave, a);
        removeLinearTrend(ramp, b);
        rescaleToRange830(a, ra);
        rescaleToRange830(b, rb);
        for (int j = 0; j < 830; ++j)
            QVERIFY(std::fabs(ra[j] - rb[j]) < 1e-8);
    }

    void rescale830()
    {
        double in[830], out[830];
        for (int j = 0; j < 830; ++j)
            in[j] = -3.0 + std::cos(j * 0.1) * 17.0;
        // A NaN sample must not take part in finding the minimum and maximum, or the whole output
        // would be lost; it stays NaN in its own place.
        in[100] = NaN;
        rescaleToRange830(in, out);
        double lo = 1e9, hi = -1e9, lin = 1e9, hin = -1e9;
        for (int j = 0; j < 830; ++j) {
            if (j == 100)
                continue;
            lo = std::fmin(lo, out[j]);
            hi = std::fmax(hi, out[j]);
            lin = std::fmin(lin, in[j]);
            hin = std::fmax(hin, in[j]);
        }
        QCOMPARE(lo, 4.0);
        QCOMPARE(hi, 700.0);
        QVERIFY(std::isnan(out[100]));
        // The output range is 4 to 700, hence the factor 696: a sample halfway between the
        // extremes would become 4 + 348 = 352.
        QVERIFY(std::fabs(out[7] - (4 + 696 * (in[7] - lin) / (hin - lin))) < 1e-9);

        double flat[830], fout[830];
        for (double &v : flat)
            v = 12.0;
        flat[3] = NaN;
        rescaleToRange830(flat, fout);
        // A flat signal has no range, and dividing by it would give NaN. It goes to the lower
        // limit instead, while a NaN sample remains NaN.
        QCOMPARE(fout[0], 4.0);
        QVERIFY(std::isnan(fout[3]));
    }

    void rescale128ToRange()
    {
        double in[128], out[128];
        for (int k = 0; k < 128; ++k)
            in[k] = 70 + 30 * std::sin(k * 0.05);
        rescaleToRange128(in, 80.0, 121.5, out);
        double lo = 1e9, hi = -1e9;
        for (double v : out) {
            lo = std::fmin(lo, v);
            hi = std::fmax(hi, v);
        }
        QCOMPARE(lo, 80.0);
        QCOMPARE(hi, 121.5);
    }

    void heartRate_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<double>("rate");
        // On the 12 ms grid, 70 samples last 840 ms, which is 71.4 per minute, and the estimate is
        // rounded to 71. The other rows come out whole.
        QTest::newRow("70 samples") << 70 << 71.0;
        QTest::newRow("100 samples") << 100 << 50.0;
        QTest::newRow("50 samples") << 50 << 100.0;
    }
    void heartRate()
    {
        QFETCH(int, interval);
        QFETCH(double, rate);
        double x[830], raw[830];
        sawBeats(raw, interval);
        // The prepared signal is the raw one shifted to lie around zero. Both are passed on, and
        // the prepared one is changed in place, as the checks further down show.
        for (int j = 0; j < 830; ++j)
            x[j] = raw[j] - 50.0;
        BeatLists b;
        const double hr = estimateHeartRate(x, 80, 120, raw, &b);
        QCOMPARE(b.failed, 0);
        QCOMPARE(hr, rate);
        QCOMPARE(b.medianInterval, interval);
        QVERIFY(b.beatCount >= 1);
        for (int k = 1; k <= b.beatCount; ++k) {
            // The lists count from 1, and feet holds one entry more than there are beats: the foot
            // that closes the last one.
            QCOMPARE(b.feet[k + 1] - b.feet[k], interval);
            QCOMPARE(b.rise[k], b.peaks[k] - b.feet[k]);
            QCOMPARE(b.irregular[k], 0);
            // Each beat runs from dbp at its foot to sbp at its peak.
            QVERIFY(std::fabs(x[b.feet[k] - 1] - 80.0) < 1e-9);
            QVERIFY(std::fabs(x[b.peaks[k] - 1] - 120.0) < 1e-9);
        }
        // Samples before the first foot belong to no complete beat and are set to zero. Positions
        // in the lists count from 1 as well, hence the j - 1.
        for (int j = 1; j < b.feet[1]; ++j)
            QCOMPARE(x[j - 1], 0.0);
    }

    void heartRateFlatSignalFails()
    {
        double x[830] = {}, raw[830] = {};
        BeatLists b;
        // Without beats the rate is 0 and the failed flag is set, so a caller can tell this from a
        // measured rate.
        QCOMPARE(estimateHeartRate(x, 80, 120, raw, &b), 0.0);
        QCOMPARE(b.failed, 1);
    }
};

QTEST_GUILESS_MAIN(TstPressureSignal)
#include "tst_pressuresignal.moc"
