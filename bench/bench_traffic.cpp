// What the traffic monitor costs the exchange: read all settings through the
// engine against vtan-sim over a pty with no recorder, with the recorder the
// window always runs (monitor closed) and with the "Монитор обмена" window
// shown and following, beside a bare loop of the same 777 reads with the
// same client, in one run. Prints wall and CPU time of each (median of
// rounds, the variants taking turns within a round) and the ratios.
//
//   bench_traffic [ROUNDS]      (default 3; runs on the offscreen platform)
#include "bench/benchsupport.h"
#include "link/trafficmonitor.h"
#include "tests/enginerig.h"

#include <QApplication>
#include <QDateTime>
#include <cstdio>
#include <ctime>

namespace {

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    const int rounds = Bench::rounds(argc, argv, 3);

    EngineRig rig;
    if (!rig.ready()) {
        std::fprintf(stderr, "bench_traffic: %s\n", qPrintable(rig.why()));
        return 1;
    }
    RecordingExchangeHost quiet(&rig.model);   // no progress painting: the exchange alone
    rig.engine.setHost(&quiet);
    TrafficRecorder recorder;
    TrafficMonitor monitor(&recorder);

    enum { Bare, Engine, Closed, Open, Variants };
    const char *names[Variants] = {"bare loop", "engine, no recorder", "monitor closed", "monitor open"};
    auto run = [&](int v) {
        rig.engine.setObserver(v >= Closed ? &recorder : nullptr);
        if (v == Open)
            monitor.show();
        // The bare loop: each reply sends the next request, as tightly as a client can chain them.
        const Bench::Sample s = Bench::measure([&] {
            return v == Bare ? Bench::bareReadLoop(rig.engine.rtuLine(), 10, 1001, 1777) : Bench::engineReadAll(rig);
        });
        monitor.hide();
        return s;
    };

    run(Bare);   // warm-up
    QVector<double> wall[Variants], cpu[Variants];
    for (int r = 0; r < rounds; ++r) {
        std::printf("round %d:", r + 1);
        for (int k = 0; k < Variants; ++k) {
            const int v = (k + r) % Variants;   // a different variant goes first each round
            const Bench::Sample s = run(v);
            if (!s.ok) {
                std::fprintf(stderr, "\nbench_traffic: round %d, %s failed\n", r + 1, names[v]);
                return 1;
            }
            wall[v] << s.wall;
            cpu[v] << s.cpu;
            std::printf(" | %s %.3f s wall %.3f s cpu", names[v], s.wall, s.cpu);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("read all, 777 requests, median of %d rounds (ring now %d events):\n", rounds, int(recorder.events().size()));
    const double bw = Bench::median(wall[Bare]), bc = Bench::median(cpu[Bare]);
    const double ew = Bench::median(wall[Engine]), ec = Bench::median(cpu[Engine]);
    for (int v = 0; v < Variants; ++v) {
        const double w = Bench::median(wall[v]), c = Bench::median(cpu[v]);
        std::printf("  %-20s wall %.3f s  cpu %.3f s", names[v], w, c);
        if (v != Bare)
            std::printf("   / bare: wall %.3f cpu %.3f   / engine: wall %.3f cpu %.3f", w / bw, c / bc, w / ew, c / ec);
        std::printf("\n");
    }

    // One refresh of the shown window as its timer makes it during a read:
    // the events of half a second of a real line, the list follows them, and
    // the paint. CPU time of this thread: on a busy machine the wall clock
    // also counts the waits for a core.
    monitor.show();
    QCoreApplication::processEvents();
    QVector<double> refresh;
    for (int i = 0; i < 40; ++i) {
        for (int k = 0; k < 25; ++k) {
            TrafficEvent e;
            e.time = QDateTime::currentMSecsSinceEpoch();
            e.function = 3;
            e.start = quint16(1001 + k);
            e.count = 1;
            e.values = {quint16(k)};
            e.reply_ms = 10;
            recorder.record(e);
        }
        const double t0 = threadCpuMs();
        monitor.refresh();
        monitor.repaint();
        refresh << threadCpuMs() - t0;
    }
    std::printf("  one refresh of the open monitor with its paint: %.2f ms cpu (median of 40), every %d ms\n",
                Bench::median(refresh), TrafficMonitor::kRefreshMs);
    return 0;
}
