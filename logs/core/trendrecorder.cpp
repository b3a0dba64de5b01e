/*
 * Stores samples in two parallel vectors, one time stamp and one row of raw values a slot, first
 * by appending and then by overwriting as a ring. Readers number samples by age, and slot() turns
 * that number into a position counted from head. Values stay as stored and are converted to
 * display units or text on reading. lowerBound() turns a time into a sample number that can serve
 * as a bound for points().
 */
#include "logs/core/trendrecorder.h"
#include "files/core/csvwriter.h"

#include <algorithm>

// A capacity of at least 1 keeps the modulo in slot() and add() from dividing by zero. fieldCount
// is the row width of values, so it stays fixed for the recorder's life.
TrendRecorder::TrendRecorder(int capacity, QObject *parent)
    : QObject(parent)
    , cap(std::max(1, capacity))
    , fieldCount(size_t(Measurements::fields().size()))
{
}

void TrendRecorder::add(qint64 msecsSinceEpoch, const ControllerData &data)
{
    size_t at;
    if (count < cap) {
        // Grow by doubling, but never past the capacity.
        if (times.size() == times.capacity()) {
            // Default capacity: 1024, 2048 and so on to 65536, then 86400 instead of 131072.
            // Reserving by hand keeps the vectors' own growth from overshooting.
            const size_t next = std::min(size_t(cap), std::max<size_t>(1024, times.capacity() * 2));
            times.reserve(next);
            values.reserve(next * fieldCount);
        }
        at = times.size();
        times.push_back(msecsSinceEpoch);
        values.resize(values.size() + fieldCount);
        ++count;
    } else {
        // Full: the oldest slot takes the new sample and the next oldest becomes the head.
        at = size_t(head);
        times[at] = msecsSinceEpoch;
        head = (head + 1) % cap;
    }
    const QVector<Measurements::Field> &fields = Measurements::fields();
    double *row = values.data() + at * fieldCount;
    for (size_t f = 0; f < fieldCount; ++f)
        row[f] = fields[int(f)].value(data);
    emit sampleAdded();
}

double TrendRecorder::value(int sample, int field) const
{
    return Measurements::displayValue(raw(sample, field), Measurements::fields()[field].format);
}

QString TrendRecorder::text(int sample, int field) const
{
    return Measurements::format(raw(sample, field), Measurements::fields()[field].format);
}

int TrendRecorder::lowerBound(qint64 msecsSinceEpoch) const
{
    // Binary search, so the time stamps must not decrease with the sample number.
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (time(mid) < msecsSinceEpoch)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

QVector<QPointF> TrendRecorder::points(int field, int from, int to, int maxPoints) const
{
    QVector<QPointF> out;
    from = std::max(0, from);
    to = std::min(count, to);
    if (from >= to)
        return out;
    const int n = to - from;
    if (maxPoints < 2 || n <= maxPoints) {
        out.reserve(n);
        for (int i = from; i < to; ++i)
            out.append(QPointF(double(time(i)), value(i, field)));
        return out;
    }
    // Each bucket yields up to two points, so an odd maxPoints of 5 gives 2 buckets and at most 4
    // points. As n exceeds maxPoints here, no bucket is empty.
    const int buckets = maxPoints / 2;
    out.reserve(buckets * 2);
    for (int b = 0; b < buckets; ++b) {
        // The 64-bit product cannot overflow as an int would. Ten samples in two buckets split
        // into 0..4 and 5..9.
        const int first = from + int(qint64(n) * b / buckets);
        const int last = from + int(qint64(n) * (b + 1) / buckets);   // exclusive
        int lowAt = first, highAt = first;
        for (int i = first + 1; i < last; ++i) {
            const double v = raw(i, field);
            if (v < raw(lowAt, field))
                lowAt = i;
            if (v > raw(highAt, field))
                highAt = i;
        }
        // The earlier extreme goes first to keep x ascending; a flat bucket gives one point.
        const int a = std::min(lowAt, highAt), c = std::max(lowAt, highAt);
        out.append(QPointF(double(time(a)), value(a, field)));
        if (c != a)
            out.append(QPointF(double(time(c)), value(c, field)));
    }
    return out;
}

QByteArray TrendRecorder::csv() const
{
    CsvWriter csv;
    csv.addRow(Measurements::csvHeader());
    const int fields = int(fieldCount);
    QStringList row;
    for (int i = 0; i < count; ++i) {
        row.clear();
        row << Measurements::isoTime(time(i));
        for (int f = 0; f < fields; ++f)
            row << text(i, f);
        csv.addRow(row);
    }
    return csv.toUtf8();
}

void TrendRecorder::clear()
{
    // Give the memory back: a cleared recording may stay empty for long.
    std::vector<qint64>().swap(times);
    std::vector<double>().swap(values);
    head = 0;
    count = 0;
    emit cleared();
}

bool TrendRecorder::setController(const QString &identity)
{
    const bool other = !source.isEmpty() && identity != source;
    // Set before clear(), so receivers of cleared() already see the new controller. The first
    // identity after an empty one keeps the samples.
    source = identity;
    if (other && count > 0) {
        clear();
        return true;
    }
    return false;
}
