#pragma once

#include "model/vdxmodel.h"

#include <QLocale>
#include <QString>

// The three ways the analysis documents write a number. Which one applies is
// visible to the user: the exports follow the user's locale (a decimal comma
// in a German locale), the hand-off file is always read by a program and
// uses the point, the report and preview texts use the plain conversion.
namespace vdx {

// CSV/TSV export cell: the default locale, no group separators, fixed
// notation; `missing` when the value was not measured.
inline QString exportNumber(double value, int decimals, const QString &missing)
{
    if (!VDXModel::isValid(value))
        return missing;
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

// Hand-off field: the locale "en_US", no group separators, fixed notation;
// an empty field when the value was not measured.
inline QString handOffNumber(double value, int decimals)
{
    if (!VDXModel::isValid(value))
        return QString();
    QLocale locale(QLocale::English, QLocale::UnitedStates);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

// Report field, preview and study-report text: the C conversion with a point.
inline QString plainNumber(double value, int decimals, const QString &missing)
{
    return VDXModel::isValid(value) ? QString::number(value, 'f', decimals) : missing;
}

} // namespace vdx
