// Read all settings through the exchange engine against vtan-sim --tcp over
// loopback, next to a bare loop of the same 777 one-register reads through a
// bare QModbusTcpClient against the same simulator, in the same run. Prints
// wall and CPU time of each and the engine's ratio to the bare loop (median
// of rounds); the goal is a wall ratio of at most 1.5.
//
//   bench_network [ROUNDS]      (default 3)
#include "bench/benchsupport.h"
#include "link/core/controllerdata.h"
#include "link/core/exchangeengine.h"
#include "link/core/netconfig.h"
#include "model/settingsmodel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QModbusReply>
#include <QModbusTcpClient>
#include <QProcess>
#include <QTimer>
#include <cstdio>

namespace {

// Each reply sends the next request, as tightly as the toolkit's client chains them.
bool bareLoop(QModbusTcpClient &client, int server)
{
    return Bench::chainedReads<QModbusReply>(
        [&](const QModbusDataUnit &unit) { return client.sendReadRequest(unit, server); }, 1001, 1777);
}

bool waitConnected(QModbusTcpClient &client)
{
    QDeadlineTimer deadline(5000);
    while (client.state() != QModbusDevice::ConnectedState && !deadline.hasExpired()
           && client.state() != QModbusDevice::UnconnectedState)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return client.state() == QModbusDevice::ConnectedState;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = Bench::rounds(argc, argv, 3);

    QProcess sim;
    sim.start(QStringLiteral(VTAN_BIN_DIR "/vtan-sim"), {QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0")});
    if (!sim.waitForStarted(10000) || !sim.waitForReadyRead(20000)) {
        std::fprintf(stderr, "bench_network: vtan-sim did not start\n");
        return 1;
    }
    const QByteArray ready = sim.readLine().trimmed();
    QString host;
    int port = 0;
    if (!ready.startsWith("ready ")
        || !NetConfig::parseEndpoint(QString::fromLatin1(ready.mid(6)), 0, &host, &port)) {
        std::fprintf(stderr, "bench_network: unexpected line from vtan-sim: %s\n", ready.constData());
        return 1;
    }

    SettingsModel model;
    ControllerData data;
    RegisterMap map{model, data};
    map.MB_Mas_Init();
    ExchangeEngine engine{model, map, data};
    RecordingExchangeHost quiet(&model);   // no progress painting: the engine alone
    engine.setHost(&quiet);
    QTimer status, error;
    engine.setTimers(&status, &error);
    QModbusTcpClient engineClient, bareClient;
    for (QModbusTcpClient *c : {&engineClient, &bareClient}) {
        NetConfig::setNetworkParameters(c, host, port);
        c->connectDevice();
    }
    // One connection at a time: the simulator serves the newest.
    if (!waitConnected(bareClient)) {
        std::fprintf(stderr, "bench_network: no connection to %s:%d\n", qPrintable(host), port);
        return 1;
    }
    engine.setClient(&engineClient);
    engine.setServerAddress(10);
    int failures = 0;
    QObject::connect(&engine, &ExchangeEngine::chainFailed, [&failures] { ++failures; });

    auto reconnect = [&](QModbusTcpClient &c) {
        c.disconnectDevice();
        c.connectDevice();
        return waitConnected(c);
    };
    auto engineReadAll = [&] {
        const int before = failures;
        engine.setControllerConnected(true);
        engine.setAccessGranted(true);
        engine.readAllSettings();
        while (engine.busy() && failures == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        status.stop();
        return failures == before && engine.mb_sts == 0;
    };

    bareLoop(bareClient, 10);   // warm-up
    Bench::Medians m;
    const bool measured = Bench::bareAgainstEngine(
        "bench_network", rounds,
        [&] {
            reconnect(bareClient);
            return Bench::measure([&] { return bareLoop(bareClient, 10); });
        },
        [&] {
            reconnect(engineClient);
            return Bench::measure(engineReadAll);
        },
        &m);
    if (!measured)
        return 1;
    sim.terminate();
    sim.waitForFinished(5000);
    std::printf("read all over Modbus TCP (loopback), 777 requests, median of %d rounds:\n", rounds);
    std::printf("  bare QModbusTcpClient loop  wall %.3f s  cpu %.3f s\n", m.bareWall, m.bareCpu);
    std::printf("  engine                      wall %.3f s  cpu %.3f s\n", m.engineWall, m.engineCpu);
    std::printf("  ratio                       wall %.3f    cpu %.3f   (engine / bare; goal wall <= 1.5)\n",
                m.engineWall / m.bareWall, m.engineCpu / m.bareCpu);
    return 0;
}
