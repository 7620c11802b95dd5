// The waveform plot item: curve indices and pens, the hover read-out (in
// plot units and through the item's own pixel mapping), what changes the
// drawn image and what does not.
#include "solverclient/qwtgraphitem.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

using Curves = QList<QwtGraphItem::Curve>;
// Lets a list of curves be stored in a QVariant, which is how test data columns carry their
// values.
Q_DECLARE_METATYPE(Curves)

namespace {

// Counts fully opaque pixels of exactly this colour. Blended edge pixels do not match, so the
// result is a lower bound for the drawn area. The colour passed in must have alpha 255, as qRgb
// gives.
int countColour(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) | 0xff000000) == colour && qAlpha(image.pixel(x, y)) == 255;
    return n;
}

} // namespace

class TestQwtGraphItem : public QObject
{
    Q_OBJECT

private slots:
    void curvesCountFromZeroAgainAfterClear()
    {
        QwtGraphItem item;
        QCOMPARE(item.addCurve("a"), 0);
        QCOMPARE(item.addCurve("b"), 1);
        QCOMPARE(item.addCurve("c"), 2);
        // Separate x and y lists are paired by index: {0, 1} and {2, 3} become the points (0, 2)
        // and (1, 3).
        item.setData(1, {0.0, 1.0}, {2.0, 3.0});
        QCOMPARE(item.curves().at(1).samples, (QList<QPointF>{{0, 2}, {1, 3}}));
        item.clearAll();
        QVERIFY(item.curves().isEmpty());
        QCOMPARE(item.addCurve("d"), 0);
        QCOMPARE(item.nextCurvePen(0).color(), QColor(Qt::red));
        QCOMPARE(item.nextCurvePen(0).style(), Qt::SolidLine);
    }

    // Eight colours are run through before the line style changes, so the colour follows index % 8
    // and the style index / 8. Index 22 gives colour 6, gray, and style 2, dotted. With five
    // styles the sequence repeats after 40 pens, which is why 39 is the last distinct one and 40
    // equals 0.
    void penSequence_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("style");
        QTest::newRow("0") << 0 << QColor(Qt::red) << int(Qt::SolidLine);
        QTest::newRow("1") << 1 << QColor(Qt::green) << int(Qt::SolidLine);
        QTest::newRow("2") << 2 << QColor(Qt::blue) << int(Qt::SolidLine);
        QTest::newRow("7") << 7 << QColor(Qt::white) << int(Qt::SolidLine);
        QTest::newRow("8") << 8 << QColor(Qt::red) << int(Qt::DashLine);
        QTest::newRow("22") << 22 << QColor(Qt::gray) << int(Qt::DotLine);
        QTest::newRow("39") << 39 << QColor(Qt::white) << int(Qt::DashDotDotLine);
        QTest::newRow("40") << 40 << QColor(Qt::red) << int(Qt::SolidLine);
    }

    void penSequence()
    {
        QFETCH(int, index);
        QFETCH(QColor, colour);
        QFETCH(int, style);
        QwtGraphItem item;
        const QPen pen = item.nextCurvePen(index);
        QCOMPARE(pen.color(), colour);
        QCOMPARE(int(pen.style()), style);
        QCOMPARE(pen.widthF(), 3.0);
        QCOMPARE(pen.capStyle(), Qt::SquareCap);
        QCOMPARE(pen.joinStyle(), Qt::BevelJoin);
        QCOMPARE(pen.brush().style(), Qt::SolidPattern);
    }

    void hoverText_data()
    {
        QTest::addColumn<Curves>("curves");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QString>("text");
        const Curves mean = {{"Mean wave", {{0.0, 80.0}, {0.25, 85.1234}, {0.5, 90.0}}}};
        // The pointer is about 0.38 from the middle sample and more than 4 from the others. The y
        // value 85.1234 is shortened to three decimals.
        QTest::newRow("named, 3 decimals") << mean << QPointF(0.26, 85.5) << "Mean wave: (0.250, 85.123)";
        QTest::newRow("no curves") << Curves{} << QPointF(0, 0) << "";
        QTest::newRow("empty curves") << Curves{{"a", {}}, {"b", {}}} << QPointF(0, 0) << "";
        // The reach of 2 is exclusive: a sample at exactly that distance gives no text, one at
        // 1.999 does.
        QTest::newRow("distance exactly 2") << Curves{{"a", {{0.0, 2.0}}}} << QPointF(0, 0) << "";
        QTest::newRow("just inside") << Curves{{"a", {{0.0, 1.999}}}} << QPointF(0, 0) << "a: (0.000, 1.999)";
        // Both samples are at distance 1. A later candidate must be strictly nearer to win, so the
        // first one found stays, across curves here and within one curve in the next row.
        QTest::newRow("tie, earlier curve")
            << Curves{{"a", {{1.0, 0.0}}}, {"b", {{-1.0, 0.0}}}} << QPointF(0, 0) << "a: (1.000, 0.000)";
        QTest::newRow("tie, lower index")
            << Curves{{"a", {{0.0, 1.0}, {0.0, -1.0}}}} << QPointF(0, 0) << "a: (0.000, 1.000)";
        QTest::newRow("nearer later curve")
            << Curves{{"a", {{1.0, 0.0}}}, {"b", {{0.5, 0.0}}}} << QPointF(0, 0) << "b: (0.500, 0.000)";
        // A NaN coordinate makes every comparison with the distance false, so such a sample must
        // neither be chosen nor block the valid one after it.
        QTest::newRow("missing sample skipped")
            << Curves{{"a", {{NAN, 0.0}, {0.0, 0.5}}}} << QPointF(0, 0) << "a: (0.000, 0.500)";
    }

    void hoverText()
    {
        QFETCH(Curves, curves);
        QFETCH(QPointF, at);
        QFETCH(QString, text);
        // Distances are taken in plot units, not pixels, so x and y count equally whatever the
        // scale of the axes.
        QCOMPARE(QwtGraphItem::hoverText(curves, at.x(), at.y()), text);
    }

    void hoverMapsItemPixelsThroughTheCanvas()
    {
        QwtGraphItem item;
        QSignalSpy hovered(&item, &QwtGraphItem::pointHovered);
        item.handleHoverAt(10, 10);
        QCOMPARE(hovered.count(), 0); // no curves: nothing at all

        item.setSize(QSizeF(500, 300));
        item.addCurve("Mean wave");
        // Once a curve exists the signal is sent even without a hit, with an empty text, so that a
        // listener can clear its read-out.
        item.handleHoverAt(10, 10);
        QCOMPARE(hovered.count(), 1);
        QCOMPARE(hovered.takeFirst().at(0).toString(), QString()); // curves without samples

        // Scaled to 0..1 s and 60..120 mmHg; the canvas lies inside the item.
        item.setData(0, {0.0, 1.0}, {60.0, 120.0});
        // Called for its side effect; canvasRect() read before this would not yet reflect the new
        // size and data.
        item.plotPosition(0, 0); // lays the canvas out
        const QRectF canvas = item.canvasRect();
        QVERIFY(canvas.width() > 300 && canvas.height() > 150);
        QVERIFY(QRectF(0, 0, 500, 300).contains(canvas));
        // The ranges are packed into a rectangle: left and right hold the x axis, top the lower
        // and bottom the upper end of the y axis.
        QVERIFY(item.axisRanges().left() <= 0.0 && item.axisRanges().right() >= 1.0);
        QVERIFY(item.axisRanges().top() <= 60.0 && item.axisRanges().bottom() >= 120.0);

        // The canvas corners are the axis ends; truncation to whole pixels.
        const QPointF topLeft = item.plotPosition(canvas.left() + 0.7, canvas.top() + 0.7);
        // The added 0.7 is cut off, so the position is still the corner pixel. The upper edge of
        // the canvas maps to bottom() because plot values grow upwards while pixels grow
        // downwards.
        QCOMPARE(topLeft.x(), item.axisRanges().left());
        QCOMPARE(topLeft.y(), item.axisRanges().bottom());

        const QPointF mid = item.plotPosition(canvas.center().x(), canvas.center().y());
        item.addCurve("Backward wave");
        // Placed 1.5 above the pointer, inside the reach of 2. The first curve's samples lie at
        // the far ends of its range, so this point has to win, and the mapping from pixels must be
        // right for it to be found.
        item.setData(1, {mid.x()}, {mid.y() + 1.5});
        item.handleHoverAt(canvas.center().x(), canvas.center().y());
        QCOMPARE(hovered.takeFirst().at(0).toString(),
                 QStringLiteral("Backward wave: (%1, %2)")
                     .arg(QString::number(mid.x(), 'f', 3), QString::number(mid.y() + 1.5, 'f', 3)));

        // A resize re-lays out before the next hover maps the pointer.
        item.setSize(QSizeF(900, 500));
        item.plotPosition(0, 0);
        // The item grows by 400 pixels; the margin of 100 leaves room for axis labels of a
        // different width.
        QVERIFY(item.canvasRect().width() > canvas.width() + 300);
        QwtGraphItem fresh;
        fresh.setSize(QSizeF(900, 500));
        fresh.addCurve("Mean wave");
        fresh.setData(0, {0.0, 1.0}, {60.0, 120.0});
        fresh.addCurve("Backward wave");
        fresh.setData(1, {mid.x()}, {mid.y() + 1.5});
        fresh.plotPosition(0, 0);
        // A resized item must end up with the same layout as one created at that size, so nothing
        // of the old layout may linger.
        QCOMPARE(item.canvasRect(), fresh.canvasRect());
    }

    void onlyDataAndSizeChangesDrawAnew()
    {
        QwtGraphItem item;
        item.setSize(QSizeF(400, 250));
        item.addCurve("Mean wave");
        item.renderIfDirty();
        // Later counts are taken relative to this one, so the test does not depend on how many
        // renders came before.
        const int drawn = item.renderCount();
        // Kept as a value, so it still shows the picture without data after the item has drawn
        // again.
        const QImage before = item.image();
        QCOMPARE(before.size(), QSize(400, 250));
        QCOMPARE(countColour(before, qRgb(255, 0, 0)) > 0, true); // the legend's line only

        // Only index 0 exists. Indices on either side of the valid range must be ignored and must
        // not mark the picture as outdated.
        item.setData(-1, {0.0, 1.0}, {0.0, 1.0});
        item.setData(1, {0.0, 1.0}, {0.0, 1.0});
        item.renderIfDirty();
        QCOMPARE(item.renderCount(), drawn);
        QVERIFY(item.curves().at(0).samples.isEmpty());

        item.setData(0, {0.0, 0.5, 1.0}, {0.0, 1.0, 0.0});
        item.renderIfDirty();
        QCOMPARE(item.renderCount(), drawn + 1);
        // The curve has the same red as its legend line, so only a clear increase in red pixels
        // proves that the samples were drawn.
        QVERIFY(countColour(item.image(), qRgb(255, 0, 0)) > countColour(before, qRgb(255, 0, 0)) + 200);

        item.setSize(QSizeF(300, 200));
        item.renderIfDirty();
        QCOMPARE(item.renderCount(), drawn + 2);
        QCOMPARE(item.image().size(), QSize(300, 200));
    }

    void aWindowDrawsThroughThePolishStep()
    {
        QQuickWindow window;
        window.resize(420, 260);
        // Owned by the window's content item through its parent, hence no delete here.
        auto *item = new QwtGraphItem(window.contentItem());
        item->setSize(QSizeF(400, 240));
        item->addCurve("Mean wave");
        item->setData(0, {0.0, 1.0}, {1.0, 2.0});
        window.show();
        // Nothing calls renderIfDirty() here. Drawing happens when the scene graph polishes the
        // item, which needs the event loop, so the check is repeated until that has taken place.
        QTRY_VERIFY(item->renderCount() > 0);
        QCOMPARE(item->image().size(), QSize(400, 240));
    }
};

// Quick windows and images with text need a GUI application, unlike tests that can run on a core
// application alone.
QTEST_MAIN(TestQwtGraphItem)
#include "tst_qwtgraphitem.moc"
