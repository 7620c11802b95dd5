/*
 * Checks single outlines and the results view below the level of the canvas: colours, creation by
 * clicks, point dragging, hit testing, restoring and painted pixels. Events are built by hand and
 * passed straight to the element's handlers, so positions can be fractions of a pixel and no
 * window is needed; only the test of the scale factor shows one, because it reads the rendered
 * picture. Without a canvas, the tests set the state and the hovered flag themselves before they
 * send events.
 */
#include "graphics/elementspline.h"
#include "graphics/graphicstypes.h"
#include "graphics/resultsview.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {
void hover(ElementSpline &e, QPointF p)
{
    QHoverEvent ev(QEvent::HoverMove, p, p, p);
    e.hoverMoveEvent(&ev);
}
// Builds the event and picks the handler by type. For a release the set of held buttons is empty,
// as Qt reports the buttons still down after the event; for a press or a move it contains the
// given button.
void mouse(ElementSpline &e, QEvent::Type type, QPointF p, Qt::MouseButton b = Qt::LeftButton)
{
    QMouseEvent ev(type, p, p, p, b, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b),
                   Qt::NoModifier);
    if (type == QEvent::MouseButtonPress)
        e.mousePressEvent(&ev);
    else if (type == QEvent::MouseMove)
        e.mouseMoveEvent(&ev);
    else
        e.mouseReleaseEvent(&ev);
}
} // namespace

class TestElements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vdx::registerGraphicsTypes(); }

    // The rows also fix which condition wins when several apply: invalid beats selected, and both
    // editing and creation beat hovered.
    void currentColour_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("invalid") << int(GraphicalElement::SELECTED) << false << false << QColor("#FF0000");
        QTest::newRow("selected") << int(GraphicalElement::SELECTED) << false << true << QColor("#FFFF00");
        QTest::newRow("editing") << int(GraphicalElement::EDITING) << true << true << QColor("#FFFF00");
        QTest::newRow("creation") << int(GraphicalElement::CREATION) << true << true << QColor("#FF9999");
        QTest::newRow("hovered") << int(GraphicalElement::NORMAL) << true << true << QColor("#FFFFFF");
        QTest::newRow("normal") << int(GraphicalElement::NORMAL) << false << true << QColor("#00FFFF");
    }
    void currentColour()
    {
        QFETCH(int, state);
        QFETCH(bool, hovered);
        QFETCH(bool, valid);
        QFETCH(QColor, colour);
        ElementSpline e;
        QCOMPARE(e.scaleFactor(), 1.0);
        QVERIFY(e.name().isEmpty());
        e.setState(GraphicalElement::CREATION);
        // The invalid mark is not set directly. It comes from hovering in creation over a position
        // that isValidPoint refuses, and it has to survive the later change of state for the red
        // colour to show.
        if (!valid) {
            // an outline refusing every point marks the position invalid on hover
            struct Refusing : ElementSpline
            {
                bool isValidPoint(QPointF) override { return false; }
            } r;
            r.setState(GraphicalElement::CREATION);
            hover(r, QPointF(1, 1));
            r.setState(GraphicalElement::ElementState(state));
            QCOMPARE(r.currentColor(), colour);
            return;
        }
        e.setState(GraphicalElement::ElementState(state));
        e.setHovered(hovered);
        QCOMPARE(e.currentColor(), colour);
    }

    // A left press adds a point unless it repeats the last place; a right press adds its point and
    // finishes. splineChanged comes once for the whole outline, on finishing, not once per point.
    void creationClicks()
    {
        ElementSpline e;
        QSignalSpy changed(&e, &ElementSpline::splineChanged);
        QSignalSpy done(&e, &GraphicalElement::creationCompleted);
        e.setState(GraphicalElement::CREATION);
        mouse(e, QEvent::MouseButtonPress, QPointF(10, 10));
        mouse(e, QEvent::MouseButtonPress, QPointF(10, 10)); // same place: one point
        QCOMPARE(e.polygon().size(), 1);
        mouse(e, QEvent::MouseButtonPress, QPointF(60, 10), Qt::RightButton);
        QCOMPARE(e.polygon().size(), 2);
        QCOMPARE(e.state(), GraphicalElement::NORMAL);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(done.count(), 1);
        // Two control points belong to each segment, and two points make one segment.
        QCOMPARE(e.controlPoints().size(), size_t(2));
    }

    // One point does not make a line, so the right press cannot finish the outline.
    void rightClickWithOnePointKeepsCreating()
    {
        ElementSpline e;
        e.setState(GraphicalElement::CREATION);
        mouse(e, QEvent::MouseButtonPress, QPointF(10, 10), Qt::RightButton);
        QCOMPARE(e.state(), GraphicalElement::CREATION);
    }

    // Covers the pick distance, the small dead zone at the start of a drag and the reset after the
    // release.
    void candidatePoint()
    {
        ElementSpline e;
        e.setPolygon(QPolygonF({QPointF(0, 10), QPointF(50, 10), QPointF(100, 10)}));
        e.setHovered(true);
        hover(e, QPointF(50, 20)); // exactly 10 pixels: not a candidate
        QCOMPARE(e.candidatePoint(), -1);
        // The distance to (50, 10) is the root of 4 + 9, about 3.6, well within the limit of 10.
        hover(e, QPointF(52, 13));
        QCOMPARE(e.candidatePoint(), 1);
        QSignalSpy done(&e, &ElementSpline::editingDone);
        mouse(e, QEvent::MouseButtonPress, QPointF(52, 13));
        QCOMPARE(e.state(), GraphicalElement::EDITING);
        // This position is about 0.7 from the point's own place (50, 10) but about 2.9 from the
        // press at (52, 13), so the small move is measured from the point.
        mouse(e, QEvent::MouseMove, QPointF(50.5, 10.5)); // within a pixel of the grab
        QCOMPARE(e.polygon()[1], QPointF(50, 10));
        mouse(e, QEvent::MouseMove, QPointF(50, 30));
        QCOMPARE(e.polygon()[1], QPointF(50, 30));
        mouse(e, QEvent::MouseButtonRelease, QPointF(50, 30));
        QCOMPARE(done.count(), 1);
        QCOMPARE(e.state(), GraphicalElement::SELECTED);
        QCOMPARE(e.editedPoint(), -1);
    }

    // The hit tolerance grows with the scale factor: it ends between 1 and 2 pixels at scale 1 and
    // between 3 and 4 at scale 2.
    void containsScalesWithFactor_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("inside");
        QTest::newRow("scale 1, 1 px") << 1.0 << 1 << true;
        QTest::newRow("scale 1, 2 px") << 1.0 << 2 << false;
        QTest::newRow("scale 2, 3 px") << 2.0 << 3 << true;
        QTest::newRow("scale 2, 4 px") << 2.0 << 4 << false;
    }
    void containsScalesWithFactor()
    {
        QFETCH(double, scale);
        QFETCH(int, distance);
        QFETCH(bool, inside);
        ElementSpline e;
        // Straight segments make the distance to the line exactly the y value of the tested
        // position.
        e.setUseSpline(false);
        e.setScaleFactor(scale);
        e.setPolygon(QPolygonF({QPointF(0, 0), QPointF(100, 0)}));
        QCOMPARE(e.containsPoint(QPoint(50, distance)), inside);
    }

    // A new scale factor is drawn at once: the pen keeps its width on screen
    // when the view grows, without waiting for the element to change.
    void newScaleIsDrawnAtOnce()
    {
        QQuickWindow window;
        window.resize(200, 100);
        auto *e = new ElementSpline(window.contentItem());
        e->setSize(QSizeF(200, 100));
        e->setUseSpline(false);
        e->setPolygon(QPolygonF({QPointF(20, 50), QPointF(180, 50)}));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QColor pen = e->currentColor();
        // Counts the pixels in pen colour down the column x = 100. The line lies at y = 50, so
        // scanning from 20 to 79 leaves 30 pixels above it, enough for the thick line as well.
        const auto lineWidth = [&]() {
            const QImage shot = window.grabWindow();
            int n = 0;
            for (int y = 20; y < 80; ++y)
                n += shot.pixelColor(100, y) == pen ? 1 : 0;
            return n;
        };
        // Rendering runs on its own schedule, so the width is polled until the line appears.
        QTRY_VERIFY(lineWidth() > 0);
        const int before = lineWidth();
        e->setScaleFactor(6);
        // The factor rises from 1 to 6; asking for four times the width leaves room for edge
        // pixels that do not match the pen colour exactly.
        QTRY_VERIFY2(lineWidth() >= before * 4, qPrintable(QString::number(lineWidth())));
    }

    // setPolygon finishes an outline in creation and announces it once. addPoint, in contrast,
    // only appends: no signal, and old control points until computeCPs is called.
    void restoreAndAddPoint()
    {
        ElementSpline e;
        e.setState(GraphicalElement::CREATION);
        QSignalSpy changed(&e, &ElementSpline::splineChanged);
        e.setPolygon(QPolygonF({QPointF(0, 0), QPointF(10, 0), QPointF(20, 5)}));
        QCOMPARE(e.state(), GraphicalElement::NORMAL);
        QCOMPARE(changed.count(), 1);
        const auto before = e.controlPoints();
        e.addPoint(QPointF(30, 0));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(e.controlPoints(), before); // stale until the next change
        e.computeCPs();
        // Four points make three segments with two control points each.
        QCOMPARE(e.controlPoints().size(), size_t(6));
        // The straight distances between the points already add up to 10 + 11.2 + 11.2 = 32.4, and
        // a curve through them cannot be shorter.
        QVERIFY(e.computeLength() > 30);
    }

    // The read-outs start empty and depend on the two indices, which count diameters in the order
    // they were added.
    void resultsViewReadOuts()
    {
        ResultsView v;
        QCOMPARE(v.getType(), 2);
        QCOMPARE(v.getDiameterMin(), 0.0);
        QCOMPARE(v.getInfos(), QStringLiteral("\n"));
        v.setCalibration(2);
        v.addDiameter(QPointF(50, 50), 0, 1, -40, 40, -30, 20, 0, 0);
        v.addDiameter(QPointF(60, 50), 0, 1, -45, 45, -45, 45, 0, 0);
        v.setMinIndex(0);
        v.setMaxIndex(1);
        // The second pair of limits counts, divided by the calibration: (20 + 30) / 2 = 25. The
        // first pair would give 80 / 2 = 40. For the other diameter it is 90 / 2 = 45.
        QCOMPARE(v.getDiameterMin(), 25.0);
        QCOMPARE(v.getDiameterMax(), 45.0);
        QCOMPARE(v.getInfos(), QStringLiteral("min = 25\nmax = 45\n"));
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        v.paint(&p);
        p.end();
        // The direction (0, 1) is vertical, so this diameter covers y = 20 to 70 at x = 50, and
        // the next one y = 5 to 95 at x = 60. Both pixels lie inside their own stretch.
        QCOMPARE(image.pixelColor(50, 40), QColor("#FF00FF")); // the narrowest in magenta
        QCOMPARE(image.pixelColor(60, 92), QColor("#00FFFF")); // the widest in cyan
    }
};

// Pixmaps, windows and fonts need a GUI application, which this main function creates.
QTEST_MAIN(TestElements)
#include "tst_graphics_elements.moc"
