/*
 * Computes chart scales from plain numbers and keeps no state between calls. axisRange() pads the
 * data range, then tries ever larger round steps until the tick count fits, with decimalsFor()
 * giving the label precision of the chosen step. groups() assigns fields to axes in one pass, so
 * the result depends on field order. spanTitle() words the recorded span in local time.
 */
#include "logs/core/trendscale.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace TrendScale {
namespace {

// The fewest decimals, up to 3, that show the step exactly: 20 gives 0, 2.5 gives 1, 0.25 gives 2.
// The tolerance absorbs binary rounding.
int decimalsFor(double step)
{
    for (int d = 0; d < 3; ++d) {
        const double scaled = step * std::pow(10.0, d);
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled))
            return d;
    }
    return 3;
}

} // namespace

Range axisRange(double lo, double hi, int ticks)
{
    // The negated comparison also catches NaN, which fails every ordering test.
    if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi)) {
        lo = 0;
        hi = 1;
    }
    if (lo == 0 && hi == 0)
        hi = 1;
    // Equal bounds still need a span: 50 gets a margin of 1, 400 gets 8.
    const double margin = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::abs(hi) * 0.02);
    double a = lo - margin;
    double b = hi + margin;
    if (lo >= 0 && a < 0)
        a = 0;
    if (hi <= 0 && b > 0)
        b = 0;
    // The smallest round step (1, 2, 2.5 or 5 times a power of ten) that
    // needs no more than two ticks over the number asked for.
    const double raw = (b - a) / std::max(1, ticks - 1);
    // Starts a decade below the raw step so that no smaller fitting step is missed. For 0 to 100
    // with 5 ticks, b is 105 and raw 26.25; steps from 1 up to 10 give too many ticks, and 20
    // gives 0 to 120 with 7.
    const double power = std::pow(10.0, std::floor(std::log10(raw)) - 1);
    Range r;
    for (double decade = power;; decade *= 10) {
        for (double f : {1.0, 2.0, 2.5, 5.0}) {
            const double step = f * decade;
            // The 1e-9 keeps a bound that already lies on a tick from moving a whole step through
            // rounding.
            r.min = std::floor(a / step + 1e-9) * step;
            r.max = std::ceil(b / step - 1e-9) * step;
            if (r.max <= r.min)
                r.max = r.min + step;
            r.ticks = int(std::lround((r.max - r.min) / step)) + 1;
            if (r.ticks <= ticks + 2) {
                r.decimals = decimalsFor(step);
                return r;
            }
        }
    }
}

QVector<int> groups(const QStringList &units, const QVector<double> &magnitudes)
{
    struct Group {
        QString unit;
        double low = 0, high = 0;   // non-zero magnitudes seen; 0 when none
    };
    QVector<Group> made;
    QVector<int> out;
    for (int i = 0; i < units.size(); ++i) {
        const double m = std::abs(magnitudes.value(i));
        int chosen = -1;
        if (!units[i].isEmpty()) {
            for (int g = 0; g < made.size() && chosen < 0; ++g) {
                const Group &c = made[g];
                if (c.unit != units[i])
                    continue;
                // Tests the spread of the whole group, not just its nearest member: 230 and 30
                // share an axis (230 <= 300), 230 and 20 do not (230 > 200).
                if (m == 0 || c.high == 0
                    || std::max(c.high, m) <= kShareRatio * std::min(c.low, m))
                    chosen = g;
            }
        }
        if (chosen < 0) {
            made.append({units[i], 0, 0});
            chosen = made.size() - 1;
        }
        // Taken after the append, which may move the elements. A zero magnitude leaves the limits
        // alone, so it never narrows what may join later.
        Group &c = made[chosen];
        if (m > 0) {
            c.low = c.high == 0 ? m : std::min(c.low, m);
            c.high = std::max(c.high, m);
        }
        out << chosen;
    }
    return out;
}

QString spanTitle(qint64 startMs, qint64 endMs, const QString &source)
{
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(startMs);
    const QDateTime to = QDateTime::fromMSecsSinceEpoch(endMs);
    const QString dateTime = QStringLiteral("dd.MM.yyyy hh:mm:ss");
    const QString span = from.toString(dateTime) + QStringLiteral(" – ")
                         + to.toString(from.date() == to.date() ? QStringLiteral("hh:mm:ss") : dateTime);
    // The two-argument arg() substitutes in one pass, so a percent sign and digit inside source
    // stay as they are.
    return source.isEmpty() ? QStringLiteral("Измерения, %1").arg(span)
                            : QStringLiteral("Измерения %1, %2").arg(source, span);
}

} // namespace TrendScale
