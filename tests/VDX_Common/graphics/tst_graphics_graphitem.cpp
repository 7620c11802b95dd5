#include "graphics/graphicstypes.h"
#include "graphics/vdxgraphitem.h"
#include "graphics/vdxgraphvalues.h"
#include "../qmlsupport/labelcontrast.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {
const double M = VDXGraphValues::nullValue();

QImage render(VDXGraphItem &item)
{
    QImage image(int(item.width()), int(item.height()), QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    item.paint(&p);
    p.end();
    return image;
}

// A pixel drawn in colour c, possibly antialiased over black: the channels
// that c lacks stay dark, the others are lit.
bool tinted(const QColor &p, const QColor &c)
{
    const int pc[] = {p.red(), p.green(), p.blue()};
    const int cc[] = {c.red(), c.green(), c.blue()};
    for (int i = 0; i < 3; ++i)
        if ((cc[i] == 0) != (pc[i] < 40))
            return false;
    return true;
}

// Columns that hold at least one pixel of the curve colour.
int curveColumns(const QImage &image, const QColor &c, int fromX = 0, int toX = -1)
{
    if (toX < 0)
        toX = image.width() - 1;
    int n = 0;
    for (int x = fromX; x <= toX; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (tinted(image.pixelColor(x, y), c)) {
                ++n;
                break;
            }
    return n;
}

int rowOf(const QImage &image, int x, const QColor &c)
{
    for (int y = 0; y < image.height(); ++y)
        if (tinted(image.pixelColor(x, y), c))
            return y;
    return -1;
}

void fill(VDXGraphValues *v, double fps, int count, double value)
{
    v->setFps(fps);
    for (int i = 0; i < count; ++i)
        v->append(value);
}
} // namespace

class TestGraphItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vdx::registerGraphicsTypes(); }

    void defaults()
    {
        VDXGraphItem item;
        QCOMPARE(item.interval(), 0.0);
        QCOMPARE(item.scaling(), VDXGraphItem::ComputedScaling);
        QCOMPARE(item.visualize(), VDXGraphItem::FixedVisualize);
        QVERIFY(item.valueLabels());
        QVERIFY(item.drawIntervals());
        QVERIFY(!item.drawIntervalsBoundaries());
        QCOMPARE(item.hoverInterval(), -1);
        QCOMPARE(item.fps(), 25.0);
        QVERIFY(item.values());
        QCOMPARE(item.values()->parent(), &item);
    }

    void valueMapping()
    {
        VDXGraphItem item;
        item.setHeight(100);
        item.setScaling(VDXGraphItem::FixedScaling);
        item.setMin(0);
        item.setMax(10);
        QCOMPARE(item.valueToPx(10), 15.0);
        QCOMPARE(item.valueToPx(0), 85.0);
        QCOMPARE(item.pxToValue(50), 5.0);
        item.setTranslation(5);
        QCOMPARE(item.valueToPx(15), 15.0);
    }

    void flatSeriesWidensRange()
    {
        VDXGraphItem item;
        item.setHeight(100);
        fill(item.values(), 25, 3, 4);
        QVERIFY(std::abs(item.pxToValue(15) - 4.4) < 1e-12);
        QVERIFY(std::abs(item.pxToValue(85) - 3.6) < 1e-12);
    }

    void timeMapping_data()
    {
        QTest::addColumn<int>("visualize");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("px");
        QTest::newRow("fixed") << int(VDXGraphItem::FixedVisualize) << false << 5.0 << 250.0;
        QTest::newRow("fixed inverted") << int(VDXGraphItem::FixedVisualize) << true << 2.0 << 400.0;
        QTest::newRow("wrapped") << int(VDXGraphItem::WrappedVisualize) << false << 12.0 << 100.0;
        QTest::newRow("scrolling end") << int(VDXGraphItem::ScrollingVisualize) << false << 29.96 << 500.0;
        QTest::newRow("out of range") << 9 << false << 1.0 << -1.0;
    }
    void timeMapping()
    {
        QFETCH(int, visualize);
        QFETCH(bool, inverted);
        QFETCH(double, seconds);
        QFETCH(double, px);
        VDXGraphItem item;
        item.setWidth(500);
        item.setInterval(10);
        fill(item.values(), 25, 750, 1); // 30 s, actual length 29.96
        item.setVisualize(VDXGraphItem::Visualize(visualize));
        item.setDirection(inverted ? VDXGraphItem::InvertedDirection : VDXGraphItem::NormalDirection);
        QVERIFY(std::abs(item.timeToPx(seconds) - px) < 1e-9);
        if (visualize == int(VDXGraphItem::FixedVisualize) && !inverted)
            QCOMPARE(item.pxToTime(250), 5.0);
    }

    void wrappedPxToTime()
    {
        VDXGraphItem item;
        item.setWidth(1000);
        item.setInterval(10);
        fill(item.values(), 1, 26, 1); // actual length 25 s
        item.setVisualize(VDXGraphItem::WrappedVisualize);
        QCOMPARE(item.pxToTime(400), 24.0);
        QCOMPARE(item.pxToTime(600), 16.0);
    }

    void fixedCurvePixels()
    {
        VDXGraphItem item;
        item.setSize(QSizeF(200, 100));
        item.setValueLabels(false);
        item.setColor(QColor(255, 0, 0));
        item.setThickness(1);
        item.values()->setFps(10);
        for (int i = 0; i <= 20; ++i)
            item.values()->append(i <= 10 ? 0.0 : 10.0);
        item.setInterval(2);
        const QImage image = render(item);
        const QColor red(255, 0, 0);
        // low values sit at 85 % of the height, high ones at 15 %
        QVERIFY(std::abs(rowOf(image, 40, red) - 85) <= 1);
        QVERIFY(std::abs(rowOf(image, 160, red) - 15) <= 1);
        QVERIFY(curveColumns(image, red) > 190);
    }

    void missingSampleLiftsPen()
    {
        VDXGraphItem item;
        item.setSize(QSizeF(200, 100));
        item.setValueLabels(false);
        item.setColor(QColor(255, 0, 0));
        item.setScaling(VDXGraphItem::FixedScaling);
        item.setMax(10);
        item.values()->setFps(10);
        for (int i = 0; i <= 20; ++i)
            item.values()->append(i >= 8 && i <= 12 ? M : 5.0);
        item.setInterval(2);
        const QImage image = render(item);
        QCOMPARE(curveColumns(image, QColor(255, 0, 0), 90, 110), 0);
        QVERIFY(curveColumns(image, QColor(255, 0, 0), 0, 60) > 55);
    }

    void scalingModes_data()
    {
        QTest::addColumn<int>("scaling");
        QTest::addColumn<int>("row");
        // the last second rises from 3 to 5 while the series spans 0 ... 10
        QTest::newRow("fixed 0..10") << int(VDXGraphItem::FixedScaling) << 50;
        QTest::newRow("computed on all") << int(VDXGraphItem::ComputedScaling) << 50;
        QTest::newRow("computed on visible") << int(VDXGraphItem::ComputedOnVisibleScaling) << 15;
    }
    void scalingModes()
    {
        QFETCH(int, scaling);
        QFETCH(int, row);
        VDXGraphItem item;
        item.setSize(QSizeF(200, 100));
        item.setValueLabels(false);
        item.setColor(QColor(255, 0, 0));
        item.setScaling(VDXGraphItem::Scaling(scaling));
        item.setMin(0);
        item.setMax(10);
        item.values()->setFps(10);
        item.values()->append(0);
        item.values()->append(10);
        for (int i = 0; i < 40; ++i)
            item.values()->append(i < 33 ? 3.0 : 5.0);
        item.setVisualize(VDXGraphItem::ScrollingVisualize);
        item.setInterval(1);
        const QImage image = render(item);
        QVERIFY2(std::abs(rowOf(image, 190, QColor(255, 0, 0)) - row) <= 1,
                 qPrintable(QString::number(rowOf(image, 190, QColor(255, 0, 0)))));
    }

    void visualizeModes_data()
    {
        QTest::addColumn<int>("visualize");
        QTest::addColumn<int>("leftCols");  // columns 0 ... 99 holding the curve
        QTest::addColumn<int>("rightCols"); // columns 100 ... 199
        // 15 s of samples shown in a 10 s span: the sweep has reached the middle
        QTest::newRow("wrapped keeps old sweep") << int(VDXGraphItem::WrappedVisualize) << 95 << 95;
        QTest::newRow("wrapped clear") << int(VDXGraphItem::WrappedClearVisualize) << 95 << 0;
        QTest::newRow("scrolling fills") << int(VDXGraphItem::ScrollingVisualize) << 95 << 95;
    }
    void visualizeModes()
    {
        QFETCH(int, visualize);
        QFETCH(int, leftCols);
        QFETCH(int, rightCols);
        VDXGraphItem item;
        item.setSize(QSizeF(200, 100));
        item.setValueLabels(false);
        item.setColor(QColor(255, 0, 0));
        item.setVisualize(VDXGraphItem::Visualize(visualize));
        item.setInterval(10);
        item.values()->setFps(10);
        for (int i = 0; i <= 150; ++i)
            item.values()->append(i % 2 ? 4.0 : 6.0);
        const QImage image = render(item);
        QVERIFY2(curveColumns(image, QColor(255, 0, 0), 0, 99) >= leftCols,
                 qPrintable(QString::number(curveColumns(image, QColor(255, 0, 0), 0, 99))));
        if (rightCols == 0)
            QCOMPARE(curveColumns(image, QColor(255, 0, 0), 103, 199), 0);
        else
            QVERIFY(curveColumns(image, QColor(255, 0, 0), 100, 199) >= rightCols);
    }

    void invalidVisualizeIsIgnored()
    {
        VDXGraphItem item;
        item.setSize(QSizeF(100, 50));
        fill(item.values(), 10, 20, 1);
        item.setVisualize(VDXGraphItem::Visualize(7));
        QTest::ignoreMessage(QtWarningMsg, "Invalid value for VDXGraphItem visualize 7");
        render(item); // must not end the program
        QCOMPARE(item.pxToTime(3), -1.0);
    }

    // What QML does with a number outside an enum: it reaches the item
    // through the property as it is.
    void unknownEnumNumbersFromQml_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<int>("number");
        QTest::newRow("visualize") << QByteArray("visualize") << 9;
        QTest::newRow("direction") << QByteArray("direction") << 5;
        QTest::newRow("scaling") << QByteArray("scaling") << 7;
    }
    void unknownEnumNumbersFromQml()
    {
        QFETCH(QByteArray, property);
        QFETCH(int, number);
        VDXGraphItem item;
        item.setSize(QSizeF(100, 50));
        item.setInterval(10);
        fill(item.values(), 10, 20, 1);
        QVERIFY(item.setProperty(property.constData(), number));
        QCOMPARE(item.property(property.constData()).toInt(), number);
        if (property == "visualize")
            QTest::ignoreMessage(QtWarningMsg, "Invalid value for VDXGraphItem visualize 9");
        render(item);
        const double px = item.timeToPx(1.0);
        QVERIFY(px == -1.0 || (px >= 0 && px <= 100));
        QVERIFY(std::isfinite(item.pxToTime(30)));
    }

    void durationsIntervals()
    {
        VDXGraphItem item;
        item.setSize(QSizeF(200, 60));
        item.setValueLabels(false);
        item.setIntervalsLabels(false);
        item.values()->setFps(10);
        item.setInterval(20);
        item.setIntervals({5, -1, 5});
        const QImage image = render(item);
        QCOMPARE(image.pixelColor(25, 30), QColor(64, 64, 64));
        QCOMPARE(image.pixelColor(75, 30), QColor(32, 32, 32));
        QCOMPARE(image.pixelColor(150, 30), QColor(Qt::black));
    }

    void timedIntervalColours_data()
    {
        QTest::addColumn<QVariantList>("entry");
        QTest::addColumn<QList<int>>("indices");
        QTest::addColumn<int>("hover");
        QTest::addColumn<QColor>("colour");
        const QVariantList pair{2, 3.0};
        QTest::newRow("no index: odd") << pair << QList<int>{} << -1 << QColor(32, 32, 32);
        QTest::newRow("even index") << pair << QList<int>{4} << -1 << QColor(64, 64, 64);
        QTest::newRow("hovered") << pair << QList<int>{4} << 0 << QColor(200, 200, 200);
        QTest::newRow("not numbers: skipped") << QVariantList{"a", 3} << QList<int>{} << -1 << QColor(Qt::black);
    }
    void timedIntervalColours()
    {
        QFETCH(QVariantList, entry);
        QFETCH(QList<int>, indices);
        QFETCH(int, hover);
        QFETCH(QColor, colour);
        VDXGraphItem item;
        item.setSize(QSizeF(100, 40));
        item.setValueLabels(false);
        item.setInterval(10);
        item.addIntervals(entry);
        item.setIntervalIndices(indices);
        item.setProperty("hoverInterval", hover);
        const QImage image = render(item);
        QCOMPARE(image.pixelColor(25, 20), colour);
        QCOMPARE(image.pixelColor(50, 20), QColor(Qt::black));
    }

    void intervalLabelNeedsRoom_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("labelled");
        QTest::newRow("wide") << 400.0 << true;
        QTest::newRow("narrow") << 40.0 << false;
    }
    void intervalLabelNeedsRoom()
    {
        QFETCH(double, width);
        QFETCH(bool, labelled);
        VDXGraphItem item;
        item.setSize(QSizeF(width, 40));
        item.setValueLabels(false);
        item.setTimeLabelsSize(12);
        item.setInterval(10);
        item.setIntervals({5});
        const QImage image = render(item);
        bool text = false;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                text = text || image.pixelColor(x, y).red() > 150;
        QCOMPARE(text, labelled);
    }

    void valueLabelsAndTicks()
    {
        VDXGraphItem item;
        item.setSize(QSizeF(200, 100));
        item.setValueLabelsSize(12);
        const QImage empty = render(item); // nothing valid: ticks only
        const QColor c(192, 0, 0);
        QVERIFY(tinted(empty.pixelColor(5, 15), c) || tinted(empty.pixelColor(5, 14), c));
        QCOMPARE(curveColumns(empty, c, 11, 199), 0);
        item.values()->append(1);
        item.values()->append(2);
        const QImage labelled = render(item);
        QVERIFY(curveColumns(labelled, c, 11, 199) > 0);
    }

    // Each value label reads over every band tone the screens and reports
    // lay under it, its own tone included.
    void valueLabelsStandOutOfTheBands_data()
    {
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<QColor>("band");
        const QColor off("gray"), on("#CCCCCC");
        QTest::newRow("at rest on the dark band") << off << QColor("darkGray");
        QTest::newRow("at rest on a band of its tone") << off << QColor("gray");
        QTest::newRow("hovered on the dark band") << on << QColor("darkGray");
        QTest::newRow("hovered on the grey band") << on << QColor("gray");
        QTest::newRow("review on its band") << on << QColor("#998888");
        QTest::newRow("report on its odd band") << QColor(Qt::black) << QColor(230, 230, 230);
        QTest::newRow("report on white") << QColor(Qt::black) << QColor(Qt::white);
    }
    void valueLabelsStandOutOfTheBands()
    {
        QFETCH(QColor, ink);
        QFETCH(QColor, band);
        VDXGraphItem item;
        item.setSize(QSizeF(300, 100));
        item.setValueLabelsSize(13);
        item.setValueLabelsColor(ink);
        item.setIntervalsLabels(false);
        item.setIntervalEvenColor(band);
        item.setIntervalOddColor(band);
        item.setInterval(10);
        item.setTimedIntervals({QVariant(QVariantList{0, 10})});
        item.values()->setFps(10);
        for (int i = 0; i < 100; ++i)
            item.values()->append(5 + std::sin(i / 5.0));
        const QImage image = render(item);
        QFont font;
        font.setPixelSize(13);
        const QFontMetricsF fm(font);
        for (double row : {0.15, 0.85}) {
            const QString label = QString::number(item.pxToValue(row * 100), 'f', 2);
            const QRect box(10, int(row * 100 - fm.ascent()), int(std::ceil(fm.horizontalAdvance(label))),
                            int(std::ceil(fm.ascent() + fm.descent())));
            const double contrast = vdxtest::labelContrast(image, box, ink);
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("label %1 at %2 of the height: contrast %3:1")
                                                     .arg(label)
                                                     .arg(row)
                                                     .arg(contrast, 0, 'f', 2)));
        }
    }

    void oneSampleDrawsNoCurve()
    {
        VDXGraphItem item;
        item.setSize(QSizeF(100, 50));
        item.setValueLabels(false);
        item.setColor(QColor(255, 0, 0));
        item.values()->append(3);
        QCOMPARE(curveColumns(render(item), QColor(255, 0, 0)), 0);
    }

    void replacingTheSeries()
    {
        VDXGraphItem item;
        QPointer<VDXGraphValues> own = item.values();
        QSignalSpy changed(&item, &VDXGraphItem::valuesChanged);
        item.setValues(own); // the same series stays usable
        QCOMPARE(changed.count(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(own);
        QCOMPARE(item.values(), own.data());

        VDXGraphValues other;
        item.setValues(&other);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!own); // the item's own series is disposed of
        other.append(1);
        QCOMPARE(changed.count(), 3);
        item.setValues(nullptr);
        QCOMPARE(item.fps(), -1.0);
        QImage image(10, 10, QImage::Format_ARGB32);
        QPainter p(&image);
        item.paint(&p);
    }
};

QTEST_MAIN(TestGraphItem)
#include "tst_graphics_graphitem.moc"
