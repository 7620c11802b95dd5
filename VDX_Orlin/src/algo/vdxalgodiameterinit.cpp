/*
 * Finds the two walls of a vessel column by column, as a bright-to-dark step with a dark-to-bright
 * step below it. collectWallPoints() reads the brightness down each scan column and passes it to
 * findWallPair(), which slides a template of either step along it and takes the best valley of
 * each score curve. A pair counts only if its spacing fits the calibration, so that must be set
 * beforehand. Columns are judged independently, and one without a plausible pair adds no points.
 */
#include "vdxalgodiameterinit.h"

#include "framepixels.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace {

constexpr int kTemplate = 15;
constexpr int kColumns = 20;

using Template = std::array<int, kTemplate>;

// Sum of squared differences of the template against every window.
std::vector<int> scores(const VDXAlgoDiameterInit::Profile &p, const Template &t)
{
    // A profile of 100 samples has 86 window positions; one shorter than the template has none.
    // Even 15 differences of 255 sum to 975375, well within an int.
    const int positions = int(p.size()) - kTemplate + 1;
    std::vector<int> out(size_t(std::max(positions, 0)));
    for (int s = 0; s < positions; ++s) {
        int sum = 0;
        for (int k = 0; k < kTemplate; ++k) {
            const int d = int(p[size_t(s + k)]) - t[size_t(k)];
            sum += d * d;
        }
        out[size_t(s)] = sum;
    }
    return out;
}

// The position of the lowest-scoring valley, or -1.
int bestValley(const std::vector<int> &scores)
{
    std::vector<VDXAlgoDiameterInit::Valley> v = VDXAlgoDiameterInit::valleys(scores);
    if (v.empty())
        return -1;
    // The stable sort lets the topmost valley win among equal scores.
    std::stable_sort(v.begin(), v.end(), [](const auto &a, const auto &b) { return a.score < b.score; });
    return v.front().position;
}

} // namespace

VDXAlgoDiameterInit::VDXAlgoDiameterInit(QObject *parent) : QObject(parent) {}

VDXAlgoDiameterInit::~VDXAlgoDiameterInit() = default;

// Reports a minimum only when the scores fall before it and rise after it: 9, 4, 2, 5 gives score
// 2 at position 2. A low at either end of the curve is therefore no valley, and a flat bottom
// counts at its first position.
std::vector<VDXAlgoDiameterInit::Valley> VDXAlgoDiameterInit::valleys(const std::vector<int> &scores)
{
    std::vector<Valley> out;
    double runningMax = INT_MIN;
    double runningMin = INT_MAX;
    int minPos = 0;
    bool inValley = false;
    for (int i = 0; i < int(scores.size()); ++i) {
        const double value = scores[size_t(i)];
        runningMax = std::max(runningMax, value);
        if (value < runningMin) {
            runningMin = value;
            minPos = i;
        }
        if (!inValley) {
            if (value < runningMax - 0.1) {
                inValley = true;
                // The minimum still belongs to the previous valley, so it must restart here or a
                // shallower valley would report the old position.
                runningMin = value;
                minPos = i;
            }
        } else if (value > runningMin + 0.1) {
            out.push_back({int(runningMin), minPos});
            runningMax = value;
            inValley = false;
        }
    }
    return out;
}

bool VDXAlgoDiameterInit::findWallPair(const Profile &profile, int &nearIndex, int &farIndex) const
{
    nearIndex = farIndex = 0;
    if (profile.size() <= size_t(kTemplate))
        return false;
    const auto [lo, hi] = std::minmax_element(profile.begin(), profile.end());
    const double max = *hi;
    const double min = *lo;
    // The template takes its levels from the profile itself, so image gain matters little. With
    // brightness 50 to 200 the step is 30: falling reads 200, 170, 140, 110, 80, then ten times
    // 50.
    const double d = (max - min) / 5;
    Template falling;
    for (int k = 0; k < 5; ++k)
        falling[size_t(k)] = int(std::trunc(max - k * d));
    for (int k = 5; k < kTemplate; ++k)
        falling[size_t(k)] = int(min);
    Template rising;
    std::reverse_copy(falling.begin(), falling.end(), rising.begin());

    const int f = bestValley(scores(profile, falling));
    const int r = bestValley(scores(profile, rising));
    if (f < 0 || r < 0)
        return false;
    const int lower = int(std::lround(m_calibration));
    const int upper = int(std::lround(6 * m_calibration));
    const int distance = r - f;
    // Accepts spacings strictly between 1 and 6 mm, thus 11 to 59 pixels at 10 pixels per mm. A
    // far wall above the near one gives a negative distance and fails too.
    if (!(lower < distance && distance < upper))
        return false;
    // Scores are indexed by the window's first sample; 7 more is the middle of its 15.
    nearIndex = f + 7;
    farIndex = r + 7;
    return true;
}

std::vector<int> VDXAlgoDiameterInit::scanColumns(const ROI_int &roi)
{
    std::vector<int> out;
    out.reserve(kColumns);
    // The last column lies at x + width, one past the region, so collectWallPoints() has to check
    // each column against the image.
    for (int i = 0; i < kColumns; ++i)
        out.push_back(int(std::lroundf(float(i) * float(roi.width) / float(kColumns - 1) + float(roi.x))));
    return out;
}

void VDXAlgoDiameterInit::collectWallPoints(const ImageBGRA &image, std::vector<cv::Point> &nearPoints,
                                            std::vector<cv::Point> &farPoints, const ROI_int &roi) const
{
    // Emptied before the checks, so a refused frame yields no points and the caller falls back to
    // its default lines.
    nearPoints.clear();
    farPoints.clear();
    if (!vdx::frame::isUsable(image) || roi.height <= 0)
        return;
    Profile profile(size_t(roi.height));
    for (int x : scanColumns(roi)) {
        if (!vdx::frame::contains(image, x, roi.y) || !vdx::frame::contains(image, x, roi.y + roi.height - 1))
            continue;
        for (int j = 0; j < roi.height; ++j)
            profile[size_t(j)] = std::uint8_t(vdx::frame::red(image, x, roi.y + j));
        int nearIndex = 0;
        int farIndex = 0;
        if (!findWallPair(profile, nearIndex, farIndex))
            continue;
        if (nearIndex < 0 || nearIndex >= roi.height || farIndex < 0 || farIndex >= roi.height)
            continue;
        // Points are added in pairs, which keeps both lists equally long and index i on the same
        // column.
        nearPoints.emplace_back(x, roi.y + nearIndex);
        farPoints.emplace_back(x, roi.y + farIndex);
    }
}
