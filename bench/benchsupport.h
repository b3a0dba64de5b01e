#pragma once
// Timing helpers shared by the benchmarks.
#include <QElapsedTimer>
#include <QEventLoop>
#include "link/core/rtuline.h"
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace Bench {

// Holding registers first..last, one a request, each reply sending the next, as
// tightly as the client can chain them: the floor of every read-all figure.
// send(unit) returns the client's reply object (RtuReply, QModbusReply) or null.
// The values land in *values (index 0 = first) when given. False on a failed reply.
template <typename Reply, typename Send>
bool chainedReads(Send send, int first, int last, QVector<quint16> *values = nullptr)
{
    QEventLoop loop;
    int address = first;
    bool failed = false;
    std::function<void()> next = [&] {
        Reply *reply = send(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, address, 1));
        if (!reply) {
            failed = true;
            loop.quit();
            return;
        }
        QObject::connect(reply, &Reply::finished, &loop, [&, reply] {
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

// The same over the program's RTU line.
inline bool bareReadLoop(RtuLine &line, int server, int first, int last,
                         QVector<quint16> *values = nullptr)
{
    return chainedReads<RtuReply>([&](const QModbusDataUnit &unit) { return line.send(unit, false, server); },
                                  first, last, values);
}

// CPU time of the whole process, in seconds.
inline double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Wall and CPU seconds of one run of a body that says whether it succeeded.
struct Sample {
    double wall = 0;
    double cpu = 0;
    bool ok = false;
};

template <typename Body>
Sample measure(Body body)
{
    Sample s;
    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    s.ok = body();
    s.wall = wall.nsecsElapsed() / 1e9;
    s.cpu = cpuSeconds() - cpu0;
    return s;
}

// One read of all settings through an EngineRig's engine: true when it ended
// without a failed chain or a status error.
template <typename Rig>
bool engineReadAll(Rig &rig)
{
    const int failures = rig.failures;
    rig.engine.readAllSettings();
    rig.waitIdle();
    rig.status_timer.stop();
    return rig.failures == failures && rig.engine.mb_sts == 0;
}

// A benchmark with windows runs on the offscreen platform unless told otherwise;
// call before the application is made.
inline void offscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The middle value; 0 for none.
inline double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Rounds of a bare loop against the engine, one of each a round, each a
// function returning its Sample. Prints every round; the medians land in *m.
// False (said on stderr under `name`) when a round failed.
struct Medians {
    double bareWall = 0, bareCpu = 0, engineWall = 0, engineCpu = 0;
};
template <typename Bare, typename Engine>
bool bareAgainstEngine(const char *name, int rounds, Bare bare, Engine engine, Medians *m)
{
    QVector<double> bareWall, bareCpu, engWall, engCpu;
    for (int r = 0; r < rounds; ++r) {
        const Sample b = bare();
        const Sample e = engine();
        if (!b.ok || !e.ok) {
            std::fprintf(stderr, "%s: round %d failed (bare %d, engine %d)\n", name, r + 1, b.ok, e.ok);
            return false;
        }
        std::printf("round %d: bare %.3f s wall %.3f s cpu | engine %.3f s wall %.3f s cpu\n", r + 1, b.wall,
                    b.cpu, e.wall, e.cpu);
        bareWall << b.wall;
        bareCpu << b.cpu;
        engWall << e.wall;
        engCpu << e.cpu;
    }
    m->bareWall = median(bareWall);
    m->bareCpu = median(bareCpu);
    m->engineWall = median(engWall);
    m->engineCpu = median(engCpu);
    return true;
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
