/*
 * Checks the curve mathematics with small shapes whose results can be worked out by hand:
 * sampling, lengths, control points, closest points, intersections, plus mask medians and image
 * conversion. Most cases are rows of a _data slot, which Qt Test feeds one by one to the slot of
 * the same name. Output arguments are often preset to odd values, so a test can tell whether a
 * function wrote to them, cleared them or left them alone. Points on straight lines are common
 * because arc length then equals a plain coordinate.
 */
#include "graphics/beziercurve.h"
#include "graphics/geometryutils.h"

#include <QImage>
#include <QTest>

#include <opencv2/core.hpp>

#include <cmath>

using PointList = QList<QPointF>;
Q_DECLARE_METATYPE(PointList)

namespace {
// Compares each coordinate on its own with an absolute limit, which also works around zero, where
// a relative comparison gets too strict.
bool near(const QPointF &a, const QPointF &b, double eps = 1e-4)
{
    return std::abs(a.x() - b.x()) < eps && std::abs(a.y() - b.y()) < eps;
}
} // namespace

class TestGeometry : public QObject
{
    Q_OBJECT

private slots:
    // n steps give n + 1 samples, as both ends are included; zero or negative steps still give the
    // start point. A sample count of -1 marks the row where the exact number is not fixed.
    void bezierSampling_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("samples");
        QTest::newRow("0 steps") << 0 << 1;
        QTest::newRow("negative") << -3 << 1;
        QTest::newRow("1 step") << 1 << 2;
        QTest::newRow("50 steps") << 50 << 51;
        QTest::newRow("1000 steps") << 1000 << 1001;
        QTest::newRow("3000 steps overrun") << 3000 << -1;
    }
    void bezierSampling()
    {
        QFETCH(int, steps);
        QFETCH(int, samples);
        const BezierCurve c(QPointF(0, 0), QPointF(10, 20), QPointF(30, 20), QPointF(40, 0));
        // The list starts with one foreign point, so that the size and the position of the first
        // sample show that the function appends.
        QList<QPointF> out{QPointF(-1, -1)};
        c.bezierInterp(out, steps);
        // With 3000 steps, t = 1 is reached after 3001 samples, and the range up to 1.001 holds
        // about 3 more, hence the limits around the step count.
        if (samples < 0) // past 1000 steps the samples run on to just below 1.001
            QVERIFY(out.size() - 1 > steps + 1 && out.size() - 1 <= steps + 5);
        else
            QCOMPARE(out.size(), samples + 1); // appends, never clears
        QCOMPARE(out[1], QPointF(0, 0));
        // Past 1000 steps the last sample lies beyond t = 1, so only the smaller counts end on the
        // end point.
        if (steps > 0 && steps <= 1000)
            QVERIFY(near(out.last(), QPointF(40, 0)));
    }

    void bezierPositionAndTangent()
    {
        const BezierCurve c(QPointF(0, 0), QPointF(0, 10), QPointF(10, 10), QPointF(10, 0));
        // The weights at t = 0.5 are 1, 3, 3 and 1 eighths: x = (30 + 10) / 8 = 5 and y = (30 +
        // 30) / 8 = 7.5.
        QVERIFY(near(c.positionAt(0.5), QPointF(5, 7.5)));
        // The tangent is the derivative and is not brought to length 1: at the start it is three
        // times the step to the first control point, 3 * (0, 10).
        QVERIFY(near(c.tangentAt(0), QPointF(0, 30)));
        QVERIFY(near(c.tangentAt(0.5), QPointF(15, 0)));
    }

    // Depth 0 is the coarsest estimate, yet it has to be exact for a straight curve and stay
    // between the chord (10) and the control polygon (30) for the arc. At depth 10, two further
    // levels may change the result by less than 0.001.
    void bezierLength_data()
    {
        QTest::addColumn<int>("depth");
        QTest::newRow("depth 0") << 0;
        QTest::newRow("depth 10") << 10;
    }
    void bezierLength()
    {
        QFETCH(int, depth);
        const BezierCurve straight(QPointF(0, 0), QPointF(10, 0), QPointF(20, 0), QPointF(30, 0));
        QCOMPARE(straight.computeApproxLength(depth), 30.0f);
        const BezierCurve arc(QPointF(0, 0), QPointF(0, 10), QPointF(10, 10), QPointF(10, 0));
        const float len = arc.computeApproxLength(depth);
        QVERIFY(len > 10.0f && len < 30.0f);
        if (depth == 10)
            QVERIFY(std::abs(len - arc.computeApproxLength(12)) < 1e-3f);
    }

    // With no neighbours to take a direction from, the control points fall on the two ends and the
    // curve is a straight line. The vertical line from y = -3 then meets it after a distance of 3.
    void splineTwoPoints()
    {
        Spline2D s;
        s.points << QPointF(0, 0) << QPointF(10, 0);
        s.computeCPs();
        QCOMPARE(s.CPs().size(), size_t(2));
        QCOMPARE(s.CPs()[0], QPointF(0, 0));
        QCOMPARE(s.CPs()[1], QPointF(10, 0));
        double t = 99;
        QVERIFY(s.intersectsLine(QPointF(5, -3), QVector2D(0, 1), t, 0.5));
        QVERIFY(std::abs(t - 3) < 1e-3);
    }

    void splineNearestHitWins_data()
    {
        QTest::addColumn<double>("originY");
        QTest::addColumn<bool>("hit");
        QTest::addColumn<double>("t");
        // a U-shaped chain crossed by the vertical line x = 5 at y = -3 and y = 5
        QTest::newRow("origin at 0: -3 beats 5") << 0.0 << true << -3.0;
        // Both crossings are almost 20000 away, beyond the range searched, so this counts as no
        // hit.
        QTest::newRow("too far away") << -20000.0 << false << 0.0;
    }
    // Distances along the line are signed, and the hit with the smallest absolute distance has to
    // win, even if it lies behind the origin. The same chain is tested as a polyline, where the
    // expected distance is exact, and as a curve, where it is only bounded.
    void splineNearestHitWins()
    {
        QFETCH(double, originY);
        QFETCH(bool, hit);
        QFETCH(double, t);
        Spline2D s;
        s.points << QPointF(0, -3) << QPointF(10, -3) << QPointF(10, 5) << QPointF(0, 5);
        // Straight segments: control points on the chords.
        Spline2D straight = s;
        straight.computeCPs();
        double got = 42;
        const QPointF origin(5, originY);
        QList<QPointF> poly(s.points.begin(), s.points.end());
        // The polyline version gives the reference for the chain.
        double ref = 0;
        const bool polyHit = GeometryUtils::linePolyLineInters(origin, QVector2D(0, 1), poly, ref);
        QCOMPARE(polyHit, hit);
        QCOMPARE(straight.intersectsLine(origin, QVector2D(0, 1), got, 0.5), hit);
        // The curve may leave the chord at y = -3 by up to 1.5, so the hit has to lie between -4.5
        // and 0; the crossing near +5 would fail.
        if (hit) {
            // the curve bulges around the chords; the hit behind the origin stays the nearer one
            QVERIFY2(got < 0 && got > t - 1.5, qPrintable(QString::number(got)));
            QCOMPARE(ref, t);
        } else {
            // On a miss the output keeps its old value, so callers must look at the return value
            // first.
            QCOMPARE(got, 42.0);
        }
    }

    // The control points are stored in pairs, one pair per segment: n points give 2 * (n - 1) for
    // an open outline and 2 * n for a closed one. The first and last of an open outline sit on its
    // ends.
    void controlPoints()
    {
        std::vector<QPointF> cps;
        GeometryUtils::computeCPs(QPolygonF({QPointF(0, 0), QPointF(10, 0), QPointF(20, 0)}), false, cps);
        QCOMPARE(cps.size(), size_t(4));
        // The inner control points lie on either side of the joint at x = 10, each 4 away, so the
        // curve passes the joint without a kink.
        QCOMPARE(cps[1], QPointF(6, 0));
        QCOMPARE(cps[2], QPointF(14, 0));
        QCOMPARE(cps[3], QPointF(20, 0));
        const QPolygonF five({QPointF(0, 0), QPointF(10, 3), QPointF(20, 0), QPointF(25, 9), QPointF(3, 12)});
        GeometryUtils::computeCPs(five, false, cps);
        QCOMPARE(cps.size(), size_t(8));
        GeometryUtils::computeCPs(five, true, cps);
        QCOMPARE(cps.size(), size_t(10));
        // The vector still holds ten entries from the call before, so an empty result shows that
        // it is cleared even when there is too little to compute.
        GeometryUtils::computeCPs(QPolygonF({QPointF(1, 1)}), true, cps);
        QVERIFY(cps.empty());
        QPointF c1, c2;
        GeometryUtils::computeCPs(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1), c1, c2, 0.4);
        QCOMPARE(c1, QPointF(1, 1)); // coinciding neighbours: no NaN
    }

    // Each segment yields 51 samples, so a joint appears twice, as the end of one and the start of
    // the next. The list of starts has one extra entry, the total number, so that segment i always
    // runs from starts[i] to starts[i + 1].
    void discretize_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("samples");
        QTest::addColumn<QList<int>>("starts");
        QTest::newRow("open") << false << 102 << QList<int>{0, 51, 102};
        QTest::newRow("closed") << true << 153 << QList<int>{0, 51, 102, 153};
    }
    void discretize()
    {
        QFETCH(bool, closed);
        QFETCH(int, samples);
        QFETCH(QList<int>, starts);
        QList<QPointF> out;
        std::vector<int> segs;
        GeometryUtils::discretizeSpline(QPolygonF({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)}), closed, out, segs);
        QCOMPARE(out.size(), samples);
        QCOMPARE(QList<int>(segs.begin(), segs.end()), starts);
    }

    // Cuts a stretch out of a curve by arc length. The points lie on a straight line with a joint
    // at 20 and the end at 40, so arc length equals x. An upper limit past the end is clipped: 30
    // to 80 gives 30 to 40, a length of 10.
    void arcStretch_data()
    {
        QTest::addColumn<float>("from");
        QTest::addColumn<float>("to");
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("last");
        QTest::addColumn<double>("length");
        QTest::newRow("inside") << 5.0f << 25.0f << QPointF(5, 0) << QPointF(25, 0) << 20.0;
        QTest::newRow("to beyond end") << 30.0f << 80.0f << QPointF(30, 0) << QPointF(40, 0) << 10.0;
        QTest::newRow("across the joint") << 15.0f << 35.0f << QPointF(15, 0) << QPointF(35, 0) << 20.0;
    }
    void arcStretch()
    {
        QFETCH(float, from);
        QFETCH(float, to);
        QFETCH(QPointF, first);
        QFETCH(QPointF, last);
        QFETCH(double, length);
        const QPolygonF pts({QPointF(0, 0), QPointF(20, 0), QPointF(40, 0)});
        std::vector<QPointF> cps;
        GeometryUtils::computeCPs(pts, false, cps);
        QList<QPointF> out;
        GeometryUtils::discretizeSpline(pts, cps, out, from, to);
        QVERIFY(!out.isEmpty());
        QVERIFY(near(out.first(), first, 1e-3));
        QVERIFY(near(out.last(), last, 1e-3));
        // The ends alone would not reveal samples that run back and forth or repeat a piece; the
        // summed length does.
        QVERIFY(std::abs(GeometryUtils::computeLength(out, false) - length) < 1e-3);
    }

    // If the stretch starts after the end of the curve, nothing is left, and the point already in
    // the list is removed as well.
    void arcStretchFromBeyondEnd()
    {
        const QPolygonF pts({QPointF(0, 0), QPointF(20, 0)});
        std::vector<QPointF> cps;
        GeometryUtils::computeCPs(pts, false, cps);
        QList<QPointF> out{QPointF(1, 1)};
        GeometryUtils::discretizeSpline(pts, cps, out, 50, 60);
        QVERIFY(out.isEmpty());
    }

    // The result is the arc length up to the closest point. For (12, 5) that is the whole first
    // step, 10, plus 5 up the second. Positions before the start are held at 0.
    void closestPoint_data()
    {
        QTest::addColumn<QPointF>("p");
        QTest::addColumn<float>("arc");
        QTest::addColumn<QPointF>("closest");
        QTest::addColumn<int>("segment");
        QTest::newRow("on second step") << QPointF(12, 5) << 15.0f << QPointF(10, 5) << 1;
        QTest::newRow("before start") << QPointF(-3, -4) << 0.0f << QPointF(0, 0) << 0;
        // The corner (10, 0) belongs to both steps, so both are equally far away; the earlier one
        // is kept.
        QTest::newRow("equal distance: first step") << QPointF(13, -3) << 10.0f << QPointF(10, 0) << 0;
    }
    void closestPoint()
    {
        QFETCH(QPointF, p);
        QFETCH(float, arc);
        QFETCH(QPointF, closest);
        QFETCH(int, segment);
        QPointF got;
        int seg = -7;
        const QList<QPointF> line{QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)};
        QCOMPARE(GeometryUtils::getClosestPoint(QVector2D(p), line, got, seg), arc);
        QCOMPARE(got, closest);
        QCOMPARE(seg, segment);
    }

    // Both forms return -1 when there is no line to measure against, but they set the segment
    // differently: -1 for a list of points and 0 for a polygon. The return value is thus the one
    // to test.
    void closestPointDegenerate()
    {
        QPointF got;
        int seg = 3;
        QCOMPARE(GeometryUtils::getClosestPoint(QVector2D(1, 1), QList<QPointF>{QPointF(0, 0)}, got, seg), -1.0f);
        QCOMPARE(seg, -1);
        QCOMPARE(GeometryUtils::getClosestPoint(QVector2D(1, 1), true, false, QPolygonF(), got, seg), -1.0f);
        QCOMPARE(seg, 0);
    }

    void closestPointOnSplineSegment()
    {
        QPointF got;
        int seg = -1;
        const QPolygonF pts({QPointF(0, 0), QPointF(10, 0), QPointF(20, 0)});
        // The closest place is (15, 0), halfway along the second segment; the returned segment
        // refers to the given points and not to the samples of the curve.
        const float arc = GeometryUtils::getClosestPoint(QVector2D(15, 2), true, false, pts, got, seg);
        QCOMPARE(seg, 1);
        QVERIFY(std::abs(arc - 15.0f) < 0.05f);
        GeometryUtils::getClosestPoint(QVector2D(5, 20), false, true,
                                       QPolygonF({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)}), got,
                                       seg);
        // The edge from (10, 10) to (0, 10) is nearest to (5, 20), and it is the third one,
        // counted from 0.
        QCOMPARE(seg, 2);
        QCOMPARE(got, QPointF(5, 10));
    }

    void segmentHelpers()
    {
        QCOMPARE(GeometryUtils::closestPointOnSegment(QVector2D(5, 5), QVector2D(0, 0), QVector2D(10, 0)),
                 QVector2D(5, 0));
        // A segment without length has no direction to project on, so its own point comes back.
        QCOMPARE(GeometryUtils::closestPointOnSegment(QVector2D(5, 5), QVector2D(1, 1), QVector2D(1, 1)),
                 QVector2D(1, 1));
        double t = 0;
        QVERIFY(
            GeometryUtils::lineLineIntersDistance(QPointF(0, 0), QVector2D(1, 0), QPointF(5, -5), QVector2D(0, 1), t));
        // The distance is counted along the first line from its origin, here along x up to x = 5.
        QCOMPARE(t, 5.0);
        QPointF p;
        QVERIFY(GeometryUtils::lineLineInters(QPointF(0, 0), QVector2D(1, 0), QPointF(5, -5), QVector2D(0, 1), p));
        QCOMPARE(p, QPointF(5, 0));
        // Parallel lines are recognised by direction alone; the second vector is twice as long as
        // the first.
        QVERIFY(
            !GeometryUtils::lineLineIntersDistance(QPointF(0, 0), QVector2D(1, 0), QPointF(0, 1), QVector2D(2, 0), t));
    }

    // The tested line is the x axis. A segment may miss it by a small tolerance, so 0.0009 still
    // counts and 0.01 does not. A segment of total length 0.0008 is passed over even though it
    // crosses the axis.
    void lineSegment_data()
    {
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<bool>("hit");
        QTest::newRow("crossing") << QPointF(5, -1) << QPointF(5, 1) << true;
        QTest::newRow("0.0009 beyond end") << QPointF(5, 0.0009) << QPointF(5, 1) << true;
        QTest::newRow("0.01 beyond end") << QPointF(5, 0.01) << QPointF(5, 1) << false;
        QTest::newRow("shorter than 0.001") << QPointF(5, -0.0004) << QPointF(5, 0.0004) << false;
        QTest::newRow("parallel") << QPointF(0, 1) << QPointF(10, 1) << false;
    }
    void lineSegment()
    {
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(bool, hit);
        double t = -1;
        QCOMPARE(GeometryUtils::lineSegmentIntersDistance(QPointF(0, 0), QVector2D(1, 0), a, b, t), hit);
        if (hit)
            QVERIFY(std::abs(t - 5) < 1e-4);
    }

    // The line at y = 4 meets the second step, so the arc is 10 + 4 = 14. On a miss the distance
    // is left alone, but the arc is still written and holds the full length, 20.
    void linePolyLineArc()
    {
        const QList<QPointF> line{QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)};
        double t = 7, arc = -1;
        QVERIFY(GeometryUtils::linePolyLineInters(QPointF(0, 4), QVector2D(1, 0), line, t, arc));
        QCOMPARE(t, 10.0);
        QCOMPARE(arc, 14.0);
        t = 7;
        QVERIFY(!GeometryUtils::linePolyLineInters(QPointF(0, 40), QVector2D(1, 0), line, t, arc));
        QCOMPARE(t, 7.0);
        QCOMPARE(arc, 20.0);
    }

    void lineBezier()
    {
        const BezierCurve c(QPointF(0, 0), QPointF(0, 10), QPointF(10, 10), QPointF(10, 0));
        QPointF p;
        QVERIFY(GeometryUtils::lineBezierInters(c, QPointF(5, -10), QVector2D(0, 1), p, 0.5));
        // The line at x = 5 meets the curve at t = 0.5, where its height is 7.5.
        QVERIFY(std::abs(p.y() - 7.5) < 0.1);
        QVERIFY(!GeometryUtils::lineBezierInters(c, QPointF(50, -10), QVector2D(0, 1), p, 0.5));
        double t = 0;
        // The last argument may be zero: the search must still come to an end and report the hit.
        QVERIFY(GeometryUtils::lineBezierInters(c, QPointF(5, -10), QVector2D(0, 1), t, 0.0));
    }

    // Edges that share a corner do not count as crossing, or every square would fail. The bow-tie
    // has the same corners as the square in another order, so two of its edges meet at (5, 5).
    void selfIntersection_data()
    {
        QTest::addColumn<QPolygonF>("poly");
        QTest::addColumn<bool>("crosses");
        QTest::newRow("square") << QPolygonF({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)}) << false;
        QTest::newRow("bow-tie") << QPolygonF({QPointF(0, 0), QPointF(10, 10), QPointF(10, 0), QPointF(0, 10)}) << true;
        QTest::newRow("two points") << QPolygonF({QPointF(0, 0), QPointF(10, 10)}) << false;
        QTest::newRow("triangle") << QPolygonF({QPointF(0, 0), QPointF(10, 0), QPointF(5, 8)}) << false;
    }
    void selfIntersection()
    {
        QFETCH(QPolygonF, poly);
        QFETCH(bool, crosses);
        QCOMPARE(GeometryUtils::selfIntersects(poly), crosses);
    }

    // Asks whether a new point could be appended. The edge from (5, 10) to the new point is tested
    // against the chain, and with closing set also the edge back to (0, 0). For (5, -5) the first
    // of them cuts the bottom edge at (5, 0). For (7, 12) only the closing edge is in the way: it
    // passes y = 10 at x = 5.8, inside the edge from (10, 10) to (5, 10).
    void newPointCrossing_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("closing");
        QTest::addColumn<bool>("crosses");
        // open chain (0,0) (10,0) (10,10) (5,10)
        QTest::newRow("free") << QPointF(3, 5) << false << false;
        QTest::newRow("crosses first edge") << QPointF(5, -5) << false << true;
        QTest::newRow("closing edge ignored") << QPointF(7, 12) << false << false;
        QTest::newRow("closing edge crosses") << QPointF(7, 12) << true << true;
    }
    void newPointCrossing()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, closing);
        QFETCH(bool, crosses);
        const QPolygonF poly({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(5, 10)});
        QCOMPARE(GeometryUtils::selfIntersects(poly, point, closing), crosses);
    }

    // The median is taken from the green channel, the only one filled here, and only where the
    // mask is set: 10, 20 and 30 give 20, while all five values would give 30.
    void medianOfMask()
    {
        cv::Mat img(1, 5, CV_8UC3, cv::Scalar(0, 0, 0));
        cv::Mat mask = cv::Mat::zeros(1, 5, CV_8UC1);
        const int values[] = {10, 20, 30, 200, 250};
        for (int i = 0; i < 5; ++i)
            img.at<cv::Vec3b>(0, i) = cv::Vec3b(0, uchar(values[i]), 0);
        mask.at<uchar>(0, 0) = mask.at<uchar>(0, 1) = mask.at<uchar>(0, 2) = 255;
        QCOMPARE(GeometryUtils::medianMat(img, 256, mask), 20.0);
        // An empty selection and a mask of another size both give 0, so a result of 0 does not
        // always mean a black area.
        QCOMPARE(GeometryUtils::medianMat(img, 256, cv::Mat::zeros(1, 5, CV_8UC1)), 0.0);
        QCOMPARE(GeometryUtils::medianMat(img, 256, cv::Mat::zeros(2, 5, CV_8UC1)), 0.0);
    }

    // Qt gives pixels as x, y and OpenCV as row, column, so (2, 1) becomes (1, 2), and the
    // channels are stored as blue, green, red. A width of 3 makes 9 bytes a row, which QImage pads
    // to 12, so the rows must be copied with their own strides.
    void matImageRoundTrip()
    {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(QColor(10, 20, 30));
        image.setPixelColor(2, 1, QColor(200, 100, 50));
        const cv::Mat bgr = GeometryUtils::fromQImage2CvMat(image);
        QCOMPARE(bgr.type(), CV_8UC3);
        QCOMPARE(bgr.at<cv::Vec3b>(1, 2), cv::Vec3b(50, 100, 200));
        const QImage back = GeometryUtils::fromCvMat2QImage(bgr);
        QCOMPARE(back.format(), QImage::Format_RGB888);
        QCOMPARE(back.pixelColor(2, 1), QColor(200, 100, 50));
        QCOMPARE(back.pixelColor(0, 0), QColor(10, 20, 30));
        QCOMPARE(bgr.at<cv::Vec3b>(1, 2), cv::Vec3b(50, 100, 200)); // input untouched
        // Only three-channel input is converted back here; a grey matrix gives a null image, which
        // callers can check for.
        QVERIFY(GeometryUtils::fromCvMat2QImage(cv::Mat(2, 2, CV_8UC1)).isNull());
    }
};

// Nothing here opens a window, and QImage works without a GUI application, so the lighter main
// function is enough.
QTEST_GUILESS_MAIN(TestGeometry)
#include "tst_graphics_geometry.moc"
