// Draws the base pictures of the whole-study carotid report from the
// reference model, at the pixel geometry the report marks them with:
//   cIMT charts      ages 15..85 -> x 236..1500, cIMT 0..1.2 mm -> y 881..59
//   distensibility   ages 15..85 -> x 237..1500, 0..80 -> y 880..60
//   stripes          percentile 0..100 -> x 68..1422, marks y 10..174
//   plaque stages    stenosis 0..100 % -> x 170..1555, marks y 190..610,
//                    side label at (170, 110)
// and the placeholder pictures of the detail cards. A mark may land anywhere
// on its scale, so no text and no dark line lies across the rows it covers
// (its square ends reach half its width beyond them): the scales' ticks,
// numbers and names stand above or below those rows.
// Usage: reportartwork <report_studio folder>. The output is committed.

#include "carotidnorms.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

const QColor kInk(40, 40, 40);
const QColor kGrid(225, 225, 225);
// The frame of a scale's bar: light enough to read as no ink under a mark.
const QColor kFrame(175, 175, 175);
const QColor kCurves[7] = {QColor(177, 0, 0),    QColor(224, 96, 32), QColor(230, 170, 40), QColor(40, 140, 60),
                           QColor(230, 170, 40), QColor(224, 96, 32), QColor(177, 0, 0)};
const char *const kLabels[7] = {"97.5th", "90th", "75th", "50th", "25th", "10th", "2.5th"};

struct Chart
{
    int x0, x1, y0, y1; // plot area: x0 = age 15, x1 = age 85, y0 = top value, y1 = 0
    double top;         // value at y0
    double step;        // value between grid lines
    const char *axis;
};

void drawChart(QImage &img, const Chart &c, const std::function<carotidnorms::Ladder(int)> &ladder,
               const QString &title)
{
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = p.font();
    f.setPixelSize(28);
    p.setFont(f);
    auto xOf = [&](double age) { return c.x0 + (age - 15) * (c.x1 - c.x0) / 70.0; };
    auto yOf = [&](double v) { return c.y1 - v / c.top * (c.y1 - c.y0); };

    p.setPen(QPen(kGrid, 2));
    for (double v = 0; v <= c.top + 1e-9; v += c.step)
        p.drawLine(QPointF(c.x0, yOf(v)), QPointF(c.x1, yOf(v)));
    for (int a = 15; a <= 85; a += 10)
        p.drawLine(QPointF(xOf(a), c.y0), QPointF(xOf(a), c.y1));

    p.setPen(QPen(kInk, 3));
    p.drawLine(c.x0, c.y1, c.x1, c.y1);
    p.drawLine(c.x0, c.y0, c.x0, c.y1);
    for (double v = 0; v <= c.top + 1e-9; v += c.step) {
        p.drawLine(QPointF(c.x0 - 12, yOf(v)), QPointF(c.x0, yOf(v)));
        p.drawText(QRectF(c.x0 - 150, yOf(v) - 20, 130, 40), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v, 'f', c.step < 1 ? 1 : 0));
    }
    for (int a = 15; a <= 85; a += 10) {
        p.drawLine(QPointF(xOf(a), c.y1), QPointF(xOf(a), c.y1 + 12));
        p.drawText(QRectF(xOf(a) - 50, c.y1 + 16, 100, 36), Qt::AlignCenter, QString::number(a));
    }
    p.drawText(QRectF(c.x0, c.y1 + 50, c.x1 - c.x0, 40), Qt::AlignCenter, QStringLiteral("Age [years]"));
    p.save();
    p.translate(40, (c.y0 + c.y1) / 2.0);
    p.rotate(-90);
    p.drawText(QRectF(-300, -20, 600, 40), Qt::AlignCenter, QString::fromUtf8(c.axis));
    p.restore();
    f.setPixelSize(32);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(c.x0, 8, c.x1 - c.x0, 44), Qt::AlignCenter, title);

    f.setPixelSize(24);
    f.setBold(false);
    p.setFont(f);
    for (int j = 0; j < 7; ++j) {
        QPainterPath path;
        for (int a = 15; a <= 85; ++a) {
            const QPointF pt(xOf(a), yOf(ladder(a)[j]));
            if (a == 15)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        p.setPen(QPen(kCurves[j], j == 3 ? 5 : 3, j == 3 ? Qt::SolidLine : Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(kCurves[j]);
        p.drawText(QPointF(c.x1 + 10, yOf(ladder(85)[j]) + 8), QString::fromLatin1(kLabels[j]));
    }
}

void drawStripe(QImage &img, bool highIsWorse)
{
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The mark covers y 5..179: the bar lies inside, the ticks, their
    // numbers and the scale's name below.
    const int x0 = 68, x1 = 1422, top = 40, bottom = 144, ticks = 186;
    QLinearGradient g(x0, 0, x1, 0);
    const QColor good(60, 160, 80), middle(240, 200, 60), bad(200, 40, 40);
    g.setColorAt(0, highIsWorse ? good : bad);
    g.setColorAt(0.5, middle);
    g.setColorAt(1, highIsWorse ? bad : good);
    p.fillRect(QRect(x0, top, x1 - x0, bottom - top), g);
    p.setPen(QPen(kFrame, 2));
    p.drawRect(QRect(x0, top, x1 - x0, bottom - top));
    QFont f = p.font();
    f.setPixelSize(24);
    p.setFont(f);
    p.setPen(QPen(kInk, 2));
    for (double pc : {2.5, 10.0, 25.0, 50.0, 75.0, 90.0, 97.5}) {
        const double x = pc * (x1 - x0) / 100 + x0;
        p.drawLine(QPointF(x, ticks), QPointF(x, ticks + 12));
        p.drawText(QRectF(x - 50, ticks + 14, 100, 36), Qt::AlignCenter, QString::number(pc));
    }
    p.drawText(QRectF(x0, ticks + 52, x1 - x0, 32), Qt::AlignCenter, QStringLiteral("Percentile"));
}

void drawPlaqueStages(QImage &img)
{
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The mark covers y 184..616: the stages' names stand above the band,
    // the ticks, their numbers and the scale's name below it.
    const int x0 = 170, x1 = 1555, top = 190, bottom = 610, ticks = 620;
    auto xOf = [&](double s) { return x0 + s * (x1 - x0) / 100; };
    struct Stage
    {
        double from, to;
        QColor colour;
        const char *name;
    };
    const Stage stages[] = {{0, 50, QColor(200, 235, 200), "< 50 %"},
                            {50, 70, QColor(250, 230, 160), "50 - 69 %"},
                            {70, 100, QColor(245, 185, 175), "70 - 99 %"}};
    QFont f = p.font();
    f.setPixelSize(30);
    p.setFont(f);
    for (const Stage &s : stages) {
        const QRectF band(xOf(s.from), top, xOf(s.to) - xOf(s.from), bottom - top);
        p.fillRect(band, s.colour);
        p.setPen(kInk);
        p.drawText(QRectF(band.x(), top - 50, band.width(), 40), Qt::AlignCenter, QString::fromLatin1(s.name));
    }
    // A vessel narrowing from left to right: the plaque grows with the stenosis.
    const double mid = (top + bottom) / 2.0 - 20;
    QPainterPath upper, lower;
    upper.moveTo(x0, mid - 100);
    lower.moveTo(x0, mid + 100);
    for (int i = 0; i <= 100; ++i) {
        const double half = 100 * (1 - i / 100.0 * 0.95);
        upper.lineTo(xOf(i), mid - 100);
        lower.lineTo(xOf(i), mid - 100 + 2 * half);
    }
    p.setPen(QPen(QColor(150, 40, 40), 4));
    p.drawPath(upper);
    p.drawPath(lower);
    p.setPen(QPen(kFrame, 3));
    p.drawRect(QRect(x0, top, x1 - x0, bottom - top));
    f.setPixelSize(26);
    p.setFont(f);
    p.setPen(QPen(kInk, 3));
    for (int s = 0; s <= 100; s += 10) {
        p.drawLine(QPointF(xOf(s), ticks), QPointF(xOf(s), ticks + 12));
        p.drawText(QRectF(xOf(s) - 40, ticks + 14, 80, 30), Qt::AlignCenter, QString::number(s));
    }
    p.drawText(QRectF(x0, ticks + 44, x1 - x0, 30), Qt::AlignCenter, QStringLiteral("Linear stenosis [%]"));
}

void drawDummy(QImage &img, const QString &what)
{
    img.fill(QColor(235, 235, 235));
    QPainter p(&img);
    QFont f = p.font();
    f.setPixelSize(28);
    p.setFont(f);
    p.setPen(QColor(120, 120, 120));
    p.drawText(img.rect(), Qt::AlignCenter, what + QStringLiteral("\nno picture"));
}

bool save(const QImage &img, const QString &path)
{
    if (img.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: reportartwork <report_studio folder>\n");
        return 2;
    }
    const QDir studio(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(studio.filePath(QStringLiteral("img_edit")))
        || !QDir().mkpath(studio.filePath(QStringLiteral("img"))))
        return 1;
    bool ok = true;
    const struct
    {
        const char *sex;
        const char *suffix;
        const char *title;
    } sexes[] = {{"M", "Male", "men"}, {"F", "Female", "women"}, {"", "NoGender", "men and women"}};
    for (const auto &s : sexes) {
        const QString sex = QString::fromLatin1(s.sex);
        QImage imt(1640, 980, QImage::Format_ARGB32);
        drawChart(
            imt, Chart{236, 1500, 59, 881, 1.2, 0.2, "cIMT [mm]"},
            [&](int a) { return carotidnorms::imtLadder(a, sex); },
            QStringLiteral("cIMT reference percentiles, ") + QString::fromLatin1(s.title));
        ok &= save(imt, studio.filePath(QStringLiteral("img_edit/imtGraph%1.png").arg(QLatin1String(s.suffix))));
        QImage dist(1640, 980, QImage::Format_ARGB32);
        drawChart(
            dist, Chart{237, 1500, 60, 880, 80, 10, "Distensibility [10^-3/kPa]"},
            [&](int a) { return carotidnorms::distensibilityLadder(a, sex); },
            QStringLiteral("Distensibility reference percentiles, ") + QString::fromLatin1(s.title));
        ok &= save(dist, studio.filePath(QStringLiteral("img_edit/distGraph%1.png").arg(QLatin1String(s.suffix))));
    }
    QImage stripe(1490, 276, QImage::Format_ARGB32);
    drawStripe(stripe, true);
    ok &= save(stripe, studio.filePath(QStringLiteral("img_edit/stripe1.png")));
    drawStripe(stripe, false);
    ok &= save(stripe, studio.filePath(QStringLiteral("img_edit/stripe2.png")));
    QImage stages(1725, 700, QImage::Format_ARGB32);
    drawPlaqueStages(stages);
    ok &= save(stages, studio.filePath(QStringLiteral("img_edit/plaqueStages.png")));
    QImage dummy(480, 360, QImage::Format_ARGB32);
    for (const char *kind : {"imt", "stiffness", "plaque"}) {
        drawDummy(dummy, QString::fromLatin1(kind).toUpper());
        ok &= save(dummy, studio.filePath(QStringLiteral("img/%1_dummy.png").arg(QLatin1String(kind))));
    }
    return ok ? 0 : 1;
}
