#include "graphics/graphicstypes.h"
#include "graphics/vdxgrapharea.h"
#include "graphics/vdxgraphitem.h"
#include "graphics/vdxgraphvalues.h"

#include <QImage>
#include <QPainter>
#include <QTest>

// The shading under a curve, painted column by column: a 200 x 100 graph over
// 10 s at 10 fps, value 5 (row 49.5) everywhere but a missing sample at 5 s
// (x 100); baseline 80, shaded strictly inside (20, 180), highlighted strictly
// inside (60, 80).
class TestGraphArea : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vdx::registerGraphicsTypes(); }

    void pixels_data()
    {
        QTest::addColumn<bool>("points");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("expected");
        const QColor none(0, 0, 0, 0);
        QTest::newRow("inside") << false << QPoint(40, 60) << QColor(Qt::red);
        QTest::newRow("first row under the curve") << false << QPoint(40, 50) << QColor(Qt::red);
        QTest::newRow("the curve's own row") << false << QPoint(40, 49) << none;
        QTest::newRow("baseline row") << false << QPoint(40, 80) << QColor(Qt::red);
        QTest::newRow("below the baseline") << false << QPoint(40, 81) << none;
        QTest::newRow("at the interval's start") << false << QPoint(20, 60) << none;
        QTest::newRow("just after it") << false << QPoint(21, 60) << QColor(Qt::red);
        QTest::newRow("highlight's start") << false << QPoint(60, 60) << QColor(Qt::red);
        QTest::newRow("highlighted") << false << QPoint(70, 60) << QColor(Qt::blue);
        QTest::newRow("missing sample") << false << QPoint(100, 60) << none;
        QTest::newRow("past the interval") << false << QPoint(190, 60) << none;
        QTest::newRow("point on the curve") << true << QPoint(190, 49) << QColor(Qt::white);
        QTest::newRow("point on the baseline") << true << QPoint(190, 80) << QColor(Qt::white);
        QTest::newRow("between the points") << true << QPoint(190, 60) << none;
    }
    void pixels()
    {
        QFETCH(bool, points);
        QFETCH(QPoint, at);
        QFETCH(QColor, expected);
        VDXGraphItem graph;
        graph.setSize(QSizeF(200, 100));
        graph.setScaling(VDXGraphItem::FixedScaling);
        graph.setMin(0);
        graph.setMax(10);
        graph.setInterval(10);
        graph.values()->setFps(10);
        for (int i = 0; i < 100; ++i)
            graph.values()->append(i == 50 ? VDXGraphValues::nullValue() : 5.0);
        VDXGraphArea area;
        area.setSize(QSizeF(200, 100));
        area.setGraph(&graph);
        area.setAreaInterval({20, 180});
        area.setHighlightInterval({60, 80});
        area.setShowHighlight(true);
        area.setGraphBaseline(80);
        area.setPosColor(Qt::red);
        area.setHiColor(Qt::blue);
        area.setShowPoints(points);

        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        area.paint(&painter);
        painter.end();
        QCOMPARE(image.pixelColor(at), expected);
    }
};

QTEST_GUILESS_MAIN(TestGraphArea)
#include "tst_graphics_grapharea.moc"
