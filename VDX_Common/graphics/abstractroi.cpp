#include "abstractroi.h"

#include "roistatistics.h"

#include <QDebug>

#include <cmath>

AbstractROI::AbstractROI(const ROI_Type &type, QQuickItem *parent) : QQuickPaintedItem(parent), m_type(type)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlag(QQuickItem::ItemIsFocusScope);
    setFocus(true);
    connect(&m_keyTimer, &QTimer::timeout, this, &AbstractROI::handleArrowKey);
    reset();
    m_valid = false;
    m_rotationEnabled = true;
    setLimits(40, 40, 300, 200);
}

AbstractROI::AbstractROI(QQuickItem *parent) : AbstractROI(RectangleROI, parent) {}

AbstractROI::~AbstractROI() = default;

AbstractROI &AbstractROI::operator=(const AbstractROI &other)
{
    copyFrom(&other);
    return *this;
}

void AbstractROI::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    m_currentColor = m_defaultColor;
}

void AbstractROI::setLimits(double minW, double minH, double maxW, double maxH)
{
    m_minWidth = minW;
    m_minHeight = minH;
    m_maxWidth = maxW;
    m_maxHeight = maxH;
}

// ---- geometry -------------------------------------------------------------

QTransform AbstractROI::getCurrentTransform() const
{
    QTransform t;
    t.translate(m_pos.x(), m_pos.y());
    t.rotate(m_rotation);
    t.translate(-m_pos.x(), -m_pos.y());
    return t;
}

QRectF AbstractROI::getRoiRect() const
{
    return QRectF(m_pos.x() - m_width / 2, m_pos.y() - m_height / 2, m_width, m_height);
}

QPolygonF AbstractROI::getCenteredPolygonRepresentation() const
{
    return QPolygonF(QRectF(-m_width / 2, -m_height / 2, m_width, m_height));
}

QPolygonF AbstractROI::getXformedPolygonRepresentation() const
{
    QTransform t;
    t.translate(m_pos.x(), m_pos.y());
    t.rotate(m_rotation);
    return t.map(getCenteredPolygonRepresentation());
}

QRectF AbstractROI::getXformedBB(const QPointF &pos, double w, double h, double rot) const
{
    QTransform t;
    t.translate(pos.x(), pos.y());
    t.rotate(rot);
    t.scale(w / m_width, h / m_height);
    return t.map(getCenteredPolygonRepresentation()).boundingRect();
}

bool AbstractROI::isPointInside(const QPoint &p) const
{
    return getCurrentTransform().map(QPolygonF(getRoiRect())).containsPoint(p, Qt::WindingFill);
}

bool AbstractROI::_isValidPosition(const QPointF &p, double a, double b, double t) const
{
    if (p.x() < 0 || p.y() < 0 || p.x() > width() || p.y() > height())
        return false;
    if (a < 0.001 || b < 0.001)
        return true;
    const QRectF box = getXformedBB(p, a, b, t);
    return box.left() >= 0 && box.top() >= 0 && box.right() < width() && box.bottom() < height();
}

// A geometry set from code (a restored or stored ROI) before the ROI knows
// its frame cannot be judged yet: it is kept, and judged when the frame's size
// arrives (geometryChange). Once the frame is known, only a geometry that lies
// inside it is taken.
bool AbstractROI::_acceptsGeometry(const QPointF &p, double a, double b, double t) const
{
    if (width() <= 0 || height() <= 0)
        return true;
    return _isValidPosition(p, a, b, t);
}

bool AbstractROI::isValidPosition(QPointF posTL, double scalew, double scaleh, double theta) const
{
    if (scalew < m_minWidth || scalew > m_maxWidth || scaleh < m_minHeight || scaleh > m_maxHeight)
        return false;
    return _isValidPosition(posTL, scalew, scaleh, theta);
}

bool AbstractROI::testValidity()
{
    const bool v = isValidPosition(m_pos, m_width, m_height, m_rotation);
    if (v != m_valid) {
        m_valid = v;
        emit validStateChanged();
    }
    return m_valid;
}

// Whether the ROI lies inside is judged against the frame it lies in: a ROI
// placed or restored before the frame's size was known is judged again once
// it is, and again whenever the frame changes size.
void AbstractROI::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        testValidity();
}

// A disabled ROI is only shown: the pointer over it belongs to what lies
// beneath (a review's clip, whose hover shows its buttons).
void AbstractROI::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemEnabledHasChanged)
        setAcceptHoverEvents(value.boolValue);
}

void AbstractROI::applyGeometry(const QPointF &c, double w, double h, double r)
{
    m_pos = c;
    m_width = w;
    m_height = h;
    m_rotation = r;
    update();
    emit roiChanged();
    _setModified();
}

void AbstractROI::_setModified()
{
    if (m_initialized && !m_modified) {
        m_modified = true;
        emit modifiedChanged();
    }
}

// ---- setters --------------------------------------------------------------

void AbstractROI::setRoiPosition(const QPointF &p)
{
    if (p == m_pos || !_acceptsGeometry(p, m_width, m_height, m_rotation))
        return;
    applyGeometry(p, m_width, m_height, m_rotation);
}

void AbstractROI::setRoiWidth(double w)
{
    if (w == m_width || !_acceptsGeometry(m_pos, w, m_height, m_rotation))
        return;
    applyGeometry(m_pos, w, m_height, m_rotation);
}

void AbstractROI::setRoiHeight(double h)
{
    if (h == m_height || !_acceptsGeometry(m_pos, m_width, h, m_rotation))
        return;
    applyGeometry(m_pos, m_width, h, m_rotation);
}

void AbstractROI::setRoiSize(const QPointF &s)
{
    if ((s.x() == m_width && s.y() == m_height) || !_acceptsGeometry(m_pos, s.x(), s.y(), m_rotation))
        return;
    applyGeometry(m_pos, s.x(), s.y(), m_rotation);
}

void AbstractROI::setRoiRotation(double r)
{
    if (!m_rotationEnabled || r == m_rotation || std::abs(r) > 45 || !_acceptsGeometry(m_pos, m_width, m_height, r))
        return;
    applyGeometry(m_pos, m_width, m_height, r);
}

void AbstractROI::setTopLeft(const QPointF &p)
{
    if (p == topLeft())
        return;
    qDebug() << "AbstractROI::setTopLeft";
    const QPointF c = p + QPointF(m_width / 2, m_height / 2);
    if (_acceptsGeometry(c, m_width, m_height, m_rotation))
        applyGeometry(c, m_width, m_height, m_rotation);
}

void AbstractROI::setData(QPointF newCenterPos, QPointF size, double roiRotation)
{
    if (newCenterPos == m_pos && size.x() == m_width && size.y() == m_height && roiRotation == m_rotation)
        return;
    m_width = m_height = 1;
    if (_acceptsGeometry(newCenterPos, size.x(), size.y(), roiRotation)) {
        applyGeometry(newCenterPos, size.x(), size.y(), roiRotation);
        return;
    }
    qDebug() << "position not valid: ";
    qDebug().nospace() << "pos = " << newCenterPos << "\nw = " << size.x() << "\nh = " << size.y()
                       << "\nrot = " << roiRotation;
    qDebug().nospace() << "inside an area of (" << width() << "x" << height() << ")";
}

void AbstractROI::setDefaultColor(const QColor &c)
{
    if (c == m_defaultColor)
        return;
    m_defaultColor = c;
    m_currentColor = c;
    update();
    emit defaultColorChanged();
}

void AbstractROI::setModificationColor(const QColor &c)
{
    if (c == m_modificationColor)
        return;
    m_modificationColor = c;
    update();
    emit modificationColorChanged();
}

void AbstractROI::setInactiveColor(const QColor &c)
{
    if (c == m_inactiveColor)
        return;
    m_inactiveColor = c;
    update();
    emit inactiveColorChanged();
}

void AbstractROI::setHovered(bool h)
{
    if (h == m_hovered)
        return;
    m_hovered = h;
    emit hoverStateChanged();
}

void AbstractROI::setModified(bool m)
{
    if (m == m_modified)
        return;
    m_modified = m;
    emit modifiedChanged();
}

// Pens and handles are drawn at a width that the scale factor keeps constant
// on screen: a new factor is drawn at once, not with the next move.
void AbstractROI::setScaleFactor(double f)
{
    if (m_scaleFactor == f)
        return;
    m_scaleFactor = f;
    update();
}

void AbstractROI::setRotationEnabled(bool on)
{
    if (on == m_rotationEnabled)
        return;
    m_rotationEnabled = on;
    emit rotationEnabledChanged();
}

// ---- states ---------------------------------------------------------------

void AbstractROI::updateInEditing(bool on)
{
    if (on == m_inEditing)
        return;
    m_inEditing = on;
    emit inEditingChanged();
}

void AbstractROI::changeState(ROI_State s)
{
    if (s == m_state)
        return;
    m_state = s;
    m_currentColor = s == VISIBLE_ONLY ? m_inactiveColor : m_defaultColor;
    update();
    emit stateChanged();
    updateInEditing(s == CREATION || s == EDITING);
}

void AbstractROI::setState(ROI_State s)
{
    changeState(s);
}

void AbstractROI::startCreation()
{
    setVisible(true);
    setEnabled(true);
    forceActiveFocus();
    if (m_keyboardControlEnabled)
        m_keyboardCursor = QPointF(width() / 2, height() / 2);
    changeState(CREATION);
    _startCreation();
}

void AbstractROI::abortCreation()
{
    _clear();
    changeState(NORMAL);
    emit roiChanged();
    emit roiCreated(false);
    _setModified();
    update();
    setFocus(false);
}

void AbstractROI::startEditing()
{
    changeState(EDITING);
    _startEditing();
}

void AbstractROI::exitEditing()
{
    changeState(NORMAL);
    _exitEditing();
}

void AbstractROI::setInactive()
{
    changeState(VISIBLE_ONLY);
}
void AbstractROI::setActive()
{
    changeState(NORMAL);
}

void AbstractROI::reset()
{
    m_pos = QPointF(0, 0);
    m_rotation = 0;
    m_width = m_height = 0;
    if (m_state != VISIBLE_ONLY)
        changeState(VISIBLE_ONLY);
    else
        m_currentColor = m_inactiveColor;
    emit roiChanged();
}

// ---- records --------------------------------------------------------------

RectExt AbstractROI::getRectExt() const
{
    RectExt r(m_pos.x(), m_pos.y(), m_width, m_height, m_rotation);
    r.type = m_type;
    return r;
}

void AbstractROI::setRectExt(QVariant rect)
{
    _clear();
    const QByteArray type = rect.metaType().name() ? QByteArray(rect.metaType().name()) : QByteArray();
    if (type == "QRectF") {
        const QRectF r = rect.toRectF();
        setRoiPosition(r.center());
        setRoiSize(QPointF(r.width(), r.height()));
        setRoiRotation(0);
    } else if (type == "RectExt") {
        const RectExt r = rect.value<RectExt>();
        setRoiPosition(r.pos);
        setRoiSize(r.size);
        setRoiRotation(r.rotation);
    }
}

int AbstractROI::getVariantType(QVariant variant)
{
    if (!variant.isValid()) {
        qDebug() << "QVariant is NOT VALID!";
        return -1;
    }
    if (variant.metaType().name() && qstrcmp(variant.metaType().name(), "RectExt") == 0)
        return variant.value<RectExt>().type;
    return -1;
}

void AbstractROI::copyFrom(const AbstractROI *other)
{
    if (!other || other == this)
        return;
    m_pos = other->m_pos;
    m_width = other->m_width;
    m_height = other->m_height;
    m_rotation = other->m_rotation;
}

bool AbstractROI::operator!=(const AbstractROI &other) const
{
    return m_pos != other.m_pos || m_width != other.m_width || m_height != other.m_height
           || m_rotation != other.m_rotation;
}

// ---- masks and statistics ---------------------------------------------------

cv::Mat AbstractROI::computeMask(const QSize &size, const QRect &rect)
{
    qDebug() << "AbstractROI::computeMask";
    const vdx::roi::MaskMapping m = vdx::roi::maskMapping(size, rect);
    cv::Mat mask = vdx::roi::emptyMask(size);
    fillMask(mask, m.offsetX, m.offsetY, m.scaleX, m.scaleY);
    return mask;
}

void AbstractROI::fillMask(cv::Mat &mask, int offsetX, int offsetY, float scaleX, float scaleY)
{
    vdx::roi::fillOutline(mask, getXformedPolygonRepresentation(), {offsetX, offsetY, scaleX, scaleY});
}

void AbstractROI::_computeNRLs(const QImage &image, const QRect &rect, std::vector<float> &out)
{
    vdx::roi::normalisedRadialLengths(computeMask(image.size(), rect), out);
}

double AbstractROI::computeCircularity()
{
    return vdx::roi::circularity(computeArea(), computePerimeter());
}

double AbstractROI::computeAR(QImage qimage, QRect imageRect)
{
    std::vector<float> lengths;
    _computeNRLs(qimage, imageRect, lengths);
    return vdx::roi::radialFigure(lengths);
}

double AbstractROI::computeMeanValue(QImage qimage, QRect imageRect)
{
    return vdx::roi::meanValue(qimage, computeMask(qimage.size(), imageRect));
}

double AbstractROI::computeMedianValue(QImage qimage, QRect imageRect)
{
    return vdx::roi::medianValue(qimage, computeMask(qimage.size(), imageRect));
}

double AbstractROI::computeStdDeviation(QImage qimage, QRect imageRect)
{
    return vdx::roi::stdDeviation(qimage, computeMask(qimage.size(), imageRect));
}
