#pragma once
// Timing helpers shared by the benchmarks.
#include <QElapsedTimer>
#include <QVector>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace Bench {

// The middle value; 0 for none.
inline double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Median wall time of `rounds` runs of body, in milliseconds.
inline double medianMs(int rounds, const std::function<void()> &body)
{
    QVector<double> t;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        body();
        t << timer.nsecsElapsed() / 1e6;
    }
    return median(t);
}

// The round count from the first argument, at least 1; `fallback` without one.
inline int rounds(int argc, char **argv, int fallback)
{
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

} // namespace Bench
