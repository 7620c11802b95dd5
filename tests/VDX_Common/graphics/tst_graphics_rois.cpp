#include "graphics/graphicstypes.h"
#include "graphics/roi_polygon.h"
#include "graphics/roi_rectangle.h"

#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <opencv2/core.hpp>

#include <cmath>
#include <memory>

namespace {
// An ROI filling a 500 x 400 work area of an offscreen window; the pointer
// sessions go through the window like real input.
template<typename Roi>
struct Scene
{
    QQuickWindow window;
    Roi *roi;
    Scene()
    {
        window.resize(500, 400);
        roi = new Roi(window.contentItem());
        roi->setSize(QSizeF(500, 400));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    void press(QPoint p) { QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, p); }
    void move(QPoint p) { QTest::mouseMove(&window, p); }
    void release(QPoint p) { QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, p); }
    void click(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        move(p);
        QTest::mouseClick(&window, b, Qt::NoModifier, p);
    }
    void dragPath(QPoint from, QPoint to, int steps = 4)
    {
        move(from);
        press(from);
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * i / steps);
        release(to);
    }
    void place(QPointF centre, QPointF size, double rot = 0)
    {
        roi->setActive();
        roi->setData(centre, size, rot);
    }
};

// An item that counts the pointer's hovering over it.
class HoverProbe : public QQuickItem
{
public:
    explicit HoverProbe(QQuickItem *parent) : QQuickItem(parent) { setAcceptHoverEvents(true); }
    int entered = 0;

protected:
    void hoverEnterEvent(QHoverEvent *) override { ++entered; }
};

bool near(double a, double b, double eps = 1e-6)
{
    return std::abs(a - b) < eps;
}
} // namespace

class TestRois : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vdx::registerGraphicsTypes(); }

    void createByDragging_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QPointF>("size");
        QTest::newRow("down right") << QPoint(100, 100) << QPoint(250, 200) << QPointF(175, 150) << QPointF(150, 100);
        QTest::newRow("up left") << QPoint(250, 200) << QPoint(100, 100) << QPointF(175, 150) << QPointF(150, 100);
        QTest::newRow("longer than max") << QPoint(20, 100) << QPoint(420, 150) << QPointF(170, 125)
                                         << QPointF(300, 50);
    }
    void createByDragging()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QPointF, centre);
        QFETCH(QPointF, size);
        Scene<ROI_Rectangle> s;
        QSignalSpy created(s.roi, &AbstractROI::roiCreated);
        s.roi->startCreation();
        QCOMPARE(s.roi->state(), AbstractROI::CREATION);
        s.dragPath(from, to);
        QCOMPARE(s.roi->state(), AbstractROI::NORMAL);
        QCOMPARE(created.count(), 1);
        QCOMPARE(created.at(0).at(0).toBool(), false);
        QCOMPARE(s.roi->roiPosition(), centre);
        QCOMPARE(s.roi->roiSize(), size.y() < 40 ? QPointF(size.x(), 40) : size);
        QVERIFY(s.roi->isModified());
    }

    void clickCreatesMinimalRoi()
    {
        Scene<ROI_Rectangle> s;
        QSignalSpy created(s.roi, &AbstractROI::roiCreated);
        s.roi->startCreation();
        s.press(QPoint(200, 150));
        s.release(QPoint(200, 150));
        QCOMPARE(created.count(), 1);
        QCOMPARE(created.at(0).at(0).toBool(), true);
        QCOMPARE(s.roi->roiSize(), QPointF(40, 40));
        QCOMPARE(s.roi->roiPosition(), QPointF(200.5, 150.5));
    }

    void resizeByHandles_data()
    {
        QTest::addColumn<QPoint>("grab");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QPointF>("size");
        QTest::newRow("bottom-right corner")
            << QPoint(250, 250) << QPoint(30, 10) << QPointF(215, 205) << QPointF(130, 110);
        QTest::newRow("top edge keeps fractions")
            << QPoint(200, 150) << QPoint(0, -15) << QPointF(200, 192.5) << QPointF(100, 115);
        QTest::newRow("left edge") << QPoint(150, 200) << QPoint(-20, 0) << QPointF(190, 200) << QPointF(120, 100);
        QTest::newRow("below min height")
            << QPoint(200, 250) << QPoint(0, -90) << QPointF(200, 170) << QPointF(100, 40);
    }
    void resizeByHandles()
    {
        QFETCH(QPoint, grab);
        QFETCH(QPoint, delta);
        QFETCH(QPointF, centre);
        QFETCH(QPointF, size);
        Scene<ROI_Rectangle> s;
        s.place(QPointF(200, 200), QPointF(100, 100));
        QSignalSpy resize(s.roi, &AbstractROI::startResize);
        s.dragPath(grab, grab + delta);
        QCOMPARE(resize.count(), 1);
        QVERIFY2(near(s.roi->roiPosition().x(), centre.x(), 1e-4) && near(s.roi->roiPosition().y(), centre.y(), 1e-4),
                 qPrintable(QStringLiteral("%1,%2").arg(s.roi->roiPosition().x()).arg(s.roi->roiPosition().y())));
        QCOMPARE(s.roi->roiSize(), size);
        QCOMPARE(s.roi->action(), int(AbstractROI::NoAction));
        QVERIFY(!s.roi->inEditing());
    }

    void rotateWithinLimits_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("clamped");
        // the band is grabbed 30 pixels right of the right edge, 40 below the centre
        QTest::newRow("small turn") << QPoint(280, 220) << false;
        QTest::newRow("clamped to 45") << QPoint(200, 360) << true;
    }
    void rotateWithinLimits()
    {
        QFETCH(QPoint, to);
        QFETCH(bool, clamped);
        Scene<ROI_Rectangle> s;
        s.place(QPointF(200, 200), QPointF(100, 100));
        QSignalSpy rotate(s.roi, &AbstractROI::startRotate);
        const QPoint grab(280, 240);
        s.move(grab);
        s.press(grab);
        s.move(to);
        s.release(to);
        QCOMPARE(rotate.count(), 1);
        const double expected = qBound(
            -45.0, std::atan(80.0 / 40) * 180 / M_PI - std::atan(double(to.x() - 200) / (to.y() - 200)) * 180 / M_PI,
            45.0);
        QVERIFY2(near(s.roi->roiRotation(), expected, 1e-9), qPrintable(QString::number(s.roi->roiRotation())));
        QCOMPARE(std::abs(s.roi->roiRotation()) == 45.0, clamped);
    }

    void moveAndSlideAlongBorder()
    {
        Scene<ROI_Rectangle> s;
        s.place(QPointF(200, 200), QPointF(100, 100));
        QSignalSpy drag(s.roi, &AbstractROI::startDrag);
        QSignalSpy end(s.roi, &AbstractROI::endDrag);
        s.dragPath(QPoint(200, 200), QPoint(220, 230));
        QCOMPARE(drag.count(), 1);
        QCOMPARE(end.count(), 1);
        QCOMPARE(s.roi->roiPosition(), QPointF(220, 230));
        s.dragPath(QPoint(220, 230), QPoint(499, 230), 10);
        QVERIFY(s.roi->getXformedBB().right() <= 499);
        QVERIFY(s.roi->getXformedBB().right() >= 497);
        s.dragPath(QPoint(440, 230), QPoint(300, 230));
        QVERIFY(s.roi->roiPosition().x() < 400);
    }

    void pressOutsideDoesNothing()
    {
        Scene<ROI_Rectangle> s;
        s.place(QPointF(200, 200), QPointF(100, 100));
        s.dragPath(QPoint(450, 50), QPoint(400, 80));
        QCOMPARE(s.roi->roiPosition(), QPointF(200, 200));
        QCOMPARE(s.roi->currentColor(), s.roi->defaultColor());
    }

    void rotationDisabledFallsThrough()
    {
        Scene<ROI_Rectangle> s;
        s.place(QPointF(200, 200), QPointF(100, 100));
        s.roi->setRotationEnabled(false);
        s.dragPath(QPoint(280, 240), QPoint(280, 280));
        QCOMPARE(s.roi->roiRotation(), 0.0);
        s.roi->setRoiRotation(10);
        QCOMPARE(s.roi->roiRotation(), 0.0);
    }

    void setterRules()
    {
        Scene<ROI_Rectangle> s;
        QVERIFY(!s.roi->testValidity());
        QSignalSpy changed(s.roi, &AbstractROI::roiChanged);
        QSignalSpy states(s.roi, &AbstractROI::stateChanged);
        s.roi->reset();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(states.count(), 0);
        s.roi->setRoiSize(QPointF(100, 50)); // zero size: the scaled box is undefined
        QCOMPARE(s.roi->roiSize(), QPointF(0, 0));
        s.roi->setData(QPointF(200, 200), QPointF(100, 50), 0);
        QCOMPARE(s.roi->roiSize(), QPointF(100, 50));
        s.roi->setRoiRotation(46);
        QCOMPARE(s.roi->roiRotation(), 0.0);
        s.roi->setRoiRotation(45);
        QCOMPARE(s.roi->roiRotation(), 45.0);
        QVERIFY(!s.roi->isValidPosition(QPointF(200, 200), 39, 100, 0));
        QVERIFY(s.roi->isValidPosition(QPointF(200, 200), 40, 100, 0));
        changed.clear();
        s.roi->setData(QPointF(480, 200), QPointF(100, 50), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(s.roi->roiSize(), QPointF(1, 1));
        QCOMPARE(s.roi->roiPosition(), QPointF(200, 200));
    }

    // A stored ROI restored before its frame's size is known is kept, and
    // judged once the frame arrives and whenever it changes size.
    void restoredBeforeTheFrame_data()
    {
        QTest::addColumn<QRectF>("stored");
        QTest::addColumn<QSizeF>("frame");
        QTest::addColumn<bool>("valid");
        QTest::newRow("inside the frame") << QRectF(100, 100, 60, 40) << QSizeF(640, 480) << true;
        QTest::newRow("beyond the frame") << QRectF(600, 100, 60, 40) << QSizeF(640, 480) << false;
        QTest::newRow("frame smaller than the ROI") << QRectF(100, 100, 60, 40) << QSizeF(120, 120) << false;
    }

    void restoredBeforeTheFrame()
    {
        QFETCH(QRectF, stored);
        QFETCH(QSizeF, frame);
        QFETCH(bool, valid);
        QQuickWindow window;
        ROI_Rectangle roi(window.contentItem());
        QSignalSpy validity(&roi, &AbstractROI::validStateChanged);
        roi.setRectExt(QVariant(stored));
        QCOMPARE(roi.roiPosition(), stored.center());
        QCOMPARE(roi.roiSize(), QPointF(stored.width(), stored.height()));
        QVERIFY(!roi.isValid());
        roi.setSize(frame);
        QCOMPARE(roi.isValid(), valid);
        QCOMPARE(validity.count(), valid ? 1 : 0);
        // A frame the ROI no longer fits makes it invalid again.
        roi.setSize(QSizeF(50, 50));
        QVERIFY(!roi.isValid());
        // Once the frame is known, a geometry outside it is refused as before.
        roi.setSize(QSizeF(640, 480));
        roi.setRectExt(QVariant(QRectF(620, 100, 60, 40)));
        QCOMPARE(roi.roiSize(), QPointF(1, 1));
    }

    void rectExtExchange()
    {
        Scene<ROI_Rectangle> s;
        s.place(QPointF(150, 120), QPointF(80, 60), 10);
        const RectExt r = s.roi->getRectExt();
        QCOMPARE(r.type, 0);
        QCOMPARE(AbstractROI::getVariantType(QVariant::fromValue(r)), 0);
        QCOMPARE(AbstractROI::getVariantType(QVariant(QRectF(1, 2, 3, 4))), -1);
        QTest::ignoreMessage(QtDebugMsg, "QVariant is NOT VALID!");
        QCOMPARE(AbstractROI::getVariantType(QVariant()), -1);
        Scene<ROI_Rectangle> t;
        t.roi->setRectExt(QVariant::fromValue(r));
        QVERIFY(!(t.roi->getRectExt() != r));
        t.roi->setRectExt(QVariant(QRectF(100, 100, 60, 40)));
        QCOMPARE(t.roi->roiPosition(), QPointF(130, 120));
        QCOMPARE(t.roi->roiRotation(), 0.0);
        t.roi->setRectExt(QVariant(5));
        QCOMPARE(t.roi->roiSize(), QPointF(1, 1));
        QCOMPARE(t.roi->roiPosition(), QPointF(0, 0));
    }

    void measures_data()
    {
        QTest::addColumn<bool>("ellipse");
        QTest::addColumn<QPointF>("size");
        QTest::addColumn<double>("area");
        QTest::addColumn<double>("perimeter");
        QTest::newRow("rectangle") << false << QPointF(120, 80) << 9600.0 << 400.0;
        QTest::newRow("circle") << true << QPointF(100, 100) << 2500 * M_PI << 100 * M_PI;
        QTest::newRow("ellipse") << true << QPointF(100, 50) << 1250 * M_PI << -1.0;
    }
    void measures()
    {
        QFETCH(bool, ellipse);
        QFETCH(QPointF, size);
        QFETCH(double, area);
        QFETCH(double, perimeter);
        QQuickItem parent;
        parent.setSize(QSizeF(500, 400));
        std::unique_ptr<AbstractROI> roi(ellipse ? static_cast<AbstractROI *>(new ROI_Ellipse(&parent))
                                                 : new ROI_Rectangle(&parent));
        roi->setSize(QSizeF(500, 400));
        roi->setData(QPointF(200, 200), size, 20);
        QVERIFY(near(roi->computeArea(), area, 1e-9));
        if (perimeter > 0)
            QVERIFY(near(roi->computePerimeter(), perimeter, 1e-9));
        if (ellipse && size.x() == size.y())
            QVERIFY(near(roi->computeCircularity(), 1.0, 1e-12));
        QCOMPARE(roi->computeDNLR() + roi->computeRoughness() + roi->computeOR() + roi->computeNRV(), 0.0);
    }

    void ellipseEdgeCases()
    {
        QQuickItem parent;
        ROI_Ellipse e(&parent);
        e.setSize(QSizeF(500, 400));
        e.setData(QPointF(200, 200), QPointF(41, 60), 0);
        const cv::Mat mask = e.computeMask(QSize(500, 400), QRect(0, 0, 500, 400));
        int left = 500, right = -1;
        for (int x = 0; x < 500; ++x)
            if (mask.at<uchar>(200, x)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        QCOMPARE(right - 200, 20);
        QCOMPARE(200 - left, 20);
        ROI_Rectangle r(&parent);
        r.setSize(QSizeF(500, 400));
        r.setData(QPointF(200, 200), QPointF(100, 100), 0);
        e.setData(QPointF(200, 200), QPointF(100, 100), 0);
        QVERIFY(r.containsPoint(QPoint(153, 153)));
        QVERIFY(!e.containsPoint(QPoint(153, 153)));
        QVERIFY(e.containsPoint(QPoint(200, 200)));
        ROI_Ellipse flat(&parent);
        flat.setSize(QSizeF(500, 400));
        QCOMPARE(flat.computePerimeter(), 0.0);
    }

    // Hovering shows the suite's own cursor images, turned for the other axis;
    // only away from the ROI the arrow stays.
    void hoverCursors_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("image");
        QTest::addColumn<int>("turn");
        QTest::newRow("top edge") << QPoint(250, 150) << "cursor_resize_V.png" << 0;
        QTest::newRow("right edge") << QPoint(350, 200) << "cursor_resize_V.png" << 90;
        QTest::newRow("top-left corner") << QPoint(150, 150) << "cursor_resize_D.png" << 90;
        QTest::newRow("bottom-left corner") << QPoint(150, 250) << "cursor_resize_D.png" << 0;
        QTest::newRow("rotation band") << QPoint(250, 115) << "cursor_rotate.png" << 0;
        QTest::newRow("inside") << QPoint(250, 200) << "cursor_move.png" << 0;
        QTest::newRow("away") << QPoint(20, 20) << QString() << 0;
    }
    void hoverCursors()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, image);
        QFETCH(int, turn);
        QQuickItem parent;
        ROI_Rectangle roi(&parent);
        roi.setSize(QSizeF(500, 400));
        roi.setActive();
        roi.setData(QPointF(250, 200), QPointF(200, 100), 0);
        roi.funcOnHover(at);
        if (image.isEmpty()) {
            QCOMPARE(roi.cursor().shape(), Qt::ArrowCursor);
            return;
        }
        QCOMPARE(roi.cursor().shape(), Qt::BitmapCursor);
        QImage expected(QStringLiteral(":/VDX_Common/images/") + image);
        QCOMPARE(expected.size(), QSize(32, 32));
        if (turn)
            expected = expected.transformed(QTransform().rotate(turn));
        QCOMPARE(roi.cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                 expected.convertToFormat(QImage::Format_ARGB32));
    }

    // The ellipse is placed by its own box: whatever fits inside the item is
    // accepted, also right after the ROI was shrunk to 1 x 1.
    void ellipsePlacement_data()
    {
        QTest::addColumn<bool>("ellipse");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QPointF>("size");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<bool>("fits");
        QTest::newRow("100 x 60 in the middle") << true << QPointF(100, 75) << QPointF(100, 60) << 0.0 << true;
        QTest::newRow("one pixel from every border") << true << QPointF(100, 75) << QPointF(198, 148) << 0.0 << true;
        QTest::newRow("touching the right border") << true << QPointF(100, 75) << QPointF(200, 60) << 0.0 << false;
        QTest::newRow("over the left border") << true << QPointF(40, 75) << QPointF(100, 60) << 0.0 << false;
        QTest::newRow("turned, corners outside") << true << QPointF(100, 75) << QPointF(180, 100) << 30.0 << true;
        QTest::newRow("same as a rectangle") << false << QPointF(100, 75) << QPointF(180, 100) << 30.0 << false;
        QTest::newRow("circle turned 45") << true << QPointF(100, 75) << QPointF(140, 140) << 45.0 << true;
        QTest::newRow("turned, too tall") << true << QPointF(100, 75) << QPointF(100, 160) << 10.0 << false;
    }
    void ellipsePlacement()
    {
        QFETCH(bool, ellipse);
        QFETCH(QPointF, centre);
        QFETCH(QPointF, size);
        QFETCH(double, rotation);
        QFETCH(bool, fits);
        QQuickItem parent;
        std::unique_ptr<AbstractROI> roi(ellipse ? static_cast<AbstractROI *>(new ROI_Ellipse(&parent))
                                                 : new ROI_Rectangle(&parent));
        roi->setSize(QSizeF(200, 150));
        roi->setData(QPointF(100, 75), QPointF(1, 1), 0);
        roi->setData(centre, size, rotation);
        QCOMPARE(roi->roiSize() == size, fits);
        if (fits) {
            QCOMPARE(roi->roiPosition(), centre);
            const QRectF box = roi->getXformedBB();
            QVERIFY(box.left() >= 0 && box.top() >= 0 && box.right() < 200 && box.bottom() < 150);
        }
    }

    void rectangleMaskAndStatistics()
    {
        QQuickItem parent;
        ROI_Rectangle r(&parent);
        r.setSize(QSizeF(40, 30));
        r.setData(QPointF(15, 10), QPointF(20, 10), 0);
        const cv::Mat mask = r.computeMask(QSize(40, 30), QRect(0, 0, 40, 30));
        QCOMPARE(cv::countNonZero(mask), 21 * 11);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(90, 90, 90));
        QCOMPARE(r.computeMeanValue(image, QRect(0, 0, 40, 30)), 90.0);
        QCOMPARE(r.computeStdDeviation(image, QRect(0, 0, 40, 30)), 0.0);
        QVERIFY(r.computeAR(image, QRect(0, 0, 40, 30)) > 0.0);
    }

    void polygonCreation_data()
    {
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<double>("area");
        QTest::newRow("clockwise on screen") << false << 5000.0;
        QTest::newRow("anticlockwise") << true << -5000.0;
    }
    void polygonCreation()
    {
        QFETCH(bool, reversed);
        QFETCH(double, area);
        Scene<ROI_Polygon> s;
        s.roi->startCreation();
        QList<QPoint> pts{{10, 10}, {110, 10}, {110, 60}, {10, 60}};
        if (reversed)
            std::reverse(pts.begin(), pts.end());
        for (const QPoint &p : pts)
            s.click(p);
        s.click(QPoint(300, 300), Qt::RightButton);
        QCOMPARE(s.roi->state(), AbstractROI::NORMAL);
        QCOMPARE(s.roi->roiPosition(), QPointF(60, 35));
        QCOMPARE(s.roi->roiSize(), QPointF(100, 50));
        QCOMPARE(s.roi->polygon().size(), 4);
        QCOMPARE(s.roi->polygon()[0], reversed ? QPointF(-0.5, 0.5) : QPointF(-0.5, -0.5));
        QCOMPARE(s.roi->computeArea(), area);
        QCOMPARE(s.roi->computePerimeter(), 300.0);
        QVERIFY(s.roi->containsPoint(QPoint(60, 35)));
    }

    void polygonRefusesCrossings()
    {
        Scene<ROI_Polygon> s;
        s.roi->startCreation();
        for (const QPoint &p : {QPoint(10, 10), QPoint(110, 10), QPoint(110, 60)})
            s.click(p);
        s.click(QPoint(60, 0)); // the edge from (110, 60) would cross the first edge
        QCOMPARE(s.roi->polygon().size(), 3);
        s.click(QPoint(10, 60));
        QCOMPARE(s.roi->polygon().size(), 4);
        // a bow-tie cannot be closed
        Scene<ROI_Polygon> t;
        t.roi->startCreation();
        t.roi->setPolygon(QPolygonF({QPointF(10, 10), QPointF(110, 60), QPointF(110, 10), QPointF(10, 60)}));
        t.click(QPoint(300, 300), Qt::RightButton);
        QCOMPARE(t.roi->state(), AbstractROI::CREATION);
    }

    void polygonVertexEditing()
    {
        Scene<ROI_Polygon> s;
        s.roi->startCreation();
        for (const QPoint &p : {QPoint(100, 100), QPoint(200, 100), QPoint(200, 200), QPoint(100, 200)})
            s.click(p);
        s.click(QPoint(300, 300), Qt::RightButton);
        s.roi->startEditing();
        s.move(QPoint(201, 201));
        QCOMPARE(s.roi->hoveredVertex(), 2);
        s.press(QPoint(201, 201));
        s.move(QPoint(230, 220));
        s.release(QPoint(230, 220));
        QCOMPARE(s.roi->outline()[2], QPointF(230, 220));
        // a drag that makes the edges cross is undone on release
        s.move(QPoint(230, 221));
        s.press(QPoint(230, 220));
        s.move(QPoint(150, 50));
        s.release(QPoint(150, 50));
        QCOMPARE(s.roi->outline()[2], QPointF(230, 220));
        s.roi->exitEditing();
        QCOMPARE(s.roi->state(), AbstractROI::NORMAL);
        QCOMPARE(s.roi->roiSize(), QPointF(130, 120));
    }

    void polygonRotationFolded()
    {
        Scene<ROI_Polygon> s;
        s.roi->startCreation();
        for (const QPoint &p : {QPoint(100, 100), QPoint(200, 100), QPoint(200, 150), QPoint(100, 150)})
            s.click(p);
        s.click(QPoint(300, 300), Qt::RightButton);
        s.roi->setRoiRotation(30);
        const QPolygonF turned = s.roi->outline();
        s.roi->startEditing();
        s.roi->exitEditing();
        QCOMPARE(s.roi->roiRotation(), 0.0);
        const QPolygonF after = s.roi->outline();
        for (int i = 0; i < 4; ++i)
            QVERIFY(near(after[i].x(), turned[i].x(), 1e-9) && near(after[i].y(), turned[i].y(), 1e-9));
        QVERIFY(s.roi->roiSize().x() > 100);
    }

    void polygonRecordRoundTrip()
    {
        Scene<ROI_Polygon> s;
        s.roi->startCreation();
        for (const QPoint &p : {QPoint(100, 100), QPoint(220, 110), QPoint(160, 190)})
            s.click(p);
        s.click(QPoint(300, 300), Qt::RightButton);
        const RectExt r = s.roi->getRectExt();
        QCOMPARE(r.type, 2);
        QCOMPARE(r.points.size(), 3);
        Scene<ROI_Polygon> t;
        t.roi->setRectExt(QVariant::fromValue(r));
        QVERIFY(!(*t.roi != *s.roi));
        QCOMPARE(AbstractROI::getVariantType(QVariant::fromValue(r)), 2);
    }

    void polygonEditorAddsAndRemoves()
    {
        Scene<ROI_Polygon> s;
        s.roi->startCreation();
        for (const QPoint &p : {QPoint(100, 100), QPoint(200, 100), QPoint(200, 200), QPoint(100, 200)})
            s.click(p);
        s.click(QPoint(300, 300), Qt::RightButton);
        QPointer<Roi_PolygonEditor> add = new Roi_PolygonEditor(s.window.contentItem());
        add->setSize(QSizeF(500, 400));
        add->setTargetRoi(s.roi);
        add->setAction(Roi_PolygonEditor::ADD_POINT);
        s.move(QPoint(150, 103));
        s.move(QPoint(150, 102));
        s.press(QPoint(150, 102));
        QCOMPARE(s.roi->polygon().size(), 5);
        QCOMPARE(s.roi->outline()[1], QPointF(150, 100));
        QCOMPARE(s.roi->state(), AbstractROI::EDITING);
        QTRY_VERIFY(!add);

        s.roi->exitEditing();
        QPointer<Roi_PolygonEditor> remove = new Roi_PolygonEditor(s.window.contentItem());
        remove->setSize(QSizeF(500, 400));
        remove->setTargetRoi(s.roi);
        remove->setAction(Roi_PolygonEditor::REMOVE_POINT);
        s.move(QPoint(151, 101));
        s.move(QPoint(150, 101));
        QCOMPARE(remove->candidateIndex(), 1);
        QVERIFY(remove->removalAllowed());
        s.press(QPoint(150, 101));
        QCOMPARE(s.roi->polygon().size(), 4);
        QTRY_VERIFY(!remove);
    }

    void polygonEditorKeepsTwoVertices()
    {
        Scene<ROI_Polygon> s;
        s.roi->setActive();
        s.roi->setData(QPointF(200, 200), QPointF(100, 100), 0);
        s.roi->setPolygon(QPolygonF({QPointF(-0.5, -0.5), QPointF(0.5, 0.5)}));
        auto *editor = new Roi_PolygonEditor(s.window.contentItem());
        editor->setSize(QSizeF(500, 400));
        editor->setTargetRoi(s.roi);
        editor->setAction(Roi_PolygonEditor::REMOVE_POINT);
        s.move(QPoint(151, 151));
        s.move(QPoint(150, 151));
        s.press(QPoint(150, 151));
        QCOMPARE(s.roi->polygon().size(), 2);
    }

    void keyboardCreation()
    {
        Scene<ROI_Rectangle> s;
        s.roi->setKeyboardActivated(true);
        s.roi->setKeyboardControlEnabled(true);
        QSignalSpy created(s.roi, &AbstractROI::roiCreated);
        s.roi->startCreation();
        QCOMPARE(s.roi->keyboardCursor(), QPointF(250, 200));
        QTest::keyClick(&s.window, Qt::Key_Space); // first corner
        QCOMPARE(s.roi->keyboardCursor(), QPointF(260, 210));
        QTest::keyPress(&s.window, Qt::Key_Right);
        QTRY_VERIFY(s.roi->keyboardCursor().x() >= 330);
        QTest::keyRelease(&s.window, Qt::Key_Right);
        QTest::keyPress(&s.window, Qt::Key_Down);
        QTRY_VERIFY(s.roi->keyboardCursor().y() >= 270);
        QTest::keyRelease(&s.window, Qt::Key_Down);
        const QPointF corner = s.roi->keyboardCursor();
        QTest::keyClick(&s.window, Qt::Key_Space); // opposite corner
        QCOMPARE(created.count(), 1);
        QCOMPARE(s.roi->state(), AbstractROI::NORMAL);
        QVERIFY(std::abs(s.roi->roiWidth() - std::max(40.0, double(int(corner.x()) - 250))) <= 1);
        QVERIFY(std::abs(s.roi->roiHeight() - std::max(40.0, double(int(corner.y()) - 200))) <= 1);
    }

    void keyboardMoveAndCorners()
    {
        Scene<ROI_Rectangle> s;
        s.place(QPointF(200, 200), QPointF(100, 100));
        s.roi->forceActiveFocus();
        s.roi->setKeyboardActivated(true);
        s.roi->setKeyboardControlEnabled(true);
        QSignalSpy nav(s.roi, &AbstractROI::tabNavigation);
        QTest::keyPress(&s.window, Qt::Key_Left);
        QTRY_VERIFY(s.roi->roiPosition().x() <= 190);
        QTest::keyRelease(&s.window, Qt::Key_Left);
        QCOMPARE(s.roi->action(), int(AbstractROI::NoAction)); // the release ends the move
        QVERIFY(s.roi->roiPosition().y() == 200);

        QTest::keyClick(&s.window, Qt::Key_Space); // grab the top-left corner
        QCOMPARE(s.roi->action(), int(AbstractROI::TopLeftCorner));
        QTest::keyClick(&s.window, Qt::Key_Tab); // clockwise to the top-right one
        QCOMPARE(s.roi->action(), int(AbstractROI::TopRightCorner));
        QTest::keyClick(&s.window, Qt::Key_Backtab);
        QTest::keyClick(&s.window, Qt::Key_Backtab); // anticlockwise past it to the bottom-left
        QCOMPARE(s.roi->action(), int(AbstractROI::BottomLeftCorner));
        QTest::keyClick(&s.window, Qt::Key_Escape);
        QCOMPARE(s.roi->action(), int(AbstractROI::NoAction));
        QTest::keyClick(&s.window, Qt::Key_Tab); // nothing grabbed: leave the item
        QCOMPARE(nav.count(), 1);
        QCOMPARE(nav.at(0).at(0).toBool(), true);
    }

    void keyboardOffAbortsCreation()
    {
        Scene<ROI_Rectangle> s;
        s.roi->setKeyboardActivated(true);
        s.roi->setKeyboardControlEnabled(true);
        QSignalSpy created(s.roi, &AbstractROI::roiCreated);
        s.roi->startCreation();
        QTest::keyClick(&s.window, Qt::Key_Space);
        s.roi->setKeyboardActivated(false);
        QCOMPARE(created.count(), 1);
        QCOMPARE(created.at(0).at(0).toBool(), false);
        QCOMPARE(s.roi->state(), AbstractROI::NORMAL);
    }

    // The outline keeps its width on screen: a new scale factor is drawn at
    // once, not only when the ROI next moves (the review's enlarged clip
    // otherwise showed the small clip's pen, ten times too thick).
    void newScaleIsDrawnAtOnce()
    {
        Scene<ROI_Rectangle> s;
        s.place(QPointF(250, 200), QPointF(200, 100));
        const auto edgeWidth = [&s]() {
            const QImage shot = s.window.grabWindow();
            int n = 0;
            for (int y = 120; y < 180; ++y)
                n += shot.pixelColor(250, y) == s.roi->defaultColor() ? 1 : 0;
            return n;
        };
        QTRY_VERIFY(edgeWidth() > 0);
        const int before = edgeWidth();
        s.roi->setScaleFactor(6);
        QTRY_VERIFY2(edgeWidth() >= before * 4, qPrintable(QString::number(edgeWidth())));
    }

    // An ROI that is only shown (disabled) leaves the pointer's hovering to
    // what lies beneath it; an ROI that can be edited takes it, and gives it
    // back once disabled.
    void disabledLeavesHoverBeneath_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("shown only") << false;
        QTest::newRow("editable") << true;
    }
    void disabledLeavesHoverBeneath()
    {
        QFETCH(bool, enabled);
        Scene<ROI_Rectangle> s;
        auto *beneath = new HoverProbe(s.window.contentItem());
        beneath->setSize(QSizeF(500, 400));
        beneath->setZ(-1);
        s.roi->setEnabled(enabled);
        s.place(QPointF(250, 200), QPointF(200, 100));
        if (!enabled)
            s.roi->setInactive();
        s.move(QPoint(20, 20));
        s.move(QPoint(250, 200));
        if (!enabled) {
            QTRY_COMPARE(beneath->entered, 1);
            return;
        }
        // The move cursor tells that the ROI has taken the hovering.
        QTRY_COMPARE(s.roi->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(beneath->entered, 0);
        s.roi->setEnabled(false);
        s.move(QPoint(252, 202));
        QTRY_COMPARE(beneath->entered, 1);
    }

    void paintsOutline()
    {
        QQuickItem parent;
        ROI_Rectangle r(&parent);
        r.setSize(QSizeF(100, 100));
        r.setActive();
        r.setData(QPointF(50, 50), QPointF(60, 40), 0);
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        r.paint(&p);
        p.end();
        QCOMPARE(image.pixelColor(50, 30), r.defaultColor());  // top edge
        QCOMPARE(image.pixelColor(50, 50), QColor(Qt::black)); // never filled
    }
};

QTEST_MAIN(TestRois)
#include "tst_graphics_rois.moc"
