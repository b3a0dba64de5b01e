#pragma once
// The trend chart's scales without widgets: the range of a value axis, which
// fields share an axis, and the title of an exported chart.
#include <QString>
#include <QStringList>
#include <QVector>

namespace TrendScale {

struct Range {
    double min = 0;
    double max = 1;
    int ticks = 5;
    int decimals = 0;   // for the tick labels
};

// An axis for data from lo to hi: 5 % of the span as margin on each side,
// widened to round tick steps. It reaches below zero only when the data
// does (and above zero only when the data does).
Range axisRange(double lo, double hi, int ticks = 5);

// The axis of each field, numbered from 0 in the order first needed. Fields
// of one unit share an axis while their magnitudes (largest absolute value
// shown) lie within ten times of each other; a field without a unit has its
// own axis; a magnitude of 0 (nothing to go by) joins its unit's first axis.
QVector<int> groups(const QStringList &units, const QVector<double> &magnitudes);

constexpr double kShareRatio = 10.0;

// "Измерения V-TAN-100/SIM-000001, 14.12.2026 09:15:01 – 09:25:01"; the end
// carries its own date when the span crosses midnight; no source, no name.
QString spanTitle(qint64 startMs, qint64 endMs, const QString &source);

} // namespace TrendScale
