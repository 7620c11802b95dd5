#pragma once

#include "roiint.h"

#include "plugin/framebgra.h"

#include <QObject>

#include <opencv2/core/types.hpp>

#include <cstdint>
#include <vector>

// Finds the near and the far wall of an artery seen lengthwise: on 20
// vertical grey-level profiles across the region, a bright-to-dark edge (the
// near wall into the lumen) followed 1 to 6 mm further down by a
// dark-to-bright edge (the lumen into the far wall), one point per wall and
// profile. The diameter tracker fits its first wall lines through them.
class VDXAlgoDiameterInit : public QObject
{
    Q_OBJECT

public:
    using Profile = std::vector<std::uint8_t>;

    explicit VDXAlgoDiameterInit(QObject *parent = nullptr);
    ~VDXAlgoDiameterInit() override;

    void setCalibration(float pixelsPerMm) { m_calibration = pixelsPerMm; }
    float calibration() const { return m_calibration; }

    // One wall pair on a profile: the middles of the best falling and the
    // best rising edge window. False (both indices 0) when there is none or
    // their distance is outside 1..6 mm.
    bool findWallPair(const Profile &profile, int &nearIndex, int &farIndex) const;

    // One point per wall and scan column on which a pair was found, left to
    // right; columns not wholly inside the image are skipped.
    void collectWallPoints(const ImageBGRA &image, std::vector<cv::Point> &nearPoints,
                           std::vector<cv::Point> &farPoints, const ROI_int &roi) const;

    // The scan columns of a region.
    static std::vector<int> scanColumns(const ROI_int &roi);

    struct Valley
    {
        int score;
        int position;
    };
    // The valleys of a score sequence, in scan order.
    static std::vector<Valley> valleys(const std::vector<int> &scores);

private:
    float m_calibration = 1.0f;
};
