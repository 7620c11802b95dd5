#pragma once

#include "fmdvalues.h"

#include <QDir>
#include <QList>
#include <QMap>
#include <QRect>
#include <QVariant>

// Report pieces both FMD documents share.
namespace fmdreport {

// The series and lists travel inside document streams as variants, so their
// types must be known by name before a stream is read; the report templates
// are resources of this library. Both are set up once, by the documents.
void registerStreamTypes();

// "TOVENNA_FMD_REPORT": the co-branded one-page sheet instead of the report.
bool tovennaSheet();

// The hand-off file's time of the maximum: empty when missing or 0, else
// six significant digits.
QString handOffTime(double seconds);

// The fields both reports show: pressures, baseline and maximum diameter,
// the time of the maximum and the dilation in percent.
void insertCommonFields(const FmdValues &v, QMap<QString, QVariant> &fields);

// The shear and velocity fields, only when the recording holds Doppler data;
// always "dopplerEnabled".
void insertDopplerFields(const FmdValues &v, QMap<QString, QVariant> &fields);

// "graph0.png" (the edited mean diameter) and, with Doppler, "graph1.png"
// (the positive shear rate), 1800 x 400, into `folder`. False when one of
// them cannot be written, so that no report goes out without its graph.
bool writeGraphs(const FmdValues &v, const QDir &folder, double span, const QList<double> &intervals);

// The co-branded sheet's "fmd_graph.png" (the FMD dot by age) and
// "pressure_graph.png" (the pressure dot). False when one cannot be written.
bool writeSheetImages(const FmdValues &v, const QMap<QString, QVariant> &fields, const QDir &folder);

// Where a graph picture of the reports lays its parts: the plot, the value
// scale at its left, the phase durations above it and the time axis under
// it; exposed so that the pictures can be checked.
struct GraphLayout
{
    QRect plot;
    QRect phases;
    QRect axis;
};
GraphLayout graphLayout();

// The times in whole seconds the time axis marks over `span` seconds: from 0
// in a round step that leaves room for each number.
QList<int> timeTicks(double span);

// Where the dots' boxes start; exposed so their placement can be checked.
QPoint fmdDotBox(double age, double fmdPercent);
QPoint pressureDotBox(int diastolic, int systolic);

} // namespace fmdreport
