#include "carotidnorms.h"

#include <cmath>

namespace carotidnorms {

namespace {

constexpr Ladder kPercentiles = {97.5f, 90.f, 75.f, 50.f, 25.f, 10.f, 2.5f};
constexpr std::array<double, 7> kQuantiles = {1.96, 1.28, 0.67, 0, -0.67, -1.28, -1.96};

// cIMT in mm at 15 and at 85 years, per percentile.
constexpr Ladder kMen15 = {0.540f, 0.492f, 0.449f, 0.401f, 0.354f, 0.311f, 0.263f};
constexpr Ladder kMen85 = {1.028f, 0.937f, 0.856f, 0.766f, 0.675f, 0.594f, 0.503f};
constexpr Ladder kWomen15 = {0.527f, 0.482f, 0.441f, 0.396f, 0.351f, 0.311f, 0.265f};
constexpr Ladder kWomen85 = {0.989f, 0.904f, 0.828f, 0.744f, 0.660f, 0.585f, 0.500f};

enum class Sex { Men, Women, None };

Sex sexOf(const QString &sex)
{
    if (sex == QLatin1String("M"))
        return Sex::Men;
    if (sex == QLatin1String("F"))
        return Sex::Women;
    return Sex::None;
}

float imtLine(const Ladder &at15, const Ladder &at85, int j, int age)
{
    return at15[j] + (at85[j] - at15[j]) * float(age - 15) / 70.f;
}

double menDistensibility(int age, double z)
{
    const double x = age / 10.0;
    return (70.85 / std::sqrt(x) - 12.85) + z * (154.3 / age + 2.51);
}

double womenDistensibility(int age, double z)
{
    const double x = age / 10.0;
    return (1.399 / (x * x) + 4.958 + std::log(x) * 218.2 / (x * x)) + z * (21.55 / std::sqrt(x) - 3.664);
}

} // namespace

const Ladder &percentiles()
{
    return kPercentiles;
}

Ladder imtLadder(int age, const QString &sex)
{
    const Sex s = sexOf(sex);
    Ladder out{};
    for (int j = 0; j < 7; ++j) {
        const float men = imtLine(kMen15, kMen85, j, age);
        const float women = imtLine(kWomen15, kWomen85, j, age);
        out[j] = s == Sex::Men ? men : s == Sex::Women ? women : (women + men) * 0.5f;
    }
    return out;
}

Ladder distensibilityLadder(int age, const QString &sex)
{
    const Sex s = sexOf(sex);
    Ladder out{};
    for (int j = 0; j < 7; ++j) {
        const double men = menDistensibility(age, kQuantiles[j]);
        const double women = womenDistensibility(age, kQuantiles[j]);
        out[j] = float(s == Sex::Men ? men : s == Sex::Women ? women : (women + men) * 0.5);
    }
    return out;
}

float imtPercentile(float v, const Ladder &r)
{
    if (v < r[6])
        return 2.f;
    if (v > r[0])
        return 98.f;
    const Ladder &p = kPercentiles;
    for (int i = 1; i < 7; ++i) {
        if (r[i] <= v)
            return (v - r[i]) * (p[i - 1] - p[i]) / (r[i - 1] - r[i]) + p[i];
    }
    return 0.f;
}

float distensibilityPercentile(float v, const Ladder &d)
{
    if (v < d[6])
        return 2.f;
    if (v > d[0])
        return 98.f;
    const Ladder &p = kPercentiles;
    for (int l = 5; l >= 0; --l) {
        if (v <= d[l])
            return (p[l] - p[l + 1]) * (v - d[l + 1]) / (d[l] - d[l + 1]) + p[l + 1];
    }
    return 0.f;
}

int arterialAge(float imtMm, const QString &sex)
{
    const float u = imtMm * 1000.f;
    const double men = (u - 323.5) / 5.201;
    const double women = (u - 321.7) / 4.971;
    const Sex s = sexOf(sex);
    const float age = float(s == Sex::Men ? men : s == Sex::Women ? women : (women + men) * 0.5);
    return int(std::lround(age));
}

} // namespace carotidnorms
