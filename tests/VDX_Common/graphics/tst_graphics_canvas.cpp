/*
 * Drives a canvas through real window events and through its own calls, and checks how outlines
 * are drawn, selected, dragged, saved, restored, deleted and steered by keyboard. Tests that need
 * input build a Scene, whose helpers turn lists of points into clicks; the others use a bare
 * canvas, since they only look at lists, ownership or painting. Drawing has a fixed order: the
 * canvas first creates an element, then the clicks feed it, and a right click finishes it. A
 * plaque needs both borders finished before it is added.
 */
#include "graphics/canvasmanager.h"
#include "graphics/constrainedspline.h"
#include "graphics/elementspline.h"
#include "graphics/graphicstypes.h"

#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {
// Holds a shown window with a canvas filling it. The canvas gets the window's content item as
// parent, so it goes away with the window and needs no delete here. Events are sent to the window,
// not to the canvas, so they take the usual delivery path of Qt Quick.
struct Scene
{
    QQuickWindow window;
    CanvasManager *canvas;
    Scene(int w = 500, int h = 300)
    {
        window.resize(w, h);
        canvas = new CanvasManager(window.contentItem());
        canvas->setSize(QSizeF(w, h));
        window.show();
        // Mouse and key events are sent to this window right after construction, so it has to be
        // on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    void hover(QPoint p) { QTest::mouseMove(&window, p); }
    // The pointer is moved before the press, because the canvas works out which element is hovered
    // from moves and the press then acts on that state.
    void click(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        hover(p);
        QTest::mouseClick(&window, b, Qt::NoModifier, p);
    }
    // Draws an open outline with one click per point and returns the finished element. The list is
    // taken by value because its last point is split off for the right click, which adds that
    // point and ends the creation. The list needs at least two points, as an outline with one
    // point stays in creation.
    ElementSpline *drawBorder(const QString &name, QList<QPoint> pts)
    {
        auto *s = qobject_cast<ElementSpline *>(canvas->createSpline());
        s->setName(name);
        const QPoint last = pts.takeLast();
        for (const QPoint &p : pts)
            click(p);
        click(last, Qt::RightButton);
        return s;
    }
    // Adds a plaque between two finished borders, then clicks its start, inner points and end, the
    // end with the right button. Start and end should lie close to a border: the tests click at y
    // = 103 for a border at y = 100.
    ConstrainedSpline *drawPlaque(const QString &name, ElementSpline *b0, ElementSpline *b1, const QList<QPoint> &inner,
                                  QPoint start, QPoint end)
    {
        auto *p = qobject_cast<ConstrainedSpline *>(canvas->addConstrainedSpline(b0, b1));
        p->setCanvas(canvas);
        p->setName(name);
        click(start);
        for (const QPoint &q : inner)
            click(q);
        click(end, Qt::RightButton);
        return p;
    }
};

// Writes the records to plain bytes, so that a test reads back only what the stream operators
// really stored.
QByteArray save(const QVariantList &records)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << records;
    return bytes;
}
} // namespace

class TestCanvas : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the others, so the types are registered before any record
    // is put in a variant or streamed.
    void initTestCase() { vdx::registerGraphicsTypes(); }

    // Draws a plaque in one scene, sends its record through a byte stream and rebuilds it in a
    // second scene. The first scene sits in its own block and is destroyed before the restore, so
    // only the copied records and polygons carry over.
    void drawSaveAndRestore()
    {
        QVariantList records;
        QPolygonF top, bottom, outline;
        {
            Scene s;
            ElementSpline *b0 = s.drawBorder("border_0", {{50, 100}, {250, 100}, {450, 100}});
            ElementSpline *b1 = s.drawBorder("border_1", {{450, 200}, {250, 200}, {50, 200}});
            QCOMPARE(b0->polygon().size(), 3);
            QCOMPARE(b1->state(), GraphicalElement::NORMAL);
            QVERIFY(!s.canvas->selectedElement());
            // drawn from right to left: the ends are put in order
            ConstrainedSpline *p = s.drawPlaque("plaque_0", b0, b1, {{250, 140}}, {300, 103}, {200, 103});
            QCOMPARE(p->state(), GraphicalElement::NORMAL);
            QCOMPARE(p->startBorder(), b0);
            QVERIFY(p->t0() < p->t1());
            // Positions are lengths along the border, which starts at x = 50. The click at x = 200
            // therefore gives 150 and the one at x = 300 gives 250, although 300 was clicked
            // first.
            QVERIFY(std::abs(p->t0() - 150) < 0.1f);
            QVERIFY(std::abs(p->t1() - 250) < 0.1f);
            // One start, one inner point and one end make three.
            QCOMPARE(p->polygon().size(), 3);
            QVERIFY(!p->areaPolygon().isEmpty());
            QVERIFY(s.canvas->isModified());
            QCOMPARE(s.canvas->numElements(), 3);
            records = s.canvas->plaquesData();
            top = b0->polygon();
            bottom = b1->polygon();
            outline = p->polygon();
        }
        const QByteArray bytes = save(records);
        QVariantList back;
        QDataStream in(bytes);
        in >> back;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(back.size(), 1);

        Scene s;
        auto *b0 = qobject_cast<ElementSpline *>(s.canvas->createSpline());
        b0->setName("border_0");
        b0->setPolygon(top);
        auto *b1 = qobject_cast<ElementSpline *>(s.canvas->createSpline());
        b1->setName("border_1");
        b1->setPolygon(bottom);
        const PlaqueData rec = back[0].value<PlaqueData>();
        auto *p = qobject_cast<ConstrainedSpline *>(s.canvas->loadConstrainedSpline(b0, b1, rec));
        p->setName("plaque_0");
        PlaqueData withStats = rec;
        // A value that is easy to recognise, so the later check on stenosi() shows that the number
        // arrived through setPlaquesData.
        withStats.stenosi = 42;
        s.canvas->setPlaquesData({QVariant::fromValue(withStats)});
        s.canvas->deselectAll();
        s.canvas->setModified(false);
        // No point was clicked in this scene, so the outline can only come from the record and the
        // two border polygons.
        QCOMPARE(p->polygon(), outline);
        QCOMPARE(p->startBorder(), b0);
        QCOMPARE(p->t0(), rec.t0);
        QCOMPARE(p->stenosi(), 42.0);
        QCOMPARE(p->state(), GraphicalElement::NORMAL);
        QCOMPARE(s.canvas->plaquesData()[0].value<PlaqueData>().border, QStringLiteral("border_0"));
    }

    // A plaque can be picked by its filled area, not just by its line. The press at y = 115 falls
    // between the border at y = 100 and the plaque's inner point at y = 160; the second press at y
    // = 250 is below both borders and clears the selection.
    void selectionByPressInsidePlaque()
    {
        Scene s;
        ElementSpline *b0 = s.drawBorder("border_0", {{50, 100}, {250, 100}, {450, 100}});
        ElementSpline *b1 = s.drawBorder("border_1", {{450, 200}, {250, 200}, {50, 200}});
        ConstrainedSpline *p = s.drawPlaque("plaque_0", b0, b1, {{250, 160}}, {200, 103}, {300, 103});
        s.click(QPoint(250, 115)); // inside the filled area, away from the outline
        QCOMPARE(s.canvas->selectedElement(), p);
        QCOMPARE(p->state(), GraphicalElement::SELECTED);
        s.click(QPoint(250, 250)); // empty canvas
        QVERIFY(!s.canvas->selectedElement());
    }

    // Follows one drag from hover to release. Two moves are needed before the press: the first
    // makes the border hovered, and only then does the border look for a point near the pointer.
    void dragBorderPoint()
    {
        Scene s;
        ElementSpline *b0 = s.drawBorder("border_0", {{50, 100}, {250, 100}, {450, 100}});
        QSignalSpy done(b0, &ElementSpline::editingDone);
        s.hover(QPoint(251, 101)); // the canvas marks the border hovered
        s.hover(QPoint(250, 101)); // and the border picks its middle point
        QVERIFY(b0->isHovered());
        QCOMPARE(b0->candidatePoint(), 1);
        QTest::mousePress(&s.window, Qt::LeftButton, Qt::NoModifier, QPoint(251, 101));
        QCOMPARE(b0->state(), GraphicalElement::EDITING);
        QVERIFY(s.canvas->inEditing());
        QTest::mouseMove(&s.window, QPoint(251, 90));
        QTest::mouseRelease(&s.window, Qt::LeftButton, Qt::NoModifier, QPoint(251, 90));
        // The press was one pixel off the point, yet the point ends exactly at the release
        // position: the offset of the grab is not kept.
        QCOMPARE(b0->polygon()[1], QPointF(251, 90));
        QCOMPARE(done.count(), 1);
        QCOMPARE(b0->state(), GraphicalElement::SELECTED);
    }

    // Checks the list calls on a canvas without a window. Both spies stay attached for the whole
    // test, so their counts add up over all the steps.
    void listOperations()
    {
        CanvasManager canvas;
        QSignalSpy count(&canvas, &CanvasManager::numElementsChanged);
        QSignalSpy modified(&canvas, &CanvasManager::modifiedChanged);
        GraphicalElement *a = canvas.createSpline();
        a->setName("a");
        QCOMPARE(count.count(), 1);
        QCOMPARE(modified.count(), 1);
        QVERIFY(!canvas.renameElementByName("nothing", "b"));
        QVERIFY(canvas.renameElementByName("a", "b"));
        QCOMPARE(canvas.getGraphicalElement(0).value<GraphicalElement *>(), a);
        // An index past the end gives a variant without an element instead of failing.
        QVERIFY(!canvas.getGraphicalElement(5).value<GraphicalElement *>());
        QCOMPARE(canvas.elements().value<std::vector<GraphicalElement *>>().size(), size_t(1));

        // an element that is not listed is left alone
        ElementSpline stranger;
        // The stranger lives on the stack, so a canvas that deleted it would break the test; it
        // has to compare against its list first.
        canvas.removeElement(&stranger);
        QCOMPARE(canvas.numElements(), 1);

        // QPointer turns null when its object is destroyed, so the check after the removal shows
        // that the element is deleted at once and not later from the event loop.
        QPointer<GraphicalElement> guard = a;
        QCOMPARE(canvas.selectedElement(), a);
        canvas.removeElementByName("b");
        QVERIFY(!guard);
        QVERIFY(!canvas.selectedElement()); // no dangling selection
        // Still the one emission from createSpline: removing an element does not emit
        // numElementsChanged.
        QCOMPARE(count.count(), 1);
    }

    // clear() empties the list and the selection but does not destroy the elements, which remain
    // children of the canvas until it is destroyed. A pointer kept by a caller thus stays valid
    // after clear(), but not after the canvas is gone.
    void clearKeepsNothingDangling()
    {
        auto canvas = std::make_unique<CanvasManager>();
        QPointer<GraphicalElement> a = canvas->createSpline();
        QCOMPARE(canvas->selectedElement(), a.data());
        canvas->clear();
        QCOMPARE(canvas->numElements(), 0);
        QVERIFY(!canvas->selectedElement());
        canvas->removeElement(a); // no longer listed: not deleted twice
        QVERIFY(a);
        canvas.reset();
        QVERIFY(!a); // still owned by the canvas, deleted with it
    }

    // An element created without a parent gets the canvas as parent in addElement, so the end of
    // the inner block destroys both and the test needs no delete.
    void adoptsElementsWithoutOwner()
    {
        QPointer<GraphicalElement> loose = new ElementSpline();
        {
            CanvasManager canvas;
            canvas.addElement(loose);
            QCOMPARE(loose->parent(), &canvas);
        }
        QVERIFY(!loose);
    }

    // The element named "results" is painted normally but left out while another element is being
    // created. Its line runs along y = 50 from x = 10 to 90, so the pixel at (50, 50) tells
    // whether it was drawn.
    void resultsHiddenWhileEditing()
    {
        CanvasManager canvas;
        canvas.setSize(QSizeF(100, 100));
        auto *results = new ElementSpline(&canvas);
        results->setName("results");
        results->setPolygon(QPolygonF({QPointF(10, 50), QPointF(90, 50)}));
        canvas.addElement(results);
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(Qt::black);
        {
            // The painter lives in its own block so that it has finished with the image before a
            // pixel is read.
            QPainter p(&image);
            canvas.paint(&p);
        }
        QVERIFY(image.pixelColor(50, 50) != QColor(Qt::black));
        canvas.createSpline(); // now one element is in creation
        // Without a fresh background the line of the first painting would still be there.
        image.fill(Qt::black);
        {
            QPainter p(&image);
            canvas.paint(&p);
        }
        QCOMPARE(image.pixelColor(50, 50), QColor(Qt::black));
    }

    // Creates an outline with keys alone: the cursor starts in the middle of the canvas, space
    // sets a point, and return sets the last one and finishes.
    void keyboardCreation()
    {
        Scene s(1000, 300);
        auto *b = qobject_cast<ElementSpline *>(s.canvas->createSpline());
        s.canvas->enableKeyboardCreation(true);
        QCOMPARE(s.canvas->keyboardCursor(), QPoint(500, 150));
        QTest::keyClick(&s.window, Qt::Key_Space);
        QCOMPARE(b->polygon().size(), 1);
        // The key is held, not clicked, because the cursor keeps moving while it is down; the wait
        // below lets the event loop run until 20 steps of 2 pixels are done.
        QTest::keyPress(&s.window, Qt::Key_Right);
        QTRY_VERIFY(s.canvas->keyboardCursor().x() >= 540);
        QTest::keyRelease(&s.window, Qt::Key_Right);
        // Read only after the release. How far the cursor gets depends on timing, so the end point
        // is compared with this value and not with a fixed one.
        const int x = s.canvas->keyboardCursor().x();
        QCOMPARE((x - 500) % 2, 0); // 2 pixels a step on 1000 pixels
        QTest::keyClick(&s.window, Qt::Key_Return);
        QCOMPARE(b->state(), GraphicalElement::NORMAL);
        QCOMPARE(b->polygon().size(), 2);
        QCOMPARE(b->polygon()[1], QPointF(x, 150));
    }

    // 0.2 % of 200 is 0.4, which rounds to 0. The cursor starts at x = 100 and reaches 105 only if
    // a step has a lower limit above zero.
    void keyboardStepOnSmallCanvas()
    {
        Scene s(200, 150); // 0.2 % of 200 pixels rounds to no step at all
        s.canvas->createSpline();
        s.canvas->enableKeyboardCreation(true);
        QTest::keyPress(&s.window, Qt::Key_Right);
        QTRY_VERIFY(s.canvas->keyboardCursor().x() >= 105);
        QTest::keyRelease(&s.window, Qt::Key_Right);
    }

    // Escape ends the keyboard mode and emits abortCreation, but the canvas leaves the element as
    // it is: it is still in CREATION afterwards, and dealing with it is up to whoever handles the
    // signal.
    void keyboardCreationEscape()
    {
        Scene s;
        auto *b = qobject_cast<ElementSpline *>(s.canvas->createSpline());
        QSignalSpy abort(s.canvas, &CanvasManager::abortCreation);
        s.canvas->enableKeyboardCreation(true);
        QTest::keyClick(&s.window, Qt::Key_Escape);
        QCOMPARE(abort.count(), 1);
        QCOMPARE(s.canvas->mode(), CanvasManager::IDLE);
        QCOMPARE(b->state(), GraphicalElement::CREATION);
    }

    void keyboardDeletionCycles()
    {
        Scene s;
        ElementSpline *b0 = s.drawBorder("border_0", {{50, 100}, {250, 100}, {450, 100}});
        ElementSpline *b1 = s.drawBorder("border_1", {{450, 200}, {250, 200}, {50, 200}});
        QList<ConstrainedSpline *> ps;
        // Places the plaques side by side, from x = 80 to 120, 200 to 240 and 320 to 360, so they
        // do not overlap.
        for (int i = 0; i < 3; ++i)
            ps << s.drawPlaque(QStringLiteral("plaque_%1").arg(i), b0, b1, {{100 + 120 * i, 130}}, {80 + 120 * i, 103},
                               {120 + 120 * i, 103});
        s.canvas->enablePlaqueKeyboardDeletion();
        QCOMPARE(s.canvas->selectedElement(), ps[0]);
        // Going backwards from plaque 0 wraps to the last one, then counts down and wraps again.
        const int expected[] = {2, 1, 0, 2};
        for (int e : expected) {
            QTest::keyClick(&s.window, Qt::Key_Backtab);
            QCOMPARE(s.canvas->selectedElement(), ps[e]);
        }
        QSignalSpy del(s.canvas, &CanvasManager::deletePlaque);
        QTest::keyClick(&s.window, Qt::Key_Space);
        QCOMPARE(del.count(), 1);
        // Space only asks for the deletion by signal; the plaque still exists and stays selected.
        QCOMPARE(s.canvas->selectedElement(), ps[2]);
        QCOMPARE(s.canvas->mode(), CanvasManager::IDLE);
    }

    // Walks through elements with Tab, hands the focus on at either end, then moves a single point
    // by key. Leaving past the last element emits tabNavigation(true), leaving before the first
    // emits tabNavigation(false), and each new entry needs onFocusReceived again.
    void keyboardSelectionAndPointDrag()
    {
        Scene s;
        ElementSpline *b0 = s.drawBorder("border_0", {{50, 100}, {250, 100}, {450, 100}});
        ElementSpline *b1 = s.drawBorder("border_1", {{450, 200}, {250, 200}, {50, 200}});
        QSignalSpy nav(s.canvas, &CanvasManager::tabNavigation);
        s.canvas->forceActiveFocus(); // the focus manager hands the focus over
        s.canvas->onFocusReceived(true);
        QCOMPARE(s.canvas->selectedElement(), b0);
        QTest::keyClick(&s.window, Qt::Key_Tab);
        QCOMPARE(s.canvas->selectedElement(), b1);
        QTest::keyClick(&s.window, Qt::Key_Tab);
        QCOMPARE(nav.count(), 1);
        QCOMPARE(nav.at(0).at(0).toBool(), true);
        s.canvas->onFocusReceived(true);
        QTest::keyClick(&s.window, Qt::Key_Backtab);
        QCOMPARE(nav.at(1).at(0).toBool(), false);

        s.canvas->onFocusReceived(true);
        QTest::keyClick(&s.window, Qt::Key_Space); // points of border_0
        QCOMPARE(s.canvas->mode(), CanvasManager::KEYBOARD_POINT);
        QTest::keyClick(&s.window, Qt::Key_Tab); // the middle point
        QCOMPARE(s.canvas->keyboardCursor(), QPoint(250, 100));
        QTest::keyPress(&s.window, Qt::Key_Up);
        // Holding the key drags the picked point along with the cursor. Only y may change, hence
        // the exact check on x below.
        QTRY_VERIFY(s.canvas->keyboardCursor().y() <= 90);
        QTest::keyRelease(&s.window, Qt::Key_Up);
        QVERIFY(b0->polygon()[1].y() < 99);
        QCOMPARE(b0->polygon()[1].x(), 250.0);
        QCOMPARE(s.canvas->selectedElement(), b0);
        s.click(QPoint(480, 280)); // the mouse takes over again
        QCOMPARE(s.canvas->mode(), CanvasManager::IDLE);
        QVERIFY(!s.canvas->keyboardControlEnabled());
    }
};

// The tests open windows, so they need the main function that sets up a GUI application.
QTEST_MAIN(TestCanvas)
#include "tst_graphics_canvas.moc"
