#pragma once
// Recording of the live measurements for the trend chart and its export: one
// sample (time stamp and every measurement field) per status poll that read
// the measurement block. A ring of fixed capacity: once full, every new sample
// replaces the oldest, so memory stays bounded however long measuring runs.
// Memory grows with the samples up to the capacity and never past it.
#include "link/core/controllerdata.h"
#include "logs/core/measurements.h"

#include <QByteArray>
#include <QObject>
#include <QPointF>
#include <QVector>
#include <vector>

class TrendRecorder : public QObject
{
    Q_OBJECT

public:
    // A day at one sample a second; polls come a little slower, so more than a day.
    static constexpr int kDefaultCapacity = 24 * 60 * 60;

    explicit TrendRecorder(int capacity = kDefaultCapacity, QObject *parent = nullptr);

    int capacity() const { return cap; }
    int size() const { return count; }
    bool isEmpty() const { return count == 0; }
    // Sample slots allocated so far; never more than capacity().
    int allocated() const { return int(times.capacity()); }

    // Adds the fields as stored now. Samples are numbered oldest first.
    void add(qint64 msecsSinceEpoch, const ControllerData &data);
    qint64 time(int sample) const { return times[slot(sample)]; }
    // The value of field (index into Measurements::fields()) as stored
    // (tenths not divided) and in display units.
    double raw(int sample, int field) const { return values[size_t(slot(sample)) * fieldCount + size_t(field)]; }
    double value(int sample, int field) const;
    // The text the page showed for it.
    QString text(int sample, int field) const;

    // First sample at or after the time; size() when none.
    int lowerBound(qint64 msecsSinceEpoch) const;
    // Points (x = time in ms since the epoch, y = display value) of samples
    // from..to-1; more samples than maxPoints are cut into buckets of which
    // the lowest and highest values are kept, in time order, so peaks stay.
    QVector<QPointF> points(int field, int from, int to, int maxPoints) const;

    // Every sample as CSV: the header with names and units, then one row a sample.
    QByteArray csv() const;

    void clear();
    // The controller the samples come from (model and serial number). A
    // different controller than the one recorded so far clears the samples;
    // returns true when it did.
    bool setController(const QString &identity);
    QString controller() const { return source; }

signals:
    void sampleAdded();
    void cleared();

private:
    int slot(int sample) const { return (head + sample) % cap; }

    const int cap;
    const size_t fieldCount;
    std::vector<qint64> times;     // ring of capacity slots once full
    std::vector<double> values;    // fieldCount values a slot
    int head = 0;                  // slot of the oldest sample
    int count = 0;
    QString source;
};
