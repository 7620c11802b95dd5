#pragma once

#include "fmdvalues.h"

#include <QLocale>
#include <QSet>
#include <QString>

class QDataStream;
class QObject;

// Outputs both FMD documents share: number texts, the time-series section of
// the study export and the exchange-stream reader of older versions.
namespace fmdexports {

// Numbers of the export sections: the default locale without group
// separators, fixed notation. Built once per export, it writes the many
// cells of a time series quickly.
class ExportNumbers
{
public:
    ExportNumbers();
    // `decimals` digits; `missing` when the value is missing.
    QString text(double value, int decimals, const QString &missing = QString()) const;
    void append(QString &out, double value, int decimals) const;

private:
    QLocale m_locale;
    QChar m_point;
    QString m_minus;
    bool m_fast = true;
};

// Pressures: the integer, or `missing` when it is below 1 (reports) or 0.
QString pressureText(int value, const QString &missing, bool reportRule);

// The time-series section: notes, header, one row per frame of
// `instantDiameter` with the per-second block beside the per-image one,
// and with "EXPORT_DOPPLER_ENVELOPE" on the Doppler envelope.
QString timeSeriesSection(const FmdValues &v, char sep);

} // namespace fmdexports
