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

    // Each reply sends the next request, as tightly as a client can chain them.
    QVector<quint16> values(777);
    auto bareLoop = [&] { return Bench::bareReadLoop(rig.engine.rtuLine(), 10, 1001, 1777, &values); };
    bareLoop();   // warm-up

    Bench::Medians m;
    if (!Bench::bareAgainstEngine("bench_engine", rounds, [&] { return Bench::measure(bareLoop); },
                                  [&] { return Bench::measure([&] { return Bench::engineReadAll(rig); }); }, &m))
        return 1;
    std::printf("read all, 777 requests, median of %d rounds:\n", rounds);
    std::printf("  bare loop  wall %.3f s  cpu %.3f s\n", m.bareWall, m.bareCpu);
    std::printf("  engine     wall %.3f s  cpu %.3f s\n", m.engineWall, m.engineCpu);
    std::printf("  ratio      wall %.3f    cpu %.3f   (engine / bare)\n", m.engineWall / m.bareWall,
                m.engineCpu / m.bareCpu);
    return 0;
}
