// The carotid tracker's set-up and wall searches on small painted frames:
// edge kernels, the bounds of its setters, the bands of a rotated ROI, the
// outcomes of a wall search (found, poor, lost, invalid geometry) and what
// each publishes, the centre points, still-image and tracking publishing,
// automatic centring, and bad input.

#include "carotidphantom.h"
#include "paintedvessel.h"
#include "clipmeasure.h"
#include "edgeresponse.h"
#include "vdxalgoimt.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

Q_DECLARE_METATYPE(ROI_int)

namespace {

const float kMissing = FLT_MAX;

// The ROI used with the painted vessels: rows 160..319, so the near band is
// 160..239 and the far band 240..319.
const QPointF kCentre(320, 240);

struct Tracker
{
    phantom::RoiItem item;
    VDXAlgoImt imt;

    explicit Tracker(double width = 200, double height = 160, double rotation = 0, QPointF centre = kCentre)
    {
        phantom::setUpTracker(imt, 10, 25, item.place(centre, width, height, rotation));
    }
};

// The edge response of one window as the tracker first worked it out, one
// sample at a time: the reference every quicker way must match to the bit.
float referenceResponse(const cv::Mat &frame, int x, int y, const std::vector<float> &meanWeights,
                        const std::vector<float> &deviationWeights, int size)
{
    const int h = (size - 1) / 2;
    const std::size_t n = std::size_t(size > 0 ? size : 0) * std::size_t(size > 0 ? size : 0);
    if (size <= 0 || size % 2 == 0 || meanWeights.size() < n || deviationWeights.size() < n || x - h < 0 || y - h < 0
        || x + h >= frame.cols || y + h >= frame.rows)
        return 0;
    std::vector<float> g;
    for (int row = y - h; row <= y + h; ++row)
        for (int col = x - h; col <= x + h; ++col)
            g.push_back(float(frame.at<cv::Vec4b>(row, col)[2]));
    float mean = 0;
    for (std::size_t k = 0; k < n; ++k)
        if (meanWeights[k] != 0.f)
            mean += g[k] * meanWeights[k];
    float result = 0;
    for (std::size_t k = 0; k < n; ++k)
        if (deviationWeights[k] != 0.f)
            result += std::fabs(g[k] - mean) * deviationWeights[k];
    return result;
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

QString exact(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%a", double(v));
    return QString::fromLatin1(text);
}

} // namespace

class TestTamselWalls : public QObject
{
    Q_OBJECT

private slots:
    void kernels_data();
    void kernels();
    void responses_data();
    void responses();
    void roiBounds_data();
    void roiBounds();
    void rotatedBands_data();
    void rotatedBands();
    void calibrationBounds();
    void imtThreshold();
    void searchOutcomes_data();
    void searchOutcomes();
    void centrePoints();
    void stillAndTracking();
    void autoCenter();
    void badInput_data();
    void badInput();
};

void TestTamselWalls::kernels_data()
{
    QTest::addColumn<float>("calibration");
    QTest::addColumn<int>("size");
    QTest::addColumn<float>("trim");
    QTest::addColumn<float>("refit");
    QTest::newRow("10 px/mm") << 10.f << 7 << 3.0f << 2.4f;
    QTest::newRow("20 px/mm") << 20.f << 13 << 6.0f << 4.8f;
    QTest::newRow("58 px/mm: 2s = 16.44") << 58.f << 33 << 17.4f << 13.92f;
    QTest::newRow("58.3 px/mm: 35 capped") << 58.3f << 33 << 17.49f << 13.992f;
    QTest::newRow("100 px/mm") << 100.f << 33 << 30.f << 24.f;
    QTest::newRow("1 px/mm") << 1.f << 1 << 0.3f << 0.24f;
}

void TestTamselWalls::kernels()
{
    QFETCH(float, calibration);
    QFETCH(int, size);
    QFETCH(float, trim);
    QFETCH(float, refit);
    WallSearchParams p;
    VDXAlgoImt::setupEdgeKernels(p, calibration);
    QCOMPARE(p.kernelSize, size);
    QCOMPARE(p.kernelHalfSize, (size - 1) / 2);
    QCOMPARE(p.trimTolerance, trim);
    QCOMPARE(p.refitToleranceLI, refit);
    QCOMPARE(p.refitToleranceMA, refit);
    for (const std::vector<float> *k : {&p.meanKernel, &p.deviationKernel}) {
        QCOMPARE(int(k->size()), size * size);
        double sum = 0;
        for (float w : *k)
            sum += w;
        QVERIFY(std::fabs(sum - 1) < 1e-5);
        // A disc, not a square: symmetric, with zeros in the corners.
        for (int i = 0; i < size * size; ++i)
            QCOMPARE((*k)[std::size_t(i)], (*k)[std::size_t(size * size - 1 - i)]);
        if (size > 1)
            QCOMPARE(k->front(), 0.f);
    }
    // The wider kernel weighs the deviation, the narrower one the mean.
    const int c = size * size / 2;
    QVERIFY(p.meanKernel[std::size_t(c)] >= p.deviationKernel[std::size_t(c)]);
    if (size == 7) {
        QList<int> perRow;
        int nonZero = 0;
        for (int i = 0; i < 7; ++i) {
            int n = 0;
            for (int k = 0; k < 7; ++k)
                n += p.meanKernel[std::size_t(i * 7 + k)] > 0 ? 1 : 0;
            perRow << n;
            nonZero += n;
        }
        QCOMPARE(perRow, (QList<int>{1, 5, 5, 7, 5, 5, 1}));
        QCOMPARE(nonZero, 29);
        // sigma 0.7085 for the mean: the centre over the axis neighbour.
        const double ratio = p.meanKernel[24] / p.meanKernel[25];
        QVERIFY(std::fabs(ratio - std::exp(1 / (2 * 0.7085 * 0.7085))) < 1e-3);
    }
}

void TestTamselWalls::responses_data()
{
    QTest::addColumn<float>("calibration"); // 0: the weights below
    QTest::addColumn<QList<float>>("weights");
    QTest::addColumn<int>("size");

    for (float c : {1.f, 2.f, 10.f, 13.f, 20.f, 35.f, 58.3f})
        QTest::newRow(qPrintable(QStringLiteral("kernels of %1 px/mm").arg(c))) << c << QList<float>() << 0;
    // Zeros anywhere, negative and huge weights, a sum far from one.
    QTest::newRow("3 x 3, zeros and signs")
        << 0.f << QList<float>{0, -0.25f, 0.5f, 0, 3e5f, 0, -0.f, 1e-30f, 0.125f} << 3;
    QTest::newRow("even size: no response") << 0.f << QList<float>{0.25f, 0.25f, 0.25f, 0.25f} << 2;
    QTest::newRow("too few weights: no response") << 0.f << QList<float>{1, 1, 1} << 3;
}

void TestTamselWalls::responses()
{
    QFETCH(float, calibration);
    QFETCH(QList<float>, weights);
    QFETCH(int, size);
    std::vector<float> mean(weights.begin(), weights.end());
    std::vector<float> deviation(weights.rbegin(), weights.rend());
    if (calibration > 0) {
        WallSearchParams p;
        VDXAlgoImt::setupEdgeKernels(p, calibration);
        mean = p.meanKernel;
        deviation = p.deviationKernel;
        size = p.kernelSize;
    }
    // Speckled grey levels of every value in a frame with padded rows.
    QRandomGenerator random(size * 7919 + int(mean.size()));
    cv::Mat storage(90, 110, CV_8UC4);
    for (int y = 0; y < storage.rows; ++y)
        for (int x = 0; x < storage.cols; ++x) {
            const auto g = std::uint8_t(x % 13 == 0 ? 255 : random.bounded(256));
            storage.at<cv::Vec4b>(y, x) = cv::Vec4b(std::uint8_t(random.bounded(256)), 0, g, 255);
        }
    const cv::Mat frame = storage(cv::Rect(3, 0, 100, 90));
    const ImageBGRA image = phantom::viewOf(frame);

    const int h = std::max(0, (size - 1) / 2);
    EdgeResponse response(mean, deviation, size, 17);
    int compared = 0;
    // Runs of every length, up to and past the longest of one pass, from the
    // frame's top and left edges to its bottom and right ones.
    for (int count = 1; count <= 40; ++count) {
        for (int x : {h, 50, frame.cols - 1 - h}) {
            const int lastTop = frame.rows - h - count;
            for (int y : {h, std::max(h, lastTop / 2), lastTop}) {
                if (y < h || x < h || x + h >= frame.cols)
                    continue;
                std::vector<float> got(std::size_t(count), -1.f);
                response.run(image, x, y, count, got.data());
                for (int k = 0; k < count; ++k) {
                    const float want = referenceResponse(frame, x, y + k, mean, deviation, size);
                    QVERIFY2(sameBits(got[std::size_t(k)], want),
                             qPrintable(QStringLiteral("run of %1 at %2,%3, sample %4: %5, not %6")
                                            .arg(count)
                                            .arg(x)
                                            .arg(y)
                                            .arg(k)
                                            .arg(exact(got[std::size_t(k)]), exact(want))));
                    ++compared;
                }
            }
        }
    }
    QVERIFY(compared > 1000);
    // One window at a time, inside the frame and partly outside it (no
    // response then).
    for (int y = -2; y < frame.rows + 2; y += 3)
        for (int x = -2; x < frame.cols + 2; x += 7)
            QVERIFY(sameBits(VDXAlgoImt::localAbsoluteMoment(image, x, y, mean, deviation, size),
                             referenceResponse(frame, x, y, mean, deviation, size)));
}

void TestTamselWalls::roiBounds_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("step");
    QTest::newRow("9 wide") << 9.0 << 100.0 << false << 0;
    QTest::newRow("9.6 wide, rounds to 10") << 9.6 << 100.0 << false << 0;
    QTest::newRow("10 wide") << 10.0 << 100.0 << true << 1;
    QTest::newRow("30 wide") << 30.0 << 100.0 << true << 1;
    QTest::newRow("31 wide") << 31.0 << 100.0 << true << 1;
    QTest::newRow("90 wide") << 90.0 << 100.0 << true << 3;
    QTest::newRow("500 wide") << 500.0 << 100.0 << true << 16;
    QTest::newRow("501 high") << 100.0 << 501.0 << false << 0;
    QTest::newRow("9 high") << 100.0 << 9.0 << false << 0;
}

void TestTamselWalls::roiBounds()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, accepted);
    QFETCH(int, step);
    Tracker t;
    const Picture frame(640, 480, [](int, int y) { return levelVessel(y); });
    QVERIFY(t.imt.processFrame(frame.image(), 0));
    QCOMPARE(t.imt.setRoi(t.item.place(QPointF(320, 240), width, height, 0)), accepted);
    if (accepted) {
        QCOMPARE(t.imt.roi().width, int(std::lround(width)));
        QCOMPARE(t.imt.nearWall().columnStep, step);
        QCOMPARE(t.imt.farWall().columnStep, step);
    } else {
        QCOMPARE(t.imt.roi(), ROI_int());
        QVERIFY(!t.imt.processFrame(frame.image(), 0.04));
    }
    QVERIFY(!t.imt.setRoi(nullptr));
    QCOMPARE(t.imt.roi(), ROI_int());
}

void TestTamselWalls::rotatedBands_data()
{
    QTest::addColumn<double>("rotation");
    QTest::addColumn<ROI_int>("near");
    QTest::addColumn<ROI_int>("far");
    // ROI with its top-left corner at (100, 80), 200 x 150.
    QTest::newRow("level") << 0.0 << ROI_int{100, 80, 200, 75} << ROI_int{100, 155, 200, 75};
    QTest::newRow("10 deg") << 10.0 << ROI_int{115, 64, 200, 75} << ROI_int{102, 138, 200, 75};
    QTest::newRow("-20 deg") << -20.0 << ROI_int{80, 119, 200, 75} << ROI_int{106, 189, 200, 75};
}

void TestTamselWalls::rotatedBands()
{
    QFETCH(double, rotation);
    QFETCH(ROI_int, near);
    QFETCH(ROI_int, far);
    phantom::RoiItem item;
    VDXAlgoImt imt;
    QVERIFY(imt.setRoi(item.place(QPointF(200, 155), 200, 150, rotation)));
    QCOMPARE(imt.roi(), (ROI_int{100, 80, 200, 150}));
    QCOMPARE(imt.rotation(), rotation);
    QCOMPARE(imt.nearWall().band, near);
    QCOMPARE(imt.farWall().band, far);
}

void TestTamselWalls::calibrationBounds()
{
    Tracker t;
    const Picture frame(640, 480, [](int, int y) { return levelVessel(y); });
    QVERIFY(t.imt.processFrame(frame.image(), 0));
    QVERIFY(!t.imt.diameterHistory().empty());

    QVERIFY(!t.imt.setCalibration(0.5f));
    QCOMPARE(t.imt.calibration(), 0.f);
    QVERIFY(!t.imt.processFrame(frame.image(), 0.04));
    QVERIFY(!t.imt.setCalibration(100.5f));
    QVERIFY(!t.imt.setCalibration(std::nanf("")));
    QCOMPARE(t.imt.calibration(), 0.f);

    QVERIFY(t.imt.setCalibration(100));
    QCOMPARE(t.imt.farWall().kernelSize, 33);
    QVERIFY(t.imt.setCalibration(1));
    QVERIFY(t.imt.setCalibration(10));
    QVERIFY(t.imt.diameterHistory().empty()); // a new calibration restarts
    QVERIFY(t.imt.processFrame(frame.image(), 0.08));
    QCOMPARE(t.imt.unfilteredDiameter(), 6.0f);
}

void TestTamselWalls::imtThreshold()
{
    VDXAlgoImt imt;
    QVERIFY(imt.setImtThreshold(50));
    QVERIFY(!imt.setImtThreshold(50));
    QCOMPARE(imt.nearWall().edgeThreshold, 0.9f);
    QCOMPARE(imt.farWall().edgeThreshold, 0.4f);
    imt.initialize();
    QCOMPARE(imt.imtThreshold(), 50);
    QCOMPARE(imt.nearWall().edgeThreshold, 0.95f);
    QCOMPARE(imt.farWall().edgeThreshold, 0.4f);
    QVERIFY(!imt.setImtThreshold(50)); // unchanged value: the defaults stay
    QCOMPARE(imt.nearWall().edgeThreshold, 0.95f);

    QVERIFY(imt.setImtThreshold(0));
    QCOMPARE(imt.imtThreshold(), 1);
    QCOMPARE(imt.nearWall().edgeThreshold, 0.998f);
    QCOMPARE(imt.farWall().edgeThreshold, 0.596f);
    QVERIFY(imt.setImtThreshold(250));
    QCOMPARE(imt.imtThreshold(), 100);
    QCOMPARE(imt.nearWall().edgeThreshold, 0.8f);
    QCOMPARE(imt.farWall().edgeThreshold, 0.2f);
    QVERIFY(!imt.setImtThreshold(100));
}

void TestTamselWalls::searchOutcomes_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<int>("farResult");
    QTest::addColumn<int>("nearResult");

    enum { Vessel, SingleEdges, NineFull, NineOnly, Angled, Thin };
    // The near wall is searched against the far wall's last IMT, 0 after a
    // restart: without a matching second border it is at best poor.
    QTest::newRow("vessel") << int(Vessel) << 200.0 << 160.0 << 0.0 << int(WallFound) << int(WallPoor);
    QTest::newRow("single edges: poor, MA line kept")
        << int(SingleEdges) << 200.0 << 160.0 << 0.0 << int(WallPoor) << int(WallPoor);
    QTest::newRow("9 columns with both borders")
        << int(NineFull) << 200.0 << 160.0 << 0.0 << int(WallPoor) << int(WallPoor);
    QTest::newRow("9 MA points in all") << int(NineOnly) << 200.0 << 160.0 << 0.0 << int(WallLost) << int(WallPoor);
    QTest::newRow("LI and MA 6 deg apart") << int(Angled) << 120.0 << 160.0 << 0.0 << int(WallPoor) << int(WallPoor);
    QTest::newRow("0.1 mm thick") << int(Thin) << 200.0 << 160.0 << 0.0 << int(WallPoor) << int(WallPoor);
    QTest::newRow("15 px high ROI") << int(Vessel) << 200.0 << 15.0 << 0.0 << int(WallInvalidGeometry)
                                    << int(WallInvalidGeometry);
    QTest::newRow("rotation 61") << int(Vessel) << 200.0 << 160.0 << 61.0 << int(WallInvalidGeometry)
                                 << int(WallInvalidGeometry);
    QTest::newRow("rotation 60") << int(Vessel) << 120.0 << 160.0 << 60.0 << -1 << -1;
}

void TestTamselWalls::searchOutcomes()
{
    QFETCH(int, picture);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, rotation);
    QFETCH(int, farResult);
    QFETCH(int, nearResult);

    const double tan6 = std::tan(6 * M_PI / 180);
    const std::function<int(int, int)> paint[] = {
        [](int, int y) { return levelVessel(y); },
        // Lumen straight onto adventitia: one edge per wall.
        [](int, int y) { return levelVessel(y, 270, 270); },
        [](int x, int y) { return levelVessel(y, x <= 270 ? 263 : 270, 270); },
        [](int x, int y) { return x <= 270 || y < 240 ? levelVessel(y) : 12; },
        [tan6](int x, int y) {
            const double li = 256 + tan6 * (x - 320);
            return levelVessel(y, int(std::lround(li)), 270);
        },
        [](int, int y) { return levelVessel(y, 269, 270); },
    };
    const Picture frame(640, 480, paint[picture]);
    Tracker t(width, height, rotation);
    WallBorders far;
    const WallSearchResult r = t.imt.measureImt(frame.image(), far);
    if (farResult >= 0)
        QCOMPARE(int(r), farResult);
    WallBorders near;
    const WallSearchResult n = t.imt.measureDiameter(frame.image(), near);
    if (nearResult >= 0)
        QCOMPARE(int(n), nearResult);
    if (farResult < 0) {
        QVERIFY(r != WallInvalidGeometry && n != WallInvalidGeometry);
        return;
    }

    QVERIFY(t.imt.processFrame(frame.image(), 0));
    const bool farLine = r == WallFound || r == WallPoor;
    QCOMPARE(std::isfinite(t.imt.angle()), farLine);
    QCOMPARE(t.imt.imt() != kMissing, r == WallFound);
    QCOMPARE(t.imt.unfilteredDiameter() != kMissing, farLine && n <= WallPoor);
    QCOMPARE(t.imt.diameter() != kMissing, farLine && n <= WallPoor);
    QCOMPARE(t.imt.fwCentral().isNull(), !farLine);
    if (r == WallFound) {
        QCOMPARE(t.imt.imt(), 0.7f);
        QCOMPARE(far.lineMA.slope, 0.f);
        QCOMPARE(far.lineMA.intercept, 270.f);
        QCOMPARE(far.lineLI.intercept, 263.f);
    }
    if (r == WallPoor) {
        // Only the far MA points and the near ones are drawn, no far LI.
        QCOMPARE(t.imt.contourMA().size(), qsizetype(far.pointsMA.size() + near.pointsMA.size()));
        QCOMPARE(t.imt.contourLI().size(), n == WallFound ? qsizetype(near.pointsLI.size()) : qsizetype(0));
        QVERIFY(std::fabs(t.imt.angle()) < 0.5);
        QVERIFY(std::fabs(t.imt.unfilteredDiameter() - 6.0f) <= 0.05f);
    }
    if (r >= WallLost) {
        QVERIFY(t.imt.contourLI().isEmpty());
        QVERIFY(t.imt.nwCentral().isNull());
        if (r == WallInvalidGeometry)
            QVERIFY(t.imt.contourMA().isEmpty());
    }
}

void TestTamselWalls::centrePoints()
{
    // Level far wall: the far centre is the band's middle column on the MA
    // line, the near one straight above it.
    {
        const Picture frame(640, 480, [](int, int y) { return levelVessel(y); });
        Tracker t(201, 160);
        QVERIFY(t.imt.processFrame(frame.image(), 0));
        const ROI_int &band = t.imt.farWall().band;
        QCOMPARE(t.imt.fwCentral(), QPointF(band.x + band.width / 2.0, 270));
        QCOMPARE(t.imt.nwCentral(), QPointF(band.x + band.width / 2.0, 210));
        QCOMPARE(t.imt.unfilteredDiameter(), 6.f);
        QCOMPARE(t.imt.angle(), 0.0);
    }
    // A tilted vessel in a turned ROI: the diameter runs along the far MA
    // line's normal, the centre on that line.
    phantom::CarotidClip clip;
    clip.tilt = 9;
    clip.pixelsPerMm = 15;
    clip.diastolic = clip.systolic = 7;
    phantom::RoiItem item;
    VDXAlgoImt imt;
    phantom::setUpTracker(imt, 15, 25, phantom::vesselRoi(item, clip));
    const cv::Mat frame = phantom::renderCarotid(clip, 0);
    QVERIFY(imt.processFrame(phantom::viewOf(frame), 0));
    const QPointF fw = imt.fwCentral();
    const QPointF nw = imt.nwCentral();
    const phantom::Line ma = phantom::farMA(clip, 0);
    QVERIFY(std::fabs(fw.y() - (ma.slope * fw.x() + ma.intercept)) < 0.5);
    const QPointF along(1, ma.slope);
    QVERIFY(std::fabs(QPointF::dotProduct(nw - fw, along)) / std::hypot(1, ma.slope) < 0.5);
    QVERIFY(std::fabs(imt.angle() - 9) < 0.3);
    QVERIFY(std::fabs(imt.unfilteredDiameter() - 7) < 0.02);
    QVERIFY(std::fabs(imt.imt() - 0.7) < 0.02);
}

void TestTamselWalls::stillAndTracking()
{
    phantom::CarotidClip clip;
    clip.tilt = 4;
    clip.speckle = 0.1;
    for (bool still : {true, false}) {
        phantom::RoiItem item;
        VDXAlgoImt imt;
        phantom::setUpTracker(imt, 10, 25, phantom::vesselRoi(item, clip));
        imt.setStaticAnalysis(still);
        for (int i = 0; i < 5; ++i) {
            const cv::Mat frame = phantom::renderCarotid(clip, i * 0.04);
            QVERIFY(imt.processFrame(phantom::viewOf(frame), i * 0.04));
            QVERIFY(imt.imt() != kMissing);
            QVERIFY(imt.diameter() != kMissing);
            QCOMPARE(imt.unfilteredDiameter() == kMissing, still);
            QCOMPARE(imt.imtMax() != kMissing, still);
            QCOMPARE(imt.imtMin() != kMissing, still);
            QCOMPARE(imt.imtStd() != kMissing, still);
        }
        if (still) {
            QVERIFY(imt.diameterHistory().empty());
            QVERIFY(imt.imtMin() <= imt.imt() + 0.05f && imt.imt() <= imt.imtMax() + 0.05f);
            QVERIFY(imt.imtStd() >= 0 && imt.imtStd() < 0.1f);
        }
        const QVariantMap map = imt.resultsMap();
        QCOMPARE(map.size(), 16);
        QCOMPARE(map.value("diameter").typeId(), QMetaType::Float);
        QCOMPARE(map.value("imtStd").typeId(), QMetaType::Float);
        QCOMPARE(map.value("angle").typeId(), QMetaType::Double);
        QCOMPARE(map.value("localMax").typeId(), QMetaType::Double);
        QCOMPARE(map.value("distensibilityAvailable").typeId(), QMetaType::Bool);
        QCOMPARE(map.value("fwCentral").typeId(), QMetaType::QPointF);
        QCOMPARE(map.value("contourLI").typeId(), QMetaType::QVariantList);
        QCOMPARE(map.value("diameter").toFloat(), imt.diameter());
        QCOMPARE(map.value("imt").toFloat(), imt.property("imt").toFloat());
    }
}

void TestTamselWalls::autoCenter()
{
    // No vessel: the ROI moves down by a fifth of its height, once, and the
    // rotation stays what it was.
    {
        const Picture blank(640, 480, [](int, int) { return 60; });
        Tracker t(200, 100, 3, QPointF(320, 200));
        QPointF centre;
        double angle = 99;
        t.imt.autoCenterRoi(blank.image(), centre, angle);
        QCOMPARE(t.imt.roi().y, 150 + 20);
        QCOMPARE(centre, QPointF(320, 220));
        QCOMPARE(angle, 3.0);
        QCOMPARE(t.imt.rotation(), 3.0);
    }
    // A tilted vessel below a level ROI: the ROI is centred between the walls
    // and turned with them, without feeding the smoothing.
    phantom::CarotidClip clip;
    clip.tilt = 6;
    clip.diastolic = clip.systolic = 6;
    clip.axis = QPointF(320, 240);
    Tracker t(200, 120, 0, QPointF(320, 250));
    const cv::Mat frame = phantom::renderCarotid(clip, 0);
    QPointF centre;
    double angle = 0;
    t.imt.autoCenterRoi(phantom::viewOf(frame), centre, angle);
    QVERIFY2(std::fabs(angle - 6) < 0.5, qPrintable(QString::number(angle)));
    QCOMPARE(t.imt.rotation(), angle);
    QVERIFY2(std::fabs(centre.y() - 240) <= 2, qPrintable(QString::number(centre.y())));
    QCOMPARE(centre.x(), 320.0);
    QVERIFY(t.imt.diameterHistory().empty());
    QVERIFY(!t.imt.distensibilityAvailable());
}

void TestTamselWalls::badInput_data()
{
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<float>("calibration");
    QTest::addColumn<bool>("emptyFrame");
    QTest::addColumn<bool>("processed");

    QTest::newRow("partly outside, right") << QPointF(600, 240) << 200.0 << 160.0 << 10.f << false << true;
    QTest::newRow("partly outside, bottom") << QPointF(320, 460) << 200.0 << 160.0 << 10.f << false << true;
    QTest::newRow("wholly outside") << QPointF(1500, 1500) << 200.0 << 160.0 << 10.f << false << true;
    QTest::newRow("at the top-left corner") << QPointF(100, 80) << 200.0 << 160.0 << 10.f << false << true;
    QTest::newRow("empty frame") << kCentre << 200.0 << 160.0 << 10.f << true << true;
    QTest::newRow("calibration 0") << kCentre << 200.0 << 160.0 << 0.f << false << false;
    QTest::newRow("10 px ROI") << kCentre << 10.0 << 10.0 << 10.f << false << true;
    QTest::newRow("rotated past the frame") << QPointF(560, 240) << 150.0 << 400.0 << 10.f << false << true;
}

void TestTamselWalls::badInput()
{
    QFETCH(QPointF, centre);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(float, calibration);
    QFETCH(bool, emptyFrame);
    QFETCH(bool, processed);
    const Picture frame(640, 480, [](int, int y) { return levelVessel(y); });
    const ImageBGRA image = emptyFrame ? ImageBGRA() : frame.image();
    Tracker t(width, height, QTest::currentDataTag() == QByteArray("rotated past the frame") ? 40 : 0, centre);
    t.imt.setCalibration(calibration);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(t.imt.processFrame(image, i * 0.04), processed);
    QPointF c;
    double angle = 0;
    t.imt.autoCenterRoi(image, c, angle);
    QVERIFY(std::isfinite(angle));
    QVERIFY(std::isfinite(c.x()) && std::isfinite(c.y()));
    if (QTest::currentDataTag() == QByteArray("partly outside, bottom")
        || QTest::currentDataTag() == QByteArray("rotated past the frame"))
        return; // parts of these can still be measured
    QCOMPARE(t.imt.diameter(), kMissing);
    QCOMPARE(t.imt.unfilteredDiameter(), kMissing);
    QCOMPARE(t.imt.imt(), kMissing);
    QVERIFY(std::isnan(t.imt.angle()));
    QVERIFY(t.imt.contourMA().isEmpty());
}

QTEST_MAIN(TestTamselWalls)
#include "tst_tamsel_walls.moc"
