/*
 * Paints measurement marks straight onto an OpenCV frame by wrapping its memory in a QImage. A
 * request has to pass three checks before a painter exists: the frame must hold pixels in the
 * expected layout, the type must have a style, and a line must come with exactly two end points.
 * The style then decides between a single line and one filled dot per point.
 */
#include "drawingmanager.h"

#include <QImage>
#include <QMetaEnum>
#include <QPainter>

namespace {
struct Style
{
    QColor color;
    // Pen width for a line but radius for a dot, so 1.5 gives a dot 3 pixels across.
    double size;
    bool line;
};

bool styleOf(int type, Style &s)
{
    const QColor cyan(0, 255, 255), cyanT(0, 255, 255, 80), red(255, 0, 0), redT(255, 0, 0, 80);
    switch (type) {
    case DrawingManager::DiameterPointsLI: s = {cyan, 1.5, false}; return true;
    case DrawingManager::DiameterTPointsLI: s = {cyanT, 1.5, false}; return true;
    case DrawingManager::DiameterPointsMA: s = {red, 1.5, false}; return true;
    case DrawingManager::DiameterTPointsMA: s = {redT, 1.5, false}; return true;
    case DrawingManager::CenterPoints: s = {red, 3.0, false}; return true;
    case DrawingManager::CenterTPoints: s = {redT, 3.0, false}; return true;
    case DrawingManager::DiameterPoints: s = {cyan, 1.5, false}; return true;
    case DrawingManager::DiameterTPoints: s = {cyanT, 1.5, false}; return true;
    case DrawingManager::DopplerPoints: s = {QColor(0, 255, 0), 1.0, false}; return true;
    case DrawingManager::DopplerPosPeakPoints: s = {red, 2.0, false}; return true;
    case DrawingManager::DopplerNegPeakPoints: s = {QColor(0, 174, 239), 2.0, false}; return true;
    case DrawingManager::DopplerEDPeakPoints: s = {QColor(0, 0, 255), 2.0, false}; return true;
    case DrawingManager::ZeroLine:
    case DrawingManager::UpdateLine: s = {QColor(255, 255, 0), 1.5, true}; return true;
    // With no style for the type, s stays as it was and drawOverlay returns without drawing.
    default: return false;
    }
}
} // namespace

DrawingManager::DrawingManager(QObject *parent) : QObject(parent) {}

DrawingManager::~DrawingManager() = default;

void DrawingManager::drawOverlay(const cv::Mat &frame, DrawingManager::Type type, const QList<QVariant> &points)
{
    if (frame.empty()) {
        qWarning() << "Frame is empty. Cannot draw on it.";
        return;
    }
    if (frame.type() != CV_8UC4) {
        qWarning() << "Frame is not an 8-bit four-channel image. Cannot draw on it.";
        return;
    }
    Style style;
    if (!styleOf(int(type), style))
        return;
    if (style.line && points.size() != 2)
        return;
    // The image borrows the matrix buffer, so painting changes the frame even though the reference
    // is const. Passing step keeps the rows aligned when they are padded or belong to a larger
    // matrix.
    QImage image(frame.data, frame.cols, frame.rows, int(frame.step), QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves marks to pixel centres: a point at (10, 20) is drawn around (10.5, 20.5).
    const QPointF half(0.5, 0.5);
    if (style.line) {
        painter.setPen(QPen(style.color, style.size));
        painter.drawLine(points[0].toPointF() + half, points[1].toPointF() + half);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(style.color, Qt::SolidPattern));
    for (const QVariant &p : points)
        painter.drawEllipse(p.toPointF() + half, style.size, style.size);
}

int DrawingManager::typeValue(QString typeName)
{
    const QMetaEnum e = QMetaEnum::fromType<DrawingManager::Type>();
    bool ok = false;
    const int v = e.keyToValue(typeName.toUtf8().constData(), &ok);
    // An unknown name gives -1, which no enumerator uses; "CenterPoints" gives 4.
    return ok ? v : -1;
}
