// The wall-pair initialisation: edge templates, score valleys, the 1..6 mm
// pairing rule and the scan columns of a region.

#include "vdxalgodiameterinit.h"

#include <QtTest>

using Profile = VDXAlgoDiameterInit::Profile;

class TestOrlinInit : public QObject
{
    Q_OBJECT
private slots:
    void darkBand();
    void shortAndUniformProfiles_data();
    void shortAndUniformProfiles();
    void distanceBounds_data();
    void distanceBounds();
    void bestValleysOnly();
    void scanColumns();
    void collectOnAnImage();
};

namespace {

Profile bands(std::initializer_list<std::pair<int, int>> parts)
{
    Profile p;
    for (auto [count, grey] : parts)
        p.insert(p.end(), size_t(count), std::uint8_t(grey));
    return p;
}

} // namespace

void TestOrlinInit::darkBand()
{
    VDXAlgoDiameterInit init;
    init.setCalibration(10);
    const Profile p = bands({{30, 200}, {30, 20}, {40, 200}});
    int nearIndex = -1, farIndex = -1;
    QVERIFY(init.findWallPair(p, nearIndex, farIndex));
    QCOMPARE(nearIndex, 34);
    QCOMPARE(farIndex, 55);
}

void TestOrlinInit::shortAndUniformProfiles_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("uniform");
    QTest::newRow("15 values") << 15 << false;
    QTest::newRow("16 values") << 16 << false;
    QTest::newRow("uniform") << 100 << true;
}

void TestOrlinInit::shortAndUniformProfiles()
{
    QFETCH(int, length);
    QFETCH(bool, uniform);
    VDXAlgoDiameterInit init;
    init.setCalibration(10);
    Profile p(size_t(length), 120);
    if (!uniform)
        for (int i = 0; i < length / 2; ++i)
            p[size_t(i)] = 250;
    int nearIndex = -1, farIndex = -1;
    QVERIFY(!init.findWallPair(p, nearIndex, farIndex));
    QCOMPARE(nearIndex, 0);
    QCOMPARE(farIndex, 0);
}

void TestOrlinInit::distanceBounds_data()
{
    // A dark band of this width puts the two window starts width - 9 apart;
    // at 10 px/mm they must lie strictly between 10 and 60 pixels.
    QTest::addColumn<int>("band");
    QTest::addColumn<bool>("found");
    QTest::newRow("distance 10") << 19 << false;
    QTest::newRow("distance 11") << 20 << true;
    QTest::newRow("distance 59") << 68 << true;
    QTest::newRow("distance 60") << 69 << false;
}

void TestOrlinInit::distanceBounds()
{
    QFETCH(int, band);
    QFETCH(bool, found);
    VDXAlgoDiameterInit init;
    init.setCalibration(10);
    int nearIndex = 0, farIndex = 0;
    QCOMPARE(init.findWallPair(bands({{30, 200}, {band, 20}, {40, 200}}), nearIndex, farIndex), found);
    if (found)
        QCOMPARE(farIndex - nearIndex, band - 9);
}

void TestOrlinInit::bestValleysOnly()
{
    // A weak bright-to-dark step (score 11500) with a valid rising edge
    // 16 px after it, then a bright-to-dark ramp shaped like the template
    // (score 0) further down: only the best of each kind is paired, and the
    // best falling edge lies below the best rising one.
    VDXAlgoDiameterInit init;
    init.setCalibration(10);
    const Profile p = bands({{20, 150}, {25, 20}, {20, 200}, {1, 160}, {1, 120}, {1, 80}, {1, 40}, {31, 0}});
    int nearIndex = 0, farIndex = 0;
    QVERIFY(!init.findWallPair(p, nearIndex, farIndex));
    // Each score sequence has more than one valley.
    QVERIFY(!VDXAlgoDiameterInit::valleys({5, 3, 5, 1, 4}).empty());
    QCOMPARE(int(VDXAlgoDiameterInit::valleys({5, 3, 5, 1, 4}).size()), 2);
    // A minimum at the end without a rise after it is not a valley.
    QCOMPARE(int(VDXAlgoDiameterInit::valleys({5, 4, 3}).size()), 0);
}

void TestOrlinInit::scanColumns()
{
    ROI_int roi;
    roi.x = 100;
    roi.width = 40;
    roi.height = 60;
    const std::vector<int> columns = VDXAlgoDiameterInit::scanColumns(roi);
    QCOMPARE(int(columns.size()), 20);
    for (int k = 0; k < 20; ++k)
        QCOMPARE(columns[size_t(k)], 100 + int(std::lround(k * 40.0 / 19)));
    QCOMPARE(columns.back(), 140);
}

void TestOrlinInit::collectOnAnImage()
{
    // Horizontal dark band from row 130 to 159 in a bright image; the region
    // reaches one column past the image's right edge, which is skipped.
    cv::Mat image(200, 120, CV_8UC4, cv::Scalar(200, 200, 200, 255));
    image.rowRange(130, 160).setTo(cv::Scalar(20, 20, 20, 255));
    const ImageBGRA view(reinterpret_cast<int *>(image.data), cv::Size(image.cols, image.rows), int(image.step[0]));
    VDXAlgoDiameterInit init;
    init.setCalibration(10);
    ROI_int roi;
    roi.x = 81;
    roi.y = 100;
    roi.width = 39;
    roi.height = 100;
    std::vector<cv::Point> nearPoints, farPoints;
    init.collectWallPoints(view, nearPoints, farPoints, roi);
    QCOMPARE(int(nearPoints.size()), 19);
    QCOMPARE(int(farPoints.size()), 19);
    QCOMPARE(nearPoints.front(), cv::Point(81, 134));
    QCOMPARE(farPoints.front(), cv::Point(81, 155));
}

QTEST_GUILESS_MAIN(TestOrlinInit)
#include "tst_orlin_init.moc"
