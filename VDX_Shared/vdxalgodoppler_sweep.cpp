// The parts of the Doppler tracker that look at the display rather than at
// the spectrum's envelope: the zero line and grey threshold estimated from the
// picture, the sweep line of a scrolling display, and the half-screen buffers
// that hand completed stretches of the trace to the screens.

#include "vdxalgodoppler.h"

#include "framepixels.h"

#include <QDebug>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

void VDXAlgoDoppler::locateSweepLine(const ImageBGRA &image)
{
    if (!vdx::frame::isUsable(image))
        return;
    // The sub-matrix must lie inside the frame; a region reaching beyond it is
    // searched over its visible part, and positions stay relative to the ROI.
    const cv::Rect visible =
        cv::Rect(m_roi.x, m_roi.y, m_roi.width, m_roi.height) & cv::Rect(0, 0, image.size.width, image.size.height);
    if (visible.width <= 0 || visible.height <= 0)
        return;
    try {
        const cv::Mat frame(image.size.height, image.size.width, CV_8UC4, image.data, std::size_t(image.stride));
        cv::Mat grey;
        cv::cvtColor(frame(visible), grey, cv::COLOR_BGR2GRAY);
        cv::threshold(grey, grey, 30, 255, cv::THRESH_TOZERO);
        cv::Mat columns;
        cv::reduce(grey, columns, 0, cv::REDUCE_SUM, CV_32F);
        cv::GaussianBlur(columns, columns, cv::Size(5, 5), 0, 0, cv::BORDER_DEFAULT);
        cv::Point darkest;
        cv::minMaxLoc(columns, nullptr, nullptr, &darkest, nullptr);
        m_updatePosition = float(darkest.x + visible.x - m_roi.x);
    } catch (const cv::Exception &e) {
        qWarning() << "Doppler sweep line not found:" << e.what();
    }
}

void VDXAlgoDoppler::deliver(QVariantList &buffer, int from, int to) const
{
    // Samples are velocities: without a velocity calibration there are none.
    if (!(m_velocityCalibration > 0) || !std::isfinite(m_velocityCalibration))
        return;
    const int end = std::min(to, int(m_profile.size()));
    for (int j = std::max(from, 0); j < end; ++j)
        buffer.append(double(m_profile[std::size_t(j)]) / m_velocityCalibration);
}

void VDXAlgoDoppler::deliverHalf(int from, int to, const char *skipped, const char *delivered)
{
    if (from < 0) {
        qDebug() << skipped;
        return;
    }
    deliver(m_pwdBuffer, from, to);
    qDebug() << delivered << from << "to" << to;
    qDebug() << "m_pwd_Buffer size:" << m_pwdBuffer.size();
}

void VDXAlgoDoppler::fillHalfScreenBuffers()
{
    const int w = m_roi.width;
    const int half = w / 2;
    const int quarter = w / 4;
    const int threeQuarter = 3 * w / 4;
    const int count = int(m_profile.size());
    const float u = m_updatePosition;
    // Columns before the sweep line: j < u for a fractional u as well.
    const int untilSweep = u < 0 ? 0 : int(std::ceil(u));

    if (m_previousUpdatePosition < 0)
        m_previousUpdatePosition = u;
    if (m_firstUpdatePosition < 0)
        m_firstUpdatePosition = u;
    const float p = m_previousUpdatePosition;
    const float f = m_firstUpdatePosition;
    m_pwdBuffer.clear();
    m_pwdExtraBuffer.clear();

    if (m_rightHalfPending && p < float(quarter) && float(quarter) <= u) {
        // The first delivery after a restart takes what the sweep has drawn
        // since its first position, if that lies in this half.
        const int from = !m_leftHalfPending ? half : (f > float(half) ? int(f) : -1);
        deliverHalf(from, count, "UPDATE LEFT  -> skipped", "UPDATE LEFT  -> from");
        if (!m_pwdBuffer.isEmpty()) {
            m_rightHalfPending = false;
            m_leftHalfPending = true;
        }
    }
    if (m_leftHalfPending && p < float(threeQuarter) && float(threeQuarter) <= u) {
        const int from = !m_rightHalfPending ? 0 : (f < float(half) ? int(f) : -1);
        deliverHalf(from, half, "UPDATE RIGHT  -> skipped", "UPDATE RIGHT  -> from");
        if (!m_pwdBuffer.isEmpty()) {
            m_rightHalfPending = true;
            m_leftHalfPending = false;
        }
    }

    if (m_rightHalfPending && !m_leftHalfPending) {
        if (u > float(half)) {
            deliver(m_pwdExtraBuffer, half, untilSweep);
        } else {
            deliver(m_pwdExtraBuffer, half, count);
            deliver(m_pwdExtraBuffer, 0, untilSweep);
        }
    } else if (m_leftHalfPending && !m_rightHalfPending) {
        deliver(m_pwdExtraBuffer, 0, untilSweep);
    }
    m_previousUpdatePosition = u;
}

void VDXAlgoDoppler::estimateThreshold(const ImageBGRA &image)
{
    const ROI_int &r = m_roi;
    if (r.height < 10 || r.width < 10 || r.x < 0 || r.y < 0 || !vdx::frame::isUsable(image)) {
        m_zeroLine = -1;
        return;
    }
    const int frameWidth = image.size.width;
    const int frameHeight = image.size.height;

    // Grey distribution of the square at the region's top-left corner, which
    // is mostly background; it stays inside the region and the frame.
    const int squareRight = std::min({r.x + r.height, r.x + r.width, frameWidth});
    const int squareBottom = std::min(r.y + r.height, frameHeight);
    if (squareRight <= r.x || squareBottom <= r.y) {
        m_zeroLine = -1;
        return;
    }
    std::array<int, 256> levels{};
    for (int y = r.y; y < squareBottom; ++y)
        for (int x = r.x; x < squareRight; ++x)
            ++levels[std::size_t(vdx::frame::green(image, x, y))];
    const double wanted = 0.2 * double(squareRight - r.x) * double(squareBottom - r.y);
    int levelsAdded = 0;
    long long total = 0;
    do {
        total += levels[std::size_t(levelsAdded)];
        ++levelsAdded;
    } while (double(total) < wanted && levelsAdded < 256);

    if (m_automaticThreshold)
        m_threshold = std::min(levelsAdded + 49, 100);
    const int brightFloor = std::max(levelsAdded + 14, 50);

    // The baseline is the row with the most pixels of one bright level, or of
    // saturation when more than half the row is saturated.
    std::vector<int> scores(std::size_t(r.height), 0);
    const int rowRight = std::min(r.x + r.width, frameWidth);
    for (int row = 0; row < r.height && r.y + row < frameHeight; ++row) {
        std::array<int, 256> counts{};
        for (int x = r.x; x < rowRight; ++x)
            ++counts[std::size_t(vdx::frame::red(image, x, r.y + row))];
        int score = 0;
        for (int level = brightFloor; level < 255; ++level)
            score = std::max(score, counts[std::size_t(level)]);
        if (counts[255] >= score && double(counts[255]) > 0.5 * double(r.width))
            score = counts[255];
        scores[std::size_t(row)] = score;
    }
    int z = 1;
    int best = -1;
    for (int row = 1; row <= r.height - 2; ++row) {
        if (scores[std::size_t(row)] >= best) {
            best = scores[std::size_t(row)];
            z = row;
        }
    }
    float zeroLine = float(z);
    // A baseline two rows thick lies between them.
    if (z - 2 >= 0 && z + 2 <= r.height - 1) {
        auto s = [&](int row) { return double(scores[std::size_t(row)]); };
        const double t = 0.1 * s(z);
        if (t > s(z - 1) && t > s(z + 2) && s(z + 1) > 0.5 * s(z))
            zeroLine = float(z) + 0.5f;
        else if (t > s(z + 1) && t > s(z - 2) && s(z - 1) > 0.5 * s(z))
            zeroLine = float(z) - 0.5f;
    }
    m_zeroLine = zeroLine;
}
