/*
 * Converts between Qt value lists and the DoubleArray the analysis works on, and compares lists
 * element by element, so that test tables can hold plain values. Registering the list type at the
 * end lets it serve as a column and be read with QFETCH.
 */
#pragma once

#include "diameter/vararray.h"

#include <QList>
#include <QTest>

#include <cmath>
#include <limits>

// Small builders and comparisons for the diameter analysis table tests.
namespace diametertest {

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
using Values = QList<double>;

inline halvex::diameter::DoubleArray row(const Values &v)
{
    halvex::diameter::DoubleArray a;
    a.resize2(1, int(v.size()));
    for (int i = 0; i < v.size(); ++i)
        a[i] = v[i];
    return a;
}

inline halvex::diameter::DoubleArray column(const Values &v)
{
    halvex::diameter::DoubleArray a;
    a.resize1(int(v.size()));
    for (int i = 0; i < v.size(); ++i)
        a[i] = v[i];
    return a;
}

inline Values values(const halvex::diameter::DoubleArray &a)
{
    Values v;
    for (int i = 0; i < a.numel(); ++i)
        v.append(a[i]);
    return v;
}

// Two NaNs match, one NaN never matches a number. The exact test lets equal infinities match,
// since their difference is NaN.
inline bool same(double a, double b, double tol)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    if (a == b)
        return true;
    return std::fabs(a - b) <= tol;
}

inline bool sameValues(const Values &a, const Values &b, double tol = 1e-9)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i], tol))
            return false;
    return true;
}

} // namespace diametertest

Q_DECLARE_METATYPE(diametertest::Values)
