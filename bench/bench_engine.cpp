// Read all settings through the exchange engine against vtan-sim over a pty,
// next to a bare loop of the same 777 one-register reads with the same Modbus
// client against the same simulator, in the same run. Prints wall and CPU
// time of each and the engine's ratios to the bare loop (median of rounds).
//
//   bench_engine [ROUNDS]      (default 3)
#include "bench/benchsupport.h"
#include "tests/enginerig.h"

#include <QCoreApplication>
#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Sample {
    double wall = 0;
    double cpu = 0;
    bool ok = false;
};

// Each reply sends the next request, as tightly as a client can chain them.
Sample bareLoop(RtuLine &client, QVector<quint16> &values)
{
    Sample s;
    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    s.ok = Bench::bareReadLoop(client, 10, 1001, 1777, &values);
    s.wall = wall.nsecsElapsed() / 1e9;
    s.cpu = cpuSeconds() - cpu0;
    return s;
}

Sample engineReadAll(EngineRig &rig)
{
    Sample s;
    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    const int failures = rig.failures;
    rig.engine.readAllSettings();
    rig.waitIdle();
    s.wall = wall.nsecsElapsed() / 1e9;
    s.cpu = cpuSeconds() - cpu0;
    s.ok = rig.failures == failures && rig.engine.mb_sts == 0;
    rig.status_timer.stop();
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = Bench::rounds(argc, argv, 3);

    EngineRig rig;
    if (!rig.ready()) {
        std::fprintf(stderr, "bench_engine: %s\n", qPrintable(rig.why()));
        return 1;
    }
    RecordingExchangeHost quiet(&rig.model);   // no progress painting: the engine alone
    rig.engine.setHost(&quiet);

    QVector<quint16> values(777);
    bareLoop(rig.engine.rtuLine(), values);   // warm-up

    QVector<double> bareWall, bareCpu, engWall, engCpu;
    for (int r = 0; r < rounds; ++r) {
        const Sample b = bareLoop(rig.engine.rtuLine(), values);
        const Sample e = engineReadAll(rig);
        if (!b.ok || !e.ok) {
            std::fprintf(stderr, "bench_engine: round %d failed (bare %d, engine %d)\n", r + 1, b.ok, e.ok);
            return 1;
        }
        std::printf("round %d: bare %.3f s wall %.3f s cpu | engine %.3f s wall %.3f s cpu\n", r + 1, b.wall,
                    b.cpu, e.wall, e.cpu);
        bareWall << b.wall;
        bareCpu << b.cpu;
        engWall << e.wall;
        engCpu << e.cpu;
    }
    const double bw = Bench::median(bareWall), bc = Bench::median(bareCpu);
    const double ew = Bench::median(engWall), ec = Bench::median(engCpu);
    std::printf("read all, 777 requests, median of %d rounds:\n", rounds);
    std::printf("  bare loop  wall %.3f s  cpu %.3f s\n", bw, bc);
    std::printf("  engine     wall %.3f s  cpu %.3f s\n", ew, ec);
    std::printf("  ratio      wall %.3f    cpu %.3f   (engine / bare)\n", ew / bw, ec / bc);
    return 0;
}
