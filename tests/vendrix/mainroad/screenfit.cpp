#include "screenfit.h"

#include "graphics/vdxgraphitem.h"
#include "qmlsupport/labelcontrast.h"

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuick/private/qquickrectangle_p.h>
#include <QtQuick/private/qquickrectangle_p_p.h>

#include <algorithm>

namespace {

QMutex g_mutex;
QStringList g_messages;

// A type as the QML author wrote it: "ComboBox3", not "ComboBox3_QMLTYPE_41".
QString typeName(const QObject *o)
{
    QString name = QString::fromLatin1(o->metaObject()->className());
    const qsizetype cut = name.indexOf(QLatin1String("_QML"));
    if (cut > 0)
        name.truncate(cut);
    return name;
}

QString describe(const QQuickItem *item)
{
    QStringList names;
    for (const QQuickItem *up = item; up && names.size() < 3; up = up->parentItem()) {
        if (!up->objectName().isEmpty())
            names.append(up->objectName());
    }
    QString text;
    const QVariant t = item->property("text");
    if (t.isValid() && !t.toString().isEmpty())
        text = QStringLiteral(" \"%1\"").arg(t.toString().left(40));
    QString file;
    for (const QQuickItem *up = item; up && file.isEmpty(); up = up->parentItem()) {
        if (const QQmlContext *c = qmlContext(up))
            file = c->baseUrl().fileName();
    }
    return QStringLiteral("%1%2 [%3] in %4").arg(typeName(item), text, names.join(QLatin1String(" < ")), file);
}

QString rectText(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x(), 0, 'f', 0)
        .arg(r.y(), 0, 'f', 0)
        .arg(r.width(), 0, 'f', 0)
        .arg(r.height(), 0, 'f', 0);
}

// An item that paints: a plain Item, a MouseArea or a layout paints
// nothing, and neither does a rectangle without fill and border.
bool drawsSomething(const QQuickItem *item)
{
    if (!(item->flags() & QQuickItem::ItemHasContents))
        return false;
    if (auto *rectangle = qobject_cast<const QQuickRectangle *>(item)) {
        const QColor fill = item->property("color").value<QColor>();
        // Its pen is read where it is kept: the border property makes one
        // for a rectangle that has none, and a rectangle with a pen is drawn
        // even when it has nothing to show, which changed what the window
        // showed (a transparent frame over a graph came out black).
        const QQuickPen *pen = static_cast<const QQuickRectanglePrivate *>(QQuickItemPrivate::get(rectangle))->pen;
        const bool framed = pen && pen->isValid();
        const bool gradient = item->property("gradient").isValid() && !item->property("gradient").isNull()
                              && item->property("gradient").value<QObject *>() != nullptr;
        return fill.alpha() > 0 || framed || gradient;
    }
    return true;
}

bool inside(const QRectF &inner, const QRectF &outer)
{
    constexpr qreal slack = 0.5;
    return inner.left() >= outer.left() - slack && inner.top() >= outer.top() - slack
           && inner.right() <= outer.right() + slack && inner.bottom() <= outer.bottom() + slack;
}

QQuickWindow *windowOf(QObject *window)
{
    auto *w = qobject_cast<QQuickWindow *>(window);
    if (!w) {
        if (auto *item = qobject_cast<QQuickItem *>(window))
            w = item->window();
    }
    return w;
}

// What a popup's frame covers on the screen, its drop shadow and the like left out.
QRectF sceneBox(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

struct Walk
{
    QRectF window;
    QStringList viewports;
    QStringList found;

    void visit(QQuickItem *item, const QRectF &popup, const QString &popupName, qreal opacity, bool reported)
    {
        if (!item->isVisible())
            return;
        opacity *= item->opacity();
        if (opacity < 0.01)
            return;
        QRectF popupRect = popup;
        QString popupText = popupName;
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (item->inherits("QQuickPopupItem")) {
            popupRect = box;
            popupText = describe(item);
        }
        QRectF drawn = item->mapRectToScene(item->boundingRect());
        if (item->clip())
            drawn &= box;
        if (!reported && item->width() > 0 && item->height() > 0 && !drawn.isEmpty() && drawsSomething(item)) {
            if (!inside(drawn, window)) {
                found.append(QStringLiteral("%1 at %2 leaves the window").arg(describe(item), rectText(drawn)));
                reported = true;
            } else if (!popupRect.isNull() && !inside(drawn, popupRect)) {
                found.append(QStringLiteral("%1 at %2 leaves its popup %3 at %4")
                                 .arg(describe(item), rectText(drawn), popupText, rectText(popupRect)));
                reported = true;
            }
        }
        if (item->clip() && (item->inherits("QQuickFlickable") || viewports.contains(item->objectName())))
            return;
        for (QQuickItem *child : item->childItems())
            visit(child, popupRect, popupText, opacity, reported);
    }
};

} // namespace

QStringList ScreenFit::outside(QObject *window, const QStringList &viewports) const
{
    QQuickWindow *w = windowOf(window);
    if (!w)
        return {QStringLiteral("no window")};
    Walk walk;
    walk.window = QRectF(0, 0, w->width(), w->height());
    walk.viewports = viewports;
    walk.visit(w->contentItem(), QRectF(), QString(), 1.0, false);
    return walk.found;
}

QStringList ScreenFit::coveredTips(QObject *window) const
{
    QQuickWindow *w = windowOf(window);
    if (!w)
        return {QStringLiteral("no window")};
    // A popup is drawn by an item of the window's overlay. Which popup an
    // item draws tells its content: the items a tooltip's type made have the
    // tooltip as their context's object.
    QQuickItem *overlay = nullptr;
    for (QQuickItem *child : w->contentItem()->childItems()) {
        if (child->inherits("QQuickOverlay"))
            overlay = child;
    }
    if (!overlay)
        return {};
    QList<QPair<QQuickItem *, QString>> tips;
    for (QQuickItem *item : overlay->childItems()) {
        for (QQuickItem *part : item->childItems()) {
            const QQmlContext *context = qmlContext(part);
            const QObject *owner = context ? context->contextObject() : nullptr;
            if (owner && owner->inherits("QQuickToolTip")) {
                tips.append({item, owner->property("text").toString()});
                break;
            }
        }
    }
    QStringList found;
    // The overlay draws its children by z, in their order where z is equal.
    QList<QQuickItem *> order = overlay->childItems();
    std::stable_sort(order.begin(), order.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (const auto &[tip, text] : std::as_const(tips)) {
        if (!tip->isVisible() || tip->opacity() < 0.01)
            continue;
        const QRectF box = sceneBox(tip);
        for (qsizetype i = order.indexOf(tip) + 1; i > 0 && i < order.size(); ++i) {
            QQuickItem *above = order.at(i);
            const QList<QQuickItem *> inner = above->childItems();
            // A popup's own item draws nothing; its background does.
            const bool paints = drawsSomething(above) || std::any_of(inner.begin(), inner.end(), [](QQuickItem *c) {
                                    return c->isVisible() && drawsSomething(c);
                                });
            if (!above->isVisible() || above->opacity() < 0.01 || !paints || !box.intersects(sceneBox(above)))
                continue;
            found.append(QStringLiteral("tooltip \"%1\" at %2 lies under %3 at %4")
                             .arg(text.left(40), rectText(box), describe(inner.isEmpty() ? above : inner.constLast()),
                                  rectText(sceneBox(above))));
        }
    }
    return found;
}

QStringList ScreenFit::shownPopups(QObject *window) const
{
    QQuickWindow *w = windowOf(window);
    QStringList shown;
    if (!w)
        return shown;
    for (QQuickItem *child : w->contentItem()->childItems()) {
        if (!child->inherits("QQuickOverlay"))
            continue;
        for (QQuickItem *item : child->childItems()) {
            if (!item->inherits("QQuickPopupItem") || !item->isVisible())
                continue;
            // A tooltip's own items have the tooltip as their context's object.
            bool tip = false;
            QString name;
            for (QQuickItem *part : item->childItems()) {
                const QQmlContext *context = qmlContext(part);
                const QObject *owner = context ? context->contextObject() : nullptr;
                tip = tip || (owner && owner->inherits("QQuickToolTip"));
                if (owner && name.isEmpty())
                    name = typeName(owner)
                           + (owner->objectName().isEmpty() ? QString() : QLatin1Char(' ') + owner->objectName());
            }
            if (!tip)
                shown.append(
                    QStringLiteral("%1 at %2").arg(name.isEmpty() ? describe(item) : name, rectText(sceneBox(item))));
        }
    }
    return shown;
}

QVariantList ScreenFit::valueLabelContrasts(QObject *graph) const
{
    auto *item = qobject_cast<VDXGraphItem *>(graph);
    QVariantList found;
    if (!item || !item->window())
        return found;
    const QImage picture = item->window()->grabWindow();
    // The labels as the item paints them: in its value font, their baselines
    // at 15 % and 85 % of its height, 10 pixels in from its left edge.
    QFont font;
    if (!item->valueLabelsFont().isEmpty())
        font.setFamily(item->valueLabelsFont());
    if (item->valueLabelsSize() > 0)
        font.setPixelSize(item->valueLabelsSize());
    const QFontMetricsF metrics(font);
    for (double row : {0.15, 0.85}) {
        const double baseline = row * item->height();
        const QString text = QString::number(item->pxToValue(baseline), 'f', 2);
        const QRectF box = item->mapRectToScene(QRectF(10, baseline - metrics.ascent(), metrics.horizontalAdvance(text),
                                                       metrics.ascent() + metrics.descent()));
        const qreal scale = picture.devicePixelRatio();
        const QRect pixels(QPoint(qRound(box.left() * scale), qRound(box.top() * scale)),
                           QPoint(qRound(box.right() * scale) - 1, qRound(box.bottom() * scale) - 1));
        found.append(QVariantMap{
            {QStringLiteral("text"), text},
            {QStringLiteral("contrast"), vdxtest::labelContrast(picture, pixels, item->valueLabelsColor())}});
    }
    return found;
}

QStringList ScreenFit::qmlMessages() const
{
    QMutexLocker lock(&g_mutex);
    return g_messages;
}

void ScreenFit::clearQmlMessages()
{
    QMutexLocker lock(&g_mutex);
    g_messages.clear();
}

void ScreenFit::recordQmlMessages(QQmlEngine *engine)
{
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &warnings) {
        QMutexLocker lock(&g_mutex);
        for (const QQmlError &warning : warnings)
            g_messages.append(warning.toString());
    });
}
