// Draws the program's artwork: product and maker logos, splash screens, the
// dashboard's menu icons (white masks: the buttons tint their alpha), the
// regulatory symbols of the login screen and the two plug-ins' dashboard
// icons. The PNGs are committed; this file is not part of the build. To draw
// them again, from the repository's root:
//
//   g++ -std=c++17 -fPIC VDX_Sandbox/images/make_artwork.cpp -o /tmp/make_artwork \
//       $(pkg-config --cflags --libs Qt6Gui) && QT_QPA_PLATFORM=offscreen /tmp/make_artwork .

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cmath>
#include <functional>

namespace {

// Set once in main() before the first picture is drawn; save() puts it in front of each path,
// which is relative to the repository's root.
QString g_root;

// Each picture goes through here. The callback gets a ready painter and the full picture area, and
// whatever it leaves unpainted stays transparent.
void save(const QString &path, const QSize &size, const std::function<void(QPainter &, const QRectF &)> &draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so without this the background would be random
    // pixels.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    draw(p, QRectF(QPointF(0, 0), QSizeF(size)));
    // The painter must let go of the image before it is written.
    p.end();
    // QImage::save() creates no folders, so the target folder has to exist under the root.
    image.save(g_root + QLatin1Char('/') + path);
}

QFont font(const QString &family, double pixelSize, int weight = QFont::Normal, bool italic = false)
{
    QFont f(family);
    // Sizes are in pixels, not points, so the text does not depend on the screen's resolution.
    // Fractions are cut off.
    f.setPixelSize(int(pixelSize));
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    return f;
}

// The pulse line that runs through the product's marks.
QPainterPath pulse(const QRectF &r)
{
    // The corners are fractions of the rectangle, so the same shape fits logo and splash. For the
    // logo's 200 x 140 at (30, 40) the line runs at y 110 to x 90, peaks at (106, 40), drops to
    // (126, 180), swings up to (142, 75) and is level again from x 154.
    QPainterPath path;
    const double y = r.center().y();
    path.moveTo(r.left(), y);
    path.lineTo(r.left() + r.width() * 0.30, y);
    path.lineTo(r.left() + r.width() * 0.38, r.top());
    path.lineTo(r.left() + r.width() * 0.48, r.bottom());
    path.lineTo(r.left() + r.width() * 0.56, y - r.height() * 0.25);
    path.lineTo(r.left() + r.width() * 0.62, y);
    path.lineTo(r.right(), y);
    return path;
}

void productLogo(const QString &file, const QString &word, const QColor &accent)
{
    save(file, QSize(1000, 220), [&](QPainter &p, const QRectF &r) {
        p.setPen(QPen(accent, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The pulse ends at x 230 and its round cap adds half the pen, 7 pixels, which keeps it
        // clear of the word starting at 250.
        p.drawPath(pulse(QRectF(30, 40, 200, 140)));
        p.setPen(QColor("#2b2b2b"));
        p.setFont(font(QStringLiteral("DejaVu Sans"), 150, QFont::Bold));
        p.drawText(QRectF(250, 0, r.width() - 250, r.height()), Qt::AlignVCenter | Qt::AlignLeft, word);
    });
}

void splash(const QString &file, const QString &word, const QString &maker, const QColor &accent)
{
    save(file, QSize(1200, 700), [&](QPainter &p, const QRectF &r) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor("#f8f8f8"));
        g.setColorAt(1, QColor("#bbbbbb"));
        p.fillRect(r, g);
        p.setPen(QPen(accent, 18, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The lowest point is y 350, and half the pen width brings it to 359, just above the box
        // of the word at 360.
        p.drawPath(pulse(QRectF(100, 150, 1000, 200)));
        p.setPen(QColor("#2b2b2b"));
        p.setFont(font(QStringLiteral("DejaVu Sans"), 150, QFont::Bold));
        p.drawText(QRectF(0, 360, r.width(), 180), Qt::AlignCenter, word);
        p.setPen(QColor("#555555"));
        p.setFont(font(QStringLiteral("DejaVu Sans"), 40));
        p.drawText(QRectF(0, 560, r.width(), 80), Qt::AlignCenter, maker);
    });
}

// White silhouettes on transparent: the dashboard buttons paint them in their state colour.
void mask(const QString &file, const std::function<void(QPainter &)> &draw)
{
    save(file, QSize(140, 140), [&](QPainter &p, const QRectF &) {
        // Without an outline each shape keeps exactly the size given by its path. The icons use
        // fixed coordinates within the 140 x 140 square.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        draw(p);
    });
}

void symbol(const QString &file, const QSize &size, const std::function<void(QPainter &, const QRectF &)> &draw)
{
    save(QStringLiteral("VDX_Sandbox/images/") + file, size, [&](QPainter &p, const QRectF &r) {
        p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        // The 4-pixel pen reaches 2 pixels beyond a line, so an inset of 3 keeps a frame drawn on
        // this rectangle whole, with one pixel to spare.
        draw(p, r.adjusted(3, 3, -3, -3));
    });
}

void textIn(QPainter &p, const QRectF &r, const QString &text, double size, int weight = QFont::Bold)
{
    // The font stays set on the painter afterwards; the colour is that of the current pen.
    p.setFont(font(QStringLiteral("DejaVu Sans"), size, weight));
    p.drawText(r, Qt::AlignCenter, text);
}

void factory(QPainter &p, const QRectF &r, bool filled)
{
    // Two slanted roofs, each falling from 35 to 55 percent of the height, and a chimney over the
    // right third that reaches the top. All points are fractions of the rectangle, so the outline
    // scales with it.
    QPainterPath path;
    const double l = r.left(), t = r.top(), w = r.width(), h = r.height();
    path.moveTo(l, t + h);
    path.lineTo(l, t + h * 0.35);
    path.lineTo(l + w * 0.33, t + h * 0.55);
    path.lineTo(l + w * 0.33, t + h * 0.35);
    path.lineTo(l + w * 0.66, t + h * 0.55);
    path.lineTo(l + w * 0.66, t);
    path.lineTo(l + w, t);
    path.lineTo(l + w, t + h);
    path.closeSubpath();
    // The solid shape marks the place of manufacture and the outline the date. The outline uses
    // the pen the caller has set.
    if (filled)
        p.fillPath(path, Qt::black);
    else
        p.drawPath(path);
}

void pluginIcon(const QString &file, const QColor &colour, const std::function<void(QPainter &)> &draw)
{
    save(file, QSize(250, 250), [&](QPainter &p, const QRectF &r) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        // The tile runs from a 30 percent brighter colour at the top left to the plain colour at
        // the bottom right.
        g.setColorAt(0, colour.lighter(130));
        g.setColorAt(1, colour);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(r.adjusted(4, 4, -4, -4), 36, 36);
        p.setPen(QPen(Qt::white, 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The drawings are strokes: with the gradient brush still set, open curves would be filled
        // as well.
        p.setBrush(Qt::NoBrush);
        draw(p);
    });
}

} // namespace

int main(int argc, char **argv)
{
    // Qt needs the application object before fonts can be used, even though no window is opened
    // and no event loop runs.
    QGuiApplication app(argc, argv);
    // Without an argument the pictures go to paths below the current folder.
    g_root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    const QColor red("#B10000");
    const QColor teal("#1b7f8c");
    productLogo(QStringLiteral("VDX_Sandbox/images/vdx_logo.png"), QStringLiteral("VENDRIX"), red);
    productLogo(QStringLiteral("VDX_Sandbox/images/pellix_logo.png"), QStringLiteral("PELLIX"), teal);
    splash(QStringLiteral("VDX_Sandbox/images/splash_velan.png"), QStringLiteral("VENDRIX"),
           QStringLiteral("Vascular ultrasound suite"), red);
    splash(QStringLiteral("VDX_Sandbox/images/splash_tovenna.png"), QStringLiteral("PELLIX"),
           QStringLiteral("Vascular ultrasound suite"), teal);

    // The maker's monogram and the co-brand's word mark.
    save(QStringLiteral("VDX_Common/images/Logo_VELAN_Q.png"), QSize(160, 160), [&](QPainter &p, const QRectF &r) {
        p.setPen(QPen(QColor("#2b2b2b"), 12));
        // Inset by 12 with a 12-pixel pen, the ring spans 6 to 154 and is not cut at the edge of
        // the 160-pixel picture.
        p.drawEllipse(r.adjusted(12, 12, -12, -12));
        // The stroke crosses the ring near (128, 128), its lower right, which turns the circle
        // into a Q.
        p.drawLine(QPointF(110, 110), QPointF(146, 146));
        p.setPen(QPen(red, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath v;
        v.moveTo(50, 52);
        v.lineTo(80, 112);
        v.lineTo(110, 52);
        p.drawPath(v);
    });
    save(QStringLiteral("VDX_Common/images/Logo_TOVENNA.png"), QSize(520, 100), [&](QPainter &p, const QRectF &r) {
        p.setPen(teal);
        p.setFont(font(QStringLiteral("DejaVu Sans"), 80, QFont::Bold));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("TOVENNA"));
    });

    // Dashboard menu icons.
    mask(QStringLiteral("VDX_Sandbox/images/archive.png"), [](QPainter &p) {
        // Drawers 32 high in steps of 38 have their tops at 16, 54 and 92, which leaves gaps of 6
        // pixels between them.
        for (int i = 0; i < 3; ++i) {
            QPainterPath drawer;
            drawer.addRoundedRect(QRectF(20, 16 + i * 38, 100, 32), 5, 5);
            QPainterPath handle;
            handle.addRoundedRect(QRectF(56, 26 + i * 38, 28, 8), 3, 3);
            // The handle is cut out of the path because painting it transparent over white would
            // change nothing; the other icons make their holes the same way.
            p.drawPath(drawer.subtracted(handle));
        }
    });
    mask(QStringLiteral("VDX_Sandbox/images/settings.png"), [](QPainter &p) {
        QPainterPath gear;
        gear.addEllipse(QPointF(70, 70), 40, 40);
        for (int k = 0; k < 8; ++k) {
            QPainterPath tooth;
            // The tooth is drawn around the origin, pointing up from 28 to 58 pixels. Its inner
            // end lies inside the 40-pixel disc, so the union leaves no gap.
            tooth.addRect(QRectF(-11, -58, 22, 30));
            QTransform t;
            // QTransform applies the later call first: the tooth is turned around the origin and
            // only then moved to the hub. The other order would swing it around the picture's
            // corner.
            t.translate(70, 70);
            t.rotate(k * 45);
            gear = gear.united(t.map(tooth));
        }
        QPainterPath hole;
        hole.addEllipse(QPointF(70, 70), 17, 17);
        p.drawPath(gear.subtracted(hole));
    });
    mask(QStringLiteral("VDX_Sandbox/images/manual.png"), [](QPainter &p) {
        QPainterPath book;
        book.addRoundedRect(QRectF(24, 14, 92, 112), 8, 8);
        QPainterPath cut;
        cut.addRect(QRectF(36, 26, 6, 88));
        // Four text lines, with their tops at y 38, 56, 74 and 92.
        for (int i = 0; i < 4; ++i)
            cut.addRect(QRectF(54, 38 + i * 18, 50, 7));
        p.drawPath(book.subtracted(cut));
    });
    mask(QStringLiteral("VDX_Sandbox/images/exit.png"), [](QPainter &p) {
        QPainterPath ring;
        ring.addEllipse(QPointF(70, 76), 48, 48);
        QPainterPath inner;
        inner.addEllipse(QPointF(70, 76), 36, 36);
        QPainterPath gap;
        // Opens the top of the ring from x 52 to 88. The bar below is 14 wide and centred there,
        // so 11 pixels stay free on each side.
        gap.addRect(QRectF(52, 10, 36, 60));
        p.drawPath(ring.subtracted(inner).subtracted(gap));
        p.drawRoundedRect(QRectF(63, 10, 14, 66), 7, 7);
    });

    // Regulatory symbols, drawn at twice their displayed size.
    symbol(QStringLiteral("ProductLabels-UDI.png"), QSize(80, 50), [](QPainter &p, const QRectF &r) {
        p.drawRect(r);
        textIn(p, r, QStringLiteral("UDI"), 26);
    });
    symbol(QStringLiteral("ProductLabels-MD.png"), QSize(88, 60), [](QPainter &p, const QRectF &r) {
        p.drawRect(r);
        textIn(p, r, QStringLiteral("MD"), 32);
    });
    symbol(QStringLiteral("ProductLabels-CE_Mark.png"), QSize(92, 60), [](QPainter &p, const QRectF &r) {
        p.setPen(QPen(Qt::black, 7));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from the right. Starting
        // at 50 and sweeping 260 degrees ends at 310, so the opening of 100 degrees faces right.
        // The second arc becomes an E through the line drawn after it.
        p.drawArc(QRectF(r.left() + 2, r.top() + 4, 46, 48), 50 * 16, 260 * 16);
        p.drawArc(QRectF(r.left() + 40, r.top() + 4, 46, 48), 50 * 16, 260 * 16);
        p.drawLine(QPointF(r.left() + 50, r.center().y()), QPointF(r.left() + 74, r.center().y()));
    });
    symbol(QStringLiteral("ProductLabels-MfgLocation.png"), QSize(52, 60),
           [](QPainter &p, const QRectF &r) { factory(p, r.adjusted(0, 6, 0, 0), true); });
    symbol(QStringLiteral("ProductLabels-MfgDate.png"), QSize(52, 60),
           [](QPainter &p, const QRectF &r) { factory(p, r.adjusted(0, 6, 0, 0), false); });
    symbol(QStringLiteral("ProductLabels-Caution.png"), QSize(70, 60), [](QPainter &p, const QRectF &r) {
        QPolygonF tri({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()});
        p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawPolygon(tri);
        // Moving the top edge down by 14 lowers the centre of the text by 7, into the wider part
        // of the triangle.
        textIn(p, r.adjusted(0, 14, 0, 0), QStringLiteral("!"), 32);
    });
    symbol(QStringLiteral("ProductLabels-IFU.png"), QSize(72, 60), [](QPainter &p, const QRectF &r) {
        p.drawRect(QRectF(r.left() + 4, r.top() + 2, 44, r.height() - 4));
        // The lines lie 14, 26 and 38 pixels below the top of the area.
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(r.left() + 12, r.top() + 14 + i * 12), QPointF(r.left() + 40, r.top() + 14 + i * 12));
        p.drawEllipse(QRectF(r.right() - 20, r.top() + 8, 18, 18));
        textIn(p, QRectF(r.right() - 20, r.top() + 8, 18, 18), QStringLiteral("i"), 13);
    });
    symbol(QStringLiteral("ProductLabels-RxOnly.png"), QSize(150, 60),
           [](QPainter &p, const QRectF &r) { textIn(p, r, QStringLiteral("Rx only"), 34); });

    // The plug-ins' dashboard tiles: a carotid bifurcation, and an arm with its cuff and dilation curve.
    pluginIcon(QStringLiteral("VDX_Tamsel/icon.png"), QColor("#B10000"), [](QPainter &p) {
        QPainterPath artery;
        artery.moveTo(125, 215);
        artery.lineTo(125, 135);
        artery.cubicTo(125, 100, 85, 90, 75, 40);
        // A second branch from the fork. Both curves share their first control point, so they
        // leave the trunk in the same direction, and they end as mirror images about x 125.
        artery.moveTo(125, 135);
        artery.cubicTo(125, 100, 165, 90, 175, 40);
        p.drawPath(artery);
        // A thinner, partly transparent stroke sets the line across the trunk apart from the
        // artery itself.
        p.setPen(QPen(QColor(255, 255, 255, 150), 6));
        p.drawLine(QPointF(95, 160), QPointF(155, 160));
    });
    pluginIcon(QStringLiteral("VDX_Orlin/icon.png"), QColor("#004E82"), [](QPainter &p) {
        p.drawRoundedRect(QRectF(45, 55, 160, 40), 14, 14);
        QPainterPath curve;
        curve.moveTo(45, 190);
        curve.lineTo(95, 190);
        // The control points lie level with the ends, so the curve leaves the baseline at y 190
        // flat, peaks flat at 140 and settles at 175, still above where it began.
        curve.cubicTo(120, 190, 125, 140, 150, 140);
        curve.cubicTo(180, 140, 185, 175, 205, 175);
        p.drawPath(curve);
    });
    return 0;
}
