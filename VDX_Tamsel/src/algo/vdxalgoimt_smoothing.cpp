// Smoothing of the raw diameter over time: the low-pass filter of the nearest
// nominal frame rate, the live step run on every tracked frame, and the
// offline re-filtering of a recorded series with its diastole/systole times.

#include "vdxalgoimt.h"

#include "graphics/timedlist.h"
#include "graphics/vdxgraphvalues.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Symmetric FIR low-pass filters by nominal frame rate: the first half of the
// taps and the centre tap; the rest mirrors them. Not normalised.
struct FilterEntry
{
    double fps;
    std::initializer_list<double> halfAndCentre;
};

const FilterEntry kFilters[] = {
    {16, {0.05238053630520717, -0.1365091197173437, 0.2024332556647249, 0.7726458233745516}},
    {18, {0.00802452870340439, -0.12660215299542027, 0.23275491466753082, 0.7247631927327111}},
    {20, {-0.028420498607150457, -0.1126207453686198, 0.2571788620213063, 0.6817582175655513}},
    {22, {-0.05083995805974965, -0.08750728833334356, 0.2760899580597497, 0.6245145766666872}},
    {24, {-0.06640533156952584, -0.0450346075518914, 0.30055761223526584, 0.563373776435263}},
    {25, {-0.06453518918003232, -0.02801651856215887, 0.3029951762430321, 0.5429530112503175}},
    {26, {-0.05049952475120369, -0.012022312112456449, 0.3003176051270021, 0.5286807849765098}},
    {28, {-0.037378031205799384, 0.0006446287327067854, 0.29690036662635017, 0.5187554133756878}},
    {30, {-0.026668524918302003, 0.023460238292215344, 0.295841438329577, 0.49242535023811934}},
    {32, {-0.021959509669398983, 0.04301885210007049, 0.295959509669399, 0.46596229579985915}},
    {34, {-0.018841648856565182, 0.05263406890255307, 0.2923416488565652, 0.44773186219489397}},
    {36, {-0.015765966172993605, 0.0612685462115945, 0.28876596617299366, 0.4314629075768112}},
    {40, {-0.018226252212526585, -0.013917253349654081, 0.08859915479760005, 0.2676672533496541, 0.3617541948298531}},
    {44, {-0.009453241634110335, -0.00411807962115726, 0.08709755430139551, 0.2568680796211572, 0.3492113746654298}},
    {48, {-0.012430628368759751, 0.00901692425673778, 0.10592874392314434, 0.24548307574326222, 0.31400376889123083}},
    {50, {-0.012896835385628337, 0.011677325676406582, 0.10866680008807203, 0.24332267432359345, 0.3084600705951127}},
    {54, {-0.008527454502751289, 0.022033718495401953, 0.11403463138030316, 0.23296628150459808, 0.2889856462448964}},
    {58, {-0.005609802819312608, 0.028659186680651587, 0.11722334728967357, 0.22634081331934838, 0.27677291105927804}},
    {62, {-0.002967788152163104, 0.03441921292862478, 0.11979590000422194, 0.22058078707137518, 0.26634377629588224}},
    {66, {0.0025372618936090694, 0.04551656448299281, 0.12404088645268142, 0.20948343551700718, 0.24684370330741906}},
    {70,
     {-0.006894271562975545, 0.0101478546704731, 0.05644317241602947, 0.12999229998296954, 0.2004510991469461,
      0.22971969069311474}},
    {80,
     {-0.0010022232242935473, 0.023841615615408415, 0.0683452234649706, 0.1291104214765186, 0.18265699975932295,
      0.204095925816146}},
    {90,
     {0.005983623574189144, 0.03634992896640325, 0.07643038236292729, 0.12692802451242594, 0.16758599406288355,
      0.18344409304234163}},
    {100,
     {0.018474304465920546, 0.04539223203829636, 0.08257652287771006, 0.12283966202508029, 0.15327907550283237,
      0.16487640618032093}},
};

bool isMissing(double v)
{
    return v == VDXGraphValues::nullValue();
}

} // namespace

std::vector<double> VDXAlgoImt::buildSmoothingFilters(double fps)
{
    const FilterEntry *chosen = &kFilters[0];
    double best = 10000;
    for (const FilterEntry &entry : kFilters) {
        const double distance = std::fabs(fps - entry.fps);
        if (distance < best) {
            best = distance;
            chosen = &entry;
        }
    }
    std::vector<double> taps(chosen->halfAndCentre);
    for (std::size_t i = taps.size() - 1; i-- > 0;)
        taps.push_back(taps[i]);
    double sum = 0;
    for (double c : taps)
        sum += c;
    for (double &c : taps)
        c /= sum;
    return taps;
}

void VDXAlgoImt::smoothDiameter(double time)
{
    const std::size_t taps = m_filterCoefficients.size();
    if (taps == 0) {
        // No filter chosen yet: the raw value goes through.
        m_lastFrameTime = time;
        m_diameter = m_currentDiameter;
        return;
    }
    if (!m_diameterHistory.empty()) {
        // Frames the tracker did not see since the last one; a negative count
        // (a frame not later than half an interval) is a gap too long to bridge.
        const double frames = (time - m_lastFrameTime) * m_fps;
        const long missed = std::fabs(frames) < 1e9 ? std::lround(frames) - 1 : -1;
        if (missed < 0 || missed > long(taps) - 2) {
            m_diameterHistory.clear();
        } else if (missed > 0) {
            const float last = m_diameterHistory.back();
            const float bridged = last + (m_currentDiameter - last) / float(missed);
            m_diameterHistory.insert(m_diameterHistory.end(), std::size_t(missed), bridged);
        }
    }
    m_lastFrameTime = time;
    if (m_diameterHistory.empty())
        m_diameterHistory.assign((taps - 1) / 2, m_currentDiameter);
    m_diameterHistory.push_back(m_currentDiameter);
    if (m_diameterHistory.size() > taps)
        m_diameterHistory.erase(m_diameterHistory.begin(), m_diameterHistory.end() - std::ptrdiff_t(taps));
    if (m_diameterHistory.size() == taps) {
        float sum = 0;
        for (std::size_t i = 0; i < taps; ++i)
            sum = float(double(sum) + double(m_diameterHistory[i]) * m_filterCoefficients[i]);
        m_diameter = sum;
    } else {
        m_diameter = m_currentDiameter;
    }
}

void VDXAlgoImt::postProcessDiameter(VDXGraphValues *raw, VDXGraphValues *smoothed, TimedList *pulses)
{
    if (!raw || !smoothed || !pulses)
        return;
    const std::vector<double> coefficients =
        m_filterCoefficients.empty() ? std::vector<double>{1.0} : m_filterCoefficients;
    const int taps = int(coefficients.size());
    const int h = (taps - 1) / 2;
    const QList<double> &samples = *raw->data();
    smoothed->clear();
    pulses->clear();
    if (samples.isEmpty())
        return;

    std::vector<double> v(std::size_t(h), VDXGraphValues::nullValue());
    v.insert(v.end(), samples.cbegin(), samples.cend());
    v.insert(v.end(), std::size_t(h), VDXGraphValues::nullValue());
    const int size = int(v.size());
    const int lastIndex = size - 1;

    int firstPresent = 0;
    if (isMissing(v[0])) {
        int f = 0;
        while (f < lastIndex && isMissing(v[std::size_t(f)]))
            ++f;
        std::fill(v.begin(), v.begin() + f, v[std::size_t(f)]);
        firstPresent = f;
    }
    if (isMissing(v[std::size_t(lastIndex)])) {
        int j = lastIndex;
        while (j > 0 && isMissing(v[std::size_t(j)]))
            --j;
        std::fill(v.begin() + j, v.end(), v[std::size_t(j)]);
    }
    // Inner gaps are bridged by straight lines; gaps longer than half the
    // filter are filtered through but marked missing again afterwards.
    std::vector<int> longGaps;
    // Measured samples beside a long gap: the trace does not show what lies
    // beyond them.
    std::vector<int> gapEdges;
    for (int c = 1; c < lastIndex; ++c) {
        if (!isMissing(v[std::size_t(c)]) || isMissing(v[std::size_t(c - 1)]))
            continue;
        int e = c;
        while (e + 1 <= lastIndex && isMissing(v[std::size_t(e + 1)]))
            ++e;
        if (e + 1 > lastIndex)
            break;
        const double before = v[std::size_t(c - 1)];
        const double after = v[std::size_t(e + 1)];
        for (int m = c; m <= e; ++m) {
            v[std::size_t(m)] = before + double(m - c + 1) * (after - before) / double(e - c + 2);
            if (e - c + 1 > h)
                longGaps.push_back(m);
        }
        if (e - c + 1 > h) {
            gapEdges.push_back(c - 1);
            gapEdges.push_back(e + 1);
        }
        c = e;
    }

    for (int k = h; k <= size - h - 1; ++k) {
        double s = VDXGraphValues::nullValue();
        if (k >= firstPresent) {
            s = 0;
            for (int l = 0; l < taps; ++l)
                s += v[std::size_t(k - h + l)] * coefficients[std::size_t(l)];
        }
        smoothed->append(s);
    }

    VDXAlgoDistension detector;
    detector.reset(smoothed->fps());
    const QList<double> &filtered = *smoothed->data();
    for (int l = 0; l < filtered.size(); ++l) {
        detector.addSample(float(filtered[l]), smoothed->timeFromFrame(l));
        if (detector.available()) {
            pulses->append(detector.timeLocalMin());
            pulses->append(detector.timeLocalMax());
        }
    }

    // A foot or a systole is a cycle's only where the trace shows it on both
    // sides: not inside a long gap, not on the measured sample beside one,
    // and not on the trace's last measured sample or the filled tail after
    // it (a cycle the end of the recording cut short).
    QSet<double> unseenTimes;
    for (int g : longGaps) {
        smoothed->insert(VDXGraphValues::nullValue(), g - h);
        unseenTimes.insert(smoothed->timeFromFrame(g - h));
    }
    for (int g : gapEdges)
        unseenTimes.insert(smoothed->timeFromFrame(g - h));
    int lastMeasured = int(samples.size()) - 1;
    while (lastMeasured >= 0 && isMissing(samples[lastMeasured]))
        --lastMeasured;
    for (int l = std::max(lastMeasured, 0); l < int(samples.size()); ++l)
        unseenTimes.insert(smoothed->timeFromFrame(l));
    for (int i = pulses->listSize() - 1; i >= 0; --i) {
        if (!unseenTimes.contains(pulses->at(i).toDouble()))
            continue;
        if (i % 2 == 0) {
            if (i + 1 < pulses->listSize())
                pulses->removeAt(uint(i + 1));
            pulses->removeAt(uint(i));
        } else {
            pulses->removeAt(uint(i));
            pulses->removeAt(uint(i - 1));
            --i;
        }
    }
}
