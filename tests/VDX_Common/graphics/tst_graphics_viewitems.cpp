/*
 * Paints depth scales and image items into images in memory, with no window or scene, and compares
 * single pixels with colours worked out from the geometry. Where nothing is painted, the tests
 * compare the sizes, signals and stored values of the image item, or the plain numbers of the zoom
 * arithmetic. Each test sets up its own item, so the tests share no state and can run in any
 * order.
 */
#include "graphics/depthscale.h"
#include "graphics/graphicstypes.h"
#include "graphics/imagedataitem.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Calls paint() directly, so the item must have its size set beforehand: the image takes its
// dimensions from it, cut to whole pixels. The black fill is the colour the tests read wherever
// the item draws nothing.
QImage render(QQuickPaintedItem &item)
{
    QImage image(int(item.width()), int(item.height()), QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    item.paint(&p);
    return image;
}

// Looks for the tick colour in the last column but one and notes the first row of each mark. A row
// is skipped only if the row just above it was noted, which fits marks two pixels high: rows 9 and
// 10 give 9 alone, while a third row would be noted again.
QList<int> tickRows(const QImage &image)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(image.width() - 2, y) == QColor(0xaa, 0xaa, 0xaa)
            && (rows.isEmpty() || rows.last() != y - 1))
            rows.append(y);
    return rows;
}
} // namespace

class TestViewItems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vdx::registerGraphicsTypes(); }

    void depthTicks_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QList<int>>("rows");
        // a 2-pixel pen covers the tick's row and the one above it
        QTest::newRow("zoom 1") << 1.0 << 4 << QList<int>{9, 109, 209, 309, 409};
        QTest::newRow("zoom 2") << 2.0 << 1 << QList<int>{-200 + 20 - 1};
        QTest::newRow("no interval") << 1.0 << 0 << QList<int>{9};
    }
    // Pixels 10 to 410 hold the range, so four steps put the marks 100 pixels apart, at 10, 110
    // and so on to 410. Each is found one row higher because of the pen width.
    void depthTicks()
    {
        QFETCH(double, zoom);
        QFETCH(int, steps);
        QFETCH(QList<int>, rows);
        DepthScale scale;
        scale.setSize(QSizeF(60, 420));
        scale.setMin(0);
        scale.setMax(40);
        scale.setSteps(static_cast<signed char>(steps));
        scale.setStartY(10);
        scale.setEndY(410);
        scale.setZoomFactor(zoom);
        // A scan of the image cannot find rows above its top edge, so negative ones are left out
        // of the expectation.
        QList<int> expected;
        for (int r : rows)
            if (r >= 0)
                expected.append(r);
        const QList<int> got = tickRows(render(scale));
        // Only the leading rows are compared; marks found after them do not count. On failure the
        // message gives the first row found, or -1 for none.
        QVERIFY2(got.mid(0, expected.size()) == expected,
                 qPrintable(QStringLiteral("%1").arg(got.isEmpty() ? -1 : got.first())));
    }

    // The point at 0.5 of a scale running from 0 to 400 lies at row 200, so the pixels read are in
    // and around that row.
    void focusMarks()
    {
        DepthScale scale;
        scale.setSize(QSizeF(60, 400));
        scale.setStartY(0);
        scale.setEndY(400);
        scale.setSteps(1);
        scale.addFocusPoint(0.5f);
        QImage image = render(scale);
        QCOMPARE(image.pixelColor(21, 200), QColor(Qt::black)); // outline only
        QVERIFY(image.pixelColor(20, 204) == QColor(Qt::lightGray));
        scale.addCurrentFocusPoint(3); // beyond the list: ignored
        QCOMPARE(render(scale).pixelColor(21, 200), QColor(Qt::black));
        // Index 0 is the one point in the list. Making it current fills the mark, so the inner
        // pixel that was black turns green along with the outline.
        scale.addCurrentFocusPoint(0);
        image = render(scale);
        QCOMPARE(image.pixelColor(22, 200), QColor(Qt::darkGreen));
        QCOMPARE(image.pixelColor(20, 205), QColor(Qt::darkGreen));
    }

    void imageSetAndPreview()
    {
        ImageDataItem item;
        QSignalSpy changed(&item, &ImageDataItem::imageChanged);
        QSignalSpy resolution(&item, &ImageDataItem::resolutionChanged);
        QCOMPARE(item.resolution(), QSize());
        QImage frame(640, 480, QImage::Format_RGB32);
        frame.fill(Qt::red);
        item.setImage(QVariant::fromValue(frame));
        QCOMPARE(item.resolution(), QSize(640, 480));
        // The first image sets the resolution without a signal; only a later change from one size
        // to another is announced.
        QCOMPARE(resolution.count(), 0);
        item.setImage(QVariant::fromValue(frame.scaled(320, 240)));
        QCOMPARE(resolution.count(), 1);
        item.setImage(QVariant::fromValue(frame));
        // The preview keeps the 4:3 shape: 640 by 480 shrinks to 100 by 75. The full image stays
        // available.
        QCOMPARE(item.getImage(true).value<QImage>().size(), QSize(100, 75));
        QCOMPARE(item.getImage().value<QImage>().size(), QSize(640, 480));
        item.setImage(QVariant(42)); // not an image: stored as a null image
        QCOMPARE(changed.count(), 4);
        // QSize() is -1 by -1, while a null QImage reports 0 by 0, so the item has to answer with
        // the invalid size itself.
        QCOMPARE(item.resolution(), QSize());
        QCOMPARE(item.getImage().metaType().id(), QMetaType::QImage);
    }

    // The frame is twice the item's size, blue up to column 199 and green from 200 on. Unzoomed,
    // item column 50 shows frame column 100 and column 150 shows 300.
    void imageShowsFrame()
    {
        ImageDataItem item;
        item.setSize(QSizeF(200, 100));
        QImage frame(400, 200, QImage::Format_RGB32);
        frame.fill(Qt::blue);
        for (int x = 200; x < 400; ++x)
            for (int y = 0; y < 200; ++y)
                frame.setPixelColor(x, y, Qt::green);
        item.setImage(QVariant::fromValue(frame));
        item.setProperty("zoomCenter", QPointF(200, 100));
        const QImage shown = render(item);
        QCOMPARE(shown.pixelColor(50, 50), QColor(Qt::blue));
        QCOMPARE(shown.pixelColor(150, 50), QColor(Qt::green));
        // Frame columns 100 to 300 now fill 200 pixels, so item column 10 shows 110 and column 190
        // shows 290, still on either side of the colour border.
        item.setProperty("zoomFactor", 2.0); // the middle half fills the item
        const QImage zoomed = render(item);
        QCOMPARE(zoomed.pixelColor(10, 50), QColor(Qt::blue));
        QCOMPARE(zoomed.pixelColor(190, 50), QColor(Qt::green));
    }

    void zoomMargins()
    {
        // centre at the corner: half the view lies outside the image
        ViewportZoom zoom;
        double left, right, top, bottom;
        // A view of 400 by 200 around (0, 0) spans -200 to 200 and -100 to 100. The part inside
        // the image is returned, and what is cut off comes back as the margins, 200 on the left
        // and 100 at the top.
        const QRectF source = zoom.sourceRect(200, 100, 400, 200, left, right, top, bottom);
        QCOMPARE(source, QRectF(0, 0, 200, 100));
        QCOMPARE(left, 200.0);
        QCOMPARE(top, 100.0);
        QCOMPARE(right, 0.0);
    }

    void loadImage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.png");
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(Qt::white);
        QVERIFY(img.save(path));
        ImageDataItem item;
        item.loadImage(QStringLiteral("file://") + path);
        QCOMPARE(item.resolution(), QSize(8, 6));
        // A port above 65535 is not valid in a URL. The failed load must leave the image loaded
        // before in place.
        item.loadImage(QStringLiteral("file://remote.host:99999/x.png"));
        QCOMPARE(item.resolution(), QSize(8, 6));
    }
};

QTEST_MAIN(TestViewItems)
#include "tst_graphics_viewitems.moc"
