/*
 * Turns the registered borders, centre line and plaques into a results view. startComputation
 * sorts the elements by name, builds an outline for each border with its plaques, and walks the
 * centre line to record diameters and the narrowest ratio per plaque. It then converts the image
 * to grey, optionally stretches the contrast, and measures each plaque. The walk must come before
 * the measuring, because measurePlaque reads diameters stored in the view.
 */
#include "dataprocessor.h"

#include "bordergeometry.h"
#include "constrainedspline.h"
#include "geometryutils.h"
#include "resultsview.h"

#include "model/vdxmodel.h"

#include <QMutexLocker>

#include <opencv2/imgproc.hpp>

#include <cmath>

using namespace vdx::border;

namespace {

// Smallest and largest inner to outer ratio seen on one plaque, with the index of the diameter in
// the view. An index of -1 means never crossed.
struct PlaqueRecord
{
    int minIndex = -1;
    int maxIndex = -1;
    double minRatio = 1e10;
    double maxRatio = 0.0;
};

// A border outline with its plaques worked in; intervals tie stretches of arc length on it to
// plaque indices.
struct Composite
{
    QList<QPointF> outline;
    QList<Interval> intervals;
};

// Which plaque, if any, owns the composite outline's crossing.
int hitPlaque(const Composite &c, const QPointF &q)
{
    QPointF closest;
    int segment = -1;
    // Projecting the crossing back onto the outline gives an arc length that can be compared with
    // the intervals; the first interval containing it wins.
    const float arc = GeometryUtils::getClosestPoint(QVector2D(q), c.outline, closest, segment);
    for (const Interval &iv : c.intervals)
        if (arc >= iv.from && arc <= iv.to)
            return iv.plaque;
    return -1;
}

// Maps black to 0 and white to 255 in place: with 50 and 150 the factor is 2.55, so 100 becomes
// 127. If white is not above black, the result is a plain threshold at black and the factor 1
// avoids dividing by zero.
void stretchGrey(cv::Mat &grey, int black, int white)
{
    const uchar b = uchar(black), w = uchar(white);
    const float d = w > b ? 255.0f / float(w - b) : 1.0f;
    for (int y = 0; y < grey.rows; ++y) {
        uchar *row = grey.ptr<uchar>(y);
        for (int x = 0; x < grey.cols; ++x) {
            const uchar g = row[x];
            row[x] = g <= b ? 0 : (g >= w ? 255 : uchar(int(float(g - b) * d)));
        }
    }
}

// cal is in pixels per unit of length: with cal 20, 800 mask pixels give an area of 2. The mask
// takes the image's size, so an empty image gives area 0 and null grey statistics.
void measurePlaque(ConstrainedSpline *plaque, const cv::Mat &grey, double cal, const PlaqueRecord &rec,
                   const ResultsView *view)
{
    const double null = VDXModel::nullValue();
    const cv::Mat mask = plaque->computeMask(QSize(grey.cols, grey.rows));
    std::vector<cv::Point> pts;
    if (cv::countNonZero(mask) > 0)
        cv::findNonZero(mask, pts);
    const double n = double(pts.size());
    plaque->setArea(n / (cal * cal));
    plaque->setPerimeter(plaque->computePerimeter() / cal);
    if (pts.empty()) {
        // No pixel inside: there is no grey level to describe.
        plaque->setMean(null);
        plaque->setStddev(null);
        plaque->setSkewness(null);
        plaque->setKurtosis(null);
    } else {
        cv::Scalar mean, stddev;
        cv::meanStdDev(grey, mean, stddev, mask);
        const float m = float(mean[0]), s = float(stddev[0]);
        float s3 = 0.0f, s4 = 0.0f;
        for (const cv::Point &p : pts) {
            const float d = float(grey.at<uchar>(p)) - m;
            s3 += d * d * d;
            s4 += d * d * d * d;
        }
        plaque->setMean(m);
        plaque->setStddev(s);
        // A uniform area has no spread, and both quotients would be 0 / 0. Kurtosis is given
        // without subtracting 3, so a normal distribution yields about 3.
        const bool flat = s == 0.0f;
        plaque->setSkewness(flat ? null : double(s3 / (s * s * s * float(n))));
        plaque->setKurtosis(flat ? null : double(s4 / (s * s * s * s * float(n))));
    }
    if (rec.minIndex < 0) {
        // Never crossed by a diameter: no stenosis can be stated.
        plaque->setStenosi(null);
        plaque->setStenosi_circ(null);
        return;
    }
    // Both values describe the diameter with the smallest ratio: inner 3 and outer 4 give 25
    // percent by diameter and 1 - 9/16, or 43.75 percent, by area.
    plaque->setStenosi((1.0 - rec.minRatio) * 100.0);
    const double inner = view->getInnerDiameter(rec.minIndex) / cal;
    const double outer = view->getOuterDiameter(rec.minIndex) / cal;
    plaque->setStenosi_circ(outer > 0.0 ? (1.0 - inner * inner / (outer * outer)) * 100.0 : null);
}

} // namespace

DataProcessor::DataProcessor(QObject *parent) : QObject(parent) {}

DataProcessor::~DataProcessor() = default;

// Stores the pointer without taking ownership, so an element must stay alive while it is listed.
// Repeated calls add up until clearGraphicalElements.
void DataProcessor::fillGraphicalElements(GraphicalElement *object)
{
    if (object)
        m_elements.append(object);
}

void DataProcessor::clearGraphicalElements()
{
    m_elements.clear();
}

GraphicalElement *DataProcessor::computeCenterLine(GraphicalElement *pBordo0, GraphicalElement *pBordo1)
{
    auto *b0 = qobject_cast<ElementSpline *>(pBordo0);
    auto *b1 = qobject_cast<ElementSpline *>(pBordo1);
    if (!b0 || !b1)
        return nullptr;
    QPolygonF points;
    if (!centerLinePoints(*b0, *b1, points))
        return nullptr;
    auto *line = new ElementSpline();
    line->setPolygon(points);
    line->setState(GraphicalElement::NORMAL);
    return line;
}

GraphicalElement *DataProcessor::startComputation(QImage qimage, double calibrationValue, bool bNormalized)
{
    QMutexLocker locker(&m_lock);
    ElementSpline *B0 = nullptr;
    ElementSpline *B1 = nullptr;
    ElementSpline *CL = nullptr;
    QList<ConstrainedSpline *> plaques;
    for (GraphicalElement *e : std::as_const(m_elements)) {
        const QString name = e->name();
        if (name == QLatin1String("border_0"))
            B0 = qobject_cast<ElementSpline *>(e);
        else if (name == QLatin1String("border_1"))
            B1 = qobject_cast<ElementSpline *>(e);
        else if (name == QLatin1String("centerLine"))
            CL = qobject_cast<ElementSpline *>(e);
        else if (name.startsWith(QLatin1String("plaque_")))
            if (auto *p = qobject_cast<ConstrainedSpline *>(e))
                plaques.append(p);
    }
    if (!B0 || !B1) {
        qWarning() << "DataProcessor::startComputation: both borders are needed";
        return nullptr;
    }
    // The negated test also rejects NaN; later steps divide by this value.
    if (!(calibrationValue > 0.0) || !std::isfinite(calibrationValue)) {
        qWarning() << "DataProcessor::startComputation: calibration must be positive, got" << calibrationValue;
        return nullptr;
    }

    // Created after the checks so that the early returns leave nothing to free.
    auto *view = new ResultsView();
    view->setCalibration(calibrationValue);
    view->setName(QStringLiteral("results"));

    // Indices into plaques, shared with records. A plaque on neither border is left out here, so
    // no diameter is credited to it, but it is still measured below.
    QList<int> p0, p1;
    for (int i = 0; i < plaques.size(); ++i) {
        if (plaques[i]->startBorder() == B0)
            p0.append(i);
        else if (plaques[i]->startBorder() == B1)
            p1.append(i);
    }
    QList<PlaqueRecord> records(plaques.size());
    Composite o0, o1;
    compositeOutline(*B0, plaques, p0, o0.outline, o0.intervals);
    compositeOutline(*B1, plaques, p1, o1.outline, o1.intervals);

    if (CL) {
        double largestOuter = 0.0, smallestInner = 1e10;
        walkLine(*CL, CL->computeLength() / 100.0, true, [&](const QPointF &P, QVector2D N) {
            double bd0 = 0, bd1 = 0, id0 = 0, id1 = 0, ia0 = 0, ia1 = 0;
            // A sample counts if its normal meets both borders and both outlines; otherwise it
            // leaves no diameter.
            if (!B0->intersectsLine(P, N, bd0, 10) || !B1->intersectsLine(P, N, bd1, 10))
                return;
            if (!GeometryUtils::linePolyLineInters(P, N, o0.outline, id0, ia0)
                || !GeometryUtils::linePolyLineInters(P, N, o1.outline, id1, ia1))
                return;
            const int hit0 = hitPlaque(o0, P + (N * float(id0)).toPointF());
            const int hit1 = hitPlaque(o1, P + (N * float(id1)).toPointF());
            view->addDiameter(P, N.x(), N.y(), bd0, bd1, id0, id1, ia0, ia1);
            const int index = int(view->diameters().size()) - 1;
            // Distances run along the normal from P: borders 40 away on either side give outer 80,
            // and outlines at -30 and 40 give inner 70, a ratio of 0.875.
            const double outer = std::abs(bd0) + std::abs(bd1);
            const double inner = std::abs(id0 - id1);
            if (outer > largestOuter) {
                largestOuter = outer;
                view->setMaxIndex(index);
            }
            if (inner < smallestInner) {
                smallestInner = inner;
                view->setMinIndex(index);
            }
            const double ratio = inner / outer;
            // One diameter can cross a plaque on each border; both are then credited with the same
            // ratio.
            for (int hit : {hit0, hit1}) {
                if (hit < 0)
                    continue;
                PlaqueRecord &r = records[hit];
                if (ratio < r.minRatio) {
                    r.minRatio = ratio;
                    r.minIndex = index;
                }
                if (ratio > r.maxRatio) {
                    r.maxRatio = ratio;
                    r.maxIndex = index;
                }
            }
        });
    }

    cv::Mat grey;
    const cv::Mat bgr = GeometryUtils::fromQImage2CvMat(qimage.copy());
    if (!bgr.empty())
        cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);

    int black = -1, white = -1;
    // The black reference comes from the centre line; without it (or without
    // an image) the grey levels are left as they are.
    if (bNormalized && CL && !grey.empty()) {
        // The darkest pixel in the centre line's band becomes black and the brightest in the
        // chosen border's band becomes white. The stretch changes grey itself, so the plaque
        // statistics below are in stretched levels.
        const cv::Mat blackMask = bandMask(*CL, 0.5 * calibrationValue, 0.5 * calibrationValue, grey.size());
        const cv::Mat whiteMask =
            bandMask(whiterBorder(*B0, *B1), 2.0 * calibrationValue, calibrationValue, grey.size());
        double lo = 0, hi = 0;
        cv::minMaxIdx(grey, &lo, nullptr, nullptr, nullptr, blackMask);
        cv::minMaxIdx(grey, nullptr, &hi, nullptr, nullptr, whiteMask);
        black = int(lo);
        white = int(hi);
        stretchGrey(grey, black, white);
    }

    // The view reports the highest valid stenosi together with that same plaque's stenosi_circ,
    // not the highest of each; -1 means that no plaque had a valid one.
    double bestStenosi = -1.0, bestCirc = -1.0;
    if (grey.empty())
        grey = cv::Mat::zeros(0, 0, CV_8UC1);
    for (int i = 0; i < plaques.size(); ++i) {
        measurePlaque(plaques[i], grey, calibrationValue, records[i], view);
        const double s = plaques[i]->stenosi();
        if (VDXModel::isValid(s) && s > bestStenosi) {
            bestStenosi = s;
            bestCirc = plaques[i]->stenosi_circ();
        }
    }
    view->setStenosi(bestStenosi);
    view->setStenosiCirc(bestCirc);
    view->setBlackValue(black);
    view->setWhiteValue(white);
    return view;
}
