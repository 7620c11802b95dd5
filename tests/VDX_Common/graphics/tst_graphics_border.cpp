#include "graphics/canvasmanager.h"
#include "graphics/constrainedspline.h"
#include "graphics/dataprocessor.h"
#include "graphics/elementspline.h"
#include "graphics/graphicstypes.h"
#include "graphics/resultsview.h"

#include "model/vdxmodel.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <opencv2/core.hpp>

#include <cmath>
#include <memory>

namespace {
const double M = VDXModel::nullValue();

ElementSpline *spline(QObject *owner, const QString &name, const QPolygonF &pts)
{
    auto *s = new ElementSpline();
    s->setParent(owner);
    s->setName(name);
    s->setPolygon(pts);
    return s;
}

// Horizontal walls 100 pixels apart, drawn in opposite directions.
struct Walls
{
    QObject owner;
    ElementSpline *b0;
    ElementSpline *b1;
    Walls(double x0 = 50, double x1 = 450)
    {
        QPolygonF top, bottom;
        for (int i = 0; i <= 4; ++i) {
            top << QPointF(x0 + (x1 - x0) * i / 4, 100);
            bottom << QPointF(450 - 400.0 * i / 4, 200);
        }
        b0 = spline(&owner, "border_0", top);
        b1 = spline(&owner, "border_1", bottom);
    }
};

ConstrainedSpline *plaque(Walls &w, const QString &name, float t0, float t1, const QPolygonF &pts)
{
    auto *p = new ConstrainedSpline(w.b0, w.b1, t0, t1);
    p->setParent(&w.owner);
    p->setName(name);
    p->setPolygon(pts);
    return p;
}

// Puts `other` on the canvas and starts a second outline beside it.
ConstrainedSpline *nextPlaque(Walls &w, CanvasManager &canvas, ConstrainedSpline *other)
{
    other->setParentItem(&canvas);
    other->setParent(&canvas);
    canvas.addElement(other);
    auto *p = new ConstrainedSpline(w.b0, w.b1, 0, 0, &canvas);
    p->setName("plaque_2");
    canvas.addElement(p);
    p->setCanvas(&canvas);
    p->setState(GraphicalElement::CREATION);
    return p;
}

void hover(ElementSpline *e, const QPointF &p)
{
    QHoverEvent ev(QEvent::HoverMove, p, p, p);
    e->hoverMoveEvent(&ev);
}

void press(ElementSpline *e, const QPointF &p, Qt::MouseButton b)
{
    QMouseEvent ev(QEvent::MouseButtonPress, p, p, p, b, b, Qt::NoModifier);
    e->mousePressEvent(&ev);
}

std::unique_ptr<ResultsView> compute(DataProcessor &dp, const QList<GraphicalElement *> &elements, const QImage &image,
                                     double cal, bool normalized)
{
    dp.clearGraphicalElements();
    for (GraphicalElement *e : elements)
        dp.fillGraphicalElements(e);
    return std::unique_ptr<ResultsView>(qobject_cast<ResultsView *>(dp.startComputation(image, cal, normalized)));
}

QImage flat(int value)
{
    QImage image(500, 300, QImage::Format_RGB32);
    image.fill(QColor(value, value, value));
    return image;
}
} // namespace

class TestBorder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vdx::registerGraphicsTypes(); }

    void centreLineOfParallelWalls()
    {
        Walls w;
        DataProcessor dp;
        std::unique_ptr<GraphicalElement> cl(dp.computeCenterLine(w.b0, w.b1));
        auto *line = qobject_cast<ElementSpline *>(cl.get());
        QVERIFY(line);
        const QPolygonF pts = line->polygon();
        QCOMPARE(pts.size(), 5);
        for (const QPointF &p : pts)
            QVERIFY2(std::abs(p.y() - 150) < 1e-3, qPrintable(QString::number(p.y())));
        QVERIFY(std::abs(std::min(pts.first().x(), pts.last().x()) - 50) < 1e-3);
        QVERIFY(std::abs(std::max(pts.first().x(), pts.last().x()) - 450) < 1e-3);
        QCOMPARE(line->controlPoints().size(), size_t(8));
    }

    void centreLineOfPartialOverlap()
    {
        Walls w(150, 550);
        DataProcessor dp;
        std::unique_ptr<GraphicalElement> cl(dp.computeCenterLine(w.b0, w.b1));
        auto *line = qobject_cast<ElementSpline *>(cl.get());
        QVERIFY(line);
        const QPolygonF pts = line->polygon();
        const double lo = std::min(pts.first().x(), pts.last().x());
        const double hi = std::max(pts.first().x(), pts.last().x());
        QVERIFY2(std::abs(lo - 150) < 1e-3, qPrintable(QString::number(lo)));
        QVERIFY2(std::abs(hi - 450) < 1e-3, qPrintable(QString::number(hi)));
    }

    void centreLineNeedsTwoSamples()
    {
        Walls w;
        QObject owner;
        ElementSpline *single = spline(&owner, "border_1", QPolygonF({QPointF(1, 1)}));
        DataProcessor dp;
        QVERIFY(!dp.computeCenterLine(w.b0, single));
        QVERIFY(!dp.computeCenterLine(w.b0, nullptr));
    }

    void diametersWithoutPlaque()
    {
        Walls w;
        DataProcessor dp;
        std::unique_ptr<GraphicalElement> cl(dp.computeCenterLine(w.b0, w.b1));
        cl->setName("centerLine");
        auto view = compute(dp, {w.b0, w.b1, cl.get()}, flat(100), 10, false);
        QVERIFY(view);
        QVERIFY(view->diameters().size() >= 95);
        for (int i = 0; i < view->diameters().size(); ++i) {
            QVERIFY(std::abs(view->getInnerDiameter(i) - 100) < 0.01);
            QVERIFY(std::abs(view->getOuterDiameter(i) - 100) < 0.01);
        }
        QVERIFY(std::abs(view->getDiameterMin() - 10) < 1e-3);
        QVERIFY(std::abs(view->getDiameterMax() - 10) < 1e-3);
        QCOMPARE(view->getStenosi(), -1.0);
        QCOMPARE(view->getBlackValue(), -1);
        QCOMPARE(view->getInnerDiameter(-1), -1.0);
        QCOMPARE(view->getOuterDiameter(int(view->diameters().size())), -1.0);
        QCOMPARE(view->name(), QStringLiteral("results"));
        QVERIFY(view->getInfos().startsWith("min = 10"));
    }

    void plaqueHalvingTheLumen()
    {
        Walls w;
        ConstrainedSpline *p =
            plaque(w, "plaque_1", 150, 250, QPolygonF({QPointF(200, 100), QPointF(250, 150), QPointF(300, 100)}));
        QVERIFY(p->areaPolygon().size() > 51);
        DataProcessor dp;
        std::unique_ptr<GraphicalElement> cl(dp.computeCenterLine(w.b0, w.b1));
        cl->setName("centerLine");
        auto view = compute(dp, {w.b0, w.b1, cl.get(), p}, flat(100), 10, false);
        QVERIFY(view);
        QVERIFY2(std::abs(p->stenosi() - 50) < 0.5, qPrintable(QString::number(p->stenosi())));
        QVERIFY2(std::abs(p->stenosi_circ() - 75) < 0.5, qPrintable(QString::number(p->stenosi_circ())));
        QCOMPARE(view->getStenosi(), p->stenosi());
        QVERIFY(std::abs(view->getDiameterMin() - 5) < 0.05);
        const int pixels = cv::countNonZero(p->computeMask(QSize(500, 300)));
        QVERIFY(pixels > 1000);
        QCOMPARE(p->area(), pixels / 100.0);
        QCOMPARE(p->perimeter(), p->computePerimeter() / 10);
        QCOMPARE(p->mean(), 100.0);
        QCOMPARE(p->stddev(), 0.0);
        QCOMPARE(p->skewness(), M); // no spread: no shape to describe
    }

    void normalisedGreyLevels()
    {
        Walls w;
        ConstrainedSpline *p =
            plaque(w, "plaque_1", 150, 250, QPolygonF({QPointF(200, 100), QPointF(250, 140), QPointF(300, 100)}));
        QImage image = flat(120);
        image.setPixelColor(100, 150, QColor(40, 40, 40));   // inside the centre band
        image.setPixelColor(100, 95, QColor(200, 200, 200)); // above the upper wall
        DataProcessor dp;
        std::unique_ptr<GraphicalElement> cl(dp.computeCenterLine(w.b0, w.b1));
        cl->setName("centerLine");
        auto view = compute(dp, {w.b0, w.b1, cl.get(), p}, image, 10, true);
        QVERIFY(view);
        QCOMPARE(view->getBlackValue(), 40);
        QCOMPARE(view->getWhiteValue(), 200);
        QCOMPARE(p->mean(), 127.0);
    }

    void greyStatisticsOfTwoLevels()
    {
        Walls w;
        ConstrainedSpline *p =
            plaque(w, "plaque_1", 150, 250, QPolygonF({QPointF(200, 100), QPointF(250, 150), QPointF(300, 100)}));
        QImage image = flat(0);
        for (int y = 0; y < 300; ++y)
            for (int x = 250; x < 500; ++x)
                image.setPixelColor(x, y, QColor(100, 100, 100));
        DataProcessor dp;
        auto view = compute(dp, {w.b0, w.b1, p}, image, 1, false);
        QVERIFY(view);
        QVERIFY(p->mean() > 30 && p->mean() < 70);
        QVERIFY(std::abs(p->stddev() - std::sqrt(p->mean() * (100 - p->mean()))) < 0.1);
        QVERIFY(std::abs(p->kurtosis() - (std::pow(p->skewness(), 2) + 1)) < 1e-2);
    }

    void missingCentreLineStoresMarker()
    {
        Walls w;
        ConstrainedSpline *p =
            plaque(w, "plaque_1", 150, 250, QPolygonF({QPointF(200, 100), QPointF(250, 150), QPointF(300, 100)}));
        DataProcessor dp;
        auto view = compute(dp, {w.b0, w.b1, p}, flat(100), 10, true);
        QVERIFY(view);
        QCOMPARE(p->stenosi(), M);
        QCOMPARE(p->stenosi_circ(), M);
        QCOMPARE(view->getStenosi(), -1.0);
        QCOMPARE(view->getDiameterMin(), 0.0);
        QCOMPARE(view->getBlackValue(), -1);
        QCOMPARE(view->getInfos(), QStringLiteral("\n"));
    }

    void emptyPlaqueMaskStoresMarker()
    {
        Walls w;
        // An outline without start border and without points covers no pixel.
        auto *p = new ConstrainedSpline();
        p->setParent(&w.owner);
        p->setName("plaque_1");
        DataProcessor dp;
        compute(dp, {w.b0, w.b1, p}, flat(100), 10, false);
        QCOMPARE(p->area(), 0.0);
        QCOMPARE(p->mean(), M);
        QCOMPARE(p->skewness(), M);
        QCOMPARE(p->kurtosis(), M);
    }

    void missingBorderRefused_data()
    {
        QTest::addColumn<QString>("drop");
        QTest::newRow("no border_0") << "border_0";
        QTest::newRow("no border_1") << "border_1";
    }
    void missingBorderRefused()
    {
        QFETCH(QString, drop);
        Walls w;
        DataProcessor dp;
        QList<GraphicalElement *> elements;
        for (GraphicalElement *e : {static_cast<GraphicalElement *>(w.b0), static_cast<GraphicalElement *>(w.b1)})
            if (e->name() != drop)
                elements.append(e);
        QTest::ignoreMessage(QtWarningMsg, "DataProcessor::startComputation: both borders are needed");
        QVERIFY(!compute(dp, elements, flat(1), 10, false));
    }

    void overlappingPlaques()
    {
        Walls w;
        ConstrainedSpline *a =
            plaque(w, "plaque_1", 150, 250, QPolygonF({QPointF(200, 100), QPointF(250, 130), QPointF(300, 100)}));
        ConstrainedSpline *b =
            plaque(w, "plaque_2", 200, 300, QPolygonF({QPointF(250, 100), QPointF(300, 140), QPointF(350, 100)}));
        ConstrainedSpline *c =
            plaque(w, "plaque_3", 50, 100, QPolygonF({QPointF(100, 100), QPointF(125, 120), QPointF(150, 100)}));
        DataProcessor dp;
        std::unique_ptr<GraphicalElement> cl(dp.computeCenterLine(w.b0, w.b1));
        cl->setName("centerLine");
        auto view = compute(dp, {w.b0, w.b1, cl.get(), b, a, c}, flat(100), 10, false);
        QVERIFY(view);
        QVERIFY(VDXModel::isValid(c->stenosi()));
        QVERIFY(c->stenosi() > 10 && c->stenosi() < 30);
    }

    void plaqueEndsOrdered()
    {
        Walls w;
        CanvasManager canvas;
        auto *p = new ConstrainedSpline(w.b0, w.b1, 0, 0);
        p->setParent(&w.owner);
        p->setName("plaque_1");
        p->setCanvas(&canvas);
        p->setState(GraphicalElement::CREATION);
        hover(p, QPointF(302, 105)); // snaps onto the upper wall at x = 302
        QCOMPARE(p->startBorder(), w.b0);
        QVERIFY(std::abs(p->t0() - 252) < 0.05f);
        press(p, QPointF(302, 105), Qt::LeftButton);
        hover(p, QPointF(250, 140));
        press(p, QPointF(250, 140), Qt::LeftButton);
        press(p, QPointF(198, 104), Qt::RightButton); // closes at a smaller arc length
        QCOMPARE(p->state(), GraphicalElement::NORMAL);
        QVERIFY(p->t0() <= p->t1());
        QVERIFY(std::abs(p->t0() - 148) < 0.05f);
        const QPolygonF pts = p->polygon();
        QCOMPARE(pts.size(), 3);
        QVERIFY(std::abs(pts.first().x() - 198) < 0.05);
        QVERIFY(std::abs(pts.last().x() - 302) < 0.05);
        QCOMPARE(p->toPlaqueData().border, QStringLiteral("border_0"));
        QVERIFY(!p->areaPolygon().isEmpty());
    }

    void snapsToOtherPlaqueEnd_data()
    {
        QTest::addColumn<double>("mouseX");
        QTest::addColumn<double>("snapX");
        QTest::newRow("nearer the start") << 220.0 << 200.0;
        QTest::newRow("nearer the end") << 290.0 << 300.0;
        QTest::newRow("middle goes to start") << 250.0 << 200.0;
    }
    void snapsToOtherPlaqueEnd()
    {
        QFETCH(double, mouseX);
        QFETCH(double, snapX);
        Walls w;
        CanvasManager canvas;
        ConstrainedSpline *other =
            plaque(w, "plaque_1", 150, 250, QPolygonF({QPointF(200, 100), QPointF(250, 130), QPointF(300, 100)}));
        ConstrainedSpline *p = nextPlaque(w, canvas, other);
        hover(p, QPointF(mouseX, 101));
        QCOMPARE(p->snapPoint().x(), snapX);
    }

    void enclosingRefusedPartialAllowed_data()
    {
        QTest::addColumn<double>("startX");
        QTest::addColumn<double>("endX");
        QTest::addColumn<bool>("closed");
        QTest::newRow("encloses the other") << 120.0 << 380.0 << false;
        QTest::newRow("partly overlapping") << 120.0 << 200.0 << true;
    }
    void enclosingRefusedPartialAllowed()
    {
        QFETCH(double, startX);
        QFETCH(double, endX);
        QFETCH(bool, closed);
        Walls w;
        CanvasManager canvas;
        ConstrainedSpline *other =
            plaque(w, "plaque_1", 200, 250, QPolygonF({QPointF(250, 100), QPointF(275, 110), QPointF(300, 100)}));
        ConstrainedSpline *p = nextPlaque(w, canvas, other);
        hover(p, QPointF(startX, 101));
        press(p, QPointF(startX, 101), Qt::LeftButton);
        hover(p, QPointF(startX + 10, 180));
        QVERIFY(p->isValidPosition());
        press(p, QPointF(startX + 10, 180), Qt::LeftButton);
        press(p, QPointF(endX, 101), Qt::RightButton);
        QCOMPARE(p->state() == GraphicalElement::NORMAL, closed);
        QCOMPARE(p->polygon().size(), closed ? 3 : 2);
    }

    void validPoints_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("valid");
        QTest::newRow("in the lumen") << QPointF(250, 150) << true;
        QTest::newRow("above the walls") << QPointF(250, 50) << false;
        QTest::newRow("below the walls") << QPointF(250, 250) << false;
    }
    void validPoints()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, valid);
        Walls w;
        ConstrainedSpline p(w.b0, w.b1, 0, 0);
        QCOMPARE(p.isValidPoint(point), valid);
        ConstrainedSpline lone;
        lone.addConstraint(w.b0);
        QVERIFY(lone.isValidPoint(point));
    }

    void crossingAnotherPlaqueInvalid()
    {
        Walls w;
        CanvasManager canvas;
        ConstrainedSpline *other =
            plaque(w, "plaque_1", 150, 250, QPolygonF({QPointF(200, 100), QPointF(250, 150), QPointF(300, 100)}));
        ConstrainedSpline *p = nextPlaque(w, canvas, other);
        p->setState(GraphicalElement::NORMAL);
        p->setStartBorder(w.b0);
        p->addPoint(QPointF(100, 100));
        QVERIFY(p->isValidPoint(QPointF(150, 170)));
        QVERIFY(!p->isValidPoint(QPointF(250, 120)));
    }

    void recordsAndEmptyMask()
    {
        Walls w;
        ConstrainedSpline p(w.b0, w.b1, 3, 9);
        QCOMPARE(cv::countNonZero(p.computeMask(QSize(50, 40))), 0);
        PlaqueData r;
        r.t0 = 11;
        r.t1 = 22;
        r.stenosi = 33;
        p.applyPlaqueData(r);
        QCOMPARE(p.t0(), 11.0f);
        QCOMPARE(p.toPlaqueData().stenosi, 33.0);
        QCOMPARE(p.getType(), 1);
        QCOMPARE(p.toPlaqueData().border, QStringLiteral("border_0"));
    }
};

QTEST_MAIN(TestBorder)
#include "tst_graphics_border.moc"
