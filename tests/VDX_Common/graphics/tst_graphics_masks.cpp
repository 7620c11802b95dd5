#include "graphics/drawingmanager.h"
#include "graphics/roistatistics.h"

#include "model/vdxmodel.h"

#include <QImage>
#include <QTest>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {
// Outline of a 20 x 10 rectangle centred on (15, 10).
QPolygonF rect20x10()
{
    return QPolygonF({QPointF(5, 5), QPointF(25, 5), QPointF(25, 15), QPointF(5, 15)});
}

QRect filledBounds(const cv::Mat &mask)
{
    std::vector<cv::Point> pts;
    cv::findNonZero(mask, pts);
    const cv::Rect r = cv::boundingRect(pts);
    return QRect(r.x, r.y, r.width, r.height);
}

QImage greyImage(int w, int h, int value)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(value, value, value));
    return image;
}

// Frame as the players hand it over: BGRA bytes.
cv::Mat blackFrame()
{
    return cv::Mat(20, 20, CV_8UC4, cv::Scalar(0, 0, 0, 255));
}

QColor pixel(const cv::Mat &frame, int x, int y)
{
    const cv::Vec4b v = frame.at<cv::Vec4b>(y, x);
    return QColor(v[2], v[1], v[0], v[3]);
}
} // namespace

class TestMasks : public QObject
{
    Q_OBJECT

private slots:
    void rectangleMask_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("filled");
        QTest::newRow("identity") << QRect(0, 0, 40, 30) << QRect(5, 5, 21, 11);
        QTest::newRow("scaled by 2") << QRect(0, 0, 20, 15) << QRect(10, 10, 41, 21);
    }
    void rectangleMask()
    {
        QFETCH(QRect, rect);
        QFETCH(QRect, filled);
        cv::Mat mask = vdx::roi::emptyMask(QSize(40, 30));
        QCOMPARE(mask.rows, 30);
        QCOMPARE(mask.cols, 40);
        vdx::roi::fillOutline(mask, rect20x10(), vdx::roi::maskMapping(QSize(40, 30), rect));
        QCOMPARE(filledBounds(mask.colRange(0, qMin(40, mask.cols))), filled.intersected(QRect(0, 0, 40, 30)));
    }

    void degenerateRectangleCollapses()
    {
        const vdx::roi::MaskMapping m = vdx::roi::maskMapping(QSize(40, 30), QRect(0, 0, 0, 30));
        QCOMPARE(m.scaleX, 0.0f);
        cv::Mat mask = vdx::roi::emptyMask(QSize(40, 30));
        vdx::roi::fillOutline(mask, rect20x10(), m);
        QCOMPARE(filledBounds(mask).width(), 1);
    }

    void greyStatistics()
    {
        QImage image = greyImage(40, 30, 100);
        for (int x = 5; x < 15; ++x)
            for (int y = 5; y <= 15; ++y)
                image.setPixelColor(x, y, QColor(50, 50, 50));
        cv::Mat mask = vdx::roi::emptyMask(image.size());
        vdx::roi::fillOutline(mask, rect20x10(), vdx::roi::maskMapping(image.size(), image.rect()));
        // 10 columns of 50, 11 columns of 100, 11 rows each
        const double mean = (10 * 50.0 + 11 * 100.0) / 21;
        QVERIFY(std::abs(vdx::roi::meanValue(image, mask) - mean) < 1e-9);
        QCOMPARE(vdx::roi::medianValue(image, mask), 100.0);
        const double var = (10 * std::pow(50 - mean, 2) + 11 * std::pow(100 - mean, 2)) / 21;
        QVERIFY(std::abs(vdx::roi::stdDeviation(image, mask) - std::sqrt(var)) < 1e-6);
    }

    void emptyMaskGivesMarker()
    {
        const QImage image = greyImage(10, 10, 80);
        const cv::Mat mask = vdx::roi::emptyMask(image.size());
        QCOMPARE(vdx::roi::meanValue(image, mask), VDXModel::nullValue());
        QCOMPARE(vdx::roi::medianValue(image, mask), VDXModel::nullValue());
        QCOMPARE(vdx::roi::stdDeviation(image, mask), VDXModel::nullValue());
        std::vector<float> nrl{1.0f};
        vdx::roi::normalisedRadialLengths(mask, nrl);
        QVERIFY(nrl.empty());
        QCOMPARE(vdx::roi::radialFigure(nrl), 0.0);
    }

    void radialLengthsOfSquare()
    {
        cv::Mat mask = vdx::roi::emptyMask(QSize(40, 40));
        vdx::roi::fillOutline(mask, QPolygonF({QPointF(10, 10), QPointF(30, 10), QPointF(30, 30), QPointF(10, 30)}),
                              vdx::roi::maskMapping(QSize(40, 40), QRect(0, 0, 40, 40)));
        std::vector<float> nrl;
        vdx::roi::normalisedRadialLengths(mask, nrl);
        QVERIFY(!nrl.empty());
        QCOMPARE(*std::max_element(nrl.begin(), nrl.end()), 1.0f);
        QVERIFY(*std::min_element(nrl.begin(), nrl.end()) > 0.6f);
        QVERIFY(vdx::roi::radialFigure(nrl) > 0.0);
    }

    void circularity_data()
    {
        QTest::addColumn<double>("area");
        QTest::addColumn<double>("perimeter");
        QTest::addColumn<double>("expected");
        QTest::newRow("square 100") << 10000.0 << 400.0 << 0.7853981633974483;
        QTest::newRow("circle") << M_PI * 25 << 2 * M_PI * 5 << 1.0;
        QTest::newRow("zero size") << 0.0 << 0.0 << 0.0;
    }
    void circularity()
    {
        QFETCH(double, area);
        QFETCH(double, perimeter);
        QFETCH(double, expected);
        QVERIFY(std::abs(vdx::roi::circularity(area, perimeter) - expected) < 1e-12);
    }

    void pointKinds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("reach"); // a pixel this far from the centre is covered
        QTest::newRow("LI") << int(DrawingManager::DiameterPointsLI) << QColor(0, 255, 255) << 0;
        QTest::newRow("MA") << int(DrawingManager::DiameterPointsMA) << QColor(255, 0, 0) << 0;
        QTest::newRow("centre") << int(DrawingManager::CenterPoints) << QColor(255, 0, 0) << 2;
        QTest::newRow("diameter") << int(DrawingManager::DiameterPoints) << QColor(0, 255, 255) << 0;
        QTest::newRow("doppler") << int(DrawingManager::DopplerPoints) << QColor(0, 255, 0) << 0;
        QTest::newRow("pos peak") << int(DrawingManager::DopplerPosPeakPoints) << QColor(255, 0, 0) << 1;
        QTest::newRow("neg peak") << int(DrawingManager::DopplerNegPeakPoints) << QColor(0, 174, 239) << 1;
        QTest::newRow("ED peak") << int(DrawingManager::DopplerEDPeakPoints) << QColor(0, 0, 255) << 1;
    }
    void pointKinds()
    {
        QFETCH(int, type);
        QFETCH(QColor, colour);
        QFETCH(int, reach);
        DrawingManager dm;
        cv::Mat frame = blackFrame();
        dm.drawOverlay(frame, DrawingManager::Type(type), {QVariant(QPointF(10, 10))});
        QCOMPARE(pixel(frame, 10, 10).rgb(), colour.rgb());
        if (reach > 0)
            QCOMPARE(pixel(frame, 10 + reach, 10).rgb(), colour.rgb());
        QVERIFY(pixel(frame, 11 + reach, 10).rgb() != colour.rgb()); // antialiased rim or outside
        QCOMPARE(pixel(frame, 16, 10).rgb(), QColor(0, 0, 0).rgb());
    }

    void transparentKindsBlend()
    {
        DrawingManager dm;
        cv::Mat frame = blackFrame();
        dm.drawOverlay(frame, DrawingManager::DiameterTPointsLI, {QVariant(QPointF(10, 10))});
        const QColor c = pixel(frame, 10, 10);
        QCOMPARE(c.red(), 0);
        QVERIFY(c.green() > 60 && c.green() < 100);
        QCOMPARE(c.green(), c.blue());
    }

    void lineKinds_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("one point") << 1 << false;
        QTest::newRow("two points") << 2 << true;
        QTest::newRow("three points") << 3 << false;
    }
    void lineKinds()
    {
        QFETCH(int, count);
        QFETCH(bool, drawn);
        QList<QVariant> pts;
        for (int i = 0; i < count; ++i)
            pts.append(QPointF(2 + 14 * i, 5));
        for (auto type : {DrawingManager::ZeroLine, DrawingManager::UpdateLine}) {
            cv::Mat frame = blackFrame();
            DrawingManager().drawOverlay(frame, type, pts);
            QCOMPARE(pixel(frame, 9, 5).rgb() == QColor(255, 255, 0).rgb(), drawn);
        }
    }

    void refusedFrames()
    {
        DrawingManager dm;
        QTest::ignoreMessage(QtWarningMsg, "Frame is empty. Cannot draw on it.");
        dm.drawOverlay(cv::Mat(), DrawingManager::CenterPoints, {QVariant(QPointF(1, 1))});
        // A three-channel frame would be written past its end as 32-bit pixels.
        cv::Mat bgr(20, 20, CV_8UC3, cv::Scalar(0, 0, 0));
        QTest::ignoreMessage(QtWarningMsg, "Frame is not an 8-bit four-channel image. Cannot draw on it.");
        dm.drawOverlay(bgr, DrawingManager::CenterPoints, {QVariant(QPointF(19, 19))});
        QCOMPARE(cv::countNonZero(bgr.reshape(1)), 0);
        cv::Mat frame = blackFrame();
        dm.drawOverlay(frame, DrawingManager::Type(14), {QVariant(QPointF(10, 10))});
        QCOMPARE(pixel(frame, 10, 10).rgb(), QColor(0, 0, 0).rgb());
    }

    void typeValues()
    {
        QCOMPARE(DrawingManager::typeValue(QStringLiteral("UpdateLine")), 13);
        QCOMPARE(DrawingManager::typeValue(QStringLiteral("DiameterPointsLI")), 0);
        QCOMPARE(DrawingManager::typeValue(QStringLiteral("NoSuchKind")), -1);
    }
};

QTEST_MAIN(TestMasks)
#include "tst_graphics_masks.moc"
