// Read all and write all through the exchange engine against vtan-sim at the
// timing of a real 9600-baud line (--line-speed), one register per request
// and by blocks, and "Записать изменения" of three values, each beside the
// wire-time model of the requests it sent, in the same run. Takes a few minutes. Run on demand:
//   build/bench/bench_linespeed [BAUD]        (default 9600)
//
// Wire-time model of one exchange: request, 3.5 silent characters, reply,
// 3.5 silent characters, 10 bits a character (frame sizes from the requests the
// simulator logged), plus the pauses the engine itself keeps (10 ms after
// each write reply, 100 ms before the store command and before the read-back).
// The second model takes the client library's own pause before each request
// (at least 3.5 characters; Qt waits whole milliseconds) for the silence after
// a reply.
#include "bench/benchsupport.h"
#include "sim/linespeed.h"
#include "tests/enginerig.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QModbusReply>
#include <QtMath>
#include <cstdio>

namespace {

int requestBytes(const SimRequest &r)
{
    switch (r.function) {
    case 16: return 9 + 2 * r.count;
    default: return 8;
    }
}

int replyBytes(const SimRequest &r)
{
    if (r.exception)
        return 5;
    return (r.function == 3 || r.function == 4) ? 5 + 2 * r.count : 8;
}

struct Model {
    double wire = 0;     // seconds
    double client = 0;   // seconds, the client's own pause for the last silence
    int requests = 0;
};

Model modelOf(const QList<SimRequest> &reqs, int baud)
{
    const double silence = 3.5 * Sim::kBitsPerChar / baud;
    // The client's pause before a request, as Qt's RTU client computes it.
    const double clientPause = baud < 19200 ? qCeil(3500.0 / (baud / 11.0)) / 1000.0 : 0.002;
    Model m;
    for (const SimRequest &r : reqs) {
        const double line = Sim::lineTimeUs(requestBytes(r), replyBytes(r), baud) / 1e6;
        double engine = 0;
        if (r.function == 6 || r.function == 16)
            engine = r.start == RegisterMap::kCommandAddress ? 0.100 + 0.100 : 0.010;   // before 28 / read-back
        m.wire += line + silence + engine;
        m.client += line + qMax(silence, clientPause) + engine;
        ++m.requests;
    }
    return m;
}

struct Run {
    double seconds = 0;
    Model model;
    bool ok = false;
};

Run timed(EngineRig &rig, int baud, const std::function<void()> &start)
{
    const int logged = rig.simRequests().size();
    const int failures = rig.failures;
    QElapsedTimer t;
    t.start();
    start();
    const bool idle = rig.waitIdle(600000);
    Run r;
    r.seconds = t.nsecsElapsed() / 1e9;
    rig.status_timer.stop();
    r.ok = idle && rig.failures == failures;
    r.model = modelOf(rig.simRequests().mid(logged), baud);
    return r;
}

void print(const char *what, const Run &r)
{
    std::printf("%-30s %4d requests  %8.2f s   wire model %8.2f s  ratio %5.3f   with client pause %8.2f s  ratio %5.3f\n",
                what, r.model.requests, r.seconds, r.model.wire, r.seconds / r.model.wire, r.model.client,
                r.seconds / r.model.client);
}

// The same 777 one-register reads as tightly as the client chains them,
// without the engine: what the line, the simulator and the client cost alone.
Run bareLoop(EngineRig &rig, int baud)
{
    const int logged = rig.simRequests().size();
    QElapsedTimer t;
    t.start();
    const bool ok = Bench::bareReadLoop(rig.engine.rtuLine(), rig.engine.mb_server_address, RegisterMap::kSettingsFirst,
                                        RegisterMap::kSettingsLast);
    Run r;
    r.seconds = t.nsecsElapsed() / 1e9;
    r.ok = ok;
    r.model = modelOf(rig.simRequests().mid(logged), baud);
    return r;
}

// Three settings of the image moved by one within their limits: two
// neighbours inside a written run and one written on its own.
void changeThree(SettingsModel &model)
{
    QVector<int> picked;
    const auto editable = [&model](int a) {
        const int slot = Catalogue::slotOfAddress(a);
        return slot >= 0 && a != 1525 && a != 1596 && (a < 1588 || a > 1593)
               && model.image(slot)->max > model.image(slot)->min;
    };
    const QVector<ReadPlan::Request> plan = ReadPlan::requests(
        ReadPlan::mergeBlocks(ReadPlan::provenBlocks(model)), RegisterMap::kSettingsFirst, RegisterMap::kSettingsLast);
    for (const ReadPlan::Request &r : plan)
        for (int a = r.start; a < r.last() && picked.isEmpty(); ++a)
            if (editable(a) && editable(a + 1))
                picked << a << a + 1;
    for (const ReadPlan::Request &r : plan)
        if (picked.size() == 2 && r.size == 1 && editable(r.start))
            picked << r.start;
    for (int a : picked) {
        auto *item = model.image(Catalogue::slotOfAddress(a));
        item->value = item->value < item->max ? qint16(item->value + 1) : qint16(item->value - 1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int baud = argc > 1 ? std::max(300, std::atoi(argv[1])) : 9600;
    EngineRig rig({QStringLiteral("--line-speed"), QString::number(baud)}, 1000, 3);
    if (!rig.ready()) {
        std::fprintf(stderr, "bench_linespeed: %s\n", qPrintable(rig.why()));
        return 1;
    }
    RecordingExchangeHost quiet(&rig.model);
    rig.engine.setHost(&quiet);

    const Run bare = bareLoop(rig, baud);
    rig.engine.setBlockReading(false);
    const Run readOne = timed(rig, baud, [&] { rig.engine.readAllSettings(); });
    rig.engine.setBlockReading(true);
    const Run readBlocks = timed(rig, baud, [&] { rig.engine.readAllSettings(); });
    rig.engine.setBlockReading(false);
    const Run writeOne = timed(rig, baud, [&] { rig.engine.writeAllSettings(); });
    rig.engine.setBlockReading(true);
    const Run writeBlocks = timed(rig, baud, [&] { rig.engine.writeAllSettings(); });
    rig.engine.setBlockWriting(true);
    const Run writeAllBlocks = timed(rig, baud, [&] { rig.engine.writeAllSettings(); });
    changeThree(rig.model);
    const Run changes = timed(rig, baud, [&] { rig.engine.writeChanges(); });
    if (!bare.ok || !readOne.ok || !readBlocks.ok || !writeOne.ok || !writeBlocks.ok || !writeAllBlocks.ok
        || !changes.ok) {
        std::fprintf(stderr, "bench_linespeed: a chain failed (%d %d %d %d %d %d)\n", readOne.ok, readBlocks.ok,
                     writeOne.ok, writeBlocks.ok, writeAllBlocks.ok, changes.ok);
        return 1;
    }
    std::printf("line speed %d baud, 8N1\n", baud);
    print("bare client loop, one by one", bare);
    print("read all, one by one", readOne);
    print("read all, blocks", readBlocks);
    print("write all, one by one", writeOne);
    print("write all, blocks read-back", writeBlocks);
    print("write all, blocks both ways", writeAllBlocks);
    print("write changes, 3 values", changes);
    std::printf("engine / bare client loop: read all one by one %.3f\n", readOne.seconds / bare.seconds);
    std::printf("blocks / one by one: read all %.3f   write all, read-back by blocks %.3f   "
                "write all, blocks both ways %.3f (wire model %.3f)\n",
                readBlocks.seconds / readOne.seconds, writeBlocks.seconds / writeOne.seconds,
                writeAllBlocks.seconds / writeOne.seconds, writeAllBlocks.model.wire / writeOne.model.wire);
    std::printf("write changes of 3 values, blocks both ways / write all one by one: %.3f (%d requests)\n",
                changes.seconds / writeOne.seconds, changes.model.requests);
    return 0;
}
