// What storing a snapshot adds to a read of all settings at the simulator's
// full speed: read all through the exchange engine with and without the
// archive recorder, in alternating rounds of one run. The recorder's rounds
// store a changed image each time (a new snapshot, the costlier path).
// Prints the medians and the ratio (goal: at most 1.05).
//
//   bench_archivestore [ROUNDS]      (default 3)
#include "archive/core/archiverecorder.h"
#include "archive/core/settingsarchive.h"
#include "bench/benchsupport.h"
#include "tests/enginerig.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace {

bool readAll(EngineRig &rig, double *seconds)
{
    const Bench::Sample s = Bench::measure([&] { return Bench::engineReadAll(rig); });
    *seconds = s.wall;
    return s.ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = Bench::rounds(argc, argv, 3);
    EngineRig rig;
    if (!rig.ready()) {
        std::fprintf(stderr, "bench_archivestore: %s\n", qPrintable(rig.why()));
        return 1;
    }
    RecordingExchangeHost quiet(&rig.model);
    rig.engine.setHost(&quiet);
    QTemporaryDir dir;
    SettingsArchive archive(dir.filePath(QStringLiteral("bench.sqlite")));
    // The reserved slot 728 is not exchanged: changing it makes each image new.
    qint16 stamp = 0;
    double warm = 0;
    readAll(rig, &warm);

    QVector<double> without, with;
    QElapsedTimer storeTime;
    QVector<double> stores;
    // Connected before the recorder's own connection: runs first.
    QObject::connect(&rig.engine, &ExchangeEngine::chainFinished, [&] { storeTime.start(); });
    ArchiveRecorder recorder(rig.engine, rig.model, rig.data, nullptr);
    QObject::connect(&recorder, &ArchiveRecorder::stored, [&] { stores << storeTime.nsecsElapsed() / 1e6; });
    for (int r = 0; r < rounds; ++r) {
        double a = 0, b = 0;
        recorder.setArchive(nullptr);
        if (!readAll(rig, &a))
            return 1;
        recorder.setArchive(&archive);
        rig.model.image(728)->value = ++stamp;
        if (!readAll(rig, &b))
            return 1;
        std::printf("round %d: without %.3f s | with the archive %.3f s\n", r + 1, a, b);
        without << a;
        with << b;
    }
    const double a = Bench::median(without), b = Bench::median(with);
    std::printf("read all, median of %d rounds: without %.3f s, with the archive %.3f s, ratio %.4f\n", rounds, a, b,
                b / a);
    std::printf("store of one new snapshot: median %.2f ms (%lld snapshots)\n", Bench::median(stores),
                static_cast<long long>(archive.snapshots().size()));
    return 0;
}
