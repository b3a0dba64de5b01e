#pragma once
// Timing helpers shared by the benchmarks.
#include <QElapsedTimer>
#include <QEventLoop>
#include "link/core/rtuline.h"
#include <QVector>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace Bench {

// Holding registers first..last, one a request, each reply sending the next, as
// tightly as the RTU line can chain them: the floor of every read-all figure.
// The values land in *values (index 0 = first) when given. False on a failed reply.
inline bool bareReadLoop(RtuLine &line, int server, int first, int last,
                         QVector<quint16> *values = nullptr)
{
    QEventLoop loop;
    int address = first;
    bool failed = false;
    std::function<void()> next = [&] {
        RtuReply *reply = line.send(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, address, 1), false, server);
        if (!reply) {
            failed = true;
            loop.quit();
            return;
        }
        QObject::connect(reply, &RtuReply::finished, &loop, [&, reply] {
            reply->deleteLater();
            if (reply->error() != QModbusDevice::NoError) {
                failed = true;
                loop.quit();
                return;
            }
            if (values && address - first < values->size())
                (*values)[address - first] = reply->result().value(0);
            if (++address > last)
                loop.quit();
            else
                next();
        });
    };
    next();
    loop.exec();
    return !failed;
}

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
